// The tree view: where inserted items land and how navigation follows deletions, deletion told
// item by item, the caret's notifications by message, mouse and keyboard with the parent's
// veto, expanding, and the operator reaching an item inside collapsed parents.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lists_dialog.h"
#include "win32/gdi.h"

namespace {

using lumo::testing::ListsDialogTest;
using lumo::testing::Note;

Note T(UINT code, LONG_PTR item, LONG_PTR first = 0, LONG_PTR second = 0) { return {IDC_TREE, code, item, first, second}; }

class TreeViewTest : public ListsDialogTest {
 protected:
  HTREEITEM Next(UINT code, HTREEITEM item = nullptr) const {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  LPARAM Param(HTREEITEM item) const {
    TVITEMW probe{TVIF_PARAM, item, 0, 0, nullptr, 0, 0, 0, 0, -1};
    return SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&probe)) ? probe.lParam : -1;
  }
  // The items' data in order: each item, then its children.
  std::vector<LPARAM> Walk(HTREEITEM first) const {
    std::vector<LPARAM> out;
    for (HTREEITEM at = first; at != nullptr; at = Next(TVGN_NEXT, at)) {
      out.push_back(Param(at));
      for (LPARAM below : Walk(Next(TVGN_CHILD, at))) out.push_back(below);
    }
    return out;
  }
  bool Expanded(HTREEITEM item) const {
    return (SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  }
  BOOL Select(HTREEITEM item) { return static_cast<BOOL>(SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item))); }

  // Alpha 1, Beta 2, Charlie 3 (One 31, One and a half 315, Two 32), Delta 4, inserted out of order.
  void Build() {
    beta_ = AddTreeItem(TVI_ROOT, TVI_LAST, u"Beta", 2);
    delta_ = AddTreeItem(TVI_ROOT, TVI_LAST, u"Delta", 4);
    charlie_ = AddTreeItem(TVI_ROOT, TVI_SORT, u"charlie", 3);
    alpha_ = AddTreeItem(nullptr, TVI_FIRST, u"Alpha", 1);
    two_ = AddTreeItem(charlie_, TVI_LAST, u"Two", 32);
    one_ = AddTreeItem(charlie_, TVI_FIRST, u"One", 31);
    half_ = AddTreeItem(charlie_, one_, u"One and a half", 315);
  }

  HTREEITEM alpha_ = nullptr, beta_ = nullptr, charlie_ = nullptr, delta_ = nullptr;
  HTREEITEM one_ = nullptr, half_ = nullptr, two_ = nullptr;
};

TEST_F(TreeViewTest, NavigationFollowsInsertsAndDeletes) {
  Build();
  EXPECT_EQ(Walk(Next(TVGN_ROOT)), (std::vector<LPARAM>{1, 2, 3, 31, 315, 32, 4}));
  EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 7);
  EXPECT_EQ(Next(TVGN_CHILD, TVI_ROOT), alpha_);
  EXPECT_EQ(Next(TVGN_PARENT, half_), charlie_);
  EXPECT_EQ(Next(TVGN_PARENT, alpha_), nullptr);
  EXPECT_EQ(Next(TVGN_PREVIOUS, alpha_), nullptr);
  EXPECT_EQ(Next(TVGN_PREVIOUS, two_), half_);
  EXPECT_EQ(Next(TVGN_NEXT, delta_), nullptr);
  // Shown rows skip the collapsed children.
  EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), alpha_);
  EXPECT_EQ(Next(TVGN_NEXTVISIBLE, charlie_), delta_);
  EXPECT_EQ(Next(TVGN_NEXTVISIBLE, one_), nullptr);
  TVITEMW children{TVIF_CHILDREN, charlie_, 0, 0, nullptr, 0, 0, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&children)));
  EXPECT_EQ(children.cChildren, 1);

  Take();
  EXPECT_TRUE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(charlie_)));
  EXPECT_EQ(Take(), (std::vector<Note>{T(TVN_DELETEITEMW, 3), T(TVN_DELETEITEMW, 31), T(TVN_DELETEITEMW, 315),
                                       T(TVN_DELETEITEMW, 32)}));
  EXPECT_EQ(Walk(Next(TVGN_ROOT)), (std::vector<LPARAM>{1, 2, 4}));
  EXPECT_EQ(Next(TVGN_NEXT, beta_), delta_);
  EXPECT_EQ(Next(TVGN_PREVIOUS, delta_), beta_);
  // Deleted handles are stale: every message naming one fails, an insertion under one too.
  EXPECT_EQ(Param(half_), -1);
  EXPECT_FALSE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(one_)));
  EXPECT_EQ(Next(TVGN_NEXT, one_), nullptr);
  EXPECT_EQ(AddTreeItem(charlie_, TVI_LAST, u"Orphan", 9), nullptr);
  EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 3);
  EXPECT_TRUE(Take().empty());
}

