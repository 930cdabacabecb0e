// The engine objects drawing calls receive: surfaces, clip, brush, colour translation, transform
// and path objects, and line attributes.
#pragma once

#include "win32/base.h"
#include "win32/ddi/driver.h"

// ---- Surfaces ----
#define BMF_1BPP 1
// Format codes for SURFOBJ::iBitmapFormat are not bit depths: 4 means 16 bits per pixel. Map them
// through a switch before computing a row size.
#define BMF_4BPP 2
#define BMF_8BPP 3
#define BMF_16BPP 4
#define BMF_24BPP 5
#define BMF_32BPP 6
// The run-length, JPEG and PNG formats hold compressed data, so rows have no fixed stride and
// lDelta arithmetic cannot find them.
#define BMF_4RLE 7
#define BMF_8RLE 8
#define BMF_JPEG 9
#define BMF_PNG 10
// From here on the values are flag bits for fjBitmap, a separate number space: BMF_TOPDOWN and
// BMF_1BPP are both 1.
#define BMF_TOPDOWN 0x0001
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE 0x0004
#define BMF_USERMEM 0x0008
#define BMF_KMSECTION 0x0010
#define BMF_NOTSYSMEM 0x0020

// Values of SURFOBJ::iType. Check for STYPE_BITMAP before reading pixels through pvScan0, because
// a device surface need not have memory the caller can address.
#define STYPE_BITMAP 0
#define STYPE_DEVICE 1
#define STYPE_DEVBITMAP 3

// Bits for the flHooks argument of EngAssociateSurface; each one routes that drawing call to the
// driver instead of the engine.
#define HOOK_BITBLT 0x00000001
#define HOOK_STRETCHBLT 0x00000002
#define HOOK_PLGBLT 0x00000004
#define HOOK_TEXTOUT 0x00000008
#define HOOK_PAINT 0x00000010
#define HOOK_STROKEPATH 0x00000020
#define HOOK_FILLPATH 0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO 0x00000100
#define HOOK_COPYBITS 0x00000400
#define HOOK_MOVEPANNING 0x00000800
#define HOOK_SYNCHRONIZE 0x00001000
#define HOOK_STRETCHBLTROP 0x00002000
#define HOOK_SYNCHRONIZEACCESS 0x00004000
#define HOOK_TRANSPARENTBLT 0x00008000
#define HOOK_ALPHABLEND 0x00010000
#define HOOK_GRADIENTFILL 0x00020000
// The OR of the bits above except HOOK_MOVEPANNING (0x0800) and HOOK_SYNCHRONIZEACCESS (0x4000).
#define HOOK_FLAGS 0x0003B5FF

struct SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;
  // Address of the top row; row y starts at pvScan0 + y * lDelta bytes. In a bottom-up bitmap of
  // 10 rows of 304 bytes, pvScan0 is pvBits + 9 * 304 = pvBits + 2736 and lDelta is -304, so the
  // stride must stay signed.
  PVOID pvScan0;
  LONG lDelta;
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
};

// ---- Engine objects handed to drawing calls ----
struct BRUSHOBJ {
  ULONG iSolidColor;  // 0xFFFFFFFF: a pattern brush, realised through DrvRealizeBrush
  PVOID pvRbrush;
  FLONG flColorType;
};

// Values of iDComplexity. DC_TRIVIAL needs no clipping, DC_RECT means rclBounds is the whole clip,
// and DC_COMPLEX means the rectangles have to be enumerated, with rclBounds just their bounding
// box.
#define DC_TRIVIAL 0
#define DC_RECT 1
#define DC_COMPLEX 3
#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3
#define TC_RECTANGLES 0
#define TC_PATHOBJ 2
#define OC_BANK_CLIP 1

struct CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
};

#define PO_BEZIERS 0x00000001
#define PO_ELLIPSE 0x00000002
#define PO_ALL_INTEGERS 0x00000004
#define PO_ENUM_AS_INTEGERS 0x00000008

struct PATHOBJ {
  FLONG fl;
  ULONG cCurves;
};

struct GLYPHBITS {
  // Offset from the glyph's position to the top left of its image: a glyph at (100, 200) with
  // origin (1, -9) is drawn from (101, 191).
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  // The image runs on past this one declared byte. A 10 x 12 one-bit glyph has 2 bytes per row, 24
  // in all.
  BYTE aj[1];
};

// 28.4 fixed point: 3.25 is stored as 52.
struct POINTFIX {
  FIX x;
  FIX y;
};

struct POINTQF {
  LONGLONG x;
  LONGLONG y;
};

// Nothing in the union tells which pointer is set. The mode of the request decides: pgb for
// FO_GLYPHBITS, ppo for FO_PATHOBJ.
union GLYPHDEF {
  GLYPHBITS* pgb;
  PATHOBJ* ppo;
};

struct GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF* pgdf;
  POINTL ptl;
};
using PGLYPHPOS = GLYPHPOS*;

struct GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  FIX fxD;
  // Distances along the baseline in 28.4: fxA reaches the start of the ink and fxAB its end. With
  // fxA 16 and fxAB 136 the ink is 120 / 16 = 7.5 pixels wide.
  FIX fxA;
  FIX fxAB;
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;
  POINTQF ptqD;
};

#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_ZERO_BEARINGS 0x00000010
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040
#define SO_GLYPHINDEX_TEXTOUT 0x00000100

