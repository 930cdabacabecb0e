// Where the list view's header, rows and cells lie, and how it paints them in the classic
// look: a header of raised buttons, rows of text, the selection in the highlight colour.
#include <algorithm>

#include "user/control_drawing.h"
#include "user/list_view_state.h"

namespace lumo::platform::detail {
namespace {

// Left edge of the text in a cell.
constexpr int kCellPadding = 6;
// The first column's text starts this far past the check box area, or past the column's left edge
// when there are no check boxes.
constexpr int kFirstCellPadding = 2;

// Read from the window style on each call, so rows move up to y 0 as soon as LVS_NOCOLUMNHEADER is
// set.
int HeaderHeight(HWND hwnd) {
  return (GetWindowLongW(hwnd, GWL_STYLE) & LVS_NOCOLUMNHEADER) != 0 ? 0 : kListHeaderHeight;
}

RECT ClientRect(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return client;
}

// A column's horizontal extent, with `right` exclusive. Widths of 50 and 30 give {0, 50} and {50,
// 80}, so x 50 belongs to the second column alone.
struct Span {
  int left;
  int right;
};

// The columns' spans from the left edge, in order.
std::vector<Span> ColumnSpans(const ListViewState& s) {
  std::vector<Span> spans;
  int x = 0;
  for (const ListViewColumn& c : s.columns) {
    spans.push_back({x, x + c.width});
    x += c.width;
  }
  return spans;
}

}  // namespace

// A row cut off at the bottom does not count: a client height of 100 less a header of 17 leaves
// 83, and 83 / 14 gives 5.
int RowsPerPage(HWND hwnd) {
  const RECT client = ClientRect(hwnd);
  return std::max((client.bottom - HeaderHeight(hwnd)) / kListRowHeight, 1);
}

// `rect` is both input and output, and it stays untouched whenever the answer is FALSE.
BOOL ItemRect(HWND hwnd, int index, RECT* rect, bool subItem) {
  if (rect == nullptr) return FALSE;
  const int header = HeaderHeight(hwnd);
  return WithListView(hwnd, [&](ListViewState& s) -> BOOL {
    if (index < 0 || index >= static_cast<int>(s.rows.size())) return FALSE;
    // Rows scrolled out of view still get a rectangle: with a header of 17 and top row 5, row 2
    // starts at 17 - 3 * 14 = -25.
    const int top = header + (index - s.top) * kListRowHeight;
    const std::vector<Span> spans = ColumnSpans(s);
    const int total = spans.empty() ? 0 : spans.back().right;
    // The part and the sub-item have to be read before the result overwrites the same fields.
    const int part = rect->left;
    const int column = subItem ? rect->top : 0;
    // Column 0 passes even when the list has no columns; its rectangle then has no column width to
    // cover.
    if (column < 0 || (column > 0 && column >= static_cast<int>(spans.size()))) return FALSE;
    const Span first = spans.empty() ? Span{0, 0} : spans.front();
    const int icon = (s.exStyle & LVS_EX_CHECKBOXES) != 0 ? kListStateIconWidth : 0;
    // The whole row is the answer for column 0 unless a narrower part is asked for. Later columns
    // get their own span, whatever the part.
    Span span{0, total};
    if (column > 0) span = spans[static_cast<std::size_t>(column)];
    else if (part == LVIR_LABEL || (part == LVIR_SELECTBOUNDS && (s.exStyle & LVS_EX_FULLROWSELECT) == 0))
      span = Span{first.left + icon, first.right};
    else if (part == LVIR_ICON)
      span = Span{first.left, first.left + icon};
    *rect = RECT{span.left, top, span.right, top + kListRowHeight};
    return TRUE;
  });
}

void HitTest(HWND hwnd, LVHITTESTINFO& hit) {
  const int header = HeaderHeight(hwnd);
  const RECT client = ClientRect(hwnd);
  WithListView(hwnd, [&](ListViewState& s) {
    hit.iItem = -1;
    hit.iSubItem = 0;
    hit.flags = LVHT_NOWHERE;
    // Points on the header or above it keep LVHT_NOWHERE.
    if (hit.pt.y < header) return 0;
    if (hit.pt.y >= client.bottom) {
      hit.flags = LVHT_BELOW;
      return 0;
    }
    // The header check above keeps the division from seeing a negative offset. With a header of 17
    // and top row 5, y 45 gives 5 + 28 / 14 = row 7.
    const int index = s.top + (hit.pt.y - header) / kListRowHeight;
    if (index >= static_cast<int>(s.rows.size())) return 0;
    const std::vector<Span> spans = ColumnSpans(s);
    int column = -1;
    for (std::size_t k = 0; k < spans.size(); ++k)
      if (hit.pt.x >= spans[k].left && hit.pt.x < spans[k].right) column = static_cast<int>(k);
    if (column < 0) return 0;
    const int icon = (s.exStyle & LVS_EX_CHECKBOXES) != 0 ? kListStateIconWidth : 0;
    // Without full-row selection only the first column's text takes a click.
    if (column > 0 && (s.exStyle & LVS_EX_FULLROWSELECT) == 0) return 0;
    hit.iItem = index;
    hit.iSubItem = column;
    // With check boxes, x 0 to 15 is the state icon and x 16 onwards the label. Without them
    // `icon` is 0, so the label takes the whole column.
    hit.flags = column == 0 && hit.pt.x < spans[0].left + icon ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
    return 0;
  });
}

void PaintListView(HWND hwnd) {
  // Painting works on a copy so that the lock is released first: BeginPaint can send
  // WM_ERASEBKGND, and a handler that takes the same non-recursive mutex would otherwise deadlock.
  const ListViewState s = WithListView(hwnd, [](ListViewState& state) { return state; });
  const RECT client = ClientRect(hwnd);
  const int header = HeaderHeight(hwnd);
  const bool focused = GetFocus() == hwnd;
  const bool showSelection = focused || (GetWindowLongW(hwnd, GWL_STYLE) & LVS_SHOWSELALWAYS) != 0;
  const bool fullRow = (s.exStyle & LVS_EX_FULLROWSELECT) != 0;
  const int icon = (s.exStyle & LVS_EX_CHECKBOXES) != 0 ? kListStateIconWidth : 0;
  const std::vector<Span> spans = ColumnSpans(s);
  const int total = spans.empty() ? 0 : spans.back().right;

  PAINTSTRUCT paint;
  const HDC hdc = BeginPaint(hwnd, &paint);
  if (hdc == nullptr) return;
  const HGDIOBJ oldFont = s.font != nullptr ? SelectObject(hdc, s.font) : nullptr;
  FillColor(hdc, client, COLOR_WINDOW);
  if (header > 0) {
    for (std::size_t k = 0; k < spans.size(); ++k) {
      const RECT button{spans[k].left, 0, spans[k].right, header};
      RaisedEdge(hdc, button);
      CellText(hdc, RECT{button.left + 1, 1, button.right - 2, header - 2}, button.left + kCellPadding, s.columns[k].text,
               COLOR_BTNTEXT);
    }
    // The header right of the last column is drawn as one more blank button, whose right edge lies
    // beyond the client area.
    if (total < client.right) RaisedEdge(hdc, RECT{total, 0, client.right + 2, header});
  }
  // Unlike RowsPerPage, this includes a partly visible last row: a client height of 100 with a
  // header of 17 paints six rows, not five.
  for (int index = s.top, y = header; index < static_cast<int>(s.rows.size()) && y < client.bottom;
       ++index, y += kListRowHeight) {
    const ListViewRow& row = s.rows[static_cast<std::size_t>(index)];
    const RECT line{0, y, total, y + kListRowHeight};
    const RECT label{spans.empty() ? 0 : icon, y, spans.empty() ? 0 : spans[0].right, y + kListRowHeight};
    const RECT mark = fullRow ? line : label;
    const bool selected = (row.state & LVIS_SELECTED) != 0 && showSelection;
    if (selected) FillColor(hdc, mark, focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    for (std::size_t k = 0; k < spans.size(); ++k) {
      // Texts are found by the column's sub-item number, not its position. A row without that text
      // keeps only its background there.
      const auto text = row.texts.find(s.columns[k].subItem);
      if (text == row.texts.end()) continue;
      const bool inMark = selected && (fullRow || k == 0);
      const int left = k == 0 ? spans[k].left + icon + kFirstCellPadding : spans[k].left + kCellPadding;
      CellText(hdc, RECT{left, y, spans[k].right - 2, y + kListRowHeight}, left, text->second,
               inMark && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    }
    if (icon > 0 && !spans.empty()) {
      RECT box{2, y + 1, 2 + 13, y + 14};
      // State image 2 is the checked box. The 13-pixel square fits inside the 16 pixels kept free
      // before the text.
      const bool checked = (row.state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
      DrawFrameControl(hdc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0));
    }
    if ((s.exStyle & LVS_EX_GRIDLINES) != 0) FillColor(hdc, RECT{0, line.bottom - 1, total, line.bottom}, COLOR_BTNFACE);
    if (focused && (row.state & LVIS_FOCUSED) != 0) DrawFocusRect(hdc, &mark);
  }
  // Column lines run down to the bottom of the client area, past the last row, while row lines
  // appear only under existing rows.
  if ((s.exStyle & LVS_EX_GRIDLINES) != 0)
    for (const Span& span : spans) FillColor(hdc, RECT{span.right - 1, header, span.right, client.bottom}, COLOR_BTNFACE);
  // The caller's font must be out of the device context before painting ends; `oldFont` is null
  // when none was selected.
  if (oldFont != nullptr) SelectObject(hdc, oldFont);
  EndPaint(hwnd, &paint);
}

}  // namespace lumo::platform::detail
