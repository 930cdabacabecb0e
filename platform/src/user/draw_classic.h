// Drawing helpers the controls share: solid and dithered fills in system colours.
#pragma once

#include "win32/user.h"

namespace lumo::platform::detail {

// Fills with the brush, keeping the device context's own brush.
void FillSolid(HDC hdc, int x, int y, int width, int height, HBRUSH brush);
// The classic 50% dither of two system colours (scroll bar tracks, checked button faces),
// laid on the device context's pixel grid.
void FillDither(HDC hdc, const RECT& rect, int first, int second);

}  // namespace lumo::platform::detail
