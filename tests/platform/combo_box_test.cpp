// Combo boxes: the notifications a person's actions send, in the order real ones send them;
// CB_* messages that send none; the drop-down's edit; owner-drawn heights; a row chosen by
// the operator in a dialog.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_ids.h"
#include "platform_fixture.h"
#include "win32/testing.h"
#include "win32/user.h"
#include "window_recorder.h"

namespace {

using lumo::testing::CreateRecorder;
using lumo::testing::RecordedMessages;

class ComboBoxTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    lumo::testing::RegisterRecorder();
    parent_ = CreateRecorder(nullptr, 0, WS_VISIBLE, 0, 0, 400, 300);
  }

  // A box of three rows, 100 pixels high as a template gives it with its list down.
  HWND Make(DWORD style, int id = 60) {
    const HWND combo = CreateWindowExW(0, u"ComboBox", u"", style | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120,
                                       100, parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    for (const char16_t* row : {u"Letter", u"Legal", u"A4"})
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    return combo;
  }

  static std::vector<int> Notifications() {
    std::vector<int> codes;
    for (const auto& r : RecordedMessages())
      if (r.message == WM_COMMAND) codes.push_back(HIWORD(r.wParam));
    return codes;
  }

  HWND parent_ = nullptr;
};

std::u16string Text(HWND hwnd) {
  WCHAR text[64] = {};
  GetWindowTextW(hwnd, text, 64);
  return text;
}

void Key(HWND hwnd, WPARAM key) { SendMessageW(hwnd, WM_KEYDOWN, key, 1); }
// A click in the dropped list: its rows lie below the 21-pixel box, 13 pixels each.
void ClickRow(HWND combo, int row) { SendMessageW(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 21 + 13 * row + 6)); }
void ClickBox(HWND combo) { SendMessageW(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10)); }
HWND EditOf(HWND combo) { return GetDlgItem(combo, 1001); }

struct ComboCase {
  const char* name;
  DWORD style;
  std::function<void(HWND)> prepare;  // before the log is cleared
  std::function<void(HWND)> act;
  std::vector<int> expected;
};

class ComboNotificationTest : public ComboBoxTest, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(ComboNotificationTest, ActionsSendTheirNotificationsInOrder) {
  const HWND combo = Make(GetParam().style);
  ASSERT_NE(combo, nullptr);
  if (GetParam().prepare) GetParam().prepare(combo);
  RecordedMessages().clear();
  GetParam().act(combo);
  EXPECT_EQ(Notifications(), GetParam().expected);
}

const ComboCase kComboActions[] = {
    {"SetTheSelection", CBS_DROPDOWNLIST, nullptr, [](HWND c) { SendMessageW(c, CB_SETCURSEL, 1, 0); }, {}},
    {"SetTheSelectionOfADropDown", CBS_DROPDOWN, nullptr, [](HWND c) { SendMessageW(c, CB_SETCURSEL, 1, 0); }, {}},
    {"ClickTheClosedBox", CBS_DROPDOWNLIST, nullptr, ClickBox, {CBN_SETFOCUS, CBN_DROPDOWN}},
    {"ClickARowOfTheDroppedList", CBS_DROPDOWNLIST, ClickBox, [](HWND c) { ClickRow(c, 2); },
     {CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}},
    {"ClickTheChosenRowAgain", CBS_DROPDOWNLIST,
     [](HWND c) {
       SendMessageW(c, CB_SETCURSEL, 2, 0);
       ClickBox(c);
     },
     [](HWND c) { ClickRow(c, 2); }, {CBN_SELENDOK, CBN_CLOSEUP}},
    {"ClickTheBoxWhileDropped", CBS_DROPDOWNLIST, ClickBox, ClickBox, {CBN_SELENDCANCEL, CBN_CLOSEUP}},
    {"EscapeWhileDropped", CBS_DROPDOWNLIST, ClickBox, [](HWND c) { Key(c, VK_ESCAPE); },
     {CBN_SELENDCANCEL, CBN_CLOSEUP}},
    {"EnterWhileDropped", CBS_DROPDOWNLIST, ClickBox, [](HWND c) { Key(c, VK_RETURN); },
     {CBN_SELENDOK, CBN_CLOSEUP}},
    {"ArrowDownWhileClosed", CBS_DROPDOWNLIST, nullptr, [](HWND c) { Key(c, VK_DOWN); }, {CBN_SELCHANGE}},
    {"ArrowDownAtTheLastRow", CBS_DROPDOWNLIST, [](HWND c) { SendMessageW(c, CB_SETCURSEL, 2, 0); },
     [](HWND c) { Key(c, VK_DOWN); }, {}},
    {"ArrowDownWhileDropped", CBS_DROPDOWNLIST, ClickBox, [](HWND c) { Key(c, VK_DOWN); }, {CBN_SELCHANGE}},
    {"F4DropsTheList", CBS_DROPDOWNLIST, nullptr, [](HWND c) { Key(c, VK_F4); }, {CBN_DROPDOWN}},
    {"ExtendedUiDropsOnArrowDown", CBS_DROPDOWNLIST, [](HWND c) { SendMessageW(c, CB_SETEXTENDEDUI, TRUE, 0); },
     [](HWND c) { Key(c, VK_DOWN); }, {CBN_DROPDOWN}},
    {"TypeTheFirstLetterOfARow", CBS_DROPDOWNLIST, nullptr, [](HWND c) { SendMessageW(c, WM_CHAR, u'a', 1); },
     {CBN_SELCHANGE}},
    {"TypeIntoADropDown", CBS_DROPDOWN, nullptr, [](HWND c) { SendMessageW(EditOf(c), WM_CHAR, u'x', 1); },
     {CBN_EDITUPDATE, CBN_EDITCHANGE}},
    {"SetTheTextOfADropDown", CBS_DROPDOWN, nullptr, [](HWND c) { SetWindowTextW(c, u"Tabloid"); },
     {CBN_EDITUPDATE, CBN_EDITCHANGE}},
    {"ArrowDownInTheEditOfADropDown", CBS_DROPDOWN, nullptr, [](HWND c) { Key(EditOf(c), VK_DOWN); },
     {CBN_SELCHANGE}},
    {"DoubleClickARowOfASimpleBox", CBS_SIMPLE, nullptr,
     [](HWND c) { SendMessageW(c, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 21 + 6)); }, {CBN_DBLCLK}},
    {"FocusADropDownListThenLeaveIt", CBS_DROPDOWNLIST, nullptr,
     [](HWND c) {
       SetFocus(c);
       SetFocus(nullptr);
     },
     {CBN_SETFOCUS, CBN_KILLFOCUS}},
    {"FocusADropDownThenLeaveIt", CBS_DROPDOWN, nullptr,
     [](HWND c) {
       SetFocus(c);
       SetFocus(c);  // the focus passes through the box back to its edit: nobody left
       SetFocus(nullptr);
     },
     {CBN_SETFOCUS, CBN_KILLFOCUS}},
    {"LeaveWhileDropped", CBS_DROPDOWNLIST, ClickBox, [](HWND) { SetFocus(nullptr); },
     {CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}},
};

