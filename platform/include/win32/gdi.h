// The application side of the graphics services: fonts and palettes as records, and the printer
// device context (CreateDCW on a spooler printer, documents and pages, escapes, device caps).
#pragma once

#include "win32/base.h"
#include "win32/spooler.h"  // DEVMODEW

// ---- Logical fonts ----
#define LF_FACESIZE 32

struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
using PLOGFONTW = LOGFONTW*;
using LPLOGFONTW = LOGFONTW*;
static_assert(sizeof(LOGFONTW) == 92);
static_assert(offsetof(LOGFONTW, lfWeight) == 16);
static_assert(offsetof(LOGFONTW, lfItalic) == 20);
static_assert(offsetof(LOGFONTW, lfCharSet) == 23);
static_assert(offsetof(LOGFONTW, lfPitchAndFamily) == 27);
static_assert(offsetof(LOGFONTW, lfFaceName) == 28);

#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OUT_DEFAULT_PRECIS 0
#define OUT_STROKE_PRECIS 3
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4

// ---- Fonts and text ----
#define LF_FULLFACESIZE 64

// The kinds of font an enumeration reports (and FONTOBJ's flFontType carries).
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

// tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a variable pitch.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
using LPTEXTMETRICW = TEXTMETRICW*;
static_assert(sizeof(TEXTMETRICW) == 60);
static_assert(offsetof(TEXTMETRICW, tmFirstChar) == 44);
static_assert(offsetof(TEXTMETRICW, tmCharSet) == 56);

#define NTM_ITALIC 0x00000001
#define NTM_BOLD 0x00000020
#define NTM_REGULAR 0x00000040
#define NTM_TT_OPENTYPE 0x00040000

struct NEWTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
static_assert(sizeof(NEWTEXTMETRICW) == 76);
static_assert(offsetof(NEWTEXTMETRICW, ntmFlags) == 60);

struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};

struct NEWTEXTMETRICEXW {
  NEWTEXTMETRICW ntmTm;
  FONTSIGNATURE ntmFontSig;
};
static_assert(sizeof(NEWTEXTMETRICEXW) == 100);

struct ENUMLOGFONTW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
};
static_assert(sizeof(ENUMLOGFONTW) == 284);

struct ENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
};
static_assert(sizeof(ENUMLOGFONTEXW) == 348);

// Called once per face (EnumFontFamiliesW: ENUMLOGFONTW and NEWTEXTMETRICW; the Ex form:
// ENUMLOGFONTEXW and NEWTEXTMETRICEXW) with the font type; a 0 answer ends the enumeration.
using FONTENUMPROCW = int (CALLBACK*)(const LOGFONTW* lplf, const TEXTMETRICW* lptm, DWORD FontType,
                                      LPARAM lParam);

// lfHeight < 0: the em height, > 0: the cell height, 0: a default size; logical units.
// Escapement and orientation are in tenths of a degree, counter-clockwise.
LUMO_API HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf);
LUMO_API HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                                  DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                                  DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                                  DWORD iPitchAndFamily, LPCWSTR pszFaceName);
// lpszFamily null: one call per family; else one call per style of that family. The last
// answer of the callback, or 0 when nothing matched.
LUMO_API int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpszFamily, FONTENUMPROCW lpProc, LPARAM lParam);
// lpLogfont's face (empty: every family) and charset (DEFAULT_CHARSET: every charset) select
// what is enumerated; dwFlags must be 0.
LUMO_API int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam,
                                        DWORD dwFlags);

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080
#define ETO_IGNORELANGUAGE 0x1000
#define ETO_PDY 0x2000

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
#define TA_MASK (TA_BASELINE | TA_CENTER | TA_UPDATECP | TA_RTLREADING)
#define GDI_ERROR 0xFFFFFFFFL

LUMO_API BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
// lpDx: the advance after each character in logical units (pairs of x and y with ETO_PDY);
// ETO_GLYPH_INDEX: lpString holds glyph indexes of the font. lprect: the rectangle that
// ETO_OPAQUE fills with the background colour and ETO_CLIPPED clips to.
LUMO_API BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString,
                                 UINT c, const INT* lpDx);
LUMO_API BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
LUMO_API BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm);
// Advance widths of the characters iFirst..iLast in logical units.
LUMO_API BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);
// The face name of the selected font; c: the room in characters. The length copied (with the
// terminator), or with lpName null the room needed.
LUMO_API int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName);
#define GGI_MARK_NONEXISTING_GLYPHS 0x0001
// The font's glyph indexes of the characters; GDI_ERROR on failure.
LUMO_API DWORD WINAPI GetGlyphIndicesW(HDC hdc, LPCWSTR lpstr, int c, LPWORD pgi, DWORD fl);
// Bytes of the selected font's file from dwOffset: dwTable 0 the whole file, else the named table
// of the face's font (the tag's four characters as a little-endian DWORD). pvBuffer null: the size.
LUMO_API DWORD WINAPI GetFontData(HDC hdc, DWORD dwTable, DWORD dwOffset, PVOID pvBuffer, DWORD cjBuffer);
// Returns the previous alignment, GDI_ERROR for a bad handle.
LUMO_API UINT WINAPI SetTextAlign(HDC hdc, UINT align);
LUMO_API UINT WINAPI GetTextAlign(HDC hdc);

