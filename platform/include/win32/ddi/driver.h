// The driver's side of enabling: the engine's handle and number types, the function table and the
// device description the driver fills (GDIINFO, DEVINFO).
#pragma once

#include "win32/base.h"
#include "win32/gdi.h"
#include "win32/spooler.h"

// HSURF and HDEV name the engine's surface and device. DHSURF and DHPDEV are the driver's own
// values, which the engine carries without interpreting and hands back in later calls, so the two
// kinds must not be swapped.
DECLARE_LUMO_HANDLE(HSURF);
DECLARE_LUMO_HANDLE(DHSURF);
DECLARE_LUMO_HANDLE(DHPDEV);
DECLARE_LUMO_HANDLE(HDEV);
DECLARE_LUMO_HANDLE(HSEMAPHORE);
using FLONG = ULONG;
using PFN = INT_PTR (*)();
using HGLYPH = ULONG;
using FIX = LONG;
using FWORD = SHORT;
using LDECI4 = LONG;
using PUSHORT = USHORT*;
using PCHAR = CHAR*;

// ---- Driver enable ----
#define DDI_DRIVER_VERSION_NT4 0x00020000
// The values rise with each release, so a plain numeric comparison orders them: 0x00020003 lies
// above LUMO_ENGINE_VERSION (0x00020000), and 0x00030000 lies above both.
#define DDI_DRIVER_VERSION_SP3 0x00020003
#define DDI_DRIVER_VERSION_NT5 0x00030000
#define DDI_DRIVER_VERSION_NT5_01 0x00030100
// The engine version the host announces to DrvEnableDriver.
#define LUMO_ENGINE_VERSION 0x00020000

// One entry of the driver's function table. PFN is only a common storage type: a caller must cast
// pfn back to the signature that belongs to iFunc before calling it, since a call through the
// wrong function type is undefined.
struct DRVFN {
  ULONG iFunc;
  PFN pfn;
};
using PDRVFN = DRVFN*;

// What the driver hands over when it is enabled. c counts the entries at pdrvfn, and an entry's
// position means nothing: the iFunc inside it says which function it is. The record holds only a
// pointer, so the array has to outlive every read of it.
struct DRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;
  DRVFN* pdrvfn;
};
using PDRVENABLEDATA = DRVENABLEDATA*;

#define DRVQUERY_USERMODE 1

// Values for DRVFN::iFunc, fixed by the binary interface and so not to be renumbered to close the
// gaps (9, 21, 36, 39, 63 and 77 to 84).
#define INDEX_DrvEnablePDEV 0
#define INDEX_DrvCompletePDEV 1
#define INDEX_DrvDisablePDEV 2
#define INDEX_DrvEnableSurface 3
#define INDEX_DrvDisableSurface 4
#define INDEX_DrvAssertMode 5
#define INDEX_DrvOffset 6
#define INDEX_DrvResetPDEV 7
#define INDEX_DrvDisableDriver 8
#define INDEX_DrvCreateDeviceBitmap 10
#define INDEX_DrvDeleteDeviceBitmap 11
#define INDEX_DrvRealizeBrush 12
#define INDEX_DrvDitherColor 13
#define INDEX_DrvStrokePath 14
#define INDEX_DrvFillPath 15
#define INDEX_DrvStrokeAndFillPath 16
#define INDEX_DrvPaint 17
#define INDEX_DrvBitBlt 18
#define INDEX_DrvCopyBits 19
#define INDEX_DrvStretchBlt 20
#define INDEX_DrvSetPalette 22
#define INDEX_DrvTextOut 23
#define INDEX_DrvEscape 24
#define INDEX_DrvDrawEscape 25
#define INDEX_DrvQueryFont 26
#define INDEX_DrvQueryFontTree 27
#define INDEX_DrvQueryFontData 28
#define INDEX_DrvSetPointerShape 29
#define INDEX_DrvMovePointer 30
#define INDEX_DrvLineTo 31
#define INDEX_DrvSendPage 32
#define INDEX_DrvStartPage 33
#define INDEX_DrvEndDoc 34
#define INDEX_DrvStartDoc 35
#define INDEX_DrvGetGlyphMode 37
#define INDEX_DrvSynchronize 38
#define INDEX_DrvSaveScreenBits 40
#define INDEX_DrvGetModes 41
#define INDEX_DrvFree 42
#define INDEX_DrvDestroyFont 43
#define INDEX_DrvQueryFontCaps 44
#define INDEX_DrvLoadFontFile 45
#define INDEX_DrvUnloadFontFile 46
#define INDEX_DrvFontManagement 47
#define INDEX_DrvQueryTrueTypeTable 48
#define INDEX_DrvQueryTrueTypeOutline 49
#define INDEX_DrvGetTrueTypeFile 50
#define INDEX_DrvQueryFontFile 51
#define INDEX_DrvMovePanning 52
#define INDEX_DrvQueryAdvanceWidths 53
#define INDEX_DrvSetPixelFormat 54
#define INDEX_DrvDescribePixelFormat 55
#define INDEX_DrvSwapBuffers 56
#define INDEX_DrvStartBanding 57
#define INDEX_DrvNextBand 58
#define INDEX_DrvGetDirectDrawInfo 59
#define INDEX_DrvEnableDirectDraw 60
#define INDEX_DrvDisableDirectDraw 61
#define INDEX_DrvQuerySpoolType 62
#define INDEX_DrvIcmCreateColorTransform 64
#define INDEX_DrvIcmDeleteColorTransform 65
#define INDEX_DrvIcmCheckBitmapBits 66
#define INDEX_DrvIcmSetDeviceGammaRamp 67
#define INDEX_DrvGradientFill 68
#define INDEX_DrvStretchBltROP 69
#define INDEX_DrvPlgBlt 70
#define INDEX_DrvAlphaBlend 71
#define INDEX_DrvSynthesizeFont 72
#define INDEX_DrvGetSynthesizedFontFiles 73
#define INDEX_DrvTransparentBlt 74
#define INDEX_DrvQueryPerBandInfo 75
#define INDEX_DrvQueryDeviceSupport 76
#define INDEX_DrvDeriveSurface 85
#define INDEX_DrvQueryGlyphAttrs 86
#define INDEX_DrvNotify 87
#define INDEX_DrvSynchronizeSurface 88
#define INDEX_DrvResetDevice 89
// One past the highest index, 89, so an array of INDEX_LAST slots can be indexed directly by
// iFunc.
#define INDEX_LAST 90