INSTANTIATE_TEST_SUITE_P(Table, ComboNotificationTest, ::testing::ValuesIn(kComboActions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComboBoxTest, ADropDownListShowsItsChoiceAsItsText) {
  const HWND combo = Make(CBS_DROPDOWNLIST);
  EXPECT_EQ(Text(combo), u"");
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(Text(combo), u"Legal");
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 7, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(Text(combo), u"");
  // A drop-down list has no edit: its text can only be one of its rows.
  EXPECT_EQ(EditOf(combo), nullptr);
  EXPECT_EQ(SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"a4")), TRUE);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"B5")), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(ComboBoxTest, FindingIsCaseBlindWrapsRoundAndTellsExactFromPrefix) {
  const HWND combo = Make(CBS_DROPDOWNLIST);
  const auto find = [&](UINT message, int start, const char16_t* text) {
    return SendMessageW(combo, message, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text));
  };
  EXPECT_EQ(find(CB_FINDSTRINGEXACT, -1, u"legal"), 1);
  EXPECT_EQ(find(CB_FINDSTRINGEXACT, -1, u"Leg"), CB_ERR);
  EXPECT_EQ(find(CB_FINDSTRING, -1, u"le"), 0);
  EXPECT_EQ(find(CB_FINDSTRING, 0, u"le"), 1);
  EXPECT_EQ(find(CB_FINDSTRING, 1, u"le"), 0);  // after the last match it wraps to the top
  EXPECT_EQ(find(CB_FINDSTRINGEXACT, 2, u"A4"), 2);
  EXPECT_EQ(find(CB_SELECTSTRING, -1, u"a"), 2);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(ComboBoxTest, RowsKeepTheirDataAndASortedBoxSortsThem) {
  const HWND combo = Make(CBS_DROPDOWNLIST | CBS_SORT, 61);
  WCHAR text[16];
  const std::u16string expected[] = {u"A4", u"Legal", u"Letter"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text)),
              static_cast<LRESULT>(expected[i].size()));
    EXPECT_EQ(std::u16string(text), expected[i]);
  }
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 1, 0x1234), TRUE);
  EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"Z")), 0);  // no sorting on insert
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 2, 0), 0x1234);
  SendMessageW(combo, CB_SETCURSEL, 3, 0);
  EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 1, 0), 3);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);  // the choice moves with its row
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_RESETCONTENT, 0, 0), CB_OKAY);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Text(combo), u"");
}

