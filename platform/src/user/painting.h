// What the rest of the window system asks of painting: the next window to paint, the picture
// of a window, owner-drawn controls, and forgetting a window that goes away.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "win32/user.h"

namespace lumo::platform::detail {

// A window of the thread with something to paint that the filter accepts; null for none.
HWND NextWindowToPaint(DWORD thread, const std::function<bool(HWND)>& accept);
void ForgetPainting(HWND hwnd);
// A top-down 32-bit DIB section of the size, every pixel white; null when it cannot be made.
HBITMAP CreateWhitePicture(int width, int height, void** bits);
// The window's picture: 0x00RRGGBB pixels, top row first.
bool ReadPicture(HWND hwnd, int& width, int& height, std::vector<std::uint32_t>& pixels);
// Handles an owner-drawn control's WM_PAINT: the parent draws the item through WM_DRAWITEM
// (the whole client area unless `item` says otherwise); focus and disabled states are added.
void PaintOwnerDrawn(HWND hwnd, UINT type, UINT itemId, UINT state, ULONG_PTR data, const RECT* item = nullptr);

}  // namespace lumo::platform::detail
