// Painting: the update region, WM_PAINT with BeginPaint and EndPaint, window device contexts,
// and the rectangle fills of the window system.
#pragma once

#include "win32/base.h"

// Every window draws into a picture of its own client area, a 32-bit bitmap the size of the
// window that keeps what was drawn. InvalidateRect adds to a window's update region; while a
// window has one, its thread's queue yields WM_PAINT once nothing is posted (before timers),
// and UpdateWindow sends it at once. BeginPaint clips to the update region, sends
// WM_ERASEBKGND when it was asked for, and empties the region.

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // TRUE when the background was not erased and the window must do it
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

LUMO_API HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
LUMO_API BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// A device context on the window's picture, unclipped; give it back with ReleaseDC.
LUMO_API HDC WINAPI GetDC(HWND hWnd);
LUMO_API int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
// lpRect null: the whole client area. hWnd null: every window.
LUMO_API BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
LUMO_API BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect);
// The bounds of the update region (empty when there is none); answers whether there is one.
LUMO_API BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
LUMO_API BOOL WINAPI UpdateWindow(HWND hWnd);

// hbr may be a system colour index plus one (COLOR_BTNFACE + 1), as a class background.
LUMO_API int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
LUMO_API int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