// ---- Device description ----

struct CIECHROMA {
  // LDECI4 is a fixed-point number with four decimal digits, 10000 standing for 1.0: a
  // chromaticity of 0.3127 is stored as 3127.
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
};

struct COLORINFO {
  CIECHROMA Red;
  CIECHROMA Green;
  CIECHROMA Blue;
  CIECHROMA Cyan;
  CIECHROMA Magenta;
  CIECHROMA Yellow;
  CIECHROMA AlignmentWhite;
  // Gammas use the same scale, so 2.2 is stored as 22000.
  LDECI4 RedGamma;
  LDECI4 GreenGamma;
  LDECI4 BlueGamma;
  // The six dye terms correct for impure inks. Each name gives the unwanted colour first and the
  // ink that contains it second.
  LDECI4 MagentaInCyanDye;
  LDECI4 YellowInCyanDye;
  LDECI4 CyanInMagentaDye;
  LDECI4 YellowInMagentaDye;
  LDECI4 CyanInYellowDye;
  LDECI4 MagentaInYellowDye;
};
// Seven CIECHROMA of 12 bytes make 84, and nine LDECI4 add 36.
static_assert(sizeof(COLORINFO) == 120);

// In-memory record: the halftone pattern pointers are pointer-sized, so the record is longer
// than the 304 bytes of a 32-bit engine; the fields up to cyHTPat keep their 32-bit offsets.
struct GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  // The field is unsigned, so the sign shows only after a cast to LONG: 4294757296 reads as
  // -210000, a width of 210 mm.
  ULONG ulHorzSize;  // millimetres; negative: micrometres
  ULONG ulVertSize;
  ULONG ulHorzRes;
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  // ulAspectXY is the diagonal of the other two: for 600 by 600 it is the square root of 720000,
  // about 849.
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  // Moving one pixel along an axis advances a styled line's pattern by that axis's step divided by
  // denStyleStep, so the denominator must not be zero when styles are used.
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  // Both are in device pixels and describe the sheet, whereas ulHorzRes and ulVertRes cover the
  // printable area. Letter paper at 600 dpi is 5100 by 6600; with margins of 100 pixels the offset
  // is 100, 100 and ulHorzRes is 4900.
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  LPBYTE pHTPatA;
  LPBYTE pHTPatB;
  LPBYTE pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
};
using PGDIINFO = GDIINFO*;
// These checks stop the build when a field is added, removed or resized ahead of a pinned one,
// which would make a driver and its host read different fields at the same offset.
static_assert(offsetof(GDIINFO, ulHorzRes) == 16);
static_assert(offsetof(GDIINFO, ulLogPixelsX) == 40);
static_assert(offsetof(GDIINFO, flTextCaps) == 48);
static_assert(offsetof(GDIINFO, ulAspectX) == 64);
static_assert(offsetof(GDIINFO, denStyleStep) == 84);
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88);
static_assert(offsetof(GDIINFO, szlPhysSize) == 96);
static_assert(offsetof(GDIINFO, ulNumPalReg) == 104);
static_assert(offsetof(GDIINFO, ciDevice) == 108);
static_assert(offsetof(GDIINFO, ulDevicePelsDPI) == 228);
static_assert(offsetof(GDIINFO, ulHTPatternSize) == 236);
static_assert(offsetof(GDIINFO, ulHTOutputFormat) == 240);
static_assert(offsetof(GDIINFO, flHTFlags) == 244);
static_assert(offsetof(GDIINFO, cyHTPat) == 276);
static_assert(offsetof(GDIINFO, pHTPatA) == 280);
// 280 is a multiple of 8, so the pointers need no padding before them. They end at 304, the three
// ULONGs at 316, and alignment rounds the size up to 320.
static_assert(sizeof(GDIINFO) == 320);

