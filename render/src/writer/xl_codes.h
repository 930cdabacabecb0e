// PCL XL attribute ids and operator tags the writer uses, and small helpers that write one
// attribute in stream order (value, then attribute id). Private to the writer's files.
#pragma once

#include "writer/xl_writer.h"

namespace lumo::render::detail {

// Numbers that make up the operator stream, and the small functions that put them there. An
// operator's attributes come first, each as a typed value followed by its id, and the operator tag
// closes the list, so callers run the Attr functions first and Op last. The values go through the
// XlPut functions, which send their bytes straight to the output sink. Nothing is held back here:
// after a failure the pieces already written stay in the stream, and the caller has to pass the -1
// on instead of writing the operator.
enum XlAttr : BYTE {
  kAttrPaletteDepth = 0x02,
  kAttrColorSpace = 0x03,
  kAttrNullBrush = 0x04,
  kAttrNullPen = 0x05,
  kAttrPaletteData = 0x06,
  kAttrPatternSelectId = 0x08,
  kAttrGrayLevel = 0x09,
  kAttrRgbColor = 0x0B,
  kAttrPatternOrigin = 0x0C,
  kAttrNewDestinationSize = 0x0D,
  kAttrMediaDestination = 0x24,
  kAttrMediaSize = 0x25,
  kAttrMediaSource = 0x26,
  kAttrMediaType = 0x27,
  kAttrOrientation = 0x28,
  kAttrPageAngle = 0x29,
  kAttrPageOrigin = 0x2A,
  kAttrPageScale = 0x2B,
  kAttrRop3 = 0x2C,
  kAttrTxMode = 0x2D,
  kAttrCustomMediaSize = 0x2F,
  kAttrCustomMediaSizeUnits = 0x30,
  kAttrPageCopies = 0x31,
  kAttrSimplexPageMode = 0x34,
  kAttrDuplexPageMode = 0x35,
  kAttrDuplexPageSide = 0x36,
  kAttrBoundingBox = 0x42,
  kAttrDashOffset = 0x43,
  kAttrEndPoint = 0x45,
  kAttrFillMode = 0x46,
  kAttrLineCapStyle = 0x47,
  kAttrLineJoinStyle = 0x48,
  kAttrMiterLength = 0x49,
  kAttrLineDashStyle = 0x4A,
  kAttrPenWidth = 0x4B,
  kAttrPoint = 0x4C,
  kAttrNumberOfPoints = 0x4D,
  kAttrSolidLine = 0x4E,
  kAttrPointType = 0x50,
  kAttrClipRegion = 0x53,
  kAttrClipMode = 0x54,
  kAttrColorDepth = 0x62,
  kAttrBlockHeight = 0x63,
  kAttrColorMapping = 0x64,
  kAttrCompressMode = 0x65,
  kAttrDestinationSize = 0x67,
  kAttrPatternPersistence = 0x68,
  kAttrPatternDefineId = 0x69,
  kAttrSourceHeight = 0x6B,
  kAttrSourceWidth = 0x6C,
  kAttrStartLine = 0x6D,
  kAttrPadBytesMultiple = 0x6E,
  kAttrCommentData = 0x81,
  kAttrDataOrg = 0x82,
  kAttrMeasure = 0x86,
  kAttrSourceType = 0x88,
  kAttrUnitsPerMeasure = 0x89,
  kAttrErrorReport = 0x8F,
  kAttrCharAngle = 0xA1,
  kAttrCharCode = 0xA2,
  kAttrCharDataSize = 0xA3,
  kAttrCharScale = 0xA4,
  kAttrCharShear = 0xA5,
  kAttrCharSize = 0xA6,
  kAttrFontHeaderLength = 0xA7,
  kAttrFontName = 0xA8,
  kAttrFontFormat = 0xA9,
  kAttrSymbolSet = 0xAA,
  kAttrTextData = 0xAB,
  kAttrCharSubModeArray = 0xAC,
  kAttrWritingMode = 0xAD,
  kAttrXSpacingData = 0xAF,
  kAttrYSpacingData = 0xB0,
  kAttrCharBoldValue = 0xB1,
};

// Operator tags and attribute ids are separate number spaces: 0x42 is both kOpEndSession and
// kAttrBoundingBox. They cannot be confused in the stream, because an attribute id is preceded by
// its own tag while an operator tag stands alone. The separate enum types also keep an attribute
// id from being passed to Op.
enum XlOp : BYTE {
  kOpBeginSession = 0x41,
  kOpEndSession = 0x42,
  kOpBeginPage = 0x43,
  kOpEndPage = 0x44,
  kOpComment = 0x47,
  kOpOpenDataSource = 0x48,
  kOpCloseDataSource = 0x49,
  kOpBeginFontHeader = 0x4F,
  kOpReadFontHeader = 0x50,
  kOpEndFontHeader = 0x51,
  kOpBeginChar = 0x52,
  kOpReadChar = 0x53,
  kOpEndChar = 0x54,
  kOpRemoveFont = 0x55,
  kOpSetCharAttributes = 0x56,
  kOpPopGS = 0x60,
  kOpPushGS = 0x61,
  kOpSetClipReplace = 0x62,
  kOpSetBrushSource = 0x63,
  kOpSetCharAngle = 0x64,
  kOpSetCharScale = 0x65,
  kOpSetCharShear = 0x66,
  kOpSetClipRectangle = 0x68,
  kOpSetClipToPage = 0x69,
  kOpSetColorSpace = 0x6A,
  kOpSetCursor = 0x6B,
  kOpSetFillMode = 0x6E,
  kOpSetFont = 0x6F,
  kOpSetLineDash = 0x70,
  kOpSetLineCap = 0x71,
  kOpSetLineJoin = 0x72,
  kOpSetMiterLimit = 0x73,
  kOpSetPageDefaultCTM = 0x74,
  kOpSetPageOrigin = 0x75,
  kOpSetPageRotation = 0x76,
  kOpSetPageScale = 0x77,
  kOpSetPaintTxMode = 0x78,
  kOpSetPenSource = 0x79,
  kOpSetPenWidth = 0x7A,
  kOpSetROP = 0x7B,
  kOpSetSourceTxMode = 0x7C,
  kOpSetCharBoldValue = 0x7D,
  kOpSetClipMode = 0x7F,
  kOpSetCharSubMode = 0x81,
  kOpCloseSubPath = 0x84,
  kOpNewPath = 0x85,
  kOpPaintPath = 0x86,
  kOpBezierPath = 0x93,
  kOpEllipse = 0x98,
  kOpLinePath = 0x9B,
  kOpRectangle = 0xA0,
  kOpRectanglePath = 0xA1,
  kOpText = 0xA8,
  kOpBeginImage = 0xB0,
  kOpReadImage = 0xB1,
  kOpEndImage = 0xB2,
  kOpBeginRastPattern = 0xB3,
  kOpReadRastPattern = 0xB4,
  kOpEndRastPattern = 0xB5,
};

// One attribute: its value, then its id. Each stops at the first failing piece.
inline int AttrUByte(RenderPdev* pdev, BYTE value, XlAttr id) {
  // The id is tried only once the value is out. With value 5 and kAttrColorSpace the stream gets
  // C0 05 F8 03: ubyte tag, value, attribute tag, id.
  return XlPutUByte(pdev, value) != 0 ? -1 : XlPutAttr(pdev, id);
}
inline int AttrUInt16(RenderPdev* pdev, WORD value, XlAttr id) {
  return XlPutUInt16(pdev, value) != 0 ? -1 : XlPutAttr(pdev, id);
}
// Always takes four value bytes, even for a small number; the width follows the function chosen,
// not the value.
inline int AttrUInt32(RenderPdev* pdev, DWORD value, XlAttr id) {
  return XlPutUInt32(pdev, value) != 0 ? -1 : XlPutAttr(pdev, id);
}
inline int AttrSInt16(RenderPdev* pdev, SHORT value, XlAttr id) {
  return XlPutSInt16(pdev, value) != 0 ? -1 : XlPutAttr(pdev, id);
}
inline int AttrReal32(RenderPdev* pdev, float value, XlAttr id) {
  return XlPutReal32(pdev, value) != 0 ? -1 : XlPutAttr(pdev, id);
}
// One id covers both numbers, so x and y go out as a single pair value under one tag.
inline int AttrUInt16XY(RenderPdev* pdev, WORD x, WORD y, XlAttr id) {
  return XlPutUInt16XY(pdev, x, y) != 0 ? -1 : XlPutAttr(pdev, id);
}
inline int AttrSInt16XY(RenderPdev* pdev, SHORT x, SHORT y, XlAttr id) {
  return XlPutSInt16XY(pdev, x, y) != 0 ? -1 : XlPutAttr(pdev, id);
}
inline int AttrReal32XY(RenderPdev* pdev, float x, float y, XlAttr id) {
  return XlPutReal32XY(pdev, x, y) != 0 ? -1 : XlPutAttr(pdev, id);
}
// The width follows the values here: (10, 20) goes out as a ubyte pair, (300, 20) as an sint16
// pair. Coordinates must already fit 16 signed bits, since the wider form carries no more.
inline int AttrXY(RenderPdev* pdev, LONG x, LONG y, XlAttr id) {
  return XlPutXY(pdev, x, y) != 0 ? -1 : XlPutAttr(pdev, id);
}
// Picks its width as AttrXY does, but over all four numbers, so one corner outside 0 to 255 widens
// the whole box.
inline int AttrBox(RenderPdev* pdev, LONG x1, LONG y1, LONG x2, LONG y2, XlAttr id) {
  return XlPutBox(pdev, x1, y1, x2, y2) != 0 ? -1 : XlPutAttr(pdev, id);
}
// The count is part of the value. With a count of 0 the bytes pointer is not read, and the
// attribute still goes out with an empty array.
inline int AttrUByteArray(RenderPdev* pdev, WORD count, const BYTE* bytes, XlAttr id) {
  return XlPutUByteArray(pdev, count, bytes) != 0 ? -1 : XlPutAttr(pdev, id);
}

// An operator without attributes.
inline int Op(RenderPdev* pdev, XlOp op) { return XlPutTag(pdev, op); }

}  // namespace lumo::render::detail
