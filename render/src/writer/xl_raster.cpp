// Raster patterns and images, and the one-step definition and selection of a raster pattern as
// the brush or the pen, cached by its colour space, palette, bytes and shape.
#include <cstring>

#include "writer/xl_codes.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

using namespace detail;

// PadBytesMultiple is left out when the printer's default of 4 applies.
int PadAttribute(RenderPdev* pdev, BYTE pad) {
  if (pad == 0 || pad == 4) return 0;
  return AttrUByte(pdev, pad, kAttrPadBytesMultiple);
}

int ReadBlock(RenderPdev* pdev, XlOp op, WORD startLine, WORD blockHeight, BYTE compression, BYTE pad,
              DWORD dataLength) {
  if (AttrUInt16(pdev, startLine, kAttrStartLine) != 0 || AttrUInt16(pdev, blockHeight, kAttrBlockHeight) != 0 ||
      AttrUByte(pdev, compression, kAttrCompressMode) != 0 || PadAttribute(pdev, pad) != 0 || Op(pdev, op) != 0)
    return -1;
  return XlPutDataLength(pdev, dataLength);
}

XlPatternShape ShapeOf(const XlRastPattern& pattern) {
  XlPatternShape shape{};
  shape.colorMapping = pattern.colorMapping;
  shape.colorDepth = pattern.colorDepth;
  shape.compression = pattern.compression;
  shape.pad = pattern.pad;
  shape.sourceWidth = pattern.sourceWidth;
  shape.sourceHeight = pattern.sourceHeight;
  shape.destinationWidth = pattern.destinationWidth;
  shape.destinationHeight = pattern.destinationHeight;
  shape.originX = pattern.originX;
  shape.originY = pattern.originY;
  return shape;
}

bool SameShape(const XlPatternShape& a, const XlPatternShape& b) {
  return a.colorMapping == b.colorMapping && a.colorDepth == b.colorDepth && a.compression == b.compression &&
         a.pad == b.pad && a.sourceWidth == b.sourceWidth && a.sourceHeight == b.sourceHeight &&
         a.destinationWidth == b.destinationWidth && a.destinationHeight == b.destinationHeight &&
         a.originX == b.originX && a.originY == b.originY;
}

// The printer already paints with this pattern. A palette or pattern too long for the cache
// never matches.
bool PatternHeld(const XlSourceCache& source, const XlRastPattern& pattern) {
  if (source.kind != kXlSourcePattern || source.patternColorSpace != pattern.colorSpace) return false;
  if (pattern.paletteLength > kXlPaletteCacheBytes || source.patternPaletteLength != pattern.paletteLength) return false;
  if (pattern.paletteLength != 0 &&
      (source.patternPaletteDepth != pattern.paletteDepth ||
       std::memcmp(source.patternPalette, pattern.palette, pattern.paletteLength) != 0))
    return false;
  if (source.patternDataLength == 0 || pattern.dataLength > kXlPatternCacheBytes ||
      static_cast<DWORD>(source.patternDataLength) != pattern.dataLength)
    return false;
  return std::memcmp(source.patternData, pattern.data, pattern.dataLength) == 0 &&
         SameShape(source.patternShape, ShapeOf(pattern));
}

void RememberPattern(XlSourceCache* source, const XlRastPattern& pattern) {
  source->kind = kXlSourcePattern;
  source->patternColorSpace = pattern.colorSpace;
  source->patternPaletteDepth = pattern.paletteDepth;
  if (pattern.paletteLength <= kXlPaletteCacheBytes) {
    source->patternPaletteLength = pattern.paletteLength;
    if (pattern.paletteLength != 0) std::memcpy(source->patternPalette, pattern.palette, pattern.paletteLength);
  } else {
    source->patternPaletteLength = kXlLengthNotCached;
  }
  if (pattern.dataLength != 0 && pattern.dataLength <= kXlPatternCacheBytes) {
    source->patternDataLength = static_cast<SHORT>(pattern.dataLength);
    std::memcpy(source->patternData, pattern.data, pattern.dataLength);
  } else {
    source->patternDataLength = 0;
  }
  source->patternShape = ShapeOf(pattern);
}

using SelectPattern = int (*)(RenderPdev*, SHORT, SHORT, SHORT, WORD, WORD);

