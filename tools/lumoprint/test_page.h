// The built-in document: a test page drawn through GDI on any device context.
#pragma once

#include "win32/gdi.h"

namespace lumo::print {

// Where the page lies on the device context: its resolution, and the device pixel of the
// paper's top-left corner (negative on a printer, whose pixel 0 is the printable area's corner).
struct PageFrame {
  int dpiX = 100;
  int dpiY = 100;
  POINT paperOrigin{0, 0};
};

// The frame of a printer device context, from its device capabilities.
PageFrame PrinterPageFrame(HDC dc);

// Draws page `page` (from 1) of the test page. The device context's state is saved and
// restored around it. False when a drawing call failed.
bool DrawTestPage(HDC dc, const PageFrame& frame, long page);

}  // namespace lumo::print
