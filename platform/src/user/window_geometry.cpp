// Window rectangles, positions and coordinate mapping, and the rectangle helpers.
#include <algorithm>

#include "user/window_table.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// A null handle stands for the screen, whose origin is (0, 0).
POINT OriginOf(HWND hwnd) { return hwnd == nullptr ? POINT{0, 0} : ScreenOrigin(hwnd); }

// Moves the window within its parent's list of children, where HWND_TOP means the front and
// HWND_BOTTOM the back. A window without a parent has no such list and is left alone.
void Reorder(Window& window, HWND insertAfter) {
  auto parent = PeekWindow(window.parent);
  if (!parent) return;
  std::vector<HWND>& siblings = parent->children;
  // The old entry goes first, so the handle is listed only once and the position found below
  // counts without it.
  std::erase(siblings, window.handle);
  if (insertAfter == HWND_TOP) {
    siblings.insert(siblings.begin(), window.handle);
  } else if (insertAfter == HWND_BOTTOM) {
    siblings.push_back(window.handle);
  } else {
    const auto at = std::find(siblings.begin(), siblings.end(), insertAfter);
    // With children A, B, C, moving A behind B first leaves B, C and then gives B, A, C. If
    // insertAfter is not a sibling, the window goes to the end.
    siblings.insert(at == siblings.end() ? at : at + 1, window.handle);
  }
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  auto window = FindWindowByHandle(hWnd);
  if (!window || lpRect == nullptr) return FALSE;
  *lpRect = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
  return TRUE;
}

LUMO_API BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  auto window = FindWindowByHandle(hWnd);
  if (!window || lpRect == nullptr) return FALSE;
  // The stored rectangle is relative to the parent, so only its size is used and the position
  // comes from ScreenOrigin. The result covers the client area, without the frame that is drawn
  // round it.
  const POINT origin = ScreenOrigin(hWnd);
  *lpRect = RECT{origin.x, origin.y, origin.x + window->rect.right - window->rect.left,
                 origin.y + window->rect.bottom - window->rect.top};
  return TRUE;
}

// Changes the order among siblings, then the rectangle, then sends the messages, and last shows or
// hides the window. Handlers may destroy the window, so each step after the size message asks
// IsWindow again.
LUMO_API BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  auto window = FindWindowByHandle(hWnd);
  if (!window) return FALSE;
  if ((uFlags & SWP_NOZORDER) == 0) Reorder(*window, hWndInsertAfter);
  const RECT old = window->rect;
  RECT next = old;
  if ((uFlags & SWP_NOMOVE) == 0) {
    next.left = X;
    next.top = Y;
  }
  // A negative size becomes 0. Right and bottom are worked out from the new corner, so a pure move
  // keeps the size: {10, 10, 60, 40} moved to (100, 20) becomes {100, 20, 150, 50}.
  const int width = (uFlags & SWP_NOSIZE) == 0 ? std::max(cx, 0) : old.right - old.left;
  const int height = (uFlags & SWP_NOSIZE) == 0 ? std::max(cy, 0) : old.bottom - old.top;
  next.right = next.left + width;
  next.bottom = next.top + height;
  // The rectangle is stored before any message goes out, so a handler that asks for it gets the
  // new one.
  window->rect = next;
  // Compared with the copy of the old rectangle, so a call that leaves the size as it was sends no
  // WM_SIZE.
  if (width != old.right - old.left || height != old.bottom - old.top)
    SendMessageW(hWnd, WM_SIZE, 0, MAKELPARAM(width, height));
  // The position sent is the one this call set, even if the WM_SIZE handler has moved the window
  // again.
  if (IsWindow(hWnd) && (next.left != old.left || next.top != old.top))
    SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(next.left, next.top));
  // SW_SHOWNA makes the window visible without making it the active one.
  if (IsWindow(hWnd) && (uFlags & SWP_SHOWWINDOW) != 0) ShowWindow(hWnd, SW_SHOWNA);
  if (IsWindow(hWnd) && (uFlags & SWP_HIDEWINDOW) != 0) ShowWindow(hWnd, SW_HIDE);
  return TRUE;
}

LUMO_API BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
  // SWP_NOZORDER is needed here: the null handle equals HWND_TOP and would otherwise move the
  // window to the front of its siblings.
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

LUMO_API BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  if (!FindWindowByHandle(hWnd) || lpPoint == nullptr) return FALSE;
  const POINT origin = ScreenOrigin(hWnd);
  lpPoint->x -= origin.x;
  lpPoint->y -= origin.y;
  return TRUE;
}

// The reverse of ScreenToClient: with the client origin at (100, 50), the point (5, 7) becomes
// (105, 57).
LUMO_API BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  if (!FindWindowByHandle(hWnd) || lpPoint == nullptr) return FALSE;
  const POINT origin = ScreenOrigin(hWnd);
  lpPoint->x += origin.x;
  lpPoint->y += origin.y;
  return TRUE;
}

