// Rectangles and coordinates of windows.
#pragma once

#include "win32/base.h"

LUMO_API BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
LUMO_API BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
// Sends WM_SIZE and WM_MOVE when the size or the position changes.
LUMO_API BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
LUMO_API BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
LUMO_API BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
LUMO_API BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
// Answers the horizontal offset in its low word and the vertical one in its high word; null
// stands for the screen.
LUMO_API int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
LUMO_API BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
LUMO_API BOOL WINAPI SetRectEmpty(LPRECT lprc);
LUMO_API BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
LUMO_API BOOL WINAPI IsRectEmpty(const RECT* lprc);
LUMO_API BOOL WINAPI PtInRect(const RECT* lprc, POINT pt);
LUMO_API BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy);
LUMO_API BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy);
LUMO_API BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
LUMO_API BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
LUMO_API BOOL WINAPI EqualRect(const RECT* lprc1, const RECT* lprc2);