#define GDI_DRIVER_VERSION 0x4000
#define PRIMARY_ORDER_ABC 0
#define PRIMARY_ORDER_ACB 1
#define PRIMARY_ORDER_BAC 2
#define PRIMARY_ORDER_BCA 3
#define PRIMARY_ORDER_CBA 4
#define PRIMARY_ORDER_CAB 5
// These are codes, not bit depths, and 1 is not among them.
#define HT_FORMAT_1BPP 0
#define HT_FORMAT_4BPP 2
#define HT_FORMAT_4BPP_IRGB 3
#define HT_FORMAT_8BPP 4
#define HT_FORMAT_16BPP 5
#define HT_FORMAT_24BPP 6
#define HT_FORMAT_32BPP 7
#define HT_FLAG_SQUARE_DEVICE_PEL 0x00000001
#define HT_FLAG_HAS_BLACK_DYE 0x00000002
#define HT_FLAG_ADDITIVE_PRIMS 0x00000004
#define HT_FLAG_OUTPUT_CMY 0x00000100
// Each code here is the pattern's side less 2: 8x8 is 6, 16x16 is 14.
#define HT_PATSIZE_2x2 0
#define HT_PATSIZE_4x4 2
#define HT_PATSIZE_6x6 4
#define HT_PATSIZE_8x8 6
#define HT_PATSIZE_10x10 8
#define HT_PATSIZE_12x12 10
#define HT_PATSIZE_14x14 12
#define HT_PATSIZE_16x16 14

// In-memory record: the palette handle is pointer-sized (the 32-bit engine's record is 300 bytes).
struct DEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  // cyDither ends at 292, so 4 bytes of padding precede this 8-byte handle. It ends at 304,
  // flGraphicsCaps2 at 308, and tail padding gives 312.
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
};
using PDEVINFO = DEVINFO*;
static_assert(offsetof(DEVINFO, lfDefaultFont) == 4);
static_assert(offsetof(DEVINFO, lfAnsiVarFont) == 96);
static_assert(offsetof(DEVINFO, lfAnsiFixFont) == 188);
static_assert(offsetof(DEVINFO, cFonts) == 280);
static_assert(offsetof(DEVINFO, iDitherFormat) == 284);
static_assert(offsetof(DEVINFO, cxDither) == 288);
static_assert(offsetof(DEVINFO, hpalDefault) == 296);
static_assert(sizeof(DEVINFO) == 312);

// Bits for flGraphicsCaps, not flGraphicsCaps2. They promise what the driver handles itself, so
// setting one changes what the engine sends: without GCAPS_BEZIERS, curves reach the driver as
// line segments.
#define GCAPS_BEZIERS 0x00000001
#define GCAPS_GEOMETRICWIDE 0x00000002
#define GCAPS_ALTERNATEFILL 0x00000004
#define GCAPS_WINDINGFILL 0x00000008
#define GCAPS_HALFTONE 0x00000010
#define GCAPS_COLOR_DITHER 0x00000020
#define GCAPS_HORIZSTRIKE 0x00000040
#define GCAPS_VERTSTRIKE 0x00000080
#define GCAPS_OPAQUERECT 0x00000100
#define GCAPS_VECTORFONT 0x00000200
#define GCAPS_MONO_DITHER 0x00000400
#define GCAPS_ASYNCCHANGE 0x00000800
#define GCAPS_ASYNCMOVE 0x00001000
#define GCAPS_DONTJOURNAL 0x00002000
#define GCAPS_DIRECTDRAW 0x00004000
#define GCAPS_ARBRUSHOPAQUE 0x00008000
#define GCAPS_PANNING 0x00010000
#define GCAPS_HIGHRESTEXT 0x00040000
#define GCAPS_PALMANAGED 0x00080000
#define GCAPS_DITHERONREALIZE 0x00200000
#define GCAPS_NO64BITMEMACCESS 0x00400000
#define GCAPS_FORCEDITHER 0x00800000
#define GCAPS_GRAY16 0x01000000
#define GCAPS_ICM 0x02000000
#define GCAPS_CMYKCOLOR 0x04000000
#define GCAPS_LAYERED 0x08000000
#define GCAPS_ARBRUSHTEXT 0x10000000
#define GCAPS_SCREENPRECISION 0x20000000
#define GCAPS_FONT_RASTERIZER 0x40000000
// The top bit: test it with a mask against zero, because a signed copy of the flags turns negative
// when it is set.
#define GCAPS_NUP 0x80000000