// ---- Palettes ----
struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
using PPALETTEENTRY = PALETTEENTRY*;
using LPPALETTEENTRY = PALETTEENTRY*;
static_assert(sizeof(PALETTEENTRY) == 4);

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// ---- Colour adjustment of halftoned output ----
struct COLORADJUSTMENT {
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
};
static_assert(sizeof(COLORADJUSTMENT) == 24);

// ---- Printer device contexts ----

struct DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
};
using LPDOCINFOW = DOCINFOW*;

// Failure value of the document and page calls.
#define SP_ERROR (-1)

// GetDeviceCaps indexes.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115
#define VREFRESH 116
#define BLTALIGNMENT 119
#define SHADEBLENDCAPS 120

// TECHNOLOGY answers.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6

// Escapes every device context answers through ExtEscape.
#define QUERYESCSUPPORT 8
#define SETCOPYCOUNT 17
#define GETTECHNOLOGY 20

// Events a printer interface library receives through its DrvDocumentEvent export.
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13
#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)
// (printer, device context, event, input size, input, output size, output). Inputs: for
// CREATEDCPRE and RESETDCPRE the address of the DEVMODEW pointer (which may be null), for
// STARTDOC the address of the DOCINFOW pointer, for STARTDOCPOST the job id (a DWORD); none
// for the others. A FAILURE answer to CREATEDCPRE, RESETDCPRE, STARTDOC or STARTPAGE fails
// the call; other answers are not examined.
using PFN_DrvDocumentEvent = int (*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID);

// pwszDriver must be "WINSPOOL" (any case) and pwszDevice an installed printer; the printer's
// driver is loaded and enabled. pdm null: the printer's default DEVMODE. Failure: null.
LUMO_API HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const DEVMODEW* pdm);
// Disables the device and unloads the driver; an unfinished document is aborted first.
LUMO_API BOOL WINAPI DeleteDC(HDC hdc);
// Returns the spooler job id, or SP_ERROR.
LUMO_API int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi);
LUMO_API int WINAPI StartPage(HDC hdc);
LUMO_API int WINAPI EndPage(HDC hdc);
// Ends an open page first. A driver that fails its document end aborts the spooler job.
LUMO_API int WINAPI EndDoc(HDC hdc);
LUMO_API int WINAPI AbortDoc(HDC hdc);
// Between pages only: a new device for lpdm takes over the job, the old one is disabled.
// Returns hdc, or null (the old device then stays).
LUMO_API HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* lpdm);
// ---- Escapes ----
// The driver's answer; 0 when the driver has no escape entry, -1 for a bad device context. The
// printer's interface library hears of the call first (DOCUMENTEVENT_ESCAPE, its answer not
// examined).
LUMO_API int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData);
// The older call: escapes with a data form of known output size (QUERYESCSUPPORT, SETCOPYCOUNT)
// go on as ExtEscape; any other escape answers 0 with ERROR_NOT_SUPPORTED.
LUMO_API int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut);
// The input of DOCUMENTEVENT_ESCAPE: the ExtEscape call's escape and input.
struct DOCEVENT_ESCAPE {
  int iEscape;
  int cjInput;
  PVOID pvInData;
};
LUMO_API int WINAPI GetDeviceCaps(HDC hdc, int index);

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
// ---- Enhanced metafiles ----
DECLARE_LUMO_HANDLE(HENHMETAFILE);

// The first record of every enhanced metafile. rclBounds is in reference-device pixels,
// rclFrame in 0.01 mm; szlDevice and szlMillimeters give the reference device's size.
struct ENHMETAHEADER {
  DWORD iType;  // EMR_HEADER
  DWORD nSize;
  RECTL rclBounds;
  RECTL rclFrame;
  DWORD dSignature;  // ENHMETA_SIGNATURE
  DWORD nVersion;
  DWORD nBytes;
  DWORD nRecords;
  WORD nHandles;
  WORD sReserved;
  DWORD nDescription;
  DWORD offDescription;
  DWORD nPalEntries;
  SIZEL szlDevice;
  SIZEL szlMillimeters;
  DWORD cbPixelFormat;
  DWORD offPixelFormat;
  DWORD bOpenGL;
  SIZEL szlMicrometers;
};
static_assert(sizeof(ENHMETAHEADER) == 108);
static_assert(offsetof(ENHMETAHEADER, rclFrame) == 24);
static_assert(offsetof(ENHMETAHEADER, nHandles) == 56);
static_assert(offsetof(ENHMETAHEADER, szlDevice) == 72);
static_assert(offsetof(ENHMETAHEADER, szlMicrometers) == 100);

