// The frame round a top-level window's client area in its picture.
#pragma once

#include "win32/user.h"

namespace lumo::platform::detail {

// How far the frame reaches out from the client area on each side; zero for child windows.
struct FrameInsets {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
FrameInsets FrameOf(HWND hwnd);
// Draws the frame on a picture of width x height whose client area starts at the insets.
void DrawFrame(HWND hwnd, HDC hdc, int width, int height);

}  // namespace lumo::platform::detail
