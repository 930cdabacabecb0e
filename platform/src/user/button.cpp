// The button control: push, default push, check boxes, 3-state boxes, radio buttons and group
// boxes, with the notifications real ones send. Auto styles change their state before the
// parent hears BN_CLICKED, so the parent reads the new state.
#include <algorithm>
#include <string>

#include "user/control_paint.h"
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

// The check box square and radio circle, and the gap before their text.
constexpr int kGlyph = 13;
constexpr int kGlyphGap = 4;
// The group box's caption stands this far in from its frame's left end.
constexpr int kCaptionIndent = 8;

std::u16string TextOf(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

UINT TextFormat(DWORD style, UINT horizontal) {
  UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
    default: format |= horizontal; break;
  }
  switch (style & BS_VCENTER) {
    case BS_TOP: format |= DT_TOP; break;
    case BS_BOTTOM: format |= DT_BOTTOM; break;
    default: format |= DT_VCENTER; break;
  }
  return format;
}

// Where text of that format lands in `box`: multi-line text is centred by its measured height.
RECT PlaceText(HDC hdc, const std::u16string& text, const RECT& box, UINT format) {
  if (format & DT_SINGLELINE) return box;
  RECT measured = box;
  DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
  RECT placed = box;
  const int height = measured.bottom - measured.top;
  if (format & DT_BOTTOM) placed.top = box.bottom - height;
  else if (format & DT_VCENTER) placed.top = box.top + (box.bottom - box.top - height) / 2;
  placed.bottom = placed.top + height;
  return placed;
}

// The focus frame round text drawn with `format` in `box`.
RECT FocusAround(HDC hdc, const std::u16string& text, const RECT& box, UINT format, const RECT& limit) {
  RECT measured = box;
  DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &measured, (format & ~DT_VCENTER & ~DT_BOTTOM) | DT_CALCRECT);
  const int width = measured.right - measured.left;
  const int height = measured.bottom - measured.top;
  RECT placed = PlaceText(hdc, text, box, format);
  if (format & DT_SINGLELINE) placed.top = box.top + (box.bottom - box.top - height) / 2;
  if (format & DT_CENTER) placed.left = box.left + (box.right - box.left - width) / 2;
  else if (format & DT_RIGHT) placed.left = box.right - width;
  RECT focus{placed.left - 1, placed.top - 1, placed.left + width + 1, placed.top + height + 1};
  IntersectRect(&focus, &focus, &limit);
  return focus;
}

void PaintPushButton(HWND hwnd, DWORD style, LONG_PTR state, bool enabled) {
  ControlPaint paint(hwnd, WM_CTLCOLORBTN);
  const HDC hdc = paint.dc();
  if (hdc == nullptr) return;
  RECT rect = paint.client();
  const bool pushed = (state & kPushed) != 0 || ((style & BS_PUSHLIKE) && (state & kCheckMask) == BST_CHECKED);
  // The default button wears a black frame outside its edge.
  if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
    FrameRect(hdc, &rect, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&rect, -1, -1);
  }
  RECT face = rect;
  UINT frame = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
  if (pushed) frame |= DFCS_PUSHED;
  if (style & BS_FLAT) frame |= DFCS_FLAT;
  DrawFrameControl(hdc, &face, DFC_BUTTON, frame);
  const std::u16string text = TextOf(hwnd);
  RECT box = rect;
  InflateRect(&box, -4, -2);
  if (pushed) OffsetRect(&box, 1, 1);
  const UINT format = TextFormat(style, DT_CENTER);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  DrawControlText(hdc, text, PlaceText(hdc, text, box, format), format, enabled);
  if (state & kFocus) {
    RECT focus = rect;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(hdc, &focus);
  }
}

void PaintCheckable(HWND hwnd, DWORD style, LONG_PTR state, bool enabled) {
  ControlPaint paint(hwnd, WM_CTLCOLORSTATIC);
  const HDC hdc = paint.dc();
  if (hdc == nullptr) return;
  const RECT client = paint.client();
  FillRect(hdc, &client, paint.background());
  const UINT type = static_cast<UINT>(style & BS_TYPEMASK);
  const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  const bool leftText = (style & BS_LEFTTEXT) != 0;
  const int glyphTop = client.top + (client.bottom - client.top - kGlyph) / 2;
  const int glyphLeft = leftText ? client.right - kGlyph : client.left;
  RECT glyph{glyphLeft, glyphTop, glyphLeft + kGlyph, glyphTop + kGlyph};
  UINT frame = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  const LONG_PTR check = state & kCheckMask;
  if (check == BST_INDETERMINATE) frame = DFCS_BUTTON3STATE | DFCS_CHECKED;
  else if (check == BST_CHECKED) frame |= DFCS_CHECKED;
  if (state & kPushed) frame |= DFCS_PUSHED;
  if (!enabled) frame |= DFCS_INACTIVE;
  if (style & BS_FLAT) frame |= DFCS_FLAT;
  DrawFrameControl(hdc, &glyph, DFC_BUTTON, frame);
  RECT box = client;
  if (leftText)
    box.right -= kGlyph + kGlyphGap;
  else
    box.left += kGlyph + kGlyphGap;
  const std::u16string text = TextOf(hwnd);
  const UINT format = TextFormat(style, leftText ? DT_RIGHT : DT_LEFT);
  DrawControlText(hdc, text, PlaceText(hdc, text, box, format), format, enabled);
  if ((state & kFocus) && !text.empty()) {
    const RECT focus = FocusAround(hdc, text, box, format, client);
    DrawFocusRect(hdc, &focus);
  }
}

// The etched frame, broken at the top by the caption.
void PaintGroupBox(HWND hwnd, bool enabled) {
  ControlPaint paint(hwnd, WM_CTLCOLORSTATIC);
  const HDC hdc = paint.dc();
  if (hdc == nullptr) return;
  const RECT client = paint.client();
  FillRect(hdc, &client, paint.background());
  TEXTMETRICW metrics{};
  GetTextMetricsW(hdc, &metrics);
  RECT frame = client;
  frame.top += metrics.tmHeight / 2;
  DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
  const std::u16string text = TextOf(hwnd);
  if (text.empty()) return;
  RECT caption{client.left + kCaptionIndent, client.top, client.right - kCaptionIndent, client.top + metrics.tmHeight};
  RECT measured = caption;
  DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
  RECT gap{caption.left - 2, caption.top, std::min(measured.right, caption.right) + 2, caption.bottom};
  FillRect(hdc, &gap, paint.background());
  DrawControlText(hdc, text, caption, DT_SINGLELINE | DT_LEFT | DT_TOP, enabled);
}

void Paint(HWND hwnd) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  const LONG_PTR state = StateOf(hwnd);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    case BS_USERBUTTON: PaintPushButton(hwnd, style, state, enabled); break;
    case BS_GROUPBOX: PaintGroupBox(hwnd, enabled); break;
    default:
      if (style & BS_PUSHLIKE)
        PaintPushButton(hwnd, style, state, enabled);
      else
        PaintCheckable(hwnd, style, state, enabled);
      break;
  }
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
      Paint(hwnd);
      return 0;
    case WM_SETFONT: SetFontOf(hwnd, reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(FontOf(hwnd));
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace lumo::platform::detail