TEST_F(ComboBoxTest, TheBoxIsAsHighAsItsFieldAndItsListHangsBelow) {
  const HWND combo = Make(CBS_DROPDOWNLIST);
  RECT rect;
  GetWindowRect(combo, &rect);
  EXPECT_EQ(rect.bottom - rect.top, 21);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 15);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 13);
  RECT dropped;
  SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.top, rect.top);
  EXPECT_EQ(dropped.bottom, rect.top + 100);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboBoxTest, TheEditOfADropDownTakesTypingUpToItsLimitAndTheListFollows) {
  const HWND combo = Make(CBS_DROPDOWN);
  const HWND edit = EditOf(combo);
  ASSERT_NE(edit, nullptr);
  SetFocus(combo);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(SendMessageW(combo, CB_LIMITTEXT, 3, 0), TRUE);
  for (WCHAR c : std::u16string(u"Legacy")) SendMessageW(edit, WM_CHAR, c, 1);
  EXPECT_EQ(Text(combo), u"Leg");
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);  // the first row starting so
  SendMessageW(edit, WM_CHAR, 0x08, 1);
  SendMessageW(edit, WM_CHAR, u'x', 1);
  EXPECT_EQ(Text(combo), u"Lex");
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(Text(combo), u"Letter");  // set by the box: whole, past the typing limit
  DWORD start = 9, end = 9;
  SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 6u);
}

// Owner-drawn boxes ask for the selection field's height first, then the rows'.
LRESULT CALLBACK Measuring(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    RecordedMessages().push_back({hwnd, message, measure->itemID, static_cast<LPARAM>(measure->CtlType)});
    measure->itemHeight = measure->itemID == static_cast<UINT>(-1) ? 20 : 18 + measure->itemID;
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(ComboBoxTest, OwnerDrawnBoxesMeasureTheFieldThenTheirRows) {
  SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Measuring));
  RecordedMessages().clear();
  const HWND fixed = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 0, 0, 100,
                                     100, parent_, reinterpret_cast<HMENU>(62), nullptr, nullptr);
  ASSERT_EQ(RecordedMessages().size(), 2u);
  EXPECT_EQ(RecordedMessages()[0].wParam, static_cast<WPARAM>(static_cast<UINT>(-1)));
  EXPECT_EQ(RecordedMessages()[1].wParam, 0u);
  EXPECT_EQ(RecordedMessages()[1].lParam, ODT_COMBOBOX);
  EXPECT_EQ(SendMessageW(fixed, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
  EXPECT_EQ(SendMessageW(fixed, CB_GETITEMHEIGHT, 0, 0), 18);
  RecordedMessages().clear();
  const HWND variable = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, 0, 0,
                                        100, 100, parent_, reinterpret_cast<HMENU>(63), nullptr, nullptr);
  SendMessageW(variable, CB_ADDSTRING, 0, 7);
  SendMessageW(variable, CB_ADDSTRING, 0, 8);
  ASSERT_EQ(RecordedMessages().size(), 3u);
  EXPECT_EQ(SendMessageW(variable, CB_GETITEMHEIGHT, 1, 0), 19);
  EXPECT_EQ(SendMessageW(variable, CB_GETITEMDATA, 1, 0), 8);  // no strings: the value is the data
}

// A person chooses a row of the dialog's combo box and presses OK.
struct ComboRun {
  int chosenRow = -1;
  std::vector<int> notifications;
};

INT_PTR CALLBACK ComboDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* run = reinterpret_cast<ComboRun*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      for (const char16_t* row : {u"Auto", u"Tray 1", u"Tray 2"})
        SendDlgItemMessageW(dialog, IDC_SOURCE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
      SendDlgItemMessageW(dialog, IDC_SOURCE, CB_SETCURSEL, 0, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_SOURCE) run->notifications.push_back(HIWORD(wParam));
      if (LOWORD(wParam) == IDOK) {
        run->chosenRow = static_cast<int>(SendDlgItemMessageW(dialog, IDC_SOURCE, CB_GETCURSEL, 0, 0));
        EndDialog(dialog, IDOK);
      }
      return TRUE;
    default: return FALSE;
  }
}

BOOL ChooseTrayTwo(HWND dialog, void* context) {
  int& step = *static_cast<int*>(context);
  switch (step++) {
    case 0: return LumoChooseRow(GetDlgItem(dialog, IDC_SOURCE), 2);
    case 1: return LumoClick(GetDlgItem(dialog, IDOK));
    default: return FALSE;
  }
}

TEST_F(ComboBoxTest, TheOperatorChoosesARowInADialog) {
  int step = 0;
  LumoSetOperator(ChooseTrayTwo, &step);
  ComboRun run;
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_COMBO), nullptr, ComboDialogProc, reinterpret_cast<LPARAM>(&run)),
            IDOK);
  EXPECT_EQ(run.chosenRow, 2);
  // The box got the focus from the first click, dropped, took the row, and lost the focus to OK.
  EXPECT_EQ(run.notifications, (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE,
                                                 CBN_KILLFOCUS}));
}

}  // namespace
