// Drawing in the classic look: three-dimensional edges, frame controls (button faces, check
// boxes, radio buttons, scroll and caption buttons) and the dotted focus frame.
#include "user/draw_classic.h"

#include <algorithm>

#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

// Check box and radio button glyphs are drawn at this size whatever the rectangle.
constexpr int kGlyphSize = 13;

// The classic check mark: seven columns, each three pixels tall, starting at these rows of
// the box's 9x9 inside.
constexpr int kCheckTop[7] = {2, 3, 4, 3, 2, 1, 0};

// The radio button: 1 outer ring, 2 inner ring, 3 inside, 4 the dot when chosen.
constexpr const char* kRadio[12] = {
    "000011110000", "001122221100", "012233332210", "012333333210", "123334433321", "123344443321",
    "123344443321", "123334433321", "012333333210", "012233332210", "001122221100", "000011110000",
};

struct EdgeColors {
  int topLeft;
  int bottomRight;
};

EdgeColors OuterColors(UINT edge, UINT flags) {
  if (flags & BF_MONO) return {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
  if (flags & BF_FLAT) return {COLOR_BTNSHADOW, COLOR_BTNSHADOW};
  if (edge & BDR_RAISEDOUTER) return {(flags & BF_SOFT) ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
  return {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
}

EdgeColors InnerColors(UINT edge, UINT flags) {
  if (flags & BF_MONO) return {COLOR_WINDOW, COLOR_WINDOW};
  if (flags & BF_FLAT) return {COLOR_BTNFACE, COLOR_BTNFACE};
  if (edge & BDR_RAISEDINNER) return {(flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
  return {COLOR_3DDKSHADOW, COLOR_3DLIGHT};
}

// One line of an edge on the sides asked for; the rectangle shrinks by it on those sides.
// The bottom and right lines run the whole length, so their colour wins the corners.
void DrawEdgeLine(HDC hdc, RECT& rect, EdgeColors colors, UINT sides) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  const HBRUSH topLeft = GetSysColorBrush(colors.topLeft);
  const HBRUSH bottomRight = GetSysColorBrush(colors.bottomRight);
  if (sides & BF_BOTTOM) FillSolid(hdc, rect.left, rect.bottom - 1, rect.right - rect.left, 1, bottomRight);
  if (sides & BF_RIGHT) FillSolid(hdc, rect.right - 1, rect.top, 1, rect.bottom - rect.top, bottomRight);
  const int right = (sides & BF_RIGHT) ? rect.right - 1 : rect.right;
  const int bottom = (sides & BF_BOTTOM) ? rect.bottom - 1 : rect.bottom;
  if (sides & BF_TOP) FillSolid(hdc, rect.left, rect.top, right - rect.left, 1, topLeft);
  if (sides & BF_LEFT) FillSolid(hdc, rect.left, rect.top, 1, bottom - rect.top, topLeft);
  if (sides & BF_LEFT) ++rect.left;
  if (sides & BF_TOP) ++rect.top;
  if (sides & BF_RIGHT) --rect.right;
  if (sides & BF_BOTTOM) --rect.bottom;
}

RECT CenteredSquare(const RECT& rect, int size) {
  const int left = rect.left + std::max(0, (rect.right - rect.left - size) / 2);
  const int top = rect.top + std::max(0, (rect.bottom - rect.top - size) / 2);
  return RECT{left, top, left + size, top + size};
}

void DrawCheckMark(HDC hdc, int left, int top, HBRUSH brush) {
  for (int column = 0; column < 7; ++column) FillSolid(hdc, left + column, top + kCheckTop[column], 1, 3, brush);
}

BOOL DrawCheckBox(HDC hdc, const RECT& rect, UINT state) {
  RECT box = CenteredSquare(rect, kGlyphSize);
  if (state & (DFCS_FLAT | DFCS_MONO)) {
    FrameRect(hdc, &box, GetSysColorBrush((state & DFCS_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW));
    InflateRect(&box, -1, -1);
  } else {
    DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  }
  // A third state and a pressed or disabled box show the face colour, as the real ones do.
  const bool grey = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0 ||
                    ((state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED));
  if (grey && (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED) && !(state & (DFCS_INACTIVE | DFCS_PUSHED)))
    FillDither(hdc, box, COLOR_BTNHIGHLIGHT, COLOR_BTNFACE);
  else
    FillRect(hdc, &box, GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW));
  if (state & DFCS_CHECKED) {
    const bool dim = (state & DFCS_INACTIVE) || (state & DFCS_BUTTON3STATE);
    DrawCheckMark(hdc, box.left + 1, box.top + 2, GetSysColorBrush(dim ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT));
  }
  return TRUE;
}

BOOL DrawRadio(HDC hdc, const RECT& rect, UINT state) {
  const RECT box = CenteredSquare(rect, 12);
  const bool face = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
  const bool flat = (state & (DFCS_FLAT | DFCS_MONO)) != 0;
  const int frame = (state & DFCS_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      const char part = kRadio[y][x];
      const bool topLeft = x + y < 11;
      int color = -1;
      if (part == '1') color = flat ? frame : (topLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
      else if (part == '2') color = flat ? (face ? COLOR_BTNFACE : COLOR_WINDOW) : (topLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
      else if (part == '3' || part == '4') color = face ? COLOR_BTNFACE : COLOR_WINDOW;
      if (part == '4' && (state & DFCS_CHECKED)) color = (state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT;
      if (color >= 0) FillSolid(hdc, box.left + x, box.top + y, 1, 1, GetSysColorBrush(color));
    }
  }
  return TRUE;
}

// A button face: raised, or sunken while pushed; checked faces show the dithered middle.
RECT DrawFace(HDC hdc, const RECT& rect, UINT state) {
  RECT face = rect;
  UINT flags = BF_RECT | BF_ADJUST;
  if (state & DFCS_FLAT) flags |= BF_FLAT;
  if (state & DFCS_MONO) flags |= BF_MONO;
  if (state & DFCS_PUSHED) {
    if (state & (DFCS_FLAT | DFCS_MONO)) {
      DrawEdge(hdc, &face, EDGE_SUNKEN, flags);
    } else {
      // A pressed button: the dark frame with one shadow line inside it.
      FrameRect(hdc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&face, -1, -1);
      FrameRect(hdc, &face, GetSysColorBrush(COLOR_BTNSHADOW));
      InflateRect(&face, -1, -1);
    }
  } else {
    DrawEdge(hdc, &face, (state & DFCS_CHECKED) ? EDGE_SUNKEN : EDGE_RAISED, flags);
  }
  if ((state & DFCS_CHECKED) && !(state & DFCS_PUSHED))
    FillDither(hdc, face, COLOR_BTNHIGHLIGHT, COLOR_BTNFACE);
  else
    FillRect(hdc, &face, GetSysColorBrush(COLOR_BTNFACE));
  return face;
}

// A solid triangle pointing `direction` (DFCS_SCROLLUP ...), centred in rect.
void DrawArrow(HDC hdc, const RECT& rect, UINT direction, HBRUSH brush) {
  const int size = std::min(rect.right - rect.left, rect.bottom - rect.top);
  const int depth = std::max(1, (size - 4) / 4 + 1);
  const int span = depth * 2 - 1;
  const bool vertical = direction == DFCS_SCROLLUP || direction == DFCS_SCROLLDOWN;
  const int width = vertical ? span : depth;
  const int height = vertical ? depth : span;
  const int left = rect.left + (rect.right - rect.left - width) / 2;
  const int top = rect.top + (rect.bottom - rect.top - height) / 2;
  for (int step = 0; step < depth; ++step) {
    const int length = (direction == DFCS_SCROLLUP || direction == DFCS_SCROLLLEFT) ? step * 2 + 1 : span - step * 2;
    const int offset = (span - length) / 2;
    if (vertical)
      FillSolid(hdc, left + offset, top + step, length, 1, brush);
    else
      FillSolid(hdc, left + step, top + offset, 1, length, brush);
  }
}

// A disabled glyph is drawn embossed: highlight one pixel down and right, shadow on top.
void DrawGlyph(HDC hdc, const RECT& rect, UINT state, void (*draw)(HDC, const RECT&, UINT, HBRUSH), UINT part) {
  RECT at = rect;
  if (state & DFCS_PUSHED) OffsetRect(&at, 1, 1);
  if (state & DFCS_INACTIVE) {
    RECT shifted = at;
    OffsetRect(&shifted, 1, 1);
    draw(hdc, shifted, part, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    draw(hdc, at, part, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    draw(hdc, at, part, GetSysColorBrush(COLOR_BTNTEXT));
  }
}

void DrawArrowGlyph(HDC hdc, const RECT& rect, UINT part, HBRUSH brush) {
  DrawArrow(hdc, rect, part == DFCS_SCROLLCOMBOBOX ? DFCS_SCROLLDOWN : part, brush);
}

// The close cross: two diagonals two pixels thick.
void DrawCloseGlyph(HDC hdc, const RECT& rect, UINT, HBRUSH brush) {
  const int size = std::max(2, std::min(rect.right - rect.left, rect.bottom - rect.top) - 6);
  const int extent = size - (size % 2 == 0 ? 1 : 0);
  const int left = rect.left + (rect.right - rect.left - extent - 1) / 2;
  const int top = rect.top + (rect.bottom - rect.top - extent) / 2;
  for (int i = 0; i < extent; ++i) {
    FillSolid(hdc, left + i, top + i, 2, 1, brush);
    FillSolid(hdc, left + extent - 1 - i, top + i, 2, 1, brush);
  }
}

BOOL DrawButtonControl(HDC hdc, LPRECT rect, UINT state) {
  const UINT part = state & 0xFF;
  if (part & DFCS_BUTTONPUSH) {
    const RECT face = DrawFace(hdc, *rect, state);
    if (state & DFCS_ADJUSTRECT) *rect = face;
    return TRUE;
  }
  if (part & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) return DrawRadio(hdc, *rect, state);
  return DrawCheckBox(hdc, *rect, state);
}

BOOL DrawScrollControl(HDC hdc, LPRECT rect, UINT state) {
  const UINT part = state & 0xFF;
  if (part > DFCS_SCROLLCOMBOBOX || part == 4) return FALSE;  // size grips are not drawn here
  RECT face = *rect;
  if ((state & DFCS_PUSHED) && !(state & (DFCS_FLAT | DFCS_MONO))) {
    // A pressed scroll arrow is flat: one shadow frame.
    FrameRect(hdc, &face, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&face, -1, -1);
    FillRect(hdc, &face, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    face = DrawFace(hdc, *rect, state & ~DFCS_CHECKED);
  }
  DrawGlyph(hdc, *rect, state, DrawArrowGlyph, part);
  return TRUE;
}

BOOL DrawCaptionControl(HDC hdc, LPRECT rect, UINT state) {
  const UINT part = state & 0xFF;
  if (part != DFCS_CAPTIONCLOSE) return FALSE;
  DrawFace(hdc, *rect, state & ~DFCS_CHECKED);
  DrawGlyph(hdc, *rect, state, DrawCloseGlyph, part);
  return TRUE;
}

}  // namespace

void FillSolid(HDC hdc, int x, int y, int width, int height, HBRUSH brush) {
  if (width <= 0 || height <= 0 || brush == nullptr) return;
  const HGDIOBJ previous = SelectObject(hdc, brush);
  if (previous == nullptr) return;
  PatBlt(hdc, x, y, width, height, PATCOPY);
  SelectObject(hdc, previous);
}

void FillDither(HDC hdc, const RECT& rect, int first, int second) {
  FillRect(hdc, &rect, GetSysColorBrush(second));
  const HBRUSH brush = GetSysColorBrush(first);
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left + ((rect.left + y) % 2 != 0 ? 1 : 0); x < rect.right; x += 2) FillSolid(hdc, x, y, 1, 1, brush);
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
  if (hdc == nullptr || qrc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Diagonal edges are not drawn here; saying so beats drawing the sides the flags also name.
  if (grfFlags & BF_DIAGONAL) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  RECT rect = *qrc;
  const UINT sides = grfFlags & BF_RECT;
  if (edge & BDR_OUTER) DrawEdgeLine(hdc, rect, OuterColors(edge, grfFlags), sides);
  if (edge & BDR_INNER) DrawEdgeLine(hdc, rect, InnerColors(edge, grfFlags), sides);
  if ((grfFlags & BF_MIDDLE) && rect.right > rect.left && rect.bottom > rect.top)
    FillRect(hdc, &rect, GetSysColorBrush((grfFlags & (BF_FLAT | BF_MONO)) ? COLOR_WINDOW : COLOR_BTNFACE));
  if (grfFlags & BF_ADJUST) *qrc = rect;
  return TRUE;
}

LUMO_API BOOL WINAPI DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState) {
  if (hdc == nullptr || lprc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (uType) {
    case DFC_BUTTON: return DrawButtonControl(hdc, lprc, uState);
    case DFC_SCROLL: return DrawScrollControl(hdc, lprc, uState);
    case DFC_CAPTION: return DrawCaptionControl(hdc, lprc, uState);
    default: return FALSE;
  }
}

LUMO_API BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc) {
  if (hDC == nullptr || lprc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECT r = *lprc;
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  // Every second pixel along the frame, by its position, so a second call restores each one.
  auto dot = [&](int x, int y) {
    if ((x + y) % 2 == 0) PatBlt(hDC, x, y, 1, 1, DSTINVERT);
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
  return TRUE;
}
