// The operator's view of a window tree and the input it gives: clicks, keys, typing, closing.
#include <algorithm>

#include "internal/text.h"
#include "user/operator_controls.h"
#include "user/tooltips.h"
#include "user/window_table.h"
#include "win32/comctl.h"
#include "win32/testing/user.h"

namespace lumo::platform::detail {
namespace {

// Key messages carry a repeat count of 1; a key release also its previous-state and
// transition bits.
constexpr LPARAM kKeyDown = 1;
constexpr LPARAM kKeyUp = static_cast<LPARAM>(0xC0000001u);

// Lists the tree depth first: a window goes into `out` before its children, so every parent stands
// ahead of them. A handle the window table no longer knows adds nothing, and neither does anything
// below it.
void Describe(HWND hwnd, HWND parent, std::vector<LumoWindowInfo>& out) {
  auto window = PeekWindow(hwnd);
  if (!window) return;
  LumoWindowInfo info{};
  info.hwnd = hwnd;
  info.parent = parent;
  // Only a window with a parent has a control id to report; for a top-level window the field stays
  // 0.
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
  // The child list is copied, so the recursion walks a list of its own and not the one inside the
  // window's record.
  const std::vector<HWND> children = window->children;
  for (HWND child : children) Describe(child, hwnd, out);
}

// The pointer goes where the operator's mouse input lands.
void MovePointer(HWND window, POINT client) {
  // `client` is the function's own copy, so turning it into screen coordinates leaves the caller's
  // point alone.
  ClientToScreen(window, &client);
  NotePointer(window, client);
}

// Keys go to the focus window, or to the active window when nothing has the focus. Null means
// there is neither, and the callers then answer FALSE without posting.
HWND KeyboardTarget() {
  const HWND focus = GetFocus();
  return focus != nullptr ? focus : GetActiveWindow();
}

}  // namespace

void PostClick(HWND window, int x, int y) {
  // Each coordinate keeps 16 bits, x in the low word and y in the high one: the point (10, 20)
  // becomes 0x0014000A.
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  // The release names no held button, because the left button is already up when this message
  // arrives.
  PostMessageW(window, WM_LBUTTONUP, 0, at);
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

// Answers the size of the whole tree, not the number of entries written, so a null `out` can be
// used to ask for the size first. With five windows and a capacity of 3, three entries are written
// and the answer is 5. A bad handle gives -1.
LUMO_API int LumoDescribeWindows(HWND window, LumoWindowInfo* out, int capacity) {
  if (!IsWindow(window)) return -1;
  std::vector<LumoWindowInfo> tree;
  Describe(window, nullptr, tree);
  // A negative capacity counts as 0; cast to an unsigned type as it is, it would become a huge
  // limit.
  for (std::size_t i = 0; out != nullptr && i < tree.size() && i < static_cast<std::size_t>(std::max(capacity, 0)); ++i)
    out[i] = tree[i];
  return static_cast<int>(tree.size());
}

namespace {

// Shared by the left and right click. The answer TRUE means the two messages are queued, not that
// the window has handled them.
BOOL ClickMiddle(HWND window, UINT down, WPARAM held, UINT up) {
  if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return FALSE;
  RECT client;
  GetClientRect(window, &client);
  // A client area of 100 by 30 is clicked at (50, 15). The pointer is then placed from the same
  // packed value, so it agrees with the messages.
  const LPARAM at = MAKELPARAM((client.right - client.left) / 2, (client.bottom - client.top) / 2);
  MovePointer(window, POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)});
  PostMessageW(window, down, held, at);
  PostMessageW(window, up, 0, at);
  return TRUE;
}

}  // namespace

LUMO_API BOOL LumoClick(HWND window) { return ClickMiddle(window, WM_LBUTTONDOWN, MK_LBUTTON, WM_LBUTTONUP); }

LUMO_API BOOL LumoRightClick(HWND window) { return ClickMiddle(window, WM_RBUTTONDOWN, MK_RBUTTON, WM_RBUTTONUP); }

