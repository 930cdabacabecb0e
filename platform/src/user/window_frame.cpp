// The frame of a top-level window in the classic look: its borders, the title bar with the
// caption in bold and the close box, and a sunken client edge. The window system keeps a
// window's rectangle as its client area, so the frame lies round it in the window's picture.
#include "user/window_frame.h"

#include <algorithm>
#include <string>

#include "user/control_paint.h"
#include "user/draw_classic.h"
#include "win32/gdi.h"

namespace lumo::platform::detail {
namespace {

// The title bar's own height; a line of the face colour under it makes SM_CYCAPTION.
constexpr int kCaptionBar = 18;
constexpr int kCaptionLine = 1;
// The caption buttons: 16 by 14, two pixels in from the bar's right end and top.
constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 14;
constexpr int kButtonMargin = 2;
// Gap before the title, and also after it when there is no close box.
constexpr int kCaptionIndent = 3;
// A negative height asks CreateFontW for the height of the characters, without the internal
// leading of the cell.
constexpr int kCaptionFontHeight = -11;

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
DWORD ExStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)); }

enum class Border { kNone, kThin, kDialog, kThick };

// The strongest border wins, so the order of the tests matters. WS_CAPTION includes both
// WS_DLGFRAME and WS_BORDER; a captioned window without WS_THICKFRAME therefore gets the dialog
// border, which it would lose if WS_BORDER were tested first.
Border BorderOf(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return Border::kThick;
  if ((style & WS_DLGFRAME) || (style & DS_MODALFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return Border::kDialog;
  if (style & WS_BORDER) return Border::kThin;
  return Border::kNone;
}

// The horizontal metric serves for all four sides, as FrameOf uses this one number all round.
int Thickness(Border border) {
  switch (border) {
    case Border::kThin: return GetSystemMetrics(SM_CXBORDER);
    case Border::kDialog: return GetSystemMetrics(SM_CXDLGFRAME);
    case Border::kThick: return GetSystemMetrics(SM_CXFRAME);
    default: return 0;
  }
}

// WS_CAPTION is two bits, so both must be set. A plain nonzero test would take a window with only
// WS_BORDER for a captioned one.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

std::u16string TitleOf(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  // The extra character holds the terminator that GetWindowTextW writes; the resize below then
  // cuts the string to the characters really copied.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

// Active windows' bars run from the active caption colour to its gradient partner.
void FillCaptionBar(HDC hdc, const RECT& bar, bool active) {
  const COLORREF from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  const COLORREF to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
  const int width = std::max<int>(1, bar.right - bar.left);
  // The gradient is painted in columns one pixel wide. Each has its own brush, deleted at once so
  // that a wide bar does not pile up GDI objects.
  for (int x = bar.left; x < bar.right; ++x) {
    const int step = width > 1 ? x - bar.left : 0;
    // Dividing by width - 1 makes the first column exactly `from` and the last exactly `to`. For a
    // width of 101 and a channel going from 0 to 200, step 50 gives 0 + 200 * 50 / 100 = 100.
    const auto mix = [&](int a, int b) { return a + (b - a) * step / std::max(1, width - 1); };
    const COLORREF color = RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                               mix(GetBValue(from), GetBValue(to)));
    const HBRUSH brush = CreateSolidBrush(color);
    FillSolid(hdc, x, bar.top, 1, bar.bottom - bar.top, brush);
    DeleteObject(brush);
  }
}

// Paints the bar, then the close box, then the title, because the box decides where the title must
// end. The device context gets its font, background mode and text colour back.
void DrawCaption(HWND hwnd, HDC hdc, const RECT& bar, DWORD style) {
  const HWND active = GetActiveWindow();
  // With no active window at all, the caption is drawn as active.
  FillCaptionBar(hdc, bar, active == hwnd || active == nullptr);
  int textRight = bar.right - kCaptionIndent;
  if (style & WS_SYSMENU) {
    // For a bar with right end 200 and top 3, the box spans 182 to 198 across and 5 to 19 down,
    // and the title ends at 180.
    RECT close{bar.right - kButtonMargin - kButtonWidth, bar.top + kButtonMargin, bar.right - kButtonMargin,
               bar.top + kButtonMargin + kButtonHeight};
    DrawFrameControl(hdc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    textRight = close.left - kButtonMargin;
  }
  const HFONT font = CreateFontW(kCaptionFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                                 u"MS Shell Dlg");
  const HGDIOBJ previous = SelectObject(hdc, font);
  const int mode = SetBkMode(hdc, TRANSPARENT);
  const COLORREF color = SetTextColor(hdc, GetSysColor(active == hwnd || active == nullptr ? COLOR_CAPTIONTEXT
                                                                                            : COLOR_INACTIVECAPTIONTEXT));
  RECT text{bar.left + kCaptionIndent, bar.top, textRight, bar.bottom};
  const std::u16string title = TitleOf(hwnd);
  // DT_NOPREFIX shows an ampersand in the title as it is, and a title too long for the space ends
  // in an ellipsis.
  DrawTextW(hdc, title.c_str(), static_cast<int>(title.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  SetTextColor(hdc, color);
  SetBkMode(hdc, mode);
  // The font must be out of the device context before it is deleted.
  SelectObject(hdc, previous);
  DeleteObject(font);
}

}  // namespace

// Makes the same choices from the styles as DrawFrame, and the two must change together: the
// picture's size and the place of the client area come from these insets. With a border of 3, a
// caption and an edge of 2, the top is 3 + 19 + 2 = 24 and the other sides are 5.
FrameInsets FrameOf(HWND hwnd) {
  const DWORD style = Style(hwnd);
  if (style & WS_CHILD) return FrameInsets{};
  const DWORD exStyle = ExStyle(hwnd);
  const int border = Thickness(BorderOf(style, exStyle));
  FrameInsets insets{border, border, border, border};
  if (HasCaption(style)) insets.top += kCaptionBar + kCaptionLine;
  if (exStyle & WS_EX_CLIENTEDGE) {
    const int edge = GetSystemMetrics(SM_CXEDGE);
    insets.left += edge;
    insets.top += edge;
    insets.right += edge;
    insets.bottom += edge;
  }
  return insets;
}

// Works from the outside in: each part is drawn along `rect`, which then shrinks to what is left
// for the next part.
void DrawFrame(HWND hwnd, HDC hdc, int width, int height) {
  const DWORD style = Style(hwnd);
  if (style & WS_CHILD) return;
  const DWORD exStyle = ExStyle(hwnd);
  RECT rect{0, 0, width, height};
  switch (BorderOf(style, exStyle)) {
    case Border::kThin: FrameRect(hdc, &rect, GetSysColorBrush(COLOR_WINDOWFRAME)); InflateRect(&rect, -1, -1); break;
    case Border::kDialog:
    case Border::kThick: {
      // A raised edge, then the face colour out to the frame's width.
      DrawEdge(hdc, &rect, EDGE_RAISED, BF_RECT | BF_ADJUST);
      // BF_ADJUST has already moved `rect` in by the two pixels of the raised edge. A border of 4
      // leaves two rings of face colour to draw.
      const int rest = Thickness(BorderOf(style, exStyle)) - 2;
      for (int i = 0; i < rest; ++i) {
        FrameRect(hdc, &rect, GetSysColorBrush(COLOR_BTNFACE));
        InflateRect(&rect, -1, -1);
      }
      break;
    }
    default: break;
  }
  if (HasCaption(style)) {
    const RECT bar{rect.left, rect.top, rect.right, rect.top + kCaptionBar};
    DrawCaption(hwnd, hdc, bar, style);
    const RECT line{rect.left, bar.bottom, rect.right, bar.bottom + kCaptionLine};
    FillRect(hdc, &line, GetSysColorBrush(COLOR_BTNFACE));
    // The client edge must start below the caption and its line.
    rect.top = line.bottom;
  }
  if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(hdc, &rect, EDGE_SUNKEN, BF_RECT);
}

}  // namespace lumo::platform::detail