TEST_F(TreeViewTest, DeletingTheRootDeletesEveryItemAndTheCaret) {
  Build();
  ASSERT_TRUE(Select(half_));
  Take();
  EXPECT_TRUE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(Take(), (std::vector<Note>{T(TVN_SELCHANGINGW, 0, TVC_UNKNOWN, 315), T(TVN_SELCHANGEDW, 0, TVC_UNKNOWN, 315),
                                       T(TVN_DELETEITEMW, 1), T(TVN_DELETEITEMW, 2), T(TVN_DELETEITEMW, 3),
                                       T(TVN_DELETEITEMW, 31), T(TVN_DELETEITEMW, 315), T(TVN_DELETEITEMW, 32),
                                       T(TVN_DELETEITEMW, 4)}));
  EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Next(TVGN_ROOT), nullptr);
  EXPECT_EQ(Next(TVGN_CARET), nullptr);
  // The tree fills again from nothing.
  const HTREEITEM again = AddTreeItem(TVI_ROOT, TVI_LAST, u"Again", 5);
  EXPECT_EQ(Next(TVGN_ROOT), again);
}

// Alpha is the caret and the tree has the focus; each action moves the caret to Beta.
TEST_F(TreeViewTest, TheCaretMovesWithItsCauseAndTheParentsVeto) {
  struct Case {
    const char* how;
    bool refuse;
    std::vector<Note> notes;
  } cases[] = {
      {"message", false, {T(TVN_SELCHANGINGW, 2, TVC_UNKNOWN, 1), T(TVN_SELCHANGEDW, 2, TVC_UNKNOWN, 1)}},
      {"message", true, {T(TVN_SELCHANGINGW, 2, TVC_UNKNOWN, 1)}},
      {"click", false, {T(NM_CLICK, 0), T(TVN_SELCHANGINGW, 2, TVC_BYMOUSE, 1), T(TVN_SELCHANGEDW, 2, TVC_BYMOUSE, 1)}},
      {"click", true, {T(NM_CLICK, 0), T(TVN_SELCHANGINGW, 2, TVC_BYMOUSE, 1)}},
      {"key", false,
       {T(TVN_KEYDOWN, VK_DOWN), T(TVN_SELCHANGINGW, 2, TVC_BYKEYBOARD, 1), T(TVN_SELCHANGEDW, 2, TVC_BYKEYBOARD, 1)}},
      {"key", true, {T(TVN_KEYDOWN, VK_DOWN), T(TVN_SELCHANGINGW, 2, TVC_BYKEYBOARD, 1)}},
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.how << (c.refuse ? " refused" : ""));
    ASSERT_TRUE(Select(alpha_));
    SetFocus(tree_);
    Pump();
    Take();
    run_.refuseItem = c.refuse ? 2 : -1;
    const std::string how = c.how;
    if (how == "message") EXPECT_EQ(Select(beta_), c.refuse ? FALSE : TRUE);
    else if (how == "click") EXPECT_TRUE(LumoChooseTreeItem(tree_, beta_));
    else EXPECT_TRUE(LumoPressKey(VK_DOWN));
    Pump();
    run_.refuseItem = -1;
    EXPECT_EQ(Take(), c.notes);
    EXPECT_EQ(Next(TVGN_CARET), c.refuse ? alpha_ : beta_);
    EXPECT_EQ(SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(c.refuse ? alpha_ : beta_), TVIS_SELECTED),
              TVIS_SELECTED);
  }
}

