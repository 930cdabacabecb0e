// Windows: creation and destruction, relations, window longs and text.
#include <algorithm>
#include <cstring>

#include "internal/text.h"
#include "user/controls.h"
#include "user/desktop.h"
#include "user/painting.h"
#include "user/window_table.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// The size a top-level window gets for CW_USEDEFAULT: the headless screen has no taskbar or
// cascade to fit, so one fixed size serves.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

std::vector<HWND> Siblings(const Window& window) {
  if (auto parent = PeekWindow(window.parent)) return parent->children;
  std::vector<HWND> tops;
  for (HWND hwnd : AllWindows())
    if (auto other = PeekWindow(hwnd); other && other->parent == nullptr) tops.push_back(hwnd);
  return tops;
}

bool Contains(HWND ancestor, HWND hwnd) {
  for (auto window = PeekWindow(hwnd); window; window = PeekWindow(window->parent))
    if (window->handle == ancestor) return true;
  return false;
}

void MarkDestroying(Window& window) {
  window.destroying = true;
  for (HWND child : window.children)
    if (auto c = PeekWindow(child)) MarkDestroying(*c);
}

// WM_DESTROY goes to a window before its children.
void SendDestroy(HWND hwnd) {
  if (!PeekWindow(hwnd)) return;
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  auto window = PeekWindow(hwnd);
  if (!window) return;
  const std::vector<HWND> children = window->children;
  for (HWND child : children) SendDestroy(child);
}

// WM_NCDESTROY goes to the children first; the handle is stale once it returns.
void FreeWindow(HWND hwnd) {
  auto window = PeekWindow(hwnd);
  if (!window) return;
  const std::vector<HWND> children = window->children;
  for (HWND child : children) FreeWindow(child);
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
  ForgetWindowMessages(hwnd);
  ForgetScrollBars(hwnd);
  ForgetPainting(hwnd);
  UnpublishWindow(hwnd);
  if (auto parent = PeekWindow(window->parent)) std::erase(parent->children, hwnd);
  {
    std::lock_guard lock(ClassMutex());
    --window->cls->windows;
  }
  RemoveWindow(hwnd);
}

LONG_PTR ReadExtra(const Window& window, int index, std::size_t size) {
  LONG_PTR value = 0;
  if (size == sizeof(LONG)) {
    LONG small = 0;
    std::memcpy(&small, window.extra.data() + index, sizeof small);
    value = small;
  } else {
    std::memcpy(&value, window.extra.data() + index, sizeof value);
  }
  return value;
}

void WriteExtra(Window& window, int index, std::size_t size, LONG_PTR value) {
  if (size == sizeof(LONG)) {
    const auto small = static_cast<LONG>(value);
    std::memcpy(window.extra.data() + index, &small, sizeof small);
  } else {
    std::memcpy(window.extra.data() + index, &value, sizeof value);
  }
}

bool ExtraInRange(const Window& window, int index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) + size <= window.extra.size();
}

LONG_PTR GetLong(HWND hWnd, int nIndex, std::size_t size) {
  auto window = FindWindowByHandle(hWnd);
  if (!window) return 0;
  switch (nIndex) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(window->parent != nullptr ? window->parent : window->owner);
    case GWLP_ID: return window->id;
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    case GWLP_USERDATA: return window->userData;
    default:
      if (!ExtraInRange(*window, nIndex, size)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
      }
      return ReadExtra(*window, nIndex, size);
  }
}

LONG_PTR SetStyle(HWND hWnd, int nIndex, DWORD value) {
  auto window = PeekWindow(hWnd);
  DWORD& field = nIndex == GWL_STYLE ? window->style : window->exStyle;
  STYLESTRUCT change{field, value};
  SendMessageW(hWnd, WM_STYLECHANGING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&change));
  window = PeekWindow(hWnd);
  if (!window) return 0;
  DWORD& target = nIndex == GWL_STYLE ? window->style : window->exStyle;
  const DWORD previous = target;
  // The procedure may have changed the new style in WM_STYLECHANGING.
  target = change.styleNew;
  change.styleOld = previous;
  if (((previous ^ target) & WS_VISIBLE) != 0) PublishWindow(hWnd);
  SendMessageW(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&change));
  return static_cast<LONG>(previous);
}

