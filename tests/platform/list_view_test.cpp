// The list view: the parent's say over each state change by message and by a person, texts
// cut to short buffers, deletion notifications, scrolling to a row, and the selection painted.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lists_dialog.h"
#include "win32/gdi.h"

namespace {

using lumo::testing::ListsDialogTest;
using lumo::testing::Note;

constexpr LONG_PTR S = LVIS_SELECTED;
constexpr LONG_PTR F = LVIS_FOCUSED;
constexpr LONG_PTR SF = LVIS_SELECTED | LVIS_FOCUSED;

class ListViewTest : public ListsDialogTest {
 protected:
  int Selected() const { return static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }
  int Focused() const { return static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)); }
  BOOL SetState(int row, UINT state, UINT mask) {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
  }
  std::u16string Text(int row, int subItem, int room = 64) {
    std::u16string buffer(static_cast<std::size_t>(room) + 1, u'#');
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = buffer.data();
    item.cchTextMax = room;
    SendMessageW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer.c_str();
  }
};

Note L(UINT code, LONG_PTR item, LONG_PTR first = 0, LONG_PTR second = 0) { return {IDC_LIST, code, item, first, second}; }

// Row 0 starts selected and focused, the list has the focus; each action then changes row 2
// (or row 1 by the arrow key), by message or as a person does, with or without a refusal.
struct StateCase {
  const char* name;
  bool refuse;
  int selectedAfter;
  std::vector<Note> notes;
};

TEST_F(ListViewTest, StateChangesAreAskedForAndToldInTheOrderOfTheirCause) {
  const StateCase cases[] = {
      {"message", false, 2,
       {L(LVN_ITEMCHANGING, 2, SF, 0), L(LVN_ITEMCHANGING, 0, F, SF), L(LVN_ITEMCHANGED, 0, F, SF),
        L(LVN_ITEMCHANGING, 0, 0, F), L(LVN_ITEMCHANGED, 0, 0, F), L(LVN_ITEMCHANGED, 2, SF, 0)}},
      {"message refused", true, 0, {L(LVN_ITEMCHANGING, 2, SF, 0)}},
      {"click", false, 2,
       {L(LVN_ITEMCHANGING, 0, 0, SF), L(LVN_ITEMCHANGED, 0, 0, SF), L(LVN_ITEMCHANGING, 2, SF, 0),
        L(LVN_ITEMCHANGED, 2, SF, 0), L(NM_CLICK, 2)}},
      // A person's click has already taken the selection off the old row when the new one refuses.
      {"click refused", true, -1,
       {L(LVN_ITEMCHANGING, 0, 0, SF), L(LVN_ITEMCHANGED, 0, 0, SF), L(LVN_ITEMCHANGING, 2, SF, 0), L(NM_CLICK, 2)}},
      {"arrow key", false, 1,
       {L(LVN_KEYDOWN, VK_DOWN), L(LVN_ITEMCHANGING, 0, 0, SF), L(LVN_ITEMCHANGED, 0, 0, SF),
        L(LVN_ITEMCHANGING, 1, SF, 0), L(LVN_ITEMCHANGED, 1, SF, 0)}},
      {"click off the rows", false, -1, {L(LVN_ITEMCHANGING, 0, F, SF), L(LVN_ITEMCHANGED, 0, F, SF), L(NM_CLICK, -1)}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    FillList(3);
    ASSERT_TRUE(SetState(0, SF, SF));
    SetFocus(list_);
    Pump();
    Take();
    run_.refuseRow = c.refuse ? 2 : -1;
    const std::string name = c.name;
    if (name.rfind("message", 0) == 0) {
      EXPECT_EQ(SetState(2, SF, SF), c.refuse ? FALSE : TRUE);
    } else if (name.rfind("click off", 0) == 0) {
      RECT client{};
      GetClientRect(list_, &client);
      SendMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, client.bottom - 2));
    } else if (name.rfind("click", 0) == 0) {
      EXPECT_TRUE(LumoChooseRow(list_, 2));
    } else {
      EXPECT_TRUE(LumoPressKey(VK_DOWN));
    }
    Pump();
    run_.refuseRow = -1;
    EXPECT_EQ(Take(), c.notes);
    EXPECT_EQ(Selected(), c.selectedAfter);
  }
}

TEST_F(ListViewTest, TheFocusIsToldAndASingleSelectionStaysSingle) {
  FillList(3);
  SetFocus(GetDlgItem(dialog_, IDOK));
  Take();
  SetFocus(list_);
  SetFocus(GetDlgItem(dialog_, IDOK));
  EXPECT_EQ(Take(), (std::vector<Note>{L(NM_SETFOCUS, 0), L(NM_KILLFOCUS, 0)}));
  ASSERT_TRUE(SetState(1, S, S));
  ASSERT_TRUE(SetState(2, S, S));
  EXPECT_EQ(SendMessageW(list_, LVM_GETITEMSTATE, 1, S), 0);
  EXPECT_EQ(SendMessageW(list_, LVM_GETITEMSTATE, 2, SF), S);
  EXPECT_EQ(Focused(), -1);
  // Selecting every row at once is no single selection: it is left alone.
  Take();
  EXPECT_TRUE(SetState(-1, S, S));
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, 2, LVNI_SELECTED), -1);
  EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_ALL), 0);
  EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, 0, LVNI_ALL), 1);
}