int UseRastPattern(RenderPdev* pdev, XlSourceCache XlStateCache::*cache, SelectPattern select,
                   const XlRastPattern& pattern) {
  if (PatternHeld(pdev->xlState.*cache, pattern)) return 0;
  const int spaced = pattern.paletteLength == 0
                         ? XlSetColorSpace(pdev, pattern.colorSpace)
                         : XlSetColorSpacePalette(pdev, pattern.colorSpace, pattern.paletteDepth,
                                                  pattern.paletteLength, pattern.palette);
  if (spaced != 0 ||
      XlBeginRastPattern(pdev, pattern.colorMapping, pattern.colorDepth, pattern.sourceWidth, pattern.sourceHeight,
                         pattern.destinationWidth, pattern.destinationHeight, pattern.defineId,
                         pattern.persistence) != 0 ||
      XlReadRastPattern(pdev, 0, pattern.sourceHeight, pattern.compression, pattern.pad, pattern.dataLength) != 0 ||
      XlPutRaw(pdev, pattern.data, pattern.dataLength) != 0 || XlEndRastPattern(pdev) != 0 ||
      select(pdev, pattern.selectId, pattern.originX, pattern.originY, 0, 0) != 0)
    return -1;
  RememberPattern(&(pdev->xlState.*cache), pattern);
  return 0;
}

}  // namespace

int XlBeginRastPattern(RenderPdev* pdev, BYTE colorMapping, BYTE colorDepth, WORD sourceWidth, WORD sourceHeight,
                       WORD destinationWidth, WORD destinationHeight, SHORT defineId, BYTE persistence) {
  if (AttrUByte(pdev, colorMapping, kAttrColorMapping) != 0 || AttrUByte(pdev, colorDepth, kAttrColorDepth) != 0 ||
      AttrUInt16(pdev, sourceWidth, kAttrSourceWidth) != 0 || AttrUInt16(pdev, sourceHeight, kAttrSourceHeight) != 0 ||
      AttrUInt16XY(pdev, destinationWidth, destinationHeight, kAttrDestinationSize) != 0 ||
      AttrSInt16(pdev, defineId, kAttrPatternDefineId) != 0 ||
      AttrUByte(pdev, persistence, kAttrPatternPersistence) != 0)
    return -1;
  return Op(pdev, kOpBeginRastPattern);
}

int XlReadRastPattern(RenderPdev* pdev, WORD startLine, WORD blockHeight, BYTE compression, BYTE pad,
                      DWORD dataLength) {
  return ReadBlock(pdev, kOpReadRastPattern, startLine, blockHeight, compression, pad, dataLength);
}

int XlEndRastPattern(RenderPdev* pdev) { return Op(pdev, kOpEndRastPattern); }

int XlBeginImage(RenderPdev* pdev, BYTE colorMapping, BYTE colorDepth, WORD sourceWidth, WORD sourceHeight,
                 WORD destinationWidth, WORD destinationHeight) {
  if (AttrUByte(pdev, colorMapping, kAttrColorMapping) != 0 || AttrUByte(pdev, colorDepth, kAttrColorDepth) != 0 ||
      AttrUInt16(pdev, sourceWidth, kAttrSourceWidth) != 0 || AttrUInt16(pdev, sourceHeight, kAttrSourceHeight) != 0 ||
      AttrUInt16XY(pdev, destinationWidth, destinationHeight, kAttrDestinationSize) != 0)
    return -1;
  return Op(pdev, kOpBeginImage);
}

int XlReadImage(RenderPdev* pdev, WORD startLine, WORD blockHeight, BYTE compression, BYTE pad, DWORD dataLength) {
  return ReadBlock(pdev, kOpReadImage, startLine, blockHeight, compression, pad, dataLength);
}

int XlEndImage(RenderPdev* pdev) { return Op(pdev, kOpEndImage); }

int XlUseBrushRastPattern(RenderPdev* pdev, const XlRastPattern& pattern) {
  return UseRastPattern(pdev, &XlStateCache::brush, XlSetBrushPattern, pattern);
}

int XlUsePenRastPattern(RenderPdev* pdev, const XlRastPattern& pattern) {
  return UseRastPattern(pdev, &XlStateCache::pen, XlSetPenPattern, pattern);
}

}  // namespace lumo::render
