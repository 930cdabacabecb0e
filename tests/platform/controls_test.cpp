// Standard controls: the notifications each action sends, in the order real controls send
// them, the edit's state and its re-entrant text replacement, typing through a dialog.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_ids.h"
#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"
#include "win32/user.h"
#include "window_recorder.h"

namespace {

using lumo::testing::CreateRecorder;
using lumo::testing::RecordedMessages;

// Gives every test a visible parent that records the messages it gets. Controls made with Make are
// its children, so their notifications land in that record, in the order they were sent.
class ControlsTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The class has to be registered before the first window of it is created on the next line.
    lumo::testing::RegisterRecorder();
    parent_ = CreateRecorder(nullptr, 0, WS_VISIBLE, 0, 0, 400, 300);
  }

  // For a child window the menu argument carries its id, widened through INT_PTR to the size of a
  // handle. A test that makes a second control passes an id of its own.
  HWND Make(const char16_t* cls, DWORD style, const char16_t* text = u"", int id = 50) {
    return CreateWindowExW(0, cls, text, style | WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, parent_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }

  // The notification codes the parent got through WM_COMMAND since the log was cleared.
  static std::vector<int> Notifications() {
    // Picks WM_COMMAND out of everything recorded and takes the code from the high word. The
    // sender is not looked at, so codes from several controls would be mixed. BN_CLICKED and
    // STN_CLICKED are 0, so a list holding one zero is a click while an empty list is silence.
    std::vector<int> codes;
    for (const auto& r : RecordedMessages())
      if (r.message == WM_COMMAND) codes.push_back(HIWORD(r.wParam));
    return codes;
  }

  HWND parent_ = nullptr;
};

// One row of the table: a control, what to do to it and the exact notifications that must follow.
// An empty expected list means that the action has to stay silent.
struct ActionCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters and
  // digits.
  const char* name;
  const char16_t* cls;
  DWORD style;
  std::function<void(HWND)> prepare;  // before the log is cleared
  std::function<void(HWND)> act;
  std::vector<int> expected;
};

class NotificationTest : public ControlsTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(NotificationTest, ActionsSendTheirNotificationsInOrder) {
  const HWND control = Make(GetParam().cls, GetParam().style);
  ASSERT_NE(control, nullptr);
  // A null entry in the table becomes an empty function, and calling one would throw.
  if (GetParam().prepare) GetParam().prepare(control);
  // Cleared after creation and preparation, which may send notifications themselves, so that what
  // is compared comes from the action alone.
  RecordedMessages().clear();
  GetParam().act(control);
  EXPECT_EQ(Notifications(), GetParam().expected);
}

// Sent straight to the window, past focus and message queue, so an edit can be typed into without
// having the focus. The 1 is the repeat count.
void Char(HWND hwnd, WCHAR c) { SendMessageW(hwnd, WM_CHAR, c, 1); }