TEST_F(TreeViewTest, ExpandingIsToldOnceByMessageAndAlwaysForAPerson) {
  Build();
  SetFocus(tree_);
  ASSERT_TRUE(Select(charlie_));
  Pump();
  Take();
  run_.refuseItem = 3;
  EXPECT_FALSE(SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(charlie_)));
  EXPECT_FALSE(Expanded(charlie_));
  run_.refuseItem = -1;
  EXPECT_TRUE(SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(charlie_)));
  EXPECT_TRUE(Expanded(charlie_));
  EXPECT_TRUE(SendMessageW(tree_, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(charlie_)));
  EXPECT_TRUE(SendMessageW(tree_, TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(charlie_)));
  EXPECT_TRUE(Expanded(charlie_));
  EXPECT_FALSE(SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(alpha_)));  // no children
  EXPECT_EQ(Take(), (std::vector<Note>{T(TVN_ITEMEXPANDINGW, 3, TVE_EXPAND), T(TVN_ITEMEXPANDINGW, 3, TVE_EXPAND),
                                       T(TVN_ITEMEXPANDEDW, 3, TVE_EXPAND)}));
  LumoPressKey(VK_SUBTRACT);
  LumoPressKey(VK_ADD);
  Pump();
  EXPECT_EQ(Take(), (std::vector<Note>{T(TVN_KEYDOWN, VK_SUBTRACT), T(TVN_ITEMEXPANDINGW, 3, TVE_COLLAPSE),
                                       T(TVN_ITEMEXPANDEDW, 3, TVE_COLLAPSE), T(TVN_KEYDOWN, VK_ADD),
                                       T(TVN_ITEMEXPANDINGW, 3, TVE_EXPAND), T(TVN_ITEMEXPANDEDW, 3, TVE_EXPAND)}));
  // Collapsing hides the caret's item: its parent takes the caret, and that cannot be refused.
  ASSERT_TRUE(Select(half_));
  Take();
  run_.refuseItem = 3;
  EXPECT_TRUE(SendMessageW(tree_, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(charlie_)));
  run_.refuseItem = -1;
  EXPECT_EQ(Take(), (std::vector<Note>{T(TVN_SELCHANGINGW, 3, TVC_UNKNOWN, 315), T(TVN_SELCHANGEDW, 3, TVC_UNKNOWN, 315)}));
  EXPECT_EQ(Next(TVGN_CARET), charlie_);
  // A hidden item has no rectangle; a shown one has its text's.
  RECT rect{};
  std::memcpy(&rect, &half_, sizeof half_);
  EXPECT_FALSE(SendMessageW(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
  std::memcpy(&rect, &beta_, sizeof beta_);
  ASSERT_TRUE(SendMessageW(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
  EXPECT_EQ(rect.top, 16);
  EXPECT_EQ(rect.left, 19 + 3 - 2);  // one indent for the roots' lines and buttons
  EXPECT_EQ(rect.right - rect.left, 4 * 6 + 4);
}

TEST_F(TreeViewTest, TextsComeBackCutToTheRoomGiven) {
  Build();
  struct Case {
    int room;
    std::u16string text;
  } cases[] = {{64, u"One and a half"}, {4, u"One"}, {1, u""}, {0, u"#"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    std::u16string buffer(static_cast<std::size_t>(c.room) + 1, u'#');
    TVITEMW item{TVIF_TEXT, half_, 0, 0, buffer.data(), c.room, 0, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::u16string(buffer.c_str()), c.text);
  }
}

COLORREF PixelOf(HWND hwnd, int x, int y) {
  const HDC hdc = GetDC(hwnd);
  const COLORREF color = GetPixel(hdc, x, y);
  ReleaseDC(hwnd, hdc);
  return color;
}

TEST_F(TreeViewTest, ButtonsShowPlusOrMinusAndTheCaretIsHighlighted) {
  const HTREEITEM paper = AddTreeItem(TVI_ROOT, TVI_LAST, u"Paper", 1);
  AddTreeItem(paper, TVI_LAST, u"Size", 11);
  SetFocus(tree_);
  ASSERT_TRUE(Select(paper));
  UpdateWindow(tree_);
  // Row 0: the button's box spans x 6 to 14 around the middle of the roots' column, the text
  // from x 20 for 5 characters and its margins.
  EXPECT_EQ(PixelOf(tree_, 6, 8), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(PixelOf(tree_, 10, 6), GetSysColor(COLOR_WINDOWTEXT));  // the plus's upright
  EXPECT_EQ(PixelOf(tree_, 12, 8), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(PixelOf(tree_, 20 + 5 * 6 + 2, 8), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(PixelOf(tree_, 100, 8), GetSysColor(COLOR_WINDOW));
  SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(paper));
  UpdateWindow(tree_);
  EXPECT_EQ(PixelOf(tree_, 10, 6), GetSysColor(COLOR_WINDOW));  // a minus now
  EXPECT_EQ(PixelOf(tree_, 12, 8), GetSysColor(COLOR_WINDOWTEXT));
}

// The operator reaches an item two collapsed levels down, below the rows in view.
TEST_F(TreeViewTest, TheOperatorOpensCollapsedParentsAndScrollsToReachAnItem) {
  DestroyWindow(dialog_);
  struct Context {
    TreeViewTest* test;
    int step = 0;
    HTREEITEM target = nullptr;
  } context{this};
  LumoSetOperator(
      [](HWND dialog, void* data) -> BOOL {
        auto& c = *static_cast<Context*>(data);
        switch (c.step++) {
          case 0: {
            c.test->tree_ = GetDlgItem(dialog, IDC_TREE);
            for (int k = 0; k < 6; ++k) c.test->AddTreeItem(TVI_ROOT, TVI_LAST, u"Filler", 90 + k);
            const HTREEITEM paper = c.test->AddTreeItem(TVI_ROOT, TVI_LAST, u"Paper", 1);
            const HTREEITEM size = c.test->AddTreeItem(paper, TVI_LAST, u"Size", 11);
            c.test->AddTreeItem(paper, TVI_LAST, u"Source", 12);
            c.target = c.test->AddTreeItem(size, TVI_LAST, u"A4", 111);
            return LumoChooseTreeItem(c.test->tree_, c.target);
          }
          case 1: return LumoClick(GetDlgItem(dialog, IDOK));
          default: return FALSE;
        }
      },
      &context);
  ASSERT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_LISTS), nullptr, lumo::testing::ListsDialogProc,
                            reinterpret_cast<LPARAM>(&run_)),
            IDOK);
  std::vector<Note> notes;
  for (const Note& note : run_.notes)
    if (note.control == IDC_TREE && note.code != NM_SETFOCUS && note.code != NM_KILLFOCUS) notes.push_back(note);
  // The dialog's end deletes the items; only what came before matters here.
  notes.resize(std::min<std::size_t>(notes.size(), 7));
  EXPECT_EQ(notes, (std::vector<Note>{T(TVN_ITEMEXPANDINGW, 1, TVE_EXPAND), T(TVN_ITEMEXPANDEDW, 1, TVE_EXPAND),
                                      T(TVN_ITEMEXPANDINGW, 11, TVE_EXPAND), T(TVN_ITEMEXPANDEDW, 11, TVE_EXPAND),
                                      T(NM_CLICK, 0), T(TVN_SELCHANGINGW, 111, TVC_BYMOUSE, 0),
                                      T(TVN_SELCHANGEDW, 111, TVC_BYMOUSE, 0)}));
}

}  // namespace
