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

// ---- Drawing in the classic look: edges, frame controls, focus rectangles and text ----

// Edge kinds: the outer and inner line of a border, raised or sunken.
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)

// Which sides DrawEdge draws, and how.
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010
#define BF_MIDDLE 0x0800  // fill the inside: COLOR_BTNFACE, or COLOR_WINDOW with BF_FLAT or BF_MONO
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000  // shrink the rectangle to what the edge leaves inside
#define BF_FLAT 0x4000    // outer line COLOR_BTNSHADOW, inner line COLOR_BTNFACE
#define BF_MONO 0x8000    // outer line COLOR_WINDOWFRAME, inner line COLOR_WINDOW

// The rectangle is in logical units of the device context; with BF_ADJUST it is updated.
LUMO_API BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);

// Frame control kinds.
#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFC_POPUPMENU 5

// DFC_CAPTION parts.
#define DFCS_CAPTIONCLOSE 0x0000
#define DFCS_CAPTIONMIN 0x0001
#define DFCS_CAPTIONMAX 0x0002
#define DFCS_CAPTIONRESTORE 0x0003
#define DFCS_CAPTIONHELP 0x0004
// DFC_SCROLL parts.
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
#define DFCS_SCROLLSIZEGRIP 0x0008
#define DFCS_SCROLLSIZEGRIPRIGHT 0x0010
// DFC_BUTTON parts.
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIOIMAGE 0x0001
#define DFCS_BUTTONRADIOMASK 0x0002
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTON3STATE 0x0008
#define DFCS_BUTTONPUSH 0x0010
// States, for every kind.
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_TRANSPARENT 0x0800
#define DFCS_HOT 0x1000
#define DFCS_ADJUSTRECT 0x2000
#define DFCS_FLAT 0x4000
#define DFCS_MONO 0x8000

// Draws a button face, check box, radio button, scroll arrow, combo box arrow or caption
// button filling lprc. A check box or radio button is drawn as its 13x13 square or circle at
// the rectangle's top-left corner, centred when the rectangle is larger.
LUMO_API BOOL WINAPI DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState);

// The dotted focus frame, drawn by inverting every second pixel: drawn twice, it is gone.
LUMO_API BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc);

// DrawText formats.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// Draws text in the device context's font, text colour and background mode, formatted in
// lpRect: lines broken at words with DT_WORDBREAK (and at line breaks unless DT_SINGLELINE),
// "&x" drawn as x underlined (unless DT_NOPREFIX; "&&" is one "&"), tabs expanded to eight
// average characters with DT_EXPANDTABS. DT_VCENTER and DT_BOTTOM apply to DT_SINGLELINE only.
// With DT_CALCRECT nothing is drawn: the rectangle's right and bottom are set to the text's
// extent. Returns the height of the text (from the top of lpRect for DT_VCENTER/DT_BOTTOM),
// 0 on failure. cchText -1: the string ends at its terminator.
LUMO_API int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lpRect, UINT format);
// The same, with text in the ANSI code page.
LUMO_API int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lpRect, UINT format);