// Many rows come in pairs that differ in one style or key, such as a letter and a digit typed into
// a number edit, so a failing row points at the rule that broke. A multi-line edit whose text is
// set reports the update but no change, unlike a single-line one.
const ActionCase kActions[] = {
    {"SetTextOfAnEdit", u"Edit", 0, nullptr, [](HWND e) { SetWindowTextW(e, u"abc"); }, {EN_UPDATE, EN_CHANGE}},
    {"SetTextOfAMultiLineEdit", u"Edit", ES_MULTILINE, nullptr, [](HWND e) { SetWindowTextW(e, u"a\r\nb"); },
     {EN_UPDATE}},
    {"TypeIntoAnEdit", u"Edit", 0, nullptr, [](HWND e) { Char(e, u'x'); }, {EN_UPDATE, EN_CHANGE}},
    {"TypeIntoAReadOnlyEdit", u"Edit", ES_READONLY, nullptr, [](HWND e) { Char(e, u'x'); }, {}},
    {"TypeALetterIntoANumberEdit", u"Edit", ES_NUMBER, nullptr, [](HWND e) { Char(e, u'a'); }, {}},
    {"TypeADigitIntoANumberEdit", u"Edit", ES_NUMBER, nullptr, [](HWND e) { Char(e, u'5'); }, {EN_UPDATE, EN_CHANGE}},
    {"TypeIntoAFullEdit", u"Edit", 0,
     [](HWND e) {
       // Two characters with a limit of two and the caret behind them: there is no room and no
       // selection to replace. The character is refused with EN_MAXTEXT alone, without update or
       // change.
       SetWindowTextW(e, u"ab");
       SendMessageW(e, EM_LIMITTEXT, 2, 0);
       SendMessageW(e, EM_SETSEL, 2, 2);
     },
     [](HWND e) { Char(e, u'c'); }, {EN_MAXTEXT}},
    {"ReplaceTheSelection", u"Edit", 0, [](HWND e) { SetWindowTextW(e, u"abc"); },
     [](HWND e) { SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"x")); }, {EN_UPDATE, EN_CHANGE}},
    {"SelectText", u"Edit", 0, [](HWND e) { SetWindowTextW(e, u"abc"); },
     [](HWND e) { SendMessageW(e, EM_SETSEL, 0, -1); }, {}},
    {"BackspaceAtTheStart", u"Edit", 0, nullptr, [](HWND e) { Char(e, 0x08); }, {}},
    {"FocusAnEditThenLeaveIt", u"Edit", 0, nullptr,
     [](HWND e) {
       // Giving the focus to no window takes it from the edit without bringing another control's
       // notifications into the record.
       SetFocus(e);
       SetFocus(nullptr);
     },
     {EN_SETFOCUS, EN_KILLFOCUS}},
    {"ClickAnAutoCheckBox", u"Button", BS_AUTOCHECKBOX, nullptr, [](HWND b) { SendMessageW(b, BM_CLICK, 0, 0); },
     {BN_CLICKED}},
    {"SetACheck", u"Button", BS_AUTOCHECKBOX, nullptr, [](HWND b) { SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0); },
     {}},
    {"ClickADisabledButton", u"Button", BS_PUSHBUTTON | WS_DISABLED, nullptr,
     [](HWND b) { SendMessageW(b, BM_CLICK, 0, 0); }, {}},
    {"FocusANotifyingButton", u"Button", BS_PUSHBUTTON | BS_NOTIFY, nullptr,
     [](HWND b) {
       // The same focus change on a button without BS_NOTIFY is silent, as the row after this one
       // shows.
       SetFocus(b);
       SetFocus(nullptr);
     },
     {BN_SETFOCUS, BN_KILLFOCUS}},
    {"FocusAPlainButton", u"Button", BS_PUSHBUTTON, nullptr, [](HWND b) { SetFocus(b); }, {}},
    {"ReleaseOutsideAButton", u"Button", BS_PUSHBUTTON, nullptr,
     [](HWND b) {
       // Pressed inside and released at x = -3, left of the button. The cast turns -3 into 65533,
       // which reads as -3 again when the word is taken as signed. A press let go outside is no
       // click.
       SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
       SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-3), 5));
     },
     {}},
    {"ClickANotifyingStatic", u"Static", SS_NOTIFY, nullptr,
     [](HWND s) { SendMessageW(s, WM_LBUTTONDOWN, MK_LBUTTON, 0); }, {STN_CLICKED}},
    {"ClickAPlainStatic", u"Static", 0, nullptr, [](HWND s) { SendMessageW(s, WM_LBUTTONDOWN, MK_LBUTTON, 0); }, {}},
};

