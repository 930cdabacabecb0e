// Window state: visibility, enabling, focus, activation and capture.
#include "user/desktop.h"
#include "user/window_table.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// Climbs from hwnd through its parents until it meets the ancestor or runs out of windows. A
// window counts as containing itself.
bool Contains(HWND ancestor, HWND hwnd) {
  for (auto window = PeekWindow(hwnd); window; window = PeekWindow(window->parent))
    if (window->handle == ancestor) return true;
  return false;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

// The result tells whether the window was visible before, not whether the call worked.
LUMO_API BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  if (IsForeignHandle(hWnd)) return RemoteShowWindow(hWnd, nCmdShow);
  auto window = FindWindowByHandle(hWnd);
  if (!window) return FALSE;
  const bool wasVisible = (window->style & WS_VISIBLE) != 0;
  const bool show = nCmdShow != SW_HIDE;
  if (show != wasVisible) {
    // Sent before the style bit changes, so the handler still finds the old state.
    SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The handler may have destroyed the window, so it is looked up again before its style is
    // written.
    window = PeekWindow(hWnd);
    if (!window) return wasVisible ? TRUE : FALSE;
    if (show)
      window->style |= WS_VISIBLE;
    else
      window->style &= ~static_cast<DWORD>(WS_VISIBLE);
    PublishWindow(hWnd);
  }
  // Only a window without a parent becomes active, and it does so even when it was already
  // visible.
  if (show && window->parent == nullptr && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
      nCmdShow != SW_SHOWMINNOACTIVE)
    Input().active = hWnd;
  return wasVisible ? TRUE : FALSE;
}

LUMO_API BOOL WINAPI IsWindowVisible(HWND hWnd) {
  if (IsForeignHandle(hWnd)) return RemoteIsWindowVisible(hWnd);
  auto window = PeekWindow(hWnd);
  if (!window) return FALSE;
  // A window is visible only if all its ancestors are too: a child with WS_VISIBLE in a hidden
  // parent gives FALSE.
  for (; window; window = PeekWindow(window->parent))
    if ((window->style & WS_VISIBLE) == 0) return FALSE;
  return TRUE;
}

LUMO_API BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  auto window = FindWindowByHandle(hWnd);
  if (!window) return FALSE;
  const bool wasDisabled = (window->style & WS_DISABLED) != 0;
  // Nothing changes when the window is already in the wanted state, so no WM_ENABLE is sent.
  if (wasDisabled == (bEnable == FALSE)) return wasDisabled ? TRUE : FALSE;
  if (bEnable) {
    window->style &= ~static_cast<DWORD>(WS_DISABLED);
  } else {
    // A disabled window takes no input, so it cannot keep the keyboard.
    window->style |= WS_DISABLED;
    // The focus may lie on a descendant, which has to lose it as well. Its WM_KILLFOCUS goes out
    // before the WM_ENABLE below.
    if (Contains(hWnd, Input().focus)) SetFocus(nullptr);
  }
  SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own bit alone; unlike visibility, a disabled parent does not count here.
LUMO_API BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  auto window = PeekWindow(hWnd);
  return window && (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

LUMO_API HWND WINAPI SetFocus(HWND hWnd) {
  InputState& input = Input();
  const HWND previous = input.focus;
  if (hWnd != nullptr && !FindWindowByHandle(hWnd)) return nullptr;
  if (hWnd == previous) return previous;
  // Focus on a child makes its root window active. Clearing the focus leaves the active window as
  // it is.
  if (hWnd != nullptr) input.active = RootOf(hWnd);
  // The window losing the focus hears of it before the new one gets it.
  input.focus = hWnd;
  if (IsWindow(previous)) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus or destroyed this window, so it is told only
  // if it still holds the focus.
  if (hWnd != nullptr && input.focus == hWnd && IsWindow(hWnd))
    SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(IsWindow(previous) ? previous : nullptr), 0);
  return IsWindow(previous) ? previous : nullptr;
}

LUMO_API HWND WINAPI GetFocus(void) {
  const HWND focus = Input().focus;
  // The stored handle may outlast its window, so a dead one is reported as null.
  return IsWindow(focus) ? focus : nullptr;
}

LUMO_API HWND WINAPI GetActiveWindow(void) {
  const HWND active = Input().active;
  return IsWindow(active) ? active : nullptr;
}

LUMO_API HWND WINAPI SetActiveWindow(HWND hWnd) {
  const HWND previous = GetActiveWindow();
  if (hWnd != nullptr && !FindWindowByHandle(hWnd)) return nullptr;
  // A child is never stored here itself; its root is. Null clears the active window.
  Input().active = hWnd != nullptr ? RootOf(hWnd) : nullptr;
  return previous;
}

LUMO_API BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  if (IsForeignHandle(hWnd)) return RemoteSetForegroundWindow(hWnd);
  if (!FindWindowByHandle(hWnd)) return FALSE;
  Input().active = RootOf(hWnd);
  return TRUE;
}

LUMO_API HWND WINAPI GetForegroundWindow(void) { return GetActiveWindow(); }

LUMO_API HWND WINAPI SetCapture(HWND hWnd) {
  InputState& input = Input();
  const HWND previous = IsWindow(input.capture) ? input.capture : nullptr;
  if (hWnd != nullptr && !FindWindowByHandle(hWnd)) return nullptr;
  // The new owner is stored before the old one is told, so GetCapture gives the new owner inside
  // that handler. Capturing again for the same window sends nothing.
  input.capture = hWnd;
  if (previous != nullptr && previous != hWnd)
    SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  return previous;
}

LUMO_API HWND WINAPI GetCapture(void) {
  const HWND capture = Input().capture;
  return IsWindow(capture) ? capture : nullptr;
}

LUMO_API BOOL WINAPI ReleaseCapture(void) {
  // Going through SetCapture makes sure the window that loses the mouse gets its
  // WM_CAPTURECHANGED, with a null handle as the new owner.
  SetCapture(nullptr);
  return TRUE;
}
