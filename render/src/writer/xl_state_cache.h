// What the printer is assumed to hold of the PCL XL graphics state, so that the writer can leave
// out operators whose effect is already in force.
#pragma once

#include "win32/base.h"

namespace lumo::render {

inline constexpr WORD kXlLengthNotCached = 0xFFFF;
inline constexpr DWORD kXlPaletteCacheBytes = 768;
inline constexpr DWORD kXlPatternCacheBytes = 192;
inline constexpr DWORD kXlDashCacheCount = 20;

enum XlSourceKind : DWORD {  // brush and pen kinds
  kXlSourceNull = 0,
  kXlSourceGray = 1,
  kXlSourceRgb = 2,
  kXlSourcePattern = 3,
  kXlSourceUnknown = 4,
};

enum XlClipState : DWORD {
  kXlClipPage = 0,
  kXlClipRectangle = 1,
  kXlClipReplaced = 2,
  kXlClipStale = 4,
};

// Besides its bytes, what decides how a cached raster pattern paints: the same bytes with another
// size, depth, compression or origin paint differently.
struct XlPatternShape {
  BYTE colorMapping;
  BYTE colorDepth;
  BYTE compression;
  BYTE pad;
  WORD sourceWidth;
  WORD sourceHeight;
  WORD destinationWidth;
  WORD destinationHeight;
  SHORT originX;
  SHORT originY;
};

// A brush or a pen as the printer holds it.
struct XlSourceCache {
  DWORD kind;  // XlSourceKind
  BYTE patternColorSpace;
  BYTE patternPaletteDepth;
  WORD patternPaletteLength;
  BYTE patternPalette[kXlPaletteCacheBytes];
  BYTE grayLevel;
  BYTE rgb[3];
  SHORT patternDataLength;  // 0 = not cached
  BYTE patternData[kXlPatternCacheBytes];
  XlPatternShape patternShape;
};

struct XlStateCache {
  // colour space
  BYTE colorSpace;
  BYTE paletteDepth;
  WORD paletteLength;  // kXlLengthNotCached = not cached
  BYTE palette[kXlPaletteCacheBytes];
  XlSourceCache brush;
  XlSourceCache pen;
  // clip
  DWORD clipState;  // XlClipState
  BYTE clipMode;
  BYTE clipRegion;
  LONG clipRectangle[4];  // in the caller's coordinates
  // transform
  DWORD defaultTransform;  // 1 default CTM, 0 changed
  // line
  BYTE fillMode;
  SHORT miterLimit;       // -1 when last set as real
  float miterLimitReal;   // -1.0 when last set as integer
  BYTE lineCap;
  BYTE lineJoin;
  WORD dashCount;  // 0 solid, kXlLengthNotCached not cached
  WORD dashes[kXlDashCacheCount];
  SHORT dashOffset;
  WORD penWidth;
  // modes
  BYTE paintTxMode;
  BYTE sourceTxMode;
  BYTE rop3;
  // text
  DWORD textStateInvalid;
  SHORT charAngle;
  float charScaleX;
  float charScaleY;
  float charShearX;
  float charShearY;
  float charBoldValue;
  BYTE charSubMode;
  BYTE writingMode;
  char fontName[128];  // NUL-terminated: the longest soft-font name, 124 bytes, and room to spare
  float charSize;
  WORD symbolSet;
};

}  // namespace lumo::render
