// Where the tree view's rows, buttons and texts lie, and how it paints them in the classic
// look: dotted lines, plus and minus boxes, the selected text highlighted.
#include <algorithm>
#include <cstring>

#include "user/control_drawing.h"
#include "user/tree_view_state.h"

namespace lumo::platform::detail {
namespace {

// Flattens the tree into a list of shown rows and derives hit testing, item rectangles and
// painting from it, so all three agree on where an item lies. A row's y is its index in that list
// less the scroll position, times the row height; its x comes from the nesting level. Hit tests
// and rectangles work on the live state under the tree's lock, while painting works on a copy.
// Nothing here changes the tree's state.
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

RECT ClientRect(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return client;
}

// Adds each item before its children, so a collapsed item hides its whole subtree, even
// descendants that are themselves expanded. Every id in a child list must be in the node map, or
// at() throws.
void AddShown(const TreeState& s, const std::vector<TreeId>& level, std::vector<TreeId>& out) {
  for (TreeId id : level) {
    out.push_back(id);
    const TreeNode& node = s.nodes.at(id);
    if ((node.state & TVIS_EXPANDED) != 0) AddShown(s, node.children, out);
  }
}

bool HasNextSibling(const TreeState& s, TreeId id) {
  const TreeNode& node = s.nodes.at(id);
  const std::vector<TreeId>& siblings = node.parent == 0 ? s.roots : s.nodes.at(node.parent).children;
  return !siblings.empty() && siblings.back() != id;
}

void DottedLine(HDC hdc, int x0, int y0, int x1, int y1) {
  // Both ends are included and dots fall on every second pixel from the start. The row height is
  // even, so the dots of stacked rows stay evenly spaced.
  for (int x = x0; x <= x1; x += 2)
    for (int y = y0; y <= y1; y += 2) FillColor(hdc, RECT{x, y, x + 1, y + 1}, COLOR_BTNSHADOW);
}

}  // namespace

bool HasChildren(const TreeState& s, TreeId id) {
  const auto found = s.nodes.find(id);
  if (found == s.nodes.end()) return false;
  // A flag of 1 promises children before any are inserted; a flag of 0 does not hide real ones.
  return found->second.childrenFlag == 1 || !found->second.children.empty();
}

int LevelOf(const TreeState& s, TreeId id) {
  int level = 0;
  // Counts the steps up to a root, so a root is level 0, as is an unknown id.
  for (auto at = s.nodes.find(id); at != s.nodes.end() && at->second.parent != 0; at = s.nodes.find(at->second.parent))
    ++level;
  return level;
}

std::vector<TreeId> ShownItems(const TreeState& s) {
  std::vector<TreeId> shown;
  AddShown(s, s.roots, shown);
  return shown;
}

int TextLeft(HWND hwnd, int level) {
  // Without lines or buttons at the root the roots' column lies off the left edge.
  const DWORD style = StyleOf(hwnd);
  // Lines at the root count only together with lines or buttons. A root's text then starts at 22
  // instead of 3.
  const bool rootColumn = (style & TVS_LINESATROOT) != 0 && (style & (TVS_HASLINES | TVS_HASBUTTONS)) != 0;
  return (level + (rootColumn ? 1 : 0)) * kTreeIndent + 3;
}

int TextWidth(const TreeNode& node) {
  // The cap keeps the width at 6004 pixels at most, so long texts cannot overflow the int.
  return static_cast<int>(std::min<std::size_t>(node.text.size(), 1000)) * kTreeCharWidth + 2 * kTreeTextMargin;
}

int TreeRowsPerPage(HWND hwnd) { return std::max(static_cast<int>(ClientRect(hwnd).bottom / kTreeRowHeight), 1); }

void TreeHitTest(HWND hwnd, TVHITTESTINFO& hit) {
  const RECT client = ClientRect(hwnd);
  const bool buttons = (StyleOf(hwnd) & TVS_HASBUTTONS) != 0;
  WithTreeView(hwnd, [&](TreeState& s) {
    hit.hItem = nullptr;
    hit.flags = 0;
    if (hit.pt.y < 0) hit.flags |= TVHT_ABOVE;
    if (hit.pt.y >= client.bottom) hit.flags |= TVHT_BELOW;
    if (hit.pt.x < 0) hit.flags |= TVHT_TOLEFT;
    if (hit.pt.x >= client.right) hit.flags |= TVHT_TORIGHT;
    // A point outside the client area gets no item; a corner can set two flags, such as above and
    // to the left.
    if (hit.flags != 0) return 0;
    const std::vector<TreeId> shown = ShownItems(s);
    const int row = s.top + hit.pt.y / kTreeRowHeight;
    if (row >= static_cast<int>(shown.size())) {
      hit.flags = TVHT_NOWHERE;
      return 0;
    }
    const TreeId id = shown[static_cast<std::size_t>(row)];
    // This is the label's edge, margin included: 20 for a root with a root column, 1 without.
    const int left = TextLeft(hwnd, LevelOf(s, id)) - kTreeTextMargin;
    hit.hItem = HandleOf(id);
    // The zones are tested from right to left, so each needs only its left bound. The button zone
    // is the full indent before the label, not just the drawn box, and is missing where it would
    // start left of the window.
    if (hit.pt.x >= left + TextWidth(s.nodes.at(id))) hit.flags = TVHT_ONITEMRIGHT;
    else if (hit.pt.x >= left) hit.flags = TVHT_ONITEMLABEL;
    else if (buttons && HasChildren(s, id) && hit.pt.x >= left - kTreeIndent && left - kTreeIndent >= 0)
      hit.flags = TVHT_ONITEMBUTTON;
    else
      hit.flags = TVHT_ONITEMINDENT;
    return 0;
  });
}

BOOL TreeItemRect(HWND hwnd, BOOL textOnly, RECT* rect) {
  if (rect == nullptr) return FALSE;
  const RECT client = ClientRect(hwnd);
  TreeId id = 0;
  std::memcpy(&id, rect, sizeof id);  // the item's handle comes in the rectangle's first bytes
  return WithTreeView(hwnd, [&](TreeState& s) -> BOOL {
    const std::vector<TreeId> shown = ShownItems(s);
    const auto at = std::find(shown.begin(), shown.end(), id);
    // An item under a collapsed parent has no rectangle, and the caller's is left untouched.
    if (id == 0 || at == shown.end()) return FALSE;
    // Rows scrolled off the top get negative positions: index 2 with top row 5 gives -48.
    const int top = static_cast<int>(at - shown.begin() - s.top) * kTreeRowHeight;
    if (textOnly) {
      const int left = TextLeft(hwnd, LevelOf(s, id)) - kTreeTextMargin;
      *rect = RECT{left, top, left + TextWidth(s.nodes.at(id)), top + kTreeRowHeight};
    } else {
      *rect = RECT{0, top, client.right, top + kTreeRowHeight};
    }
    return TRUE;
  });
}

void PaintTreeView(HWND hwnd) {
  // The copy lets the lock go before BeginPaint, which can send messages back to this window.
  const TreeState s = WithTreeView(hwnd, [](TreeState& state) { return state; });
  const RECT client = ClientRect(hwnd);
  const DWORD style = StyleOf(hwnd);
  const bool focused = GetFocus() == hwnd;
  const bool showSelection = focused || (style & TVS_SHOWSELALWAYS) != 0;
  const std::vector<TreeId> shown = ShownItems(s);

  PAINTSTRUCT paint;
  const HDC hdc = BeginPaint(hwnd, &paint);
  if (hdc == nullptr) return;
  const HGDIOBJ oldFont = s.font != nullptr ? SelectObject(hdc, s.font) : nullptr;
  FillColor(hdc, client, COLOR_WINDOW);
  for (std::size_t row = static_cast<std::size_t>(std::max(s.top, 0)); row < shown.size(); ++row) {
    const int y = static_cast<int>(row - static_cast<std::size_t>(s.top)) * kTreeRowHeight;
    if (y >= client.bottom) break;
    const TreeId id = shown[row];
    const TreeNode& node = s.nodes.at(id);
    const int level = LevelOf(s, id);
    const int textLeft = TextLeft(hwnd, level);
    const int middle = y + kTreeRowHeight / 2;
    // For a root with text at 22 this gives 10. Without a root column it is negative, and the
    // checks below then skip lines and button.
    const int column = textLeft - kTreeTextMargin - kTreeIndent / 2 - 1;  // centre of the button column
    if ((style & TVS_HASLINES) != 0 && column >= 0) {
      DottedLine(hdc, column, middle, textLeft - kTreeTextMargin - 2, middle);
      const bool first = node.parent == 0 && s.roots.front() == id;
      // The first root has nothing above it, so its line starts at the middle; a last sibling's
      // line ends there.
      DottedLine(hdc, column, first ? middle : y, column, HasNextSibling(s, id) ? y + kTreeRowHeight - 1 : middle);
      // The lines of ancestors that have siblings still to come pass through this row.
      int ancestorColumn = column;
      for (TreeId at = node.parent; at != 0; at = s.nodes.at(at).parent) {
        ancestorColumn -= kTreeIndent;
        if (ancestorColumn >= 0 && HasNextSibling(s, at)) DottedLine(hdc, ancestorColumn, y, ancestorColumn, y + kTreeRowHeight - 1);
      }
    }
    if ((style & TVS_HASBUTTONS) != 0 && HasChildren(s, id) && column - kTreeButtonSize / 2 >= 0) {
      const RECT box{column - kTreeButtonSize / 2, middle - kTreeButtonSize / 2, column + kTreeButtonSize / 2 + 1,
                     middle + kTreeButtonSize / 2 + 1};
      // Clears the dotted lines behind the box before the sign is drawn.
      FillColor(hdc, box, COLOR_WINDOW);
      FrameRect(hdc, &box, reinterpret_cast<HBRUSH>(COLOR_BTNSHADOW + 1));
      FillColor(hdc, RECT{column - 2, middle, column + 3, middle + 1}, COLOR_WINDOWTEXT);
      // The upright bar turns the minus into a plus for a collapsed item.
      if ((node.state & TVIS_EXPANDED) == 0) FillColor(hdc, RECT{column, middle - 2, column + 1, middle + 3}, COLOR_WINDOWTEXT);
    }
    const RECT label{textLeft - kTreeTextMargin, y, textLeft - kTreeTextMargin + TextWidth(node), y + kTreeRowHeight};
    const bool selected = s.caret == id && showSelection;
    // Without focus the selection shows in the button colour, and only if the style asks for it.
    if (selected) FillColor(hdc, label, focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    CellText(hdc, label, textLeft, node.text, selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    if (focused && s.caret == id) DrawFocusRect(hdc, &label);
  }
  if (oldFont != nullptr) SelectObject(hdc, oldFont);
  EndPaint(hwnd, &paint);
}

}  // namespace lumo::platform::detail
