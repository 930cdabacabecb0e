// Pictures of windows: a window with its frame and every visible child, as a person would see
// it on a classic desktop, for tests and host programs to look at.
#pragma once

#include "win32/base.h"

// The picture of hWnd: its frame (caption, borders) round its client area, and each visible
// child at its place, clipped to its parent, later siblings over earlier ones. Pending paints
// are done first: every window in the tree is painted afresh. Pixels are 0x00RRGGBB, top row
// first. *width and *height are always set (when not null); the pixels are written only when
// `capacity` (in pixels) holds them all, else the call fails with ERROR_INSUFFICIENT_BUFFER.
// pixels null with capacity 0 asks for the size.
LUMO_API BOOL WINAPI LumoWindowPicture(HWND hWnd, int* width, int* height, DWORD* pixels, int capacity);
// Writes the picture as an 8-bit RGB PNG at a host path; FALSE with the last error set when
// the window is none or the file cannot be written.
LUMO_API BOOL WINAPI LumoSaveWindowPicture(HWND hWnd, const char* pngPath);