// " EMF" as a little-endian DWORD.
#define ENHMETA_SIGNATURE 0x464D4520

struct ENHMETARECORD {
  DWORD iType;
  DWORD nSize;  // bytes, this header included; a multiple of 4
  DWORD dParm[1];
};
using PENHMETARECORD = ENHMETARECORD*;
using LPENHMETARECORD = ENHMETARECORD*;

// The objects a metafile created, indexed by its object numbers; entry 0 is the metafile.
struct HANDLETABLE {
  HGDIOBJ objectHandle[1];
};
using LPHANDLETABLE = HANDLETABLE*;

// (device context, handle table, record, handle count, data). Zero stops the enumeration.
using ENHMFENUMPROC = int(WINAPI*)(HDC, HANDLETABLE*, const ENHMETARECORD*, int, LPARAM);

// Record types.
#define EMR_HEADER 1
#define EMR_POLYBEZIER 2
#define EMR_POLYGON 3
#define EMR_POLYLINE 4
#define EMR_POLYBEZIERTO 5
#define EMR_POLYLINETO 6
#define EMR_POLYPOLYLINE 7
#define EMR_POLYPOLYGON 8
#define EMR_SETWINDOWEXTEX 9
#define EMR_SETWINDOWORGEX 10
#define EMR_SETVIEWPORTEXTEX 11
#define EMR_SETVIEWPORTORGEX 12
#define EMR_SETBRUSHORGEX 13
#define EMR_EOF 14
#define EMR_SETPIXELV 15
#define EMR_SETMAPPERFLAGS 16
#define EMR_SETMAPMODE 17
#define EMR_SETBKMODE 18
#define EMR_SETPOLYFILLMODE 19
#define EMR_SETROP2 20
#define EMR_SETSTRETCHBLTMODE 21
#define EMR_SETTEXTALIGN 22
#define EMR_SETCOLORADJUSTMENT 23
#define EMR_SETTEXTCOLOR 24
#define EMR_SETBKCOLOR 25
#define EMR_OFFSETCLIPRGN 26
#define EMR_MOVETOEX 27
#define EMR_SETMETARGN 28
#define EMR_EXCLUDECLIPRECT 29
#define EMR_INTERSECTCLIPRECT 30
#define EMR_SCALEVIEWPORTEXTEX 31
#define EMR_SCALEWINDOWEXTEX 32
#define EMR_SAVEDC 33
#define EMR_RESTOREDC 34
#define EMR_SETWORLDTRANSFORM 35
#define EMR_MODIFYWORLDTRANSFORM 36
#define EMR_SELECTOBJECT 37
#define EMR_CREATEPEN 38
#define EMR_CREATEBRUSHINDIRECT 39
#define EMR_DELETEOBJECT 40
#define EMR_ANGLEARC 41
#define EMR_ELLIPSE 42
#define EMR_RECTANGLE 43
#define EMR_ROUNDRECT 44
#define EMR_ARC 45
#define EMR_CHORD 46
#define EMR_PIE 47
#define EMR_SELECTPALETTE 48
#define EMR_CREATEPALETTE 49
#define EMR_SETPALETTEENTRIES 50
#define EMR_RESIZEPALETTE 51
#define EMR_REALIZEPALETTE 52
#define EMR_EXTFLOODFILL 53
#define EMR_LINETO 54
#define EMR_ARCTO 55
#define EMR_POLYDRAW 56
#define EMR_SETARCDIRECTION 57
#define EMR_SETMITERLIMIT 58
#define EMR_BEGINPATH 59
#define EMR_ENDPATH 60
#define EMR_CLOSEFIGURE 61
#define EMR_FILLPATH 62
#define EMR_STROKEANDFILLPATH 63
#define EMR_STROKEPATH 64
#define EMR_FLATTENPATH 65
#define EMR_WIDENPATH 66
#define EMR_SELECTCLIPPATH 67
#define EMR_ABORTPATH 68
#define EMR_GDICOMMENT 70
#define EMR_FILLRGN 71
#define EMR_FRAMERGN 72
#define EMR_INVERTRGN 73
#define EMR_PAINTRGN 74
#define EMR_EXTSELECTCLIPRGN 75
#define EMR_BITBLT 76
#define EMR_STRETCHBLT 77
#define EMR_MASKBLT 78
#define EMR_PLGBLT 79
#define EMR_SETDIBITSTODEVICE 80
#define EMR_STRETCHDIBITS 81
#define EMR_EXTCREATEFONTINDIRECTW 82
#define EMR_EXTTEXTOUTA 83
#define EMR_EXTTEXTOUTW 84
#define EMR_POLYBEZIER16 85
#define EMR_POLYGON16 86
#define EMR_POLYLINE16 87
#define EMR_POLYBEZIERTO16 88
#define EMR_POLYLINETO16 89
#define EMR_POLYPOLYLINE16 90
#define EMR_POLYPOLYGON16 91
#define EMR_POLYDRAW16 92
#define EMR_CREATEMONOBRUSH 93
#define EMR_CREATEDIBPATTERNBRUSHPT 94
#define EMR_EXTCREATEPEN 95
#define EMR_POLYTEXTOUTA 96
#define EMR_POLYTEXTOUTW 97
#define EMR_SETICMMODE 98
#define EMR_CREATECOLORSPACE 99
#define EMR_SETCOLORSPACE 100
#define EMR_DELETECOLORSPACE 101
#define EMR_GLSRECORD 102
#define EMR_GLSBOUNDEDRECORD 103
#define EMR_PIXELFORMAT 104
#define EMR_DRAWESCAPE 105
#define EMR_EXTESCAPE 106
#define EMR_SMALLTEXTOUT 108
#define EMR_FORCEUFIMAPPING 109
#define EMR_NAMEDESCAPE 110
#define EMR_COLORCORRECTPALETTE 111
#define EMR_SETICMPROFILEA 112
#define EMR_SETICMPROFILEW 113
#define EMR_ALPHABLEND 114
#define EMR_SETLAYOUT 115
#define EMR_TRANSPARENTBLT 116
#define EMR_GRADIENTFILL 118
#define EMR_SETLINKEDUFIS 119
#define EMR_SETTEXTJUSTIFICATION 120
#define EMR_COLORMATCHTOTARGETW 121
#define EMR_CREATECOLORSPACEW 122

