// Display device contexts of windows, for the window system: each draws on its window's picture
// without holding it, so several may be open on one window at once.
#pragma once

#include "win32/base.h"

namespace lumo::platform::detail {

// A device context drawing on `picture` (a window's bitmap; null for the screen, on which
// nothing shows). Bitmaps made compatible with it have the display's depth; it takes no other
// bitmap. Freed with DeleteDC (ReleaseDC).
HDC CreateWindowDc(HBITMAP picture);

}  // namespace lumo::platform::detail