// Names each test after its row instead of its index, so a failure can be found in the table
// directly.
INSTANTIATE_TEST_SUITE_P(Table, NotificationTest, ::testing::ValuesIn(kActions),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads at most 63 characters; a longer text would come back cut.
std::u16string Text(HWND hwnd) {
  WCHAR text[64];
  GetWindowTextW(hwnd, text, 64);
  return text;
}

TEST_F(ControlsTest, TypingEditsAtTheCaretAndKeysMoveIt) {
  const HWND edit = Make(u"Edit", ES_UPPERCASE);
  for (WCHAR c : std::u16string(u"helo")) Char(edit, c);
  EXPECT_EQ(Text(edit), u"HELO");
  // After "HELO" the caret is at 4. One step left puts it at 3, between L and O, where the new
  // letter makes "HELLO". Home and Delete then take the H away.
  SendMessageW(edit, WM_KEYDOWN, VK_LEFT, 0);
  Char(edit, u'l');
  EXPECT_EQ(Text(edit), u"HELLO");
  SendMessageW(edit, WM_KEYDOWN, VK_HOME, 0);
  SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Text(edit), u"ELLO");
  // Both start from 9 so that a zero afterwards proves the edit wrote the values.
  DWORD start = 9, end = 9;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u);
  EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
  // Positions 1 to 3 of "ELLO" cover both letters L. With a selection, backspace removes just
  // that, which leaves "EO".
  SendMessageW(edit, EM_SETSEL, 1, 3);
  Char(edit, 0x08);  // removes the selection
  EXPECT_EQ(Text(edit), u"EO");
  // A single-line edit keeps the first line of what it is given.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  // The text is cut at the line break and, because of ES_UPPERCASE, made capital like typed text.
  SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"one\r\ntwo"));
  EXPECT_EQ(Text(edit), u"ONE");
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(ControlsTest, TheLimitCutsWhatIsTypedOrReplacedButNotWhatIsSet) {
  const HWND edit = Make(u"Edit", 0);
  // The limit an edit has before anyone sets one.
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 30000);
  SendMessageW(edit, EM_LIMITTEXT, 4, 0);
  // Sixteen characters go in although the limit is four: the limit holds for a person's input and
  // for replacement, not for a text set from the program.
  SetWindowTextW(edit, u"longer than four");
  EXPECT_EQ(Text(edit), u"longer than four");
  SetWindowTextW(edit, u"ab");
  SendMessageW(edit, EM_SETSEL, 2, 2);
  RecordedMessages().clear();
  // Two characters are there and four are allowed, so "cd" goes in and "ef" is dropped. EN_MAXTEXT
  // comes first, before the update and change for the part that fitted.
  SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"cdef"));
  EXPECT_EQ(Text(edit), u"abcd");
  EXPECT_EQ(Notifications(), (std::vector<int>{EN_MAXTEXT, EN_UPDATE, EN_CHANGE}));
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);  // no limit
  // A limit of zero is not kept as zero: the edit then reports a value above its default.
  EXPECT_GT(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 30000);
}

TEST_F(ControlsTest, ReadOnlyAndNumberEditsBeepAtRefusedKeys) {
  const HWND edit = Make(u"Edit", ES_NUMBER);
  Char(edit, u'x');
  EXPECT_EQ(LumoBeepCount(), 1);
  SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
  EXPECT_NE(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY, 0);
  // A digit, which ES_NUMBER would accept, so the second beep can come from the read-only state
  // alone. The beep count adds up over the test.
  Char(edit, u'1');
  EXPECT_EQ(LumoBeepCount(), 2);
  EXPECT_EQ(Text(edit), u"");
  // Set from outside, a read-only edit still takes its text.
  SetWindowTextW(edit, u"42");
  EXPECT_EQ(Text(edit), u"42");
  const HWND password = Make(u"Edit", ES_PASSWORD, u"secret", 51);
  // ES_PASSWORD changes what is drawn, not what is held: the program still reads the real text.
  EXPECT_EQ(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0), u'*');
  EXPECT_EQ(Text(password), u"secret");
}

