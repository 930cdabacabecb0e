// The static control: text, an icon or bitmap it shows, owner-drawn, and the clicks of
// SS_NOTIFY statics. Beside it, MessageBeep, which only counts: the desktop is silent.
#include <atomic>
#include <string>

#include "internal/reset.h"
#include "user/control_paint.h"
#include "user/controls.h"
#include "user/painting.h"
#include "win32/testing/user.h"

namespace lumo::platform::detail {
namespace {

// A local static is built on first use, so it is ready even for calls made during static
// initialisation. Being atomic, it loses no count when several threads beep at once.
std::atomic<int>& Beeps() {
  static std::atomic<int> beeps{0};
  return beeps;
}
void ResetBeeps() { Beeps() = 0; }
const ResetRegistrar kReset(ResetBeeps);

// The types are numbers within the mask, not separate flags, so the result must be compared for
// equality and not tested bit by bit.
UINT TypeOf(HWND hwnd) { return static_cast<UINT>(GetWindowLongW(hwnd, GWL_STYLE) & SS_TYPEMASK); }

// The image lives in the static's one extra long.
LRESULT SwapImage(HWND hwnd, LPARAM image) { return SetWindowLongPtrW(hwnd, 0, image); }

std::u16string TextOf(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  // One unit more than the length, because GetWindowTextW also writes a terminator. The resize
  // then cuts the string to what was really copied: "Hi" needs a buffer of 3 and ends with length
  // 2.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

// Turns static styles into DrawText flags. The type chooses alignment and wrapping first, and the
// modifiers then override the wrapping, so they must come last. SS_CENTER with SS_CENTERIMAGE
// starts as centred and wrapped and ends as one line centred both ways.
UINT TextFormat(DWORD style) {
  UINT format = DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format |= DT_SINGLELINE; break;
    // Adds nothing: long lines are not wrapped, but line breaks in the text still count.
    case SS_LEFTNOWORDWRAP: break;
    default: format |= DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // DrawText honours DT_VCENTER only for a single line, so wrapping has to go.
  if (style & SS_CENTERIMAGE) format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
  if ((style & SS_ELLIPSISMASK) != 0) format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_END_ELLIPSIS;
  return format;
}

// The bitmap at the top left, or centred with SS_CENTERIMAGE.
void DrawBitmap(HDC hdc, HBITMAP bitmap, const RECT& client, bool center) {
  BITMAP info{};
  // GetObjectW also returns 0 for a handle that is no longer a bitmap, so nothing is drawn then.
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) return;
  const HDC source = CreateCompatibleDC(hdc);
  if (source == nullptr) return;
  const HGDIOBJ previous = SelectObject(source, bitmap);
  // A bitmap larger than the control gets a negative start and is cropped on both sides: 48 wide
  // in 32 starts at -8.
  const int x = center ? (client.right - info.bmWidth) / 2 : 0;
  const int y = center ? (client.bottom - info.bmHeight) / 2 : 0;
  BitBlt(hdc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  // The bitmap must leave the memory DC before the DC is deleted; while selected there it could
  // not be selected into another. It is not deleted, since the control only borrows it.
  SelectObject(source, previous);
  DeleteDC(source);
}

// An icon at its own size, at the top left or centred; a stale handle leaves the face plain.
void DrawIconImage(HDC hdc, HICON icon, const RECT& client, bool center) {
  if (icon == nullptr) return;
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return;
  BITMAP mask{};
  GetObjectW(info.hbmMask, sizeof mask, &mask);
  const int width = mask.bmWidth;
  // A monochrome icon's mask holds the AND mask over the XOR image: half its height is the icon.
  const int height = info.hbmColor != nullptr ? mask.bmHeight : mask.bmHeight / 2;
  // GetIconInfo makes new bitmaps that the caller must delete, or each paint would leak them. The
  // icon itself is left alone.
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  const int x = center ? (client.right - width) / 2 : 0;
  const int y = center ? (client.bottom - height) / 2 : 0;
  // Zero sizes without DI_DEFAULTSIZE make DrawIconEx use the icon's actual size, which is what
  // the centring was worked out from.
  DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

// Solid rectangles cover everything and return before the background is filled. The other types
// fill it first, since frames, images and text leave parts of the client area bare.
void Paint(HWND hwnd) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  const UINT type = style & SS_TYPEMASK;
  ControlPaint paint(hwnd, WM_CTLCOLORSTATIC);
  const HDC hdc = paint.dc();
  if (hdc == nullptr) return;
  RECT client = paint.client();
  switch (type) {
    case SS_BLACKRECT: FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return;
    default: break;
  }
  FillRect(hdc, &client, paint.background());
  switch (type) {
    case SS_BLACKFRAME: FrameRect(hdc, &client, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(hdc, &client, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(hdc, &client, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return;
    case SS_ETCHEDHORZ: DrawEdge(hdc, &client, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(hdc, &client, EDGE_ETCHED, BF_LEFT); return;
    case SS_ETCHEDFRAME: DrawEdge(hdc, &client, EDGE_ETCHED, BF_RECT); return;
    case SS_BITMAP:
      DrawBitmap(hdc, reinterpret_cast<HBITMAP>(GetWindowLongPtrW(hwnd, 0)), client, (style & SS_CENTERIMAGE) != 0);
      break;
    case SS_ICON:
      DrawIconImage(hdc, reinterpret_cast<HICON>(GetWindowLongPtrW(hwnd, 0)), client, (style & SS_CENTERIMAGE) != 0);
      break;
    default: DrawControlText(hdc, TextOf(hwnd), client, TextFormat(style), IsWindowEnabled(hwnd) != FALSE); break;
  }
  // Reached only by the image and text types; rectangles, frames and etched lines have returned by
  // now.
  if (style & SS_SUNKEN) DrawEdge(hdc, &client, BDR_SUNKENOUTER, BF_RECT);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool notify = (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) != 0;
  switch (message) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    // The reply is the handle held before. The control does not delete it, so freeing it stays
    // with the sender.
    case STM_SETICON: return SwapImage(hwnd, static_cast<LPARAM>(wParam));
    case STM_GETICON: return GetWindowLongPtrW(hwnd, 0);
    case STM_SETIMAGE:
      // An icon for a static that is not SS_ICON, or a bitmap for one that is not SS_BITMAP, is
      // refused and the current image stays. Paint reads the stored value as the kind its type
      // names, so a mismatch would hand it the wrong sort of handle.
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
      // Owner-drawn statics skip Paint altogether, so its background, text and sunken edge do not
      // apply to them.
      if (TypeOf(hwnd) == SS_OWNERDRAW) {
        PaintOwnerDrawn(hwnd, ODT_STATIC, 0, 0, 0);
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

// Ignores the requested sound and always reports success; LumoBeepCount reads the tally.
LUMO_API BOOL WINAPI MessageBeep(UINT) {
  ++lumo::platform::detail::Beeps();
  return TRUE;
}

LUMO_API int LumoBeepCount(void) { return lumo::platform::detail::Beeps(); }
