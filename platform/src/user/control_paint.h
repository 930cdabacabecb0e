// What the controls share to paint themselves: the font a window was given with WM_SETFONT,
// the colours its parent chooses through WM_CTLCOLOR*, the border the window system draws
// round a control, and text drawn enabled or embossed.
#pragma once

#include <string>

#include "win32/gdi.h"
#include "win32/user.h"

namespace lumo::platform::detail {

// The font given with WM_SETFONT; null when none was.
HFONT FontOf(HWND hwnd);
// WM_SETFONT: remembers the font (the window does not own it) and repaints when asked.
void SetFontOf(HWND hwnd, HFONT font, bool redraw);
// A font the window owns and deletes when it goes away (a dialog's font from its template).
void AdoptFont(HWND hwnd, HFONT font);
void ForgetFont(HWND hwnd);
// The font controls draw with when nobody gave them one: the 8-point dialog face.
HFONT DefaultControlFont();

// Thickness of the border the window system draws over a child window's edge: 2 for a
// sunken client edge (and WS_BORDER on edits and list boxes, drawn in the 3D look), 1 for
// WS_BORDER and a static edge.
int ChildBorder(HWND hwnd);
// Draws that border round `rect` on hdc.
void DrawChildBorder(HWND hwnd, HDC hdc, const RECT& rect);
// The client area inside the border.
RECT ContentRect(HWND hwnd);

// A control's WM_PAINT: BeginPaint, the control's font selected, and the brush and colours
// its parent answers to `ctlColor` (WM_CTLCOLORBTN ...), the default ones when it answers none.
class ControlPaint {
 public:
  ControlPaint(HWND hwnd, UINT ctlColor);
  ~ControlPaint();
  ControlPaint(const ControlPaint&) = delete;
  ControlPaint& operator=(const ControlPaint&) = delete;

  HDC dc() const { return paint_.hdc; }
  HBRUSH background() const { return background_; }
  const RECT& client() const { return client_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT paint_{};
  HGDIOBJ oldFont_ = nullptr;
  HBRUSH background_ = nullptr;
  RECT client_{};
};

// Asks the parent for the control's colours, set on hdc; the brush to fill with.
HBRUSH ControlColors(HWND hwnd, HDC hdc, UINT ctlColor);
// Text in the DC's colour, or embossed in the shadow and highlight colours when disabled.
void DrawControlText(HDC hdc, const std::u16string& text, RECT rect, UINT format, bool enabled);

// A combo box's dropped list is its own popup over everything: its size (0 by 0 when it is
// not down), and the list drawn in `at` on another picture.
SIZE DroppedListSize(HWND hwnd);
void PaintDroppedList(HWND hwnd, HDC hdc, const RECT& at);

}  // namespace lumo::platform::detail