// The edit re-entrancy case: the parent replaces the text from inside EN_UPDATE.
LRESULT CALLBACK Replacing(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded before anything else is done, so the outer notification stands ahead of those that
  // the replacement below sends.
  RecordedMessages().push_back({hwnd, message, wParam, lParam});
  if (message == WM_COMMAND && HIWORD(wParam) == EN_UPDATE) {
    const auto edit = reinterpret_cast<HWND>(lParam);
    WCHAR text[32];
    GetWindowTextW(edit, text, 32);
    // Only what a person typed is cleaned up: a text that is all digits stays.
    if (std::u16string(text).find_first_not_of(u"0123456789") != std::u16string::npos) {
      // Keeps the digits in their order: "1a2b" becomes "12".
      std::u16string digits;
      for (const WCHAR* c = text; *c != 0; ++c)
        if (*c >= u'0' && *c <= u'9') digits += *c;
      // Setting the text sends EN_UPDATE to this procedure again, before this call returns. That
      // inner call finds nothing but digits and leaves the text alone, which is what ends the
      // recursion.
      SetWindowTextW(edit, digits.c_str());
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(ControlsTest, AReplacementInsideEnUpdateIsTheTextThatStays) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = Replacing;
  cls.lpszClassName = u"Replacing";
  ASSERT_NE(RegisterClassExW(&cls), 0);
  const HWND parent = CreateWindowExW(0, u"Replacing", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // The edit belongs to this parent and not to the fixture's, since its notifications must reach
  // the procedure that replaces the text.
  const HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent,
                                    reinterpret_cast<HMENU>(7), nullptr, nullptr);
  RecordedMessages().clear();
  SetWindowTextW(edit, u"1a2b");
  EXPECT_EQ(Text(edit), u"12");
  // Outer update, the replacement's update and change, then the outer change.
  EXPECT_EQ(Notifications(), (std::vector<int>{EN_UPDATE, EN_UPDATE, EN_CHANGE, EN_CHANGE}));
  // Typing goes the same way; the replacement set the caret back to the start, as setting a
  // text does, and the next character goes there rather than past the end.
  SendMessageW(edit, EM_SETSEL, 2, 2);
  // Makes "12x" for a moment; the parent cuts it back to "12" before Char returns.
  Char(edit, u'x');
  EXPECT_EQ(Text(edit), u"12");
  // With no pointers given the answer itself holds the start in the low word and the end in the
  // high word. Both are 0, so the 3 typed next goes in front and gives "312".
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELONG(0, 0));
  Char(edit, u'3');
  EXPECT_EQ(Text(edit), u"312");
}

TEST_F(ControlsTest, StaticsHoldTheirImage) {
  const HWND icon = Make(u"Static", SS_ICON);
  // Not a real icon: the test needs a recognisable value to see that the control hands back
  // exactly what it was given.
  const auto first = reinterpret_cast<HICON>(0x1234);
  // Setting an image answers with the one held before, so the first time it is 0 and the
  // STM_SETIMAGE below gets 0x1234 back.
  EXPECT_EQ(SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(first), 0), 0);
  EXPECT_EQ(SendMessageW(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(first));
  EXPECT_EQ(SendMessageW(icon, STM_SETIMAGE, IMAGE_ICON, 0x99), reinterpret_cast<LRESULT>(first));
  // A bitmap is no image of an icon static.
  EXPECT_EQ(SendMessageW(icon, STM_SETIMAGE, IMAGE_BITMAP, 0x55), 0);
  // Still the icon set before: the refused bitmap has not replaced it.
  EXPECT_EQ(SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0), 0x99);
}

// Typing into a dialog's edit through the operator, character by character.
INT_PTR CALLBACK ReadName(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The vector's address arrives as the dialog's parameter and is kept in the dialog's own slot,
    // because later messages do not carry it. The vector must live until the dialog has ended.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  if (message == WM_COMMAND) {
    auto* seen = reinterpret_cast<std::vector<std::u16string>*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Both the control and the code are checked, as the dialog's other controls send WM_COMMAND
    // too. Each change adds the whole text so far, so the list shows the steps of the typing.
    if (LOWORD(wParam) == IDC_NAME && HIWORD(wParam) == EN_CHANGE) {
      WCHAR text[32];
      GetDlgItemTextW(dialog, IDC_NAME, text, 32);
      seen->emplace_back(text);
    }
    // The id given here becomes the result of DialogBoxParamW.
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

TEST_F(ControlsTest, TheOperatorTypesIntoADialogCharacterByCharacter) {
  int turns = 0;
  // A lambda without captures can be passed as a plain function, so the turn counter travels
  // through the context pointer. The first turn types the name, every later one presses OK.
  LumoSetOperator(
      [](HWND dialog, void* turn) -> BOOL {
        int& n = *static_cast<int*>(turn);
        if (n++ == 0) {
          LumoTypeText(u"Ann");
        } else {
          LumoClick(GetDlgItem(dialog, IDOK));
        }
        return TRUE;
      },
      &turns);
  std::vector<std::u16string> seen;
  // Does not return before the dialog has ended, so seen is complete when it is compared.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, ReadName,
                            reinterpret_cast<LPARAM>(&seen)),
            IDOK);
  // One LumoTypeText call must give three separate changes, not a single one with the finished
  // name.
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"A", u"An", u"Ann"}));
}

// ---- List boxes ----