struct STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  // Non-zero for a fixed advance; positions after the first glyph then have to be computed from
  // this step rather than read from each GLYPHPOS.
  ULONG ulCharInc;
  RECTL rclBkGround;
  GLYPHPOS* pgp;
  LPWSTR pwszOrg;
};

#define FO_TYPE_RASTER 0x00000001
#define FO_TYPE_DEVICE 0x00000002
#define FO_TYPE_TRUETYPE 0x00000004
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_EM_HEIGHT 0x00008000
#define FO_GRAY16 0x00010000
#define FO_NOGRAY16 0x00020000
#define FO_NOHINTS 0x00040000
#define FO_NO_CHOICE 0x00080000

struct FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  SIZE sizLogResPpi;
  ULONG ulStyleSize;
  PVOID pvConsumer;
  PVOID pvProducer;
};

#define XO_TRIVIAL 0x00000001
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define XO_FROM_CMYK 0x00000008
#define XO_DEVICE_ICM 0x00000010
#define XO_HOST_ICM 0x00000020
#define XO_SRCPALETTE 1
#define XO_DESTPALETTE 2
#define XO_DESTDCPALETTE 3

struct XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  // With XO_TABLE set, a source index selects the entry directly, so index 5 needs cEntries above
  // 5. Other non-trivial translations go through XLATEOBJ_iXlate.
  ULONG* pulXlate;
};

using MIX = ULONG;
using ROP4 = ULONG;

// LINEATTRS::fl picks the member: the float with LA_GEOMETRIC, the LONG for cosmetic lines.
// Reading the wrong one reinterprets the bits.
union FLOAT_LONG {
  float e;
  LONG l;
};

struct LINEATTRS {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;
  float eMiterLimit;
  ULONG cstyle;
  FLOAT_LONG* pstyle;
  FLOAT_LONG elStyleState;
};

struct XFORMOBJ {
  ULONG ulReserved;
};

// ---- Paths, clipping and line attributes ----
#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH 0x00000002
#define PD_RESETSTYLE 0x00000004
#define PD_CLOSEFIGURE 0x00000008
#define PD_BEZIERS 0x00000010
#define PD_ALL (PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_RESETSTYLE | PD_CLOSEFIGURE | PD_BEZIERS)

// One batch of a path. A subpath may continue into the next batch, so the last point has to be
// kept between calls. With PD_BEZIERS each curve takes three points after the current one; a batch
// that also has PD_BEGINSUBPATH starts with the start point, so one curve gives count 4.
struct PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX* pptfx;
};

struct RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
};

#define CT_RECTANGLES 0
#define CD_RIGHTDOWN 0
#define CD_LEFTDOWN 1
#define CD_RIGHTUP 2
#define CD_LEFTUP 3
#define CD_ANY 4

// The caller provides room for more than the one declared rectangle: 20 of them need 4 + 20 * 16 =
// 324 bytes, the size to pass as cj to CLIPOBJ_bEnum.
struct ENUMRECTS {
  ULONG c;
  RECTL arcl[1];
};

#define LA_GEOMETRIC 0x00000001
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008

#define JOIN_ROUND 0
#define JOIN_BEVEL 1
#define JOIN_MITER 2
#define ENDCAP_ROUND 0
#define ENDCAP_SQUARE 1
#define ENDCAP_BUTT 2

#define FP_ALTERNATEMODE 1
#define FP_WINDINGMODE 2

// The world-to-device transform of a geometric line, as XFORMOBJ_iGetXform gives it.
struct XFORML {
  float eM11;
  float eM12;
  float eM21;
  float eM22;
  float eDx;
  float eDy;
};
#define GX_IDENTITY 0
#define GX_OFFSET 1
#define GX_SCALE 2
#define GX_GENERAL 3

// A bit in the iHatch argument of DrvRealizeBrush. Test it before comparing iHatch with
// HS_DDI_MAX, since with the bit set the low 24 bits carry a colour.
#define RB_DITHERCOLOR 0x80000000
// Hatch indexes below this name the standard hatches (HS_HORIZONTAL ... HS_DIAGCROSS).
#define HS_DDI_MAX 6
// The failure answer of services that answer a count or a code.
#define DDI_ERROR 0xFFFFFFFF

LUMO_API PVOID WINAPI BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
// Returns the driver's realisation. If there is none yet, the engine calls DrvRealizeBrush, which
// obtains its memory from BRUSHOBJ_pvAllocRbrush.
LUMO_API PVOID WINAPI BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
LUMO_API ULONG WINAPI BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo);
LUMO_API ULONG WINAPI CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
// Call CLIPOBJ_cEnumStart first. FALSE means no further batch follows, but this one may still hold
// rectangles, so draw them before testing the result.
LUMO_API BOOL WINAPI CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);
LUMO_API PATHOBJ* WINAPI CLIPOBJ_ppoGetPath(CLIPOBJ* pco);
LUMO_API void WINAPI PATHOBJ_vEnumStart(PATHOBJ* ppo);
// Follows PATHOBJ_vEnumStart. The batch that comes with FALSE still has to be processed, or the
// end of the path is lost.
LUMO_API BOOL WINAPI PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
LUMO_API void WINAPI PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx);
LUMO_API ULONG WINAPI XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
LUMO_API ULONG WINAPI XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);
// The translation table of an indexed source (XO_TABLE), cEntries long; null for other sources.
LUMO_API PULONG WINAPI XLATEOBJ_piVector(XLATEOBJ* pxlo);
LUMO_API ULONG WINAPI XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);