// Turns both windows into screen origins and shifts every point by their difference. Either handle
// may be null for the screen, but an unknown window fails before any point is touched.
LUMO_API int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  if ((hWndFrom != nullptr && !FindWindowByHandle(hWndFrom)) || (hWndTo != nullptr && !FindWindowByHandle(hWndTo)))
    return 0;
  SetLastError(0);  // 0 is also a valid answer: callers tell it apart by the last error
  const POINT from = OriginOf(hWndFrom);
  const POINT to = OriginOf(hWndTo);
  // From an origin of (100, 50) to one of (30, 20) the shift is (70, 30), so the point (1, 2)
  // becomes (71, 32).
  const LONG dx = from.x - to.x;
  const LONG dy = from.y - to.y;
  // A null array is allowed; the caller then gets just the shift.
  for (UINT i = 0; lpPoints != nullptr && i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  // The horizontal shift is in the low word and the vertical one in the high word, each cut to 16
  // bits: -1 becomes 0xFFFF.
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

LUMO_API BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (lprc == nullptr) return FALSE;
  *lprc = RECT{xLeft, yTop, xRight, yBottom};
  return TRUE;
}

LUMO_API BOOL WINAPI SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

LUMO_API BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
  if (lprcDst == nullptr || lprcSrc == nullptr) return FALSE;
  *lprcDst = *lprcSrc;
  return TRUE;
}

// Null and reversed rectangles count as empty, as do those with no width or no height.
LUMO_API BOOL WINAPI IsRectEmpty(const RECT* lprc) {
  return lprc == nullptr || lprc->right <= lprc->left || lprc->bottom <= lprc->top ? TRUE : FALSE;
}

// Left and top belong to the rectangle, right and bottom do not, so a point on the shared edge of
// two neighbours lies in only one of them.
LUMO_API BOOL WINAPI PtInRect(const RECT* lprc, POINT pt) {
  return lprc != nullptr && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom
             ? TRUE
             : FALSE;
}

// Each side moves by the full amount, so the width changes by twice dx. Negative values shrink the
// rectangle, as DrawFrame uses them.
LUMO_API BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy) {
  if (lprc == nullptr) return FALSE;
  lprc->left -= dx;
  lprc->right += dx;
  lprc->top -= dy;
  lprc->bottom += dy;
  return TRUE;
}

LUMO_API BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy) {
  if (lprc == nullptr) return FALSE;
  lprc->left += dx;
  lprc->right += dx;
  lprc->top += dy;
  lprc->bottom += dy;
  return TRUE;
}

LUMO_API BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
  if (lprcDst == nullptr || lprcSrc1 == nullptr || lprcSrc2 == nullptr) return FALSE;
  // Built apart from the output, which may therefore be one of the sources. Rectangles that only
  // touch do not meet: {0, 0, 10, 10} and {10, 0, 20, 10} give left 10 and right 10, which is
  // empty.
  const RECT r{std::max(lprcSrc1->left, lprcSrc2->left), std::max(lprcSrc1->top, lprcSrc2->top),
               std::min(lprcSrc1->right, lprcSrc2->right), std::min(lprcSrc1->bottom, lprcSrc2->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  *lprcDst = r;
  return TRUE;
}

LUMO_API BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
  if (lprcDst == nullptr || lprcSrc1 == nullptr || lprcSrc2 == nullptr) return FALSE;
  // An empty rectangle must not stretch the union: {0, 0, 0, 0} with {50, 50, 60, 60} gives the
  // second one alone, not an area reaching to the origin.
  const bool empty1 = IsRectEmpty(lprcSrc1) != FALSE;
  const bool empty2 = IsRectEmpty(lprcSrc2) != FALSE;
  if (empty1 && empty2) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  if (empty1) return CopyRect(lprcDst, lprcSrc2);
  if (empty2) return CopyRect(lprcDst, lprcSrc1);
  *lprcDst = RECT{std::min(lprcSrc1->left, lprcSrc2->left), std::min(lprcSrc1->top, lprcSrc2->top),
                  std::max(lprcSrc1->right, lprcSrc2->right), std::max(lprcSrc1->bottom, lprcSrc2->bottom)};
  return TRUE;
}

// Compares the coordinates as they are, so two empty rectangles at different places are not equal.
// A null pointer equals nothing, not even another null.
LUMO_API BOOL WINAPI EqualRect(const RECT* lprc1, const RECT* lprc2) {
  return lprc1 != nullptr && lprc2 != nullptr && lprc1->left == lprc2->left && lprc1->top == lprc2->top &&
                 lprc1->right == lprc2->right && lprc1->bottom == lprc2->bottom
             ? TRUE
             : FALSE;
}