TEST_F(ListViewTest, TextsAndSubItemsComeBackCutToTheRoomGiven) {
  FillList(1);
  LVITEMW sub{LVIF_TEXT, 0, 2, 0, 0, const_cast<LPWSTR>(u"A4 210 x 297 mm"), 0, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(list_, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&sub)));
  struct Case {
    int subItem;
    int room;
    std::u16string buffer;  // what the buffer holds afterwards; '#' marks characters left alone
    LRESULT copied;
  } cases[] = {
      {2, 16, u"A4 210 x 297 mm", 15}, {2, 3, u"A4", 2}, {2, 1, u"", 0}, {2, 0, u"#", 0},
      {0, 5, u"Sett", 4}, {1, 64, u"Value 0", 7},
      {3, 8, u"", 0},  // a sub-item never set is empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.subItem << " in " << c.room);
    std::u16string buffer(static_cast<std::size_t>(c.room) + 1, u'#');
    LVITEMW item{};
    item.iSubItem = c.subItem;
    item.pszText = buffer.data();
    item.cchTextMax = c.room;
    EXPECT_EQ(SendMessageW(list_, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item)), c.copied);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.buffer);
  }
  // LVM_GETITEMW and LVM_GETCOLUMNW cut the same way; the item's data comes back whole.
  WCHAR small[4] = {u'#', u'#', u'#', u'#'};
  LVITEMW item{LVIF_TEXT | LVIF_PARAM, 0, 0, 0, 0, small, 4, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(small), u"Set");
  EXPECT_EQ(item.lParam, 100);
  WCHAR title[4] = {};
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 0, title, 4, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(list_, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(std::u16string(title), u"Val");
  EXPECT_EQ(column.cx, 150);
  EXPECT_EQ(SendMessageW(list_, LVM_GETCOLUMNWIDTH, 0, 0), 120);
  ASSERT_TRUE(SendMessageW(list_, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE));
  EXPECT_EQ(SendMessageW(list_, LVM_GETCOLUMNWIDTH, 0, 0), 9 * 6 + 12);  // "Setting A"
  // Out of range: refused, nothing written.
  LVITEMW missing{LVIF_TEXT, 5, 0, 0, 0, small, 4, 0, 0, 0};
  EXPECT_FALSE(SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&missing)));
  EXPECT_FALSE(SendMessageW(list_, LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(SendMessageW(list_, LVM_GETITEMTEXTW, 0, 0), 0);
}

TEST_F(ListViewTest, InsertionsAndDeletionsAreTold) {
  LVITEMW item{LVIF_TEXT | LVIF_PARAM, 7, 0, 0, 0, const_cast<LPWSTR>(u"Last"), 0, 0, 55, 0};
  EXPECT_EQ(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);  // past the end: appended
  item.iItem = -1;
  EXPECT_EQ(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), -1);
  EXPECT_EQ(Take(), (std::vector<Note>{L(LVN_INSERTITEM, 0, 0, 55)}));
  SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  FillList(3);
  EXPECT_TRUE(SendMessageW(list_, LVM_DELETEITEM, 1, 0));
  EXPECT_FALSE(SendMessageW(list_, LVM_DELETEITEM, 5, 0));
  EXPECT_EQ(Take(), (std::vector<Note>{L(LVN_DELETEITEM, 1, 0, 101)}));
  EXPECT_EQ(Text(1, 0), u"Setting C");
  EXPECT_TRUE(SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(Take(), (std::vector<Note>{L(LVN_DELETEALLITEMS, -1), L(LVN_DELETEITEM, 0, 0, 100), L(LVN_DELETEITEM, 1, 0, 102)}));
  EXPECT_EQ(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0), 0);
  // A parent that answers the whole deletion hears of no single item.
  FillList(2);
  run_.keepItemsQuiet = true;
  SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  EXPECT_EQ(Take(), (std::vector<Note>{L(LVN_DELETEALLITEMS, -1)}));
  run_.keepItemsQuiet = false;
  // The list's items go with the window, told as a deletion of all.
  FillList(2);
  DestroyWindow(dialog_);
  EXPECT_EQ(Take(), (std::vector<Note>{L(LVN_DELETEALLITEMS, -1), L(LVN_DELETEITEM, 0, 0, 100), L(LVN_DELETEITEM, 1, 0, 101)}));
}

// The operator chooses a row below the last one in view, then presses OK.
struct ScrollRun {
  int step = 0;
  int topBefore = -1;
  int topAfter = -1;
};

