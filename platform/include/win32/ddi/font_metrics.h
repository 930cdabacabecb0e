// Fonts as the engine describes them to a driver: glyph sets, IFIMETRICS and the font query
// answers.
#pragma once

#include "win32/base.h"
#include "win32/ddi/objects.h"

// ---- Fonts: glyph sets and metrics ----
struct WCRUN {
  // First character of a run of consecutive codes. The run covers wcLow to wcLow + cGlyphs - 1, so
  // wcLow 0x20 with cGlyphs 95 covers 0x20 to 0x7E. Character wc uses entry wc - wcLow of phg,
  // after a check that wc lies inside the run.
  WCHAR wcLow;
  USHORT cGlyphs;
  HGLYPH* phg;
};

#define GS_UNICODE_HANDLES 0x00000001
#define GS_8BIT_HANDLES 0x00000002
#define GS_16BIT_HANDLES 0x00000004

// A header followed by cRuns runs in one block. awcrun is declared with one element but extends
// past the struct, so copying by sizeof loses every run after the first. With 8-byte pointers the
// header and each run take 16 bytes, so three runs need 16 + 3 * 16 = 64 bytes.
struct FD_GLYPHSET {
  ULONG cjThis;
  FLONG flAccel;
  ULONG cGlyphsSupported;
  ULONG cRuns;
  WCRUN awcrun[1];
};
using PFD_GLYPHSET = FD_GLYPHSET*;

struct PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
};

// Bits of IFIMETRICS::fsSelection, combined with OR: bold italic is 0x0020 | 0x0001 = 0x0021.
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_NEGATIVE 0x0004
#define FM_SEL_OUTLINED 0x0008
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020
#define FM_SEL_REGULAR 0x0040

// Offsets (dp*) count bytes from the start of the record.
struct IFIMETRICS {
  ULONG cjThis;
  ULONG cjIfiExtra;
  // Add this to a BYTE pointer before casting to WCHAR*, since adding it to a WCHAR* would double
  // the distance. A string placed directly after the fixed record has offset 184.
  LONG dpwszFamilyName;
  LONG dpwszStyleName;
  LONG dpwszFaceName;
  LONG dpwszUniqueName;
  LONG dpFontSim;
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  LONG dpCharSets;
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  ULONG flInfo;
  USHORT fsSelection;
  USHORT fsType;
  // The divisor that turns design units into pixels: with 2048 units per em and a 100-pixel em, an
  // ascender of 1854 becomes 1854 * 100 / 2048, about 90.5 pixels. It must be non-zero before it
  // is used that way.
  FWORD fwdUnitsPerEm;
  FWORD fwdLowestPPEm;
  FWORD fwdWinAscender;
  FWORD fwdWinDescender;
  FWORD fwdMacAscender;
  FWORD fwdMacDescender;
  FWORD fwdMacLineGap;
  FWORD fwdTypoAscender;
  FWORD fwdTypoDescender;
  FWORD fwdTypoLineGap;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  FWORD fwdCapHeight;
  FWORD fwdXHeight;
  FWORD fwdSubscriptXSize;
  FWORD fwdSubscriptYSize;
  FWORD fwdSubscriptXOffset;
  FWORD fwdSubscriptYOffset;
  FWORD fwdSuperscriptXSize;
  FWORD fwdSuperscriptYSize;
  FWORD fwdSuperscriptXOffset;
  FWORD fwdSuperscriptYOffset;
  FWORD fwdUnderscoreSize;
  FWORD fwdUnderscorePosition;
  FWORD fwdStrikeoutSize;
  FWORD fwdStrikeoutPosition;
  // These four are single-byte codes in the font's Windows character set. The wc fields below give
  // the same four characters in Unicode, so a change to one group needs the matching change in the
  // other.
  BYTE chFirstChar;
  BYTE chLastChar;
  BYTE chDefaultChar;
  BYTE chBreakChar;
  WCHAR wcFirstChar;
  WCHAR wcLastChar;
  WCHAR wcDefaultChar;
  WCHAR wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  PANOSE panose;
};
using PIFIMETRICS = IFIMETRICS*;
// These checks pin the binary layout shared with separately built drivers. Inserting, widening or
// reordering a field stops the build instead of shifting what a driver reads. Here eleven 4-byte
// fields come first: 11 * 4 = 44.
static_assert(offsetof(IFIMETRICS, jWinCharSet) == 44);
static_assert(offsetof(IFIMETRICS, flInfo) == 48);
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 56);
// 26 two-byte FWORD fields lie between 56 and here: 56 + 52 = 108.
static_assert(offsetof(IFIMETRICS, chFirstChar) == 108);
static_assert(offsetof(IFIMETRICS, wcFirstChar) == 112);
static_assert(offsetof(IFIMETRICS, ptlBaseline) == 120);
static_assert(offsetof(IFIMETRICS, rclFontBox) == 144);
static_assert(offsetof(IFIMETRICS, achVendId) == 160);
static_assert(offsetof(IFIMETRICS, panose) == 172);
// panose ends at 172 + 10 = 182, and 4-byte alignment rounds the record up to 184.
static_assert(sizeof(IFIMETRICS) == 184);