LONG_PTR SetLong(HWND hWnd, int nIndex, LONG_PTR value, std::size_t size) {
  auto window = FindWindowByHandle(hWnd);
  if (!window) return 0;
  LONG_PTR previous = 0;
  switch (nIndex) {
    case GWLP_WNDPROC:
      previous = reinterpret_cast<LONG_PTR>(window->proc);
      if (value == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      window->proc = reinterpret_cast<WNDPROC>(value);
      return previous;
    case GWLP_HINSTANCE:
      previous = reinterpret_cast<LONG_PTR>(window->instance);
      window->instance = reinterpret_cast<HINSTANCE>(value);
      return previous;
    case GWLP_HWNDPARENT:
      // Sets the owner of a top-level window; a child's parent changes only through SetParent.
      if (window->parent != nullptr) return reinterpret_cast<LONG_PTR>(window->parent);
      previous = reinterpret_cast<LONG_PTR>(window->owner);
      window->owner = reinterpret_cast<HWND>(value);
      return previous;
    case GWLP_ID:
      previous = window->id;
      window->id = value;
      return previous;
    case GWL_STYLE:
    case GWL_EXSTYLE: return SetStyle(hWnd, nIndex, static_cast<DWORD>(value));
    case GWLP_USERDATA:
      previous = window->userData;
      window->userData = value;
      return previous;
    default:
      if (!ExtraInRange(*window, nIndex, size)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
      }
      previous = ReadExtra(*window, nIndex, size);
      WriteExtra(*window, nIndex, size, value);
      return previous;
  }
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                                     int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                     HINSTANCE hInstance, LPVOID lpParam) {
  EnsureSystemClasses();
  auto cls = FindClass(lpClassName, hInstance);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  const bool child = (dwStyle & WS_CHILD) != 0;
  const bool messageOnly = hWndParent == HWND_MESSAGE;
  std::shared_ptr<Window> parent;
  if (hWndParent != nullptr && !messageOnly) {
    parent = FindWindowByHandle(hWndParent);
    if (!parent) return nullptr;
  }
  if (child && !parent) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  auto window = std::make_shared<Window>();
  window->cls = cls;
  window->proc = cls->proc;
  window->style = dwStyle & ~static_cast<DWORD>(WS_VISIBLE);  // shown at the end, as ShowWindow would
  window->exStyle = dwExStyle;
  window->instance = hInstance;
  window->extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
  window->thread = GetCurrentThreadId();
  window->messageOnly = messageOnly;
  if (child) {
    window->parent = hWndParent;
    window->id = reinterpret_cast<LONG_PTR>(hMenu);
  } else if (parent) {
    window->owner = RootOf(hWndParent);
  }
  if (X == CW_USEDEFAULT) X = Y = 0;
  if (nWidth == CW_USEDEFAULT) {
    nWidth = child ? 0 : kDefaultWidth;
    nHeight = child ? 0 : kDefaultHeight;
  }
  nWidth = std::max(nWidth, 0);
  nHeight = std::max(nHeight, 0);
  window->rect = RECT{X, Y, X + nWidth, Y + nHeight};
  const HWND hwnd = InsertWindow(window);
  if (hwnd == nullptr) return nullptr;
  {
    std::lock_guard lock(ClassMutex());
    ++cls->windows;
  }
  if (child) parent->children.push_back(hwnd);

  CREATESTRUCTW create{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X,
                       static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
  if (SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0 ||
      SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;  // destroyed by its own procedure
  PublishWindow(hwnd);
  SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(nWidth, nHeight));
  SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(X, Y));
  if (child && (dwExStyle & WS_EX_NOPARENTNOTIFY) == 0)
    SendMessageW(hWndParent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, LOWORD(window->id)),
                 reinterpret_cast<LPARAM>(hwnd));
  if ((dwStyle & WS_VISIBLE) != 0 && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

LUMO_API BOOL WINAPI DestroyWindow(HWND hWnd) {
  auto window = FindWindowByHandle(hWnd);
  if (!window) return FALSE;
  if (window->destroying) return TRUE;  // called again from inside its own destruction
  if (window->parent == nullptr) {
    for (HWND other : AllWindows())
      if (auto owned = PeekWindow(other); owned && owned->owner == hWnd && owned->parent == nullptr)
        DestroyWindow(other);
  }
  if (window->parent != nullptr && (window->exStyle & WS_EX_NOPARENTNOTIFY) == 0)
    SendMessageW(window->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, LOWORD(window->id)),
                 reinterpret_cast<LPARAM>(hWnd));
  window = PeekWindow(hWnd);
  if (!window || window->destroying) return TRUE;
  MarkDestroying(*window);
  InputState& input = Input();
  if (Contains(hWnd, input.focus)) input.focus = nullptr;
  if (Contains(hWnd, input.capture)) input.capture = nullptr;
  if (input.active == hWnd) input.active = window->owner;
  SendDestroy(hWnd);
  FreeWindow(hWnd);
  return TRUE;
}

LUMO_API BOOL WINAPI IsWindow(HWND hWnd) {
  if (IsForeignHandle(hWnd)) return RemoteIsWindow(hWnd);
  return PeekWindow(hWnd) ? TRUE : FALSE;
}

LUMO_API BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
  auto window = PeekWindow(hWnd);
  return window && window->parent != nullptr && hWndParent != hWnd && Contains(hWndParent, hWnd) ? TRUE : FALSE;
}