TEST_F(ListViewTest, TheOperatorScrollsARowIntoViewBeforeClickingIt) {
  DestroyWindow(dialog_);
  struct Context {
    ListViewTest* test;
    ScrollRun run;
  } context{this, {}};
  LumoSetOperator(
      [](HWND dialog, void* data) -> BOOL {
        auto& c = *static_cast<Context*>(data);
        const HWND list = GetDlgItem(dialog, IDC_LIST);
        switch (c.run.step++) {
          case 0:
            c.test->list_ = list;
            c.test->AddColumns();
            c.test->FillList(12);
            c.run.topBefore = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
            return LumoChooseRow(list, 10);
          case 1:
            c.run.topAfter = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
            return LumoClick(GetDlgItem(dialog, IDOK));
          default: return FALSE;
        }
      },
      &context);
  ASSERT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_LISTS), nullptr, lumo::testing::ListsDialogProc,
                            reinterpret_cast<LPARAM>(&run_)),
            IDOK);
  const int perPage = 5;  // 60 dialog units high: 97 pixels, a 17-pixel header and 14-pixel rows
  EXPECT_EQ(context.run.topBefore, 0);
  EXPECT_EQ(context.run.topAfter, 10 - perPage + 1);
  std::vector<Note> changes;
  for (const Note& note : run_.notes)
    if (note.code == LVN_ITEMCHANGED || note.code == NM_CLICK) changes.push_back(note);
  EXPECT_EQ(changes, (std::vector<Note>{L(LVN_ITEMCHANGED, 10, SF, 0), L(NM_CLICK, 10)}));
}

TEST_F(ListViewTest, EnsureVisibleScrollsTheLeastNeeded) {
  FillList(12);
  EXPECT_EQ(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0), 5);
  EXPECT_TRUE(SendMessageW(list_, LVM_ENSUREVISIBLE, 7, FALSE));
  EXPECT_EQ(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0), 3);
  EXPECT_TRUE(SendMessageW(list_, LVM_ENSUREVISIBLE, 4, FALSE));
  EXPECT_EQ(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0), 3);  // in view already
  EXPECT_TRUE(SendMessageW(list_, LVM_ENSUREVISIBLE, 1, FALSE));
  EXPECT_EQ(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0), 1);
  EXPECT_FALSE(SendMessageW(list_, LVM_ENSUREVISIBLE, 12, FALSE));
  RECT rect{LVIR_BOUNDS, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(list_, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rect)));
  EXPECT_EQ(rect.top, 17 + 14);
  EXPECT_EQ(rect.right, 270);
}

TEST_F(ListViewTest, CheckBoxesStartUncheckedAndTurnByClickAndSpace) {
  FillList(2);
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  constexpr LONG_PTR kUnchecked = INDEXTOSTATEIMAGEMASK(1);
  constexpr LONG_PTR kChecked = INDEXTOSTATEIMAGEMASK(2);
  EXPECT_EQ(SendMessageW(list_, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK), kUnchecked);
  SetFocus(list_);
  Take();
  // The box of row 1 lies in the first 16 pixels of its row; a click there selects nothing.
  SendMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 17 + 14 + 7));
  EXPECT_EQ(Take(), (std::vector<Note>{L(LVN_ITEMCHANGING, 1, kChecked, kUnchecked), L(LVN_ITEMCHANGED, 1, kChecked, kUnchecked),
                                       L(NM_CLICK, 1)}));
  EXPECT_EQ(Selected(), -1);
  ASSERT_TRUE(SetState(1, F, F));
  Take();
  LumoPressKey(VK_SPACE);
  Pump();
  EXPECT_EQ(Take(), (std::vector<Note>{L(LVN_KEYDOWN, VK_SPACE), L(LVN_ITEMCHANGING, 1, kUnchecked | F, kChecked | F),
                                       L(LVN_ITEMCHANGED, 1, kUnchecked | F, kChecked | F)}));
}

COLORREF PixelOf(HWND hwnd, int x, int y) {
  const HDC hdc = GetDC(hwnd);
  const COLORREF color = GetPixel(hdc, x, y);
  ReleaseDC(hwnd, hdc);
  return color;
}

TEST_F(ListViewTest, TheSelectedRowIsPaintedInTheHighlightColour) {
  FillList(3);
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  SetFocus(list_);
  SetState(1, SF, SF);
  UpdateWindow(list_);
  const int rowMiddle = 17 + 14 + 7;
  EXPECT_EQ(PixelOf(list_, 200, rowMiddle), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(PixelOf(list_, 200, rowMiddle + 14), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(PixelOf(list_, 60, 8), GetSysColor(COLOR_BTNFACE));      // the header
  EXPECT_EQ(PixelOf(list_, 119, 8), GetSysColor(COLOR_3DDKSHADOW));  // a header button's right edge
}

}  // namespace
