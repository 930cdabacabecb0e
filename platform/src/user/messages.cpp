// Sent messages and the default window procedure.
#include <algorithm>

#include "user/desktop.h"
#include "user/window_table.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// Dialog templates name an icon or bitmap of a static control by ordinal (0xFFFF, id); such a
// name is no text.
bool IsOrdinalName(LPCWSTR name) { return name != nullptr && name[0] == 0xFFFF; }

LRESULT CopyText(const std::u16string& text, WPARAM size, LPARAM buffer) {
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  if (out == nullptr || size == 0) return 0;
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(text.begin(), count, out);
  out[count] = 0;
  return static_cast<LRESULT>(count);
}

// WM_HELP and WM_CONTEXTMENU travel up from a child to its parent (WM_HELP from a top-level
// window to its owner), so the dialog that holds a control hears of them.
HWND UpwardTarget(const Window& window, bool toOwner) {
  if (window.parent != nullptr) return window.parent;
  return toOwner ? window.owner : nullptr;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (IsForeignHandle(hWnd)) return RemoteSendMessage(hWnd, Msg, wParam, lParam);
  auto window = FindWindowByHandle(hWnd);
  if (!window) return 0;
  // The window object stays alive through the call even if the procedure destroys it.
  const WNDPROC proc = window->proc;
  return proc != nullptr ? proc(hWnd, Msg, wParam, lParam) : 0;
}

LUMO_API LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (lpPrevWndFunc == nullptr) return 0;
  return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

LUMO_API LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto window = FindWindowByHandle(hWnd);
  if (!window) return 0;
  switch (Msg) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (create != nullptr && create->lpszName != nullptr && !IsOrdinalName(create->lpszName))
        window->text = create->lpszName;
      return TRUE;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      window->text = text != nullptr ? std::u16string(text) : std::u16string();
      PublishWindow(hWnd);
      return TRUE;
    }
    case WM_GETTEXT: return CopyText(window->text, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->text.size());
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(hWnd, &paint) != nullptr) EndPaint(hWnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(hWnd, GCLP_HBRBACKGROUND));
      if (brush == nullptr) return 0;
      RECT client;
      GetClientRect(hWnd, &client);
      return FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      // Text on a window's white, everything else on the face of the classic look.
      const bool window = Msg == WM_CTLCOLOREDIT || Msg == WM_CTLCOLORLISTBOX;
      const auto hdc = reinterpret_cast<HDC>(wParam);
      SetTextColor(hdc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
      SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) return SendMessageW(hWnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_KEYF1: {
      // Help about the window that had the keyboard when F1 was pressed.
      RECT rect{};
      GetWindowRect(hWnd, &rect);
      HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(hWnd), hWnd, 0,
                    POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}};
      SendMessageW(hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
      return 0;
    }
    case WM_RBUTTONUP: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hWnd, &at);
      SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(at.x, at.y));
      return 0;
    }
    case WM_HELP:
      if (HWND target = UpwardTarget(*window, true)) return SendMessageW(target, Msg, wParam, lParam);
      return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      if (HWND target = UpwardTarget(*window, false)) return SendMessageW(target, Msg, wParam, lParam);
      return 0;
    default: return 0;
  }
}
