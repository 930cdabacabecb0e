// The static control: text, an icon or bitmap it shows, owner-drawn, and the clicks of
// SS_NOTIFY statics. Beside it, MessageBeep, which only counts: the desktop is silent.
#include <atomic>

#include "internal/reset.h"
#include "user/controls.h"
#include "user/painting.h"
#include "win32/testing/user.h"

namespace lumo::platform::detail {
namespace {

std::atomic<int>& Beeps() {
  static std::atomic<int> beeps{0};
  return beeps;
}
void ResetBeeps() { Beeps() = 0; }
const ResetRegistrar kReset(ResetBeeps);

UINT TypeOf(HWND hwnd) { return static_cast<UINT>(GetWindowLongW(hwnd, GWL_STYLE) & SS_TYPEMASK); }

// The image lives in the static's one extra long.
LRESULT SwapImage(HWND hwnd, LPARAM image) { return SetWindowLongPtrW(hwnd, 0, image); }

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool notify = (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) != 0;
  switch (message) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    case STM_SETICON: return SwapImage(hwnd, static_cast<LPARAM>(wParam));
    case STM_GETICON: return GetWindowLongPtrW(hwnd, 0);
    case STM_SETIMAGE:
      if ((wParam == IMAGE_ICON && TypeOf(hwnd) != SS_ICON) || (wParam == IMAGE_BITMAP && TypeOf(hwnd) != SS_BITMAP))
        return 0;
      return SwapImage(hwnd, lParam);
    case STM_GETIMAGE: return GetWindowLongPtrW(hwnd, 0);
    case WM_LBUTTONDOWN:
      if (notify) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (notify) NotifyParent(hwnd, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (notify) NotifyParent(hwnd, wParam != 0 ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_PAINT:
      if (TypeOf(hwnd) == SS_OWNERDRAW) {
        PaintOwnerDrawn(hwnd, ODT_STATIC, 0, 0, 0);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace lumo::platform::detail

LUMO_API BOOL WINAPI MessageBeep(UINT) {
  ++lumo::platform::detail::Beeps();
  return TRUE;
}

LUMO_API int LumoBeepCount(void) { return lumo::platform::detail::Beeps(); }