// MODIFYWORLDTRANSFORM modes.
#define MWT_IDENTITY 1
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3
#define MWT_SET 4

// POLYDRAW point types.
#define PT_CLOSEFIGURE 0x01
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
#define PT_MOVETO 0x06

// An object number with this bit names a stock object (GetStockObject index).
#define ENHMETA_STOCK_OBJECT 0x80000000

// The file is read and checked whole: a record that does not fit the file, or whose counts,
// offsets, bitmaps or object numbers reach outside it, fails the call (null,
// ERROR_INVALID_DATA; LumoGetEnhMetaFileError tells which record and why).
LUMO_API HENHMETAFILE WINAPI GetEnhMetaFileW(LPCWSTR lpName);
LUMO_API HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT nSize, const BYTE* pb);
// With lpEMH null, the header's size; else copies at most nSize bytes of it.
LUMO_API UINT WINAPI GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT nSize, ENHMETAHEADER* lpEMH);
// With lpData null, the file's size; else copies the whole file, or fails when it is larger.
LUMO_API UINT WINAPI GetEnhMetaFileBits(HENHMETAFILE hEMF, UINT nSize, LPBYTE lpData);
LUMO_API BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE hmf);
// Plays every record, the header's frame mapped onto lprect (logical coordinates of hdc).
// The device context's state is saved before and restored after.
LUMO_API BOOL WINAPI PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, const RECT* lprect);
// As PlayEnhMetaFile, handing each record to proc, which plays it with PlayEnhMetaFileRecord
// (or not). With hdc null nothing is drawn and lpRect is not needed.
LUMO_API BOOL WINAPI EnumEnhMetaFile(HDC hdc, HENHMETAFILE hmf, ENHMFENUMPROC proc, LPVOID param, const RECT* lpRect);
// Only inside an EnumEnhMetaFile callback, with the table it was given.
LUMO_API BOOL WINAPI PlayEnhMetaFileRecord(HDC hdc, LPHANDLETABLE pht, const ENHMETARECORD* pmr, UINT cht);

// The platform's own: why the last metafile call of this thread refused its file ("record
// EMR_POLYLINE (4) at offset 0x2c: ..."), and which records the last play on this thread
// skipped because the platform cannot draw them ("EMR_PLGBLT x2, EMR_FRAMERGN x1"). Each
// copies a NUL-terminated text into buffer (cut to size) and answers its full length; "" when
// there is nothing to tell.
LUMO_API UINT WINAPI LumoGetEnhMetaFileError(LPSTR buffer, UINT size);
LUMO_API UINT WINAPI LumoGetEnhMetaFileSkipped(LPSTR buffer, UINT size);
#include "win32/icm.h"
