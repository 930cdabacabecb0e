// The operator's view of a window tree and the input it gives: clicks, keys, typing, closing.
#include <algorithm>

#include "user/window_table.h"
#include "win32/testing/user.h"

namespace lumo::platform::detail {
namespace {

// Key messages carry a repeat count of 1; a key release also its previous-state and
// transition bits.
constexpr LPARAM kKeyDown = 1;
constexpr LPARAM kKeyUp = static_cast<LPARAM>(0xC0000001u);

void Describe(HWND hwnd, HWND parent, std::vector<LumoWindowInfo>& out) {
  auto window = PeekWindow(hwnd);
  if (!window) return;
  LumoWindowInfo info{};
  info.hwnd = hwnd;
  info.parent = parent;
  info.id = window->parent != nullptr ? static_cast<int>(window->id) : 0;
  info.style = window->style;
  info.exStyle = window->exStyle;
  info.visible = IsWindowVisible(hwnd);
  info.enabled = IsWindowEnabled(hwnd);
  info.focused = GetFocus() == hwnd;
  GetWindowRect(hwnd, &info.rect);
  GetClassNameW(hwnd, info.className, static_cast<int>(std::size(info.className)));
  GetWindowTextW(hwnd, info.text, static_cast<int>(std::size(info.text)));
  out.push_back(info);
  const std::vector<HWND> children = window->children;
  for (HWND child : children) Describe(child, hwnd, out);
}

HWND KeyboardTarget() {
  const HWND focus = GetFocus();
  return focus != nullptr ? focus : GetActiveWindow();
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API int LumoDescribeWindows(HWND window, LumoWindowInfo* out, int capacity) {
  if (!IsWindow(window)) return -1;
  std::vector<LumoWindowInfo> tree;
  Describe(window, nullptr, tree);
  for (std::size_t i = 0; out != nullptr && i < tree.size() && i < static_cast<std::size_t>(std::max(capacity, 0)); ++i)
    out[i] = tree[i];
  return static_cast<int>(tree.size());
}

LUMO_API BOOL LumoClick(HWND window) {
  if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return FALSE;
  RECT client;
  GetClientRect(window, &client);
  const LPARAM at = MAKELPARAM((client.right - client.left) / 2, (client.bottom - client.top) / 2);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(window, WM_LBUTTONUP, 0, at);
  return TRUE;
}

LUMO_API BOOL LumoPressKey(UINT virtualKey) {
  const HWND target = KeyboardTarget();
  if (target == nullptr) return FALSE;
  PostMessageW(target, WM_KEYDOWN, virtualKey, kKeyDown);
  PostMessageW(target, WM_KEYUP, virtualKey, kKeyUp);
  return TRUE;
}

LUMO_API BOOL LumoTypeText(const WCHAR* text) {
  const HWND target = KeyboardTarget();
  if (target == nullptr || text == nullptr) return FALSE;
  for (; *text != 0; ++text) PostMessageW(target, WM_CHAR, *text, kKeyDown);
  return TRUE;
}

LUMO_API BOOL LumoCloseWindow(HWND window) {
  if (!IsWindow(window)) return FALSE;
  return PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}
