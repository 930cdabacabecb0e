// What the controls share to paint themselves: fonts given with WM_SETFONT, colours from the
// parent's WM_CTLCOLOR* answer, the border round a child window, and enabled or embossed text.
#include "user/control_paint.h"

#include <map>
#include <mutex>

#include "internal/reset.h"
#include "user/controls.h"
#include "user/window_table.h"
#include "win32/gdi.h"

namespace lumo::platform::detail {
namespace {

// The classic dialog face at 8 points on a 96-dot screen.
constexpr int kDialogFontHeight = -11;

struct FontEntry {
  HFONT font = nullptr;
  // The font the window made for itself, deleted only when it goes: its children may still
  // draw with it after the window is given another.
  HFONT owned = nullptr;
};

struct Fonts {
  std::mutex mutex;
  std::map<HWND, FontEntry> windows;
  HFONT fallback = nullptr;
};

Fonts& AllFonts() {
  static Fonts fonts;
  return fonts;
}

// The GDI objects go with the platform's reset; only the handles are dropped here.
void ResetFonts() {
  Fonts& all = AllFonts();
  std::lock_guard lock(all.mutex);
  all.windows.clear();
  all.fallback = nullptr;
}
const ResetRegistrar kReset(ResetFonts);

// A sunken edge for edits and list boxes with WS_BORDER: dialogs of the 3D look show them so.
bool TakesSunkenBorder(const Window& window) {
  return window.cls && (window.cls->proc == EditProc || window.cls->proc == ListBoxProc);
}

}  // namespace

HFONT FontOf(HWND hwnd) {
  Fonts& all = AllFonts();
  std::lock_guard lock(all.mutex);
  const auto it = all.windows.find(hwnd);
  return it == all.windows.end() ? nullptr : it->second.font;
}

void SetFontOf(HWND hwnd, HFONT font, bool redraw) {
  {
    Fonts& all = AllFonts();
    std::lock_guard lock(all.mutex);
    all.windows[hwnd].font = font;
  }
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

void AdoptFont(HWND hwnd, HFONT font) {
  Fonts& all = AllFonts();
  std::lock_guard lock(all.mutex);
  FontEntry& entry = all.windows[hwnd];
  if (entry.owned != nullptr && entry.owned != font) DeleteObject(entry.owned);
  entry = FontEntry{font, font};
}

void ForgetFont(HWND hwnd) {
  Fonts& all = AllFonts();
  std::lock_guard lock(all.mutex);
  const auto it = all.windows.find(hwnd);
  if (it == all.windows.end()) return;
  if (it->second.owned != nullptr) DeleteObject(it->second.owned);
  all.windows.erase(it);
}

HFONT DefaultControlFont() {
  Fonts& all = AllFonts();
  std::lock_guard lock(all.mutex);
  if (all.fallback == nullptr || GetObjectType(all.fallback) != OBJ_FONT)
    all.fallback = CreateFontW(kDialogFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                               u"MS Shell Dlg");
  return all.fallback;
}

int ChildBorder(HWND hwnd) {
  auto window = PeekWindow(hwnd);
  if (!window || (window->style & WS_CHILD) == 0) return 0;
  if ((window->exStyle & WS_EX_CLIENTEDGE) != 0) return 2;
  if ((window->style & WS_BORDER) != 0) return TakesSunkenBorder(*window) ? 2 : 1;
  if ((window->exStyle & WS_EX_STATICEDGE) != 0) return 1;
  return 0;
}

void DrawChildBorder(HWND hwnd, HDC hdc, const RECT& rect) {
  auto window = PeekWindow(hwnd);
  if (!window) return;
  RECT edge = rect;
  switch (ChildBorder(hwnd)) {
    case 2: DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT); break;
    case 1:
      if ((window->style & WS_BORDER) != 0)
        FrameRect(hdc, &edge, GetSysColorBrush(COLOR_WINDOWFRAME));
      else
        DrawEdge(hdc, &edge, BDR_SUNKENOUTER, BF_RECT);
      break;
    default: break;
  }
}

RECT ContentRect(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const int border = ChildBorder(hwnd);
  InflateRect(&client, -border, -border);
  return client;
}

HBRUSH ControlColors(HWND hwnd, HDC hdc, UINT ctlColor) {
  const HWND parent = GetParent(hwnd);
  HBRUSH brush = nullptr;
  if (parent != nullptr)
    brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, ctlColor, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
  // A parent that answers nothing leaves the colours to the system, as DefWindowProc gives them.
  if (brush == nullptr)
    brush = reinterpret_cast<HBRUSH>(DefWindowProcW(hwnd, ctlColor, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
  return brush;
}

ControlPaint::ControlPaint(HWND hwnd, UINT ctlColor) : hwnd_(hwnd) {
  BeginPaint(hwnd, &paint_);
  GetClientRect(hwnd, &client_);
  if (paint_.hdc == nullptr) return;
  const HFONT font = FontOf(hwnd);
  oldFont_ = SelectObject(paint_.hdc, font != nullptr ? font : DefaultControlFont());
  background_ = ControlColors(hwnd, paint_.hdc, ctlColor);
}

ControlPaint::~ControlPaint() {
  if (paint_.hdc != nullptr && oldFont_ != nullptr) SelectObject(paint_.hdc, oldFont_);
  EndPaint(hwnd_, &paint_);
}

void DrawControlText(HDC hdc, const std::u16string& text, RECT rect, UINT format, bool enabled) {
  const int mode = SetBkMode(hdc, TRANSPARENT);
  if (enabled) {
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &rect, format);
  } else {
    const COLORREF color = GetTextColor(hdc);
    RECT shifted = rect;
    OffsetRect(&shifted, 1, 1);
    SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
    SetTextColor(hdc, GetSysColor(COLOR_BTNSHADOW));
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    SetTextColor(hdc, color);
  }
  SetBkMode(hdc, mode);
}

}  // namespace lumo::platform::detail
