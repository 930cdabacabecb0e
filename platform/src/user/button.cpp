// The button control: push, default push, check boxes, 3-state boxes, radio buttons and group
// boxes, with the notifications real ones send. Auto styles change their state before the
// parent hears BN_CLICKED, so the parent reads the new state.
#include "user/controls.h"
#include "user/painting.h"

namespace lumo::platform::detail {
namespace {

// The button's state lives in its one extra long: check state, pushed and focus bits.
constexpr LONG_PTR kCheckMask = 0x0003;
constexpr LONG_PTR kPushed = BST_PUSHED;
constexpr LONG_PTR kFocus = BST_FOCUS;

UINT TypeOf(HWND hwnd) { return static_cast<UINT>(GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK); }
LONG_PTR StateOf(HWND hwnd) { return GetWindowLongPtrW(hwnd, 0); }
void SetState(HWND hwnd, LONG_PTR state) { SetWindowLongPtrW(hwnd, 0, state); }

bool IsCheckable(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
         type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

void SetCheck(HWND hwnd, WPARAM check) {
  const UINT type = TypeOf(hwnd);
  if (!IsCheckable(type)) return;
  // Only 3-state boxes have an indeterminate state; others take it as checked.
  if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
  SetState(hwnd, (StateOf(hwnd) & ~kCheckMask) | static_cast<LONG_PTR>(check & kCheckMask));
  // The checked radio button of a group is its tab stop, so Tab enters the group there and
  // Shift+Tab leaves it.
  if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const DWORD wanted = check != BST_UNCHECKED ? style | WS_TABSTOP : style & ~static_cast<DWORD>(WS_TABSTOP);
    if (wanted != style) SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
  }
}

// An auto radio button unchecks the other auto radio buttons of its group.
void CheckInGroup(HWND hwnd) {
  const HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  for (HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE); other != nullptr && other != hwnd;
       other = GetNextDlgGroupItem(parent, other, FALSE)) {
    if (SendMessageW(other, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
  }
  SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

void Click(HWND hwnd) {
  switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX: SetCheck(hwnd, (StateOf(hwnd) & kCheckMask) == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED); break;
    case BS_AUTO3STATE: SetCheck(hwnd, ((StateOf(hwnd) & kCheckMask) + 1) % 3); break;
    case BS_AUTORADIOBUTTON: CheckInGroup(hwnd); break;
    default: break;
  }
  if (IsWindow(hwnd)) NotifyParent(hwnd, BN_CLICKED);
}

void Release(HWND hwnd, bool click) {
  const LONG_PTR state = StateOf(hwnd);
  if ((state & kPushed) == 0) return;
  SetState(hwnd, state & ~kPushed);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (click) Click(hwnd);
}

LRESULT DialogCode(HWND hwnd) {
  switch (TypeOf(hwnd)) {
    case BS_PUSHBUTTON:
    case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool notify = (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY) != 0;
  switch (message) {
    case WM_GETDLGCODE: return DialogCode(hwnd);
    case BM_GETCHECK: return IsCheckable(TypeOf(hwnd)) ? StateOf(hwnd) & kCheckMask : 0;
    case BM_SETCHECK: SetCheck(hwnd, wParam); return 0;
    case BM_GETSTATE: return StateOf(hwnd) & (kCheckMask | kPushed | kFocus);
    case BM_SETSTATE:
      SetState(hwnd, wParam != 0 ? StateOf(hwnd) | kPushed : StateOf(hwnd) & ~kPushed);
      return 0;
    case BM_SETSTYLE: {
      const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
      SetWindowLongW(hwnd, GWL_STYLE,
                     static_cast<LONG>((style & ~static_cast<DWORD>(0xFFFF)) | (static_cast<DWORD>(wParam) & 0xFFFF)));
      return 0;
    }
    case BM_CLICK:
      // As a person's click: the mouse goes down and up inside the button.
      if (!IsWindowEnabled(hwnd)) return 0;
      SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (TypeOf(hwnd) == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      SetCapture(hwnd);
      SetState(hwnd, StateOf(hwnd) | kPushed);
      if (message == WM_LBUTTONDBLCLK && notify) NotifyParent(hwnd, BN_DOUBLECLICKED);
      return 0;
    case WM_LBUTTONUP: {
      RECT client;
      GetClientRect(hwnd, &client);
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      Release(hwnd, PtInRect(&client, at) != FALSE);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && TypeOf(hwnd) != BS_GROUPBOX) SetState(hwnd, StateOf(hwnd) | kPushed);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE) Release(hwnd, true);
      return 0;
    case WM_SETFOCUS:
      SetState(hwnd, StateOf(hwnd) | kFocus);
      if (notify) NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      SetState(hwnd, StateOf(hwnd) & ~kFocus);
      Release(hwnd, false);
      if (notify && IsWindow(hwnd)) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_CAPTURECHANGED: Release(hwnd, false); return 0;
    case WM_PAINT:
      if (TypeOf(hwnd) == BS_OWNERDRAW) {
        PaintOwnerDrawn(hwnd, ODT_BUTTON, 0, (StateOf(hwnd) & kPushed) != 0 ? ODS_SELECTED : 0, 0);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace lumo::platform::detail