// Posts the key's press and its release to one target, chosen once, so both reach the same window
// even if handling the press moves the focus.
LUMO_API BOOL LumoPressKey(UINT virtualKey) {
  const HWND target = KeyboardTarget();
  if (target == nullptr) return FALSE;
  PostMessageW(target, WM_KEYDOWN, virtualKey, kKeyDown);
  // The system asks for help on F1 as the key goes down.
  if (virtualKey == VK_F1) PostMessageW(target, WM_KEYF1, 0, 0);
  PostMessageW(target, WM_KEYUP, virtualKey, kKeyUp);
  return TRUE;
}

LUMO_API BOOL LumoTypeText(const WCHAR* text) {
  const HWND target = KeyboardTarget();
  if (target == nullptr || text == nullptr) return FALSE;
  // Each UTF-16 unit is a message of its own, so a character outside the basic plane arrives as
  // two. An empty text posts nothing and still answers TRUE.
  for (; *text != 0; ++text) PostMessageW(target, WM_CHAR, *text, kKeyDown);
  return TRUE;
}

LUMO_API BOOL LumoChooseRow(HWND control, int row) {
  if (!IsWindowVisible(control) || !IsWindowEnabled(control) || row < 0) return FALSE;
  // Sixteen units just hold the longest name compared below, the 15 letters and digits of
  // SYSTABCONTROL32, with its terminator.
  WCHAR name[16] = {};
  GetClassNameW(control, name, 16);
  const std::u16string kind = FoldCase(name);
  if (kind == u"LISTBOX") {
    RECT item{};
    RECT client{};
    GetClientRect(control, &client);
    // A list box is not scrolled here: a row whose top edge lies outside the client area is
    // refused.
    if (SendMessageW(control, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) == LB_ERR ||
        item.top < 0 || item.top >= client.bottom)
      return FALSE;
    PostClick(control, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    return TRUE;
  }
  if (kind == u"SYSLISTVIEW32") return ChooseListViewRow(control, row);
  if (kind == u"SYSTABCONTROL32") {
    RECT tab{};
    // The tab control gives the tab's rectangle itself, and the click goes to its middle; a failed
    // request means there is no such tab.
    if (!SendMessageW(control, TCM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&tab))) return FALSE;
    PostClick(control, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    return TRUE;
  }
  if (kind != u"COMBOBOX") return FALSE;
  const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
  const LRESULT top = SendMessageW(control, CB_GETTOPINDEX, 0, 0);
  // Rows scrolled off above the list's first shown row cannot be reached by a click, and rows from
  // `count` on do not exist.
  if (row >= count || row < top) return FALSE;
  RECT client{};
  GetClientRect(control, &client);
  const bool simple = (GetWindowLongW(control, GWL_STYLE) & 0x3) == CBS_SIMPLE;
  // The list lies below the selection field of a simple box, below the whole box otherwise.
  int y = simple ? static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 6
                 : client.bottom;
  // Row heights are asked for one by one, as they may differ. In a closed box 24 high with rows of
  // 16, first shown row 2 and wanted row 4, y is 24 + 32 + 8 = 64.
  for (LRESULT i = top; i < row; ++i) y += static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
  y += static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(row), 0)) / 2;
  // A closed list must open first. This click is queued ahead of the one on the row, so the list
  // is already open when the second arrives.
  if (!simple && !SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0)) LumoClick(control);
  PostClick(control, client.right / 2, y);
  return TRUE;
}

// The pointer is put at the end point at once, before the window handles any of the three queued
// messages. The button is held for the press and the move, and up in the last message.
LUMO_API BOOL LumoDrag(HWND window, POINT from, POINT to) {
  if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return FALSE;
  MovePointer(window, to);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  return TRUE;
}

// The close request is posted as the system menu would give it, so the window can still ask or
// refuse. TRUE says only that it was queued; hidden and disabled windows are accepted too.
LUMO_API BOOL LumoCloseWindow(HWND window) {
  if (!IsWindow(window)) return FALSE;
  return PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}
