// The operator's input on list view rows and tree view items: the lines a person scrolls and
// the clicks that reach an item, queued as the mouse would give them.
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "internal/text.h"
#include "user/operator_controls.h"
#include "win32/comctl.h"
#include "win32/testing/common_controls.h"

namespace lumo::platform::detail {
namespace {

// Scroll lines that bring `row` between `top` and `top + perPage`; answers the new top.
int PostScrollTo(HWND window, int top, int perPage, int row) {
  // Moves no further than needed. With top 10 and 5 rows a page, row 17 gives a new top of 13 and
  // three lines down, row 8 gives 8 and two lines up, and row 12 posts nothing.
  int next = top;
  if (row < top) next = row;
  else if (row >= top + perPage) next = row - perPage + 1;
  // At most one of these two loops runs. The messages are only queued, so the answer is the top
  // the control will have later; callers must place their clicks by it and not ask the control
  // again.
  for (int k = next; k < top; ++k) PostMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
  for (int k = top; k < next; ++k) PostMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  return next;
}

bool IsTree(HWND window) {
  WCHAR name[32] = {};
  GetClassNameW(window, name, 32);
  return FoldCase(name) == u"SYSTREEVIEW32";
}

HTREEITEM NextOf(HWND tree, UINT code, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

// The reply may hold other state bits, so only the expanded bit is looked at.
bool Expanded(HWND tree, HTREEITEM item) {
  return (SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

// The rows the tree will show once the items in `opened` are expanded too.
void Rows(HWND tree, HTREEITEM first, const std::set<HTREEITEM>& opened, std::vector<HTREEITEM>& out) {
  // Walks the siblings and goes down into each open item before the next one, which is the order
  // the tree shows. Rows are appended, so the caller clears `out` first.
  for (HTREEITEM at = first; at != nullptr; at = NextOf(tree, TVGN_NEXT, at)) {
    out.push_back(at);
    // The clicks that open items are still queued, so the tree reports those items as collapsed;
    // `opened` stands in for what it cannot know yet.
    if (Expanded(tree, at) || opened.count(at) != 0) Rows(tree, NextOf(tree, TVGN_CHILD, at), opened, out);
  }
}

// Gives the index from the top of the whole tree, not of the visible part; -1 when the item lies
// under a collapsed parent.
int RowOf(const std::vector<HTREEITEM>& rows, HTREEITEM item) {
  const auto at = std::find(rows.begin(), rows.end(), item);
  return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

// Counts the parents above the item, so a root item has level 0.
int LevelOf(HWND tree, HTREEITEM item) {
  int level = 0;
  for (HTREEITEM at = NextOf(tree, TVGN_PARENT, item); at != nullptr; at = NextOf(tree, TVGN_PARENT, at)) ++level;
  return level;
}

}  // namespace

// Relies on LumoChooseRow having refused negative rows and hidden or disabled controls. A row with
// an empty label rectangle is refused, as there is nothing to click.
BOOL ChooseListViewRow(HWND control, int row) {
  if (row >= SendMessageW(control, LVM_GETITEMCOUNT, 0, 0)) return FALSE;
  // The message reads the wanted part of the row from the `left` field and then overwrites the
  // whole rectangle.
  RECT label{LVIR_LABEL, 0, 0, 0};
  if (!SendMessageW(control, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label)) ||
      label.right <= label.left)
    return FALSE;
  RECT client{};
  GetClientRect(control, &client);
  const int top = static_cast<int>(SendMessageW(control, LVM_GETTOPINDEX, 0, 0));
  const int perPage = static_cast<int>(SendMessageW(control, LVM_GETCOUNTPERPAGE, 0, 0));
  const int next = PostScrollTo(control, top, perPage, row);
  const int height = label.bottom - label.top;
  // The label was measured before the queued scrolling takes effect, so y is moved by the lines
  // still to come. With rows 20 high, top 10 and next 13, a label top of 140 becomes 140 - 60 + 10
  // = 90.
  const int y = label.top + (top - next) * height + height / 2;
  // Four pixels into the label, but never past the last column of the client area when the label
  // starts further right.
  const int x = std::min(label.left + 4, std::max(static_cast<int>(client.right) - 1, 0));
  PostClick(control, x, y);
  return TRUE;
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API BOOL LumoChooseTreeItem(HWND tree, HTREEITEM item) {
  if (!IsWindowVisible(tree) || !IsWindowEnabled(tree) || !IsTree(tree) || item == nullptr) return FALSE;
  TVITEMW probe{TVIF_STATE, item, 0, 0, nullptr, 0, 0, 0, 0, 0};
  // Makes the tree confirm that it knows the item before the handle is used for anything else.
  if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&probe))) return FALSE;
  std::vector<HTREEITEM> closed;  // the collapsed parents, outermost first
  // The walk goes from the item outwards, so inserting at the front leaves the outermost parent
  // first, the order in which they have to be opened.
  for (HTREEITEM at = NextOf(tree, TVGN_PARENT, item); at != nullptr; at = NextOf(tree, TVGN_PARENT, at))
    if (!Expanded(tree, at)) closed.insert(closed.begin(), at);
  // Where texts start: measured on an item shown now, one indent further a level.
  const HTREEITEM shownNow = closed.empty() ? item : closed.front();
  RECT text{};
  // The message takes the item's handle in the first bytes of the rectangle it fills; TRUE asks
  // for the text's bounds alone.
  std::memcpy(&text, &shownNow, sizeof shownNow);
  if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text))) return FALSE;
  const int indent = static_cast<int>(SendMessageW(tree, TVM_GETINDENT, 0, 0));
  const int height = static_cast<int>(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
  // At least one row a page: with 0, PostScrollTo would scroll one line too far and leave the
  // wanted row above the top.
  const int perPage = std::max(static_cast<int>(SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0)), 1);
  const int baseLevel = LevelOf(tree, shownNow);
  // With a text at 40 on level 1 and an indent of 19, an item on level 3 starts at 40 + 2 * 19 =
  // 78.
  auto textLeft = [&](HTREEITEM at) { return static_cast<int>(text.left) + (LevelOf(tree, at) - baseLevel) * indent; };

  std::set<HTREEITEM> opened;
  std::vector<HTREEITEM> rows;
  Rows(tree, NextOf(tree, TVGN_ROOT, nullptr), opened, rows);
  int top = std::max(RowOf(rows, NextOf(tree, TVGN_FIRSTVISIBLE, nullptr)), 0);
  // Each pass opens one parent. The rows are worked out anew because the parents opened before it
  // push later rows down, and `top` carries the scrolling queued so far.
  for (HTREEITEM parent : closed) {
    rows.clear();
    Rows(tree, NextOf(tree, TVGN_ROOT, nullptr), opened, rows);
    const int row = RowOf(rows, parent);
    if (row < 0) return FALSE;
    top = PostScrollTo(tree, top, perPage, row);
    // The button sits in the middle of the indent before the text.
    PostClick(tree, textLeft(parent) - indent / 2 - 1, (row - top) * height + height / 2);
    // From here on Rows counts this parent's children, so the next parent, or the item itself,
    // gets a row.
    opened.insert(parent);
  }
  rows.clear();
  Rows(tree, NextOf(tree, TVGN_ROOT, nullptr), opened, rows);
  const int row = RowOf(rows, item);
  if (row < 0) return FALSE;
  top = PostScrollTo(tree, top, perPage, row);
  // Two pixels into the text, half way down the row: row 6 with top 3 and a height of 16 is
  // clicked at y = 48 + 8 = 56.
  PostClick(tree, textLeft(item) + 2, (row - top) * height + height / 2);
  return TRUE;
}
