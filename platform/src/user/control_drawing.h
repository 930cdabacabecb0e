// Small drawing pieces the list and tree views share: system colour fills, raised edges, the
// dotted focus frame, and text cut to a cell.
#pragma once

#include <algorithm>
#include <string>

#include "win32/gdi.h"
#include "win32/user.h"

namespace lumo::platform::detail {

inline void FillColor(HDC hdc, const RECT& rect, int colorIndex) {
  if (rect.right > rect.left && rect.bottom > rect.top) FillRect(hdc, &rect, reinterpret_cast<HBRUSH>(colorIndex + 1));
}

// The classic raised button edge: light outside top and left, dark outside bottom and right,
// the shadow just inside them.
inline void RaisedEdge(HDC hdc, const RECT& r) {
  FillColor(hdc, r, COLOR_BTNFACE);
  FillColor(hdc, RECT{r.left, r.top, r.right - 1, r.top + 1}, COLOR_BTNHIGHLIGHT);
  FillColor(hdc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, COLOR_BTNHIGHLIGHT);
  FillColor(hdc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, COLOR_3DDKSHADOW);
  FillColor(hdc, RECT{r.right - 1, r.top, r.right, r.bottom}, COLOR_3DDKSHADOW);
  FillColor(hdc, RECT{r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, COLOR_BTNSHADOW);
  FillColor(hdc, RECT{r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, COLOR_BTNSHADOW);
}

// Every second pixel of the rectangle's outline, as the focus frame is drawn.
inline void DottedFrame(HDC hdc, const RECT& r, int colorIndex) {
  for (int x = r.left; x < r.right; x += 2) {
    FillColor(hdc, RECT{x, r.top, x + 1, r.top + 1}, colorIndex);
    FillColor(hdc, RECT{x, r.bottom - 1, x + 1, r.bottom}, colorIndex);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    FillColor(hdc, RECT{r.left, y, r.left + 1, y + 1}, colorIndex);
    FillColor(hdc, RECT{r.right - 1, y, r.right, y + 1}, colorIndex);
  }
}

// Text from `x`, centred on the cell's height, clipped to the cell.
inline void CellText(HDC hdc, const RECT& cell, int x, const std::u16string& text, int colorIndex) {
  if (text.empty() || cell.right <= cell.left) return;
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(colorIndex));
  SIZE extent{};
  GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &extent);
  const int y = cell.top + std::max(0, static_cast<int>((cell.bottom - cell.top - extent.cy) / 2));
  ExtTextOutW(hdc, x, y, ETO_CLIPPED, &cell, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

}  // namespace lumo::platform::detail
