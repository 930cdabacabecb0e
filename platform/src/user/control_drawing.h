// Small drawing pieces the list and tree views share: system colour fills, header buttons and
// text cut to a cell.
#pragma once

#include <algorithm>
#include <string>

#include "win32/gdi.h"
#include "win32/user.h"

namespace lumo::platform::detail {

inline void FillColor(HDC hdc, const RECT& rect, int colorIndex) {
  if (rect.right > rect.left && rect.bottom > rect.top) FillRect(hdc, &rect, reinterpret_cast<HBRUSH>(colorIndex + 1));
}

// A header button: the face with the classic raised edge.
inline void RaisedEdge(HDC hdc, const RECT& r) {
  FillColor(hdc, r, COLOR_BTNFACE);
  RECT edge = r;
  DrawEdge(hdc, &edge, EDGE_RAISED, BF_RECT);
}

// Text cut to the cell with an ellipsis, from `x`, centred on the cell's height.
inline void CellText(HDC hdc, const RECT& cell, int x, const std::u16string& text, int colorIndex) {
  if (text.empty() || cell.right <= x) return;
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(colorIndex));
  RECT room{x, cell.top, cell.right, cell.bottom};
  DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &room,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

}  // namespace lumo::platform::detail
