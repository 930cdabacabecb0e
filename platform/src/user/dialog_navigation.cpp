// Keyboard navigation in dialogs: tab stops, groups, the default button and Escape.
#include <vector>

#include "user/dialog_state.h"
#include "user/window_table.h"

namespace lumo::platform::detail {
namespace {

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
// A control's own state counts, not its dialog's: the focus is placed while the dialog is
// still hidden.
bool Reachable(HWND hwnd) { return (StyleOf(hwnd) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

std::vector<HWND> Controls(HWND dialog) {
  auto window = PeekWindow(dialog);
  return window ? window->children : std::vector<HWND>{};
}

// The dialog's direct child that holds `hwnd` (itself, or an ancestor of it).
HWND ControlOf(HWND dialog, HWND hwnd) {
  for (auto window = PeekWindow(hwnd); window; window = PeekWindow(window->parent))
    if (window->parent == dialog) return window->handle;
  return nullptr;
}

// The members of the group holding `control`: from the control with WS_GROUP at or before it
// up to the next control with WS_GROUP.
std::vector<HWND> GroupOf(HWND dialog, HWND control) {
  const std::vector<HWND> all = Controls(dialog);
  std::size_t at = 0;
  while (at < all.size() && all[at] != control) ++at;
  if (at == all.size()) return {};
  std::size_t first = at;
  while (first > 0 && (StyleOf(all[first]) & WS_GROUP) == 0) --first;
  std::size_t end = at + 1;
  while (end < all.size() && (StyleOf(all[end]) & WS_GROUP) == 0) ++end;
  return {all.begin() + static_cast<std::ptrdiff_t>(first), all.begin() + static_cast<std::ptrdiff_t>(end)};
}

HWND NextInCycle(const std::vector<HWND>& items, HWND from, bool previous, bool (*accept)(HWND)) {
  if (items.empty()) return nullptr;
  const std::size_t n = items.size();
  std::size_t start = n;  // none: begin at either end
  for (std::size_t i = 0; i < n; ++i)
    if (items[i] == from) start = i;
  for (std::size_t step = 1; step <= n; ++step) {
    std::size_t i = 0;
    if (start == n)
      i = previous ? n - step : step - 1;
    else
      i = previous ? (start + n - step) % n : (start + step) % n;
    if (accept(items[i])) return items[i];
  }
  return nullptr;
}

bool IsTabStop(HWND hwnd) { return Reachable(hwnd) && (StyleOf(hwnd) & WS_TABSTOP) != 0; }

LRESULT DialogCode(HWND control, const MSG* msg) {
  return control != nullptr ? SendMessageW(control, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
}

void PressButton(HWND dialog, int id, HWND button) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Enter: the push button with the focus, else the default button (IDOK when the dialog
// names none). A disabled default button takes no Enter.
void Enter(HWND dialog, HWND focus, LRESULT code) {
  if (focus != nullptr && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
    PressButton(dialog, GetDlgCtrlID(focus), focus);
    return;
  }
  const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  const int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
  const HWND button = GetDlgItem(dialog, id);
  if (button != nullptr && !IsWindowEnabled(button)) return;
  PressButton(dialog, id, button);
}

bool Key(HWND dialog, const MSG* msg) {
  const HWND focus = GetFocus();
  const HWND control = IsChild(dialog, focus) ? focus : nullptr;
  const LRESULT code = DialogCode(control, msg);
  if ((code & DLGC_WANTMESSAGE) != 0) return false;
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  switch (msg->wParam) {
    case VK_TAB:
      if ((code & DLGC_WANTTAB) != 0) return false;
      SendMessageW(dialog, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if ((code & DLGC_WANTARROWS) != 0 || control == nullptr) return false;
      const HWND next = GetNextDlgGroupItem(dialog, ControlOf(dialog, control), msg->wParam == VK_LEFT || msg->wParam == VK_UP);
      if (next == nullptr || next == control) return true;
      SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
      // Moving onto an auto radio button chooses it, as a person's arrow key does.
      if ((SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0 &&
          (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageW(next, BM_CLICK, 0, 0);
      return true;
    }
    case VK_RETURN: Enter(dialog, control, code); return true;
    case VK_ESCAPE: {
      const HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel != nullptr && !IsWindowEnabled(cancel)) return true;
      PressButton(dialog, IDCANCEL, cancel);
      return true;
    }
    default: return false;
  }
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  if (!FindWindowByHandle(hDlg)) return nullptr;
  const HWND from = hCtl != nullptr ? ControlOf(hDlg, hCtl) : nullptr;
  return NextInCycle(Controls(hDlg), from, bPrevious != FALSE, IsTabStop);
}

LUMO_API HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  if (!FindWindowByHandle(hDlg)) return nullptr;
  const HWND from = ControlOf(hDlg, hCtl);
  if (from == nullptr) return NextInCycle(Controls(hDlg), nullptr, bPrevious != FALSE, Reachable);
  return NextInCycle(GroupOf(hDlg, from), from, bPrevious != FALSE, Reachable);
}

LUMO_API BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
  if (lpMsg == nullptr || !IsWindow(hDlg)) return FALSE;
  if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;
  if (lpMsg->message == WM_KEYDOWN && Key(hDlg, lpMsg)) return TRUE;
  if (lpMsg->message == WM_CHAR && (lpMsg->wParam == u'\t' || lpMsg->wParam == u'\r' || lpMsg->wParam == 0x1B)) {
    // Already handled as keys; a control that wants them gets them.
    const LRESULT code = DialogCode(lpMsg->hwnd, lpMsg);
    if ((code & (DLGC_WANTMESSAGE | DLGC_WANTCHARS)) == 0 &&
        !(lpMsg->wParam == u'\t' && (code & DLGC_WANTTAB) != 0))
      return TRUE;
  }
  TranslateMessage(lpMsg);
  DispatchMessageW(lpMsg);
  return TRUE;
}