LUMO_API HWND WINAPI GetParent(HWND hWnd) {
  auto window = FindWindowByHandle(hWnd);
  if (!window) return nullptr;
  if (window->parent != nullptr) return window->parent;
  return (window->style & WS_POPUP) != 0 ? window->owner : nullptr;
}

LUMO_API HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
  auto window = FindWindowByHandle(hWndChild);
  if (!window) return nullptr;
  std::shared_ptr<Window> parent;
  if (hWndNewParent != nullptr) {
    parent = FindWindowByHandle(hWndNewParent);
    // A window cannot become its own descendant.
    if (!parent) return nullptr;
    if (Contains(hWndChild, hWndNewParent)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  const HWND previous = window->parent;
  if (auto old = PeekWindow(previous)) std::erase(old->children, hWndChild);
  window->parent = hWndNewParent;
  if (parent) parent->children.push_back(hWndChild);
  return previous;
}

LUMO_API HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags) {
  auto window = FindWindowByHandle(hwnd);
  if (!window) return nullptr;
  switch (gaFlags) {
    case GA_PARENT: return window->parent;
    case GA_ROOT: return RootOf(hwnd);
    case GA_ROOTOWNER: {
      HWND root = RootOf(hwnd);
      for (auto top = PeekWindow(root); top && top->owner != nullptr; top = PeekWindow(top->owner)) root = top->owner;
      return root;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

LUMO_API HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  auto window = FindWindowByHandle(hWnd);
  if (!window) return nullptr;
  if (uCmd == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  if (uCmd == GW_OWNER) return window->owner;
  const std::vector<HWND> siblings = Siblings(*window);
  const auto at = std::find(siblings.begin(), siblings.end(), hWnd);
  switch (uCmd) {
    case GW_HWNDFIRST: return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST: return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT: return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV: return at == siblings.begin() || at == siblings.end() ? nullptr : *(at - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

LUMO_API HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  auto window = FindWindowByHandle(hDlg);
  if (!window) return nullptr;
  for (HWND child : window->children)
    if (auto c = PeekWindow(child); c && static_cast<int>(c->id) == nIDDlgItem) return child;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

LUMO_API int WINAPI GetDlgCtrlID(HWND hWnd) {
  auto window = FindWindowByHandle(hWnd);
  return window && window->parent != nullptr ? static_cast<int>(window->id) : 0;
}

LUMO_API BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  auto window = FindWindowByHandle(hWndParent);
  if (!window || lpEnumFunc == nullptr) return FALSE;
  // A snapshot first: the callback may create or destroy windows.
  std::vector<HWND> order;
  auto collect = [&](auto& self, const Window& parent) -> void {
    for (HWND child : parent.children) {
      order.push_back(child);
      if (auto c = PeekWindow(child)) self(self, *c);
    }
  };
  collect(collect, *window);
  for (HWND child : order)
    if (IsWindow(child) && !lpEnumFunc(child, lParam)) break;
  return TRUE;
}

LUMO_API LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) { return GetLong(hWnd, nIndex, sizeof(LONG_PTR)); }
LUMO_API LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return SetLong(hWnd, nIndex, dwNewLong, sizeof(LONG_PTR));
}
LUMO_API LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) {
  return static_cast<LONG>(GetLong(hWnd, nIndex, sizeof(LONG)));
}
LUMO_API LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  return static_cast<LONG>(SetLong(hWnd, nIndex, dwNewLong, sizeof(LONG)));
}

LUMO_API BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  if (IsForeignHandle(hWnd)) return RemoteSendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0;
  if (!FindWindowByHandle(hWnd)) return FALSE;
  return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0 ? TRUE : FALSE;
}

LUMO_API int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  // Another process's window answers with the text it published, no message is sent.
  if (IsForeignHandle(hWnd)) return RemoteGetWindowText(hWnd, lpString, nMaxCount);
  if (!FindWindowByHandle(hWnd)) {
    if (lpString != nullptr && nMaxCount > 0) lpString[0] = 0;
    return 0;
  }
  if (lpString == nullptr || nMaxCount <= 0) return 0;
  lpString[0] = 0;
  return static_cast<int>(
      SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

LUMO_API int WINAPI GetWindowTextLengthW(HWND hWnd) {
  if (!FindWindowByHandle(hWnd)) return 0;
  return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}
