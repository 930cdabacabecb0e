// Device contexts, mapping and drawing attributes, lines and shapes, paths, regions, blits and
// device-independent bitmaps.
#pragma once

#include "win32/base.h"
#include "win32/gdi/objects.h"

// ---- Device contexts ----
// A memory device context over a 1 x 1 monochrome bitmap, compatible with hdc (null: the
// display, a 32-bit 96 dpi screen of 1024 x 768).
LUMO_API HDC WINAPI CreateCompatibleDC(HDC hdc);
// Returns the new depth of the saved-state stack, or 0.
LUMO_API int WINAPI SaveDC(HDC hdc);
// nSavedDC > 0: the state saved at that depth; < 0: relative to the current depth.
LUMO_API BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);

#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// The metric and English modes use the device's LOGPIXELSX/Y, y growing upwards.
LUMO_API int WINAPI SetMapMode(HDC hdc, int iMode);
LUMO_API int WINAPI GetMapMode(HDC hdc);
// Extents change only in MM_ISOTROPIC and MM_ANISOTROPIC; MM_ISOTROPIC then shrinks one viewport
// extent so that a logical unit is as long in x as in y.
LUMO_API BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
LUMO_API BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
LUMO_API BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
LUMO_API BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
LUMO_API BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE lpsize);
LUMO_API BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE lpsize);
LUMO_API BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppoint);
LUMO_API BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppoint);
// Rounded to the nearest unit, halves away from zero.
LUMO_API BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c);
LUMO_API BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c);

// ---- Drawing attributes ----
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define ALTERNATE 1
#define WINDING 2
#define TRANSPARENT 1
#define OPAQUE 2
#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// Each returns the previous value, 0 (CLR_INVALID for colours) for a bad handle or value.
LUMO_API int WINAPI SetROP2(HDC hdc, int rop2);
LUMO_API int WINAPI GetROP2(HDC hdc);
LUMO_API int WINAPI SetPolyFillMode(HDC hdc, int mode);
LUMO_API int WINAPI GetPolyFillMode(HDC hdc);
LUMO_API int WINAPI SetBkMode(HDC hdc, int mode);
LUMO_API int WINAPI GetBkMode(HDC hdc);
LUMO_API COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
LUMO_API COLORREF WINAPI GetBkColor(HDC hdc);
LUMO_API COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
LUMO_API COLORREF WINAPI GetTextColor(HDC hdc);
LUMO_API int WINAPI SetArcDirection(HDC hdc, int dir);
LUMO_API BOOL WINAPI SetMiterLimit(HDC hdc, FLOAT limit, FLOAT* old);

// ---- Lines and shapes (logical coordinates) ----
LUMO_API BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
LUMO_API BOOL WINAPI LineTo(HDC hdc, int x, int y);
LUMO_API BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt);
// 3n + 1 points: a start and n curves of two control points and an end each.
LUMO_API BOOL WINAPI PolyBezier(HDC hdc, const POINT* apt, DWORD cpt);
// 3n points from the current position, which moves to the last.
LUMO_API BOOL WINAPI PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt);
LUMO_API BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt);
LUMO_API BOOL WINAPI PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz);
// The box's right and bottom edges are outside the figure.
LUMO_API BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
LUMO_API BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
LUMO_API BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
// From the radial through (xr1, yr1) to the radial through (xr2, yr2), in the arc direction.
LUMO_API BOOL WINAPI Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
LUMO_API BOOL WINAPI Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
LUMO_API BOOL WINAPI Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

// ---- Paths ----
LUMO_API BOOL WINAPI BeginPath(HDC hdc);
LUMO_API BOOL WINAPI EndPath(HDC hdc);
LUMO_API BOOL WINAPI AbortPath(HDC hdc);
LUMO_API BOOL WINAPI CloseFigure(HDC hdc);
// Each consumes the closed path.
LUMO_API BOOL WINAPI StrokePath(HDC hdc);
LUMO_API BOOL WINAPI FillPath(HDC hdc);
LUMO_API BOOL WINAPI StrokeAndFillPath(HDC hdc);
LUMO_API BOOL WINAPI SelectClipPath(HDC hdc, int mode);