// The QFT values are modes of DrvQueryFontTree, the QFD values modes of DrvQueryFontData and the
// QAW values modes of DrvQueryAdvanceWidths. The ranges overlap, so a number has meaning only
// together with its call.
#define QFT_LIGATURES 20L
#define QFT_KERNPAIRS 21L
#define QFT_GLYPHSET 22L
#define QFD_GLYPHANDBITMAP 1L
#define QFD_GLYPHANDOUTLINE 2L
#define QFD_MAXEXTENTS 3L
#define QFD_TT_GLYPHANDBITMAP 4L
#define QFD_TT_GRAY1_BITMAP 5L
#define QFD_TT_GRAY2_BITMAP 6L
#define QFD_TT_GRAY4_BITMAP 8L
#define QFD_TT_GRAY8_BITMAP 9L
#define FO_HGLYPHS 0
#define FO_GLYPHBITS 1
#define FO_PATHOBJ 2
#define QAW_GETWIDTHS 0
#define QAW_GETEASYWIDTHS 1
// DrvQueryFontData answers a signed LONG, in which this value is -1. Compare before widening the
// result to 64 bits, where -1 no longer equals 0xFFFFFFFF.
#define FD_ERROR 0xFFFFFFFF

// The size of the opened font's glyph images, as FONTOBJ_vGetInfo reports it.
struct FONTINFO {
  ULONG cjThis;
  FLONG flCaps;
  ULONG cGlyphsSupported;
  // Largest image in bytes at 1 bit per pixel; the fields below do the same for 4, 8 and 32 bits.
  ULONG cjMaxGlyph1;
  ULONG cjMaxGlyph4;
  ULONG cjMaxGlyph8;
  ULONG cjMaxGlyph32;
};
// Bits of FONTINFO::flCaps. FONTOBJ::flFontType uses other numbers: a device font is 1 here but
// FO_TYPE_DEVICE, 2, there.
#define FO_DEVICE_FONT 0x00000001
#define FO_OUTLINE_CAPABLE 0x00000002

struct POINTE {
  float x;
  float y;
};

struct FD_XFORM {
  float eXX;
  float eXY;
  float eYX;
  float eYY;
};

// What DrvQueryFontData answers for QFD_MAXEXTENTS.
struct FD_DEVICEMETRICS {
  FLONG flRealizedType;
  POINTE pteBase;
  POINTE pteSide;
  LONG lD;
  // FIX holds 28.4 fixed point, so 12.5 pixels is stored as 200.
  FIX fxMaxAscender;
  FIX fxMaxDescender;
  POINTL ptlUnderline1;
  POINTL ptlStrikeOut;
  POINTL ptlULThickness;
  POINTL ptlSOThickness;
  ULONG cxMax;
  ULONG cyMax;
  ULONG cjGlyphMax;
  FD_XFORM fdxQuantized;
  LONG lNonLinearExtLeading;
  LONG lNonLinearIntLeading;
  LONG lNonLinearMaxCharWidth;
  LONG lNonLinearAvgCharWidth;
  LONG lMinA;
  LONG lMinC;
  LONG lMinD;
  LONG alReserved[1];
};
static_assert(sizeof(FD_DEVICEMETRICS) == 124);

struct FD_KERNINGPAIR {
  WCHAR wcFirst;
  WCHAR wcSecond;
  // Signed design units, where a negative value pulls the pair together: -152 in a 2048-unit em is
  // about -7.4 pixels at a 100-pixel em.
  FWORD fwdKern;
};

// IFIMETRICS flInfo bits.
#define FM_INFO_TECH_TRUETYPE 0x00000001
#define FM_INFO_TECH_BITMAP 0x00000002
#define FM_INFO_TECH_STROKE 0x00000004
#define FM_INFO_TECH_OUTLINE_NOT_TRUETYPE 0x00000008
#define FM_INFO_ARB_XFORMS 0x00000010
#define FM_INFO_1BPP 0x00000020
#define FM_INFO_INTEGER_WIDTH 0x00000800
#define FM_INFO_CONSTANT_WIDTH 0x00001000
#define FM_INFO_NOT_CONTIGUOUS 0x00002000
#define FM_INFO_RETURNS_OUTLINES 0x00008000
#define FM_INFO_RETURNS_BITMAPS 0x00020000
#define FM_INFO_RIGHT_HANDED 0x00080000
#define FM_INFO_INTEGRAL_SCALING 0x00100000
#define FM_INFO_90DEGREE_ROTATIONS 0x00200000
#define FM_INFO_OPTICALLY_FIXED_PITCH 0x00400000
#define FM_INFO_DBCS_FIXED_PITCH 0x10000000
#define FM_INFO_NONNEGATIVE_AC 0x20000000

// XFORMOBJ_bApplyXform modes.
#define XF_LTOL 0
#define XF_INV_LTOL 1
// The output points are POINTFIX here, so a device coordinate of 3.5 arrives as 56.
#define XF_LTOFX 2
#define XF_INV_FXTOL 3

#define QSA_MMX 0x00000100
#define QSA_SSE 0x00002000
#define QSA_3DNOW 0x00004000
