// Graphics objects: handles and stock objects, pens, brushes and bitmaps.
#pragma once

#include "win32/base.h"
#include "win32/gdi/printer_dc.h"

// ---- Objects ----

// GetObjectType answers.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

// GetStockObject indexes.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define DEFAULT_PALETTE 15
#define DC_BRUSH 18
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_PEN 19

// Region answers of the region and clip calls.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

#define CLR_INVALID 0xFFFFFFFF

// The object's type, or 0 (ERROR_INVALID_HANDLE) for a handle that names no live object.
LUMO_API DWORD WINAPI GetObjectType(HGDIOBJ h);
// A pen, brush or palette still selected into a device context is deleted when it is
// deselected (the call answers TRUE); a selected bitmap is refused. Stock objects stay.
LUMO_API BOOL WINAPI DeleteObject(HGDIOBJ ho);
LUMO_API HGDIOBJ WINAPI GetStockObject(int i);
// The previous object of that kind; for a region, the clip's region type (as SelectClipRgn).
LUMO_API HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
// type: OBJ_PEN, OBJ_BRUSH, OBJ_PAL, OBJ_BITMAP or OBJ_FONT.
LUMO_API HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
// LOGPEN, LOGBRUSH or BITMAP of the object; with pv null, the size it needs.
LUMO_API int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv);

// ---- Pens and brushes ----
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};
static_assert(sizeof(LOGPEN) == 16);

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};

// Width 0 is one pixel whatever the mapping; a wider pen is drawn solid with round ends.
LUMO_API HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
// Cosmetic pens are 1 wide and solid-coloured (BS_SOLID); geometric pens take any brush but
// a pattern, caps, joins and a user style of cStyle lengths (PS_USERSTYLE only).
LUMO_API HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle,
                                  const DWORD* pstyle);
LUMO_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
LUMO_API HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color);
// The bitmap is copied; a monochrome one paints its 0 bits in the text colour, 1 bits in the
// background colour of the call.
LUMO_API HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm);
// lpPackedDIB: a BITMAPINFO, its colour table and the bits, one block; iUsage DIB_RGB_COLORS.
LUMO_API HBRUSH WINAPI CreateDIBPatternBrushPt(const void* lpPackedDIB, UINT iUsage);
LUMO_API BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);

// ---- Bitmaps ----
#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define BI_JPEG 4
#define BI_PNG 5
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: bottom-up rows
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

// Rows of lpBits are padded to 16 bits, as device-dependent bitmaps are.
LUMO_API HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
// The format of the bitmap selected into a memory device context (monochrome for a fresh
// one), or of the device.
LUMO_API HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// Uncompressed formats (BI_RGB, and BI_BITFIELDS for 16 and 32 bits) with DIB_RGB_COLORS, or
// DIB_PAL_COLORS with hdc's logical palette; hSection must be null. *ppvBits receives the bits,
// zero-filled.
LUMO_API HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                                         HANDLE hSection, DWORD offset);