// ---- Regions and clipping (regions in device coordinates) ----
LUMO_API HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);
LUMO_API HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect);
LUMO_API HRGN WINAPI CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode);
LUMO_API int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
LUMO_API int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc);
LUMO_API BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y);
LUMO_API int WINAPI OffsetRgn(HRGN hrgn, int x, int y);
// The region is copied; null removes the clip.
LUMO_API int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);
LUMO_API int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
LUMO_API int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
LUMO_API int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
// The bounds of the visible part in logical coordinates.
LUMO_API int WINAPI GetClipBox(HDC hdc, LPRECT lprect);

// ---- Blits and pixels ----
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// rop: a ROP3 that uses no source (PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS ...).
LUMO_API BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
// The colour of a memory device context's pixel; CLR_INVALID outside its bitmap or clip.
LUMO_API COLORREF WINAPI GetPixel(HDC hdc, int x, int y);


// ---- Blits, stretches and device-independent bitmaps ----
// The ROP4 of MaskBlt: fore where the mask is 1, back where it is 0 (each a ROP3 code).
#define MAKEROP4(fore, back) ((DWORD)((((back) << 8) & 0xFF000000) | (fore)))

// Stretch modes: how shrinking combines the rows and columns it drops.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define MAXSTRETCHBLTMODE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// CreateDIBitmap: initialise the bitmap from the bits.
#define CBM_INIT 0x04L

// Logical coordinates on both sides; a source device context must be a memory one. On a
// printer device context the call reaches the driver's DrvBitBlt (or DrvCopyBits for SRCCOPY).
LUMO_API BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// Negative extents on either side mirror the picture; the stretch mode decides how a shrink
// combines what it drops.
LUMO_API BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                                int ySrc, int wSrc, int hSrc, DWORD rop);
// Each returns the previous mode, 0 for a bad handle or mode.
LUMO_API int WINAPI SetStretchBltMode(HDC hdc, int mode);
LUMO_API int WINAPI GetStretchBltMode(HDC hdc);
// The DIB's rectangle (xSrc, ySrc from its bottom-left for bottom-up DIBs, as GDI counts)
// stretched onto the destination. Returns the source rectangle's height, 0 on failure.
// BI_JPEG and BI_PNG are refused (ERROR_NOT_SUPPORTED): JPEG reaches a printer only through
// its escapes, whose buffers carry a BITMAPINFOHEADER with BI_JPEG.
LUMO_API int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                                  int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi,
                                  UINT iUsage, DWORD rop);
// lpvBits holds cLines scan lines starting at DIB scan line StartScan (counted from the DIB's
// bottom for bottom-up DIBs); only the part of the source rectangle they cover is drawn. The
// image is never stretched: (xDest, yDest) is mapped, w and h are device pixels. Returns the
// number of the band's scan lines inside the DIB, 0 on failure.
LUMO_API int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                                      UINT StartScan, UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi,
                                      UINT ColorUse);
// Copies cLines scan lines from start into lpvBits in the format of lpbmi (its depth and row
// order; the bitmap's size), filling in the header's size fields and, for 8 bits or fewer, the
// colour table (the bitmap's own palette at its own depth, else the standard colours). With
// biBitCount 0 and lpvBits null it describes the bitmap without a colour table. DIB_RGB_COLORS
// only. Returns the scan lines copied (TRUE for a description), 0 on failure.
LUMO_API int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi,
                              UINT usage);
// A bitmap compatible with hdc (hdc null: the 32-bit display) of pbmih's size, initialised from
// pjBits when flInit has CBM_INIT.
LUMO_API HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                                       const BITMAPINFO* pbmi, UINT iUsage);
// Copies the bits the DIB describes into a bitmap, cLines scan lines from start.
LUMO_API int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits,
                              const BITMAPINFO* lpbmi, UINT ColorUse);
// A blit whose ROP4 (MAKEROP4) picks the foreground ROP3 where the monochrome mask is 1 and the
// background ROP3 where it is 0. hbmMask null: the foreground ROP3 everywhere.
LUMO_API BOOL WINAPI MaskBlt(HDC hdcDest, int xDest, int yDest, int width, int height, HDC hdcSrc, int xSrc,
                             int ySrc, HBITMAP hbmMask, int xMask, int yMask, DWORD rop);