LRESULT CALLBACK ListParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  RecordedMessages().push_back({hwnd, message, wParam, lParam});
  if (message == WM_MEASUREITEM) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // Makes each height tell which item was asked about: item 0 is 20 high, item 1 is 21.
    measure->itemHeight = 20 + measure->itemID;
    return TRUE;
  }
  // The low word is the key. -2 says the parent has dealt with it and the box must do nothing; -1
  // lets the box act as usual.
  if (message == WM_VKEYTOITEM) return LOWORD(wParam) == VK_END ? -2 : -1;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(ControlsTest, ListBoxMessagesChangeTheSelectionSilentlyAndAPersonsActionsNotify) {
  const HWND list = Make(u"ListBox", LBS_NOTIFY | LBS_SORT | WS_VSCROLL);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"pear"));
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Apple"));
  // Sorting ignores case: "Apple" comes before "pear", and "fig" goes between them at index 1.
  EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"fig")), 1);  // sorted in
  EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(u"x")), LB_ERR);
  // Item 2 is "pear", the last of three, so index 3 below is the first one out of range.
  SendMessageW(list, LB_SETITEMDATA, 2, 77);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 77);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 3, 0), LB_ERR);
  WCHAR text[16];
  EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 5);
  EXPECT_EQ(std::u16string(text), u"Apple");
  // Starting from -1 searches from the top, and case is ignored. The exact search needs the whole
  // text, so "fi" finds nothing, while LB_FINDSTRING takes the beginning of one: from after item
  // 1, "p" finds "pear" at 2.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"FIG")), 1);
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, 1, reinterpret_cast<LPARAM>(u"p")), 2);
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"fi")), LB_ERR);
  RecordedMessages().clear();
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 2, 0), 2);
  // An index out of range is answered with LB_ERR and also takes away the selection made just
  // before, as the next line checks.
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 5, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_TRUE(Notifications().empty());
  // A click on the second row, then a double click, then a key.
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 13 + 2));
  // Rows are 13 pixels high, so y = 15 is two pixels into the second row. The double click leaves
  // the selection where the first click put it.
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 13 + 2));
  // Moves the selection from row 1 to row 2, the last.
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);  // already the last: no change, no notification
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  // The first click brings the focus and then the selection, the double click adds its own code,
  // and the first arrow key gives one more change.
  EXPECT_EQ(Notifications(), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_DBLCLK, LBN_SELCHANGE}));
  // Answers with the number of items left. "pear" moves up from index 2 to 1 and stays selected.
  EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);  // the selection follows its item
  // Tab stops only for a box that uses them.
  const int stops[] = {20, 40};
  EXPECT_FALSE(SendMessageW(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
  const HWND tabbed = Make(u"ListBox", LBS_USETABSTOPS, u"", 52);
  EXPECT_TRUE(SendMessageW(tabbed, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
}

TEST_F(ControlsTest, OwnerDrawnListBoxesAskTheirParentForHeights) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = ListParent;
  cls.lpszClassName = u"ListParent";
  RegisterClassExW(&cls);
  const HWND parent = CreateWindowExW(0, u"ListParent", u"", 0, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  // Cleared before the first box is made, so that the count of WM_MEASUREITEM below covers both
  // boxes from their creation on.
  RecordedMessages().clear();
  const HWND fixed = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 0, 0, 100, 100,
                                     parent, reinterpret_cast<HMENU>(8), nullptr, nullptr);
  // The fixed box gets one height for all its rows, 20 + 0.
  EXPECT_EQ(SendMessageW(fixed, LB_GETITEMHEIGHT, 0, 0), 20);
  // Without LBS_HASSTRINGS an owner-drawn box keeps the value it is given.
  SendMessageW(fixed, LB_ADDSTRING, 0, 1234);
  EXPECT_EQ(SendMessageW(fixed, LB_GETITEMDATA, 0, 0), 1234);
  const HWND variable =
      CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_WANTKEYBOARDINPUT,
                      0, 0, 100, 100, parent, reinterpret_cast<HMENU>(9), nullptr, nullptr);
  // With LBS_HASSTRINGS the box takes these as text, though it is owner-drawn.
  SendMessageW(variable, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
  SendMessageW(variable, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"b"));
  EXPECT_EQ(SendMessageW(variable, LB_GETITEMHEIGHT, 1, 0), 21);
  std::size_t measures = 0;
  // A comparison counts as 1 or 0, so this adds up the measuring requests.
  for (const auto& r : RecordedMessages()) measures += r.message == WM_MEASUREITEM;
  EXPECT_EQ(measures, 3u);  // once for the fixed box, once per item of the variable one
  RECT rect;
  SendMessageW(variable, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect));
  // The second item starts where the first one's 20 pixels end and is itself 21 high, so it ends
  // at 41.
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.bottom, 41);
  // The parent takes End for itself; Home goes on to the box.
  SendMessageW(variable, WM_KEYDOWN, VK_END, 0);
  // Nothing has been selected yet, so an End key that got through to the box would have left a
  // selection here.
  EXPECT_EQ(SendMessageW(variable, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessageW(variable, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(SendMessageW(variable, LB_GETCURSEL, 0, 0), 0);
}

}  // namespace
