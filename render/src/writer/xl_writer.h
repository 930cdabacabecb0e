// The PCL XL writer: one function per data type and one per operator, each returning 0 on success
// or -1 when the output sink failed. Binary, little-endian, protocol class 2.0.
#pragma once

#include "device/render_pdev.h"

namespace lumo::render {

// ---- Data types ----
int XlPutTag(RenderPdev* pdev, BYTE tag);
int XlPutAttr(RenderPdev* pdev, WORD id);
int XlPutUByte(RenderPdev* pdev, BYTE value);
int XlPutUInt16(RenderPdev* pdev, WORD value);
int XlPutUInt32(RenderPdev* pdev, DWORD value);
int XlPutSInt16(RenderPdev* pdev, SHORT value);
int XlPutReal32(RenderPdev* pdev, float value);
int XlPutUByteXY(RenderPdev* pdev, BYTE x, BYTE y);
int XlPutUInt16XY(RenderPdev* pdev, WORD x, WORD y);
int XlPutSInt16XY(RenderPdev* pdev, SHORT x, SHORT y);
int XlPutReal32XY(RenderPdev* pdev, float x, float y);
int XlPutUByteBox(RenderPdev* pdev, BYTE x1, BYTE y1, BYTE x2, BYTE y2);
int XlPutSInt16Box(RenderPdev* pdev, SHORT x1, SHORT y1, SHORT x2, SHORT y2);
int XlPutUByteArray(RenderPdev* pdev, WORD count, const BYTE* bytes);
int XlPutUInt16Array(RenderPdev* pdev, WORD count, const WORD* elements);
int XlPutSInt16Array(RenderPdev* pdev, WORD count, const SHORT* elements);
int XlPutXY(RenderPdev* pdev, LONG x, LONG y);
int XlPutBox(RenderPdev* pdev, LONG x1, LONG y1, LONG x2, LONG y2);
int XlPutDataLength(RenderPdev* pdev, DWORD length);
int XlPutData(RenderPdev* pdev, const void* data, DWORD length);  // length, then the bytes
int XlPutRaw(RenderPdev* pdev, const void* data, DWORD length);   // the bytes only

// ---- Graphics-state cache ----
void ResetXlStateCache(RenderPdev* pdev);
void ResetXlTextState(RenderPdev* pdev);

// ---- Session, page and comments ----
int XlBeginSession(RenderPdev* pdev, WORD unitsX, WORD unitsY, BYTE measure, BYTE errorReport);
int XlEndSession(RenderPdev* pdev);
int XlOpenDataSource(RenderPdev* pdev, BYTE sourceType, BYTE dataOrg);
int XlCloseDataSource(RenderPdev* pdev);

// Arguments of BeginPage. A negative media source is left out; destination, simplex and duplex
// values with bit 0x8000 set are left out.
struct XlPageSetup {
  BYTE orientation;
  LONG mediaSource;
  bool customSize;     // CustomMediaSize instead of MediaSize
  BYTE mediaSize;      // the media size code
  float customWidth;   // custom size
  float customLength;
  BYTE customUnits;
  const char* mediaType;  // empty or null: no MediaType
  WORD destination;
  WORD simplexMode;
  WORD duplexMode;  // 0x8000: simplex page
  WORD duplexSide;
};
int XlBeginPage(RenderPdev* pdev, const XlPageSetup& page);
int XlEndPage(RenderPdev* pdev, WORD copies);
int XlComment(RenderPdev* pdev, const char* text);
int XlCommentSR(RenderPdev* pdev, int n);
int XlCommentPC(RenderPdev* pdev, int n);
int XlCommentStamp(RenderPdev* pdev, const char* text);  // null: the date comment

// ---- Colour space, brush and pen ----
int XlPushGS(RenderPdev* pdev);
int XlPopGS(RenderPdev* pdev);
int XlSetColorSpace(RenderPdev* pdev, BYTE colorSpace);
int XlSetColorSpacePalette(RenderPdev* pdev, BYTE colorSpace, BYTE paletteDepth, WORD paletteLength,
                           const BYTE* palette);

// A raster pattern to define and select as the brush or the pen in one step. A palette length of
// 0 sets the colour space without a palette.
struct XlRastPattern {
  BYTE colorSpace;
  BYTE paletteDepth;
  WORD paletteLength;
  const BYTE* palette;
  BYTE colorMapping;
  BYTE colorDepth;
  WORD sourceWidth;
  WORD sourceHeight;
  WORD destinationWidth;
  WORD destinationHeight;
  SHORT defineId;
  BYTE persistence;
  SHORT selectId;
  BYTE compression;
  BYTE pad;
  DWORD dataLength;
  const BYTE* data;
  SHORT originX;
  SHORT originY;
};

int XlSetBrushNull(RenderPdev* pdev);
int XlSetBrushGray(RenderPdev* pdev, BYTE level);
int XlSetBrushRGB(RenderPdev* pdev, BYTE r, BYTE g, BYTE b);
// Origin (0, 0) and a zero destination dimension are left out.
int XlSetBrushPattern(RenderPdev* pdev, SHORT selectId, SHORT originX, SHORT originY, WORD destinationWidth,
                      WORD destinationHeight);
int XlUseBrushRastPattern(RenderPdev* pdev, const XlRastPattern& pattern);
int XlSetPenNull(RenderPdev* pdev);
int XlSetPenGray(RenderPdev* pdev, BYTE level);
int XlSetPenRGB(RenderPdev* pdev, BYTE r, BYTE g, BYTE b);
int XlSetPenPattern(RenderPdev* pdev, SHORT selectId, SHORT originX, SHORT originY, WORD destinationWidth,
                    WORD destinationHeight);
int XlUsePenRastPattern(RenderPdev* pdev, const XlRastPattern& pattern);

// ---- Line attributes ----
int XlSetFillMode(RenderPdev* pdev, BYTE mode);
int XlSetMiterLimit(RenderPdev* pdev, WORD limit);
int XlSetMiterLimitReal(RenderPdev* pdev, float limit);
int XlSetLineCap(RenderPdev* pdev, BYTE cap);
int XlSetLineJoin(RenderPdev* pdev, BYTE join);
int XlSetSolidLine(RenderPdev* pdev);
int XlSetLineDash(RenderPdev* pdev, WORD count, const WORD* dashes, SHORT offset);
int XlSetPenWidth(RenderPdev* pdev, WORD width);

// ---- Clip and modes ----
int XlSetClipReplace(RenderPdev* pdev, BYTE clipRegion);
int XlSetClipRectangle(RenderPdev* pdev, BYTE clipRegion, LONG x1, LONG y1, LONG x2, LONG y2);
int XlSetClipToPage(RenderPdev* pdev);
int XlSetClipMode(RenderPdev* pdev, BYTE mode);
int XlSetPaintTxMode(RenderPdev* pdev, BYTE mode);
int XlSetSourceTxMode(RenderPdev* pdev, BYTE mode);
int XlSetROP(RenderPdev* pdev, BYTE rop3);

// ---- Page transforms ----
int XlSetPageDefaultCTM(RenderPdev* pdev);
int XlSetPageOrigin(RenderPdev* pdev, SHORT x, SHORT y);
int XlSetPageRotation(RenderPdev* pdev, LONG angle);  // folded into -360..360
int XlSetPageScale(RenderPdev* pdev, float x, float y);

// ---- Coordinate frames ----
// A move and scale of the page coordinate system that brings 32-bit coordinates into 16 bits.
struct CoordFrame {
  LONG originX;
  LONG originY;
  SHORT rotation;  // degrees; always 0 as fitted here
  float scaleX;
  float scaleY;
};
inline constexpr CoordFrame kIdentityFrame{0, 0, 0, 1.0f, 1.0f};

// Fits a frame to the points and takes the points into it (they are changed in place).
void XlFitCoords(DWORD count, POINTL* points, CoordFrame* frame);
int XlEnterFrame(RenderPdev* pdev, const CoordFrame& frame);
int XlLeaveFrame(RenderPdev* pdev, const CoordFrame& frame);

// Point types of embedded path points.
enum XlPointType : BYTE {
  kXlPointUByte = 0,
  kXlPointSByte = 1,
  kXlPointUInt16 = 2,
  kXlPointSInt16 = 3,
};

// The longest leading run of points (taken into the frame) that shares one point type, packed
// x then y, little-endian. The bytes live in the device's heap and are freed with XlFreePacked.
struct XlPackedRun {
  WORD count;  // 0: the first point fits no point type
  BYTE pointType;
  BYTE* data;
  DWORD length;
};
int XlPackPoints(RenderPdev* pdev, DWORD count, const POINTL* points, const CoordFrame& frame, XlPackedRun* run);
void XlFreePacked(RenderPdev* pdev, XlPackedRun* run);

// ---- Paths and shapes ----
int XlSetCursor(RenderPdev* pdev, LONG x, LONG y);
int XlNewPath(RenderPdev* pdev);
int XlCloseSubPath(RenderPdev* pdev);
int XlPaintPath(RenderPdev* pdev);
int XlLinePathTo(RenderPdev* pdev, LONG x, LONG y);
int XlLinePathPoints(RenderPdev* pdev, WORD count, BYTE pointType, const BYTE* packed);
int XlLinePath(RenderPdev* pdev, DWORD count, const POINTL* points);
int XlBezierPathPoints(RenderPdev* pdev, WORD count, BYTE pointType, const BYTE* packed);
int XlBezierPath(RenderPdev* pdev, DWORD count, const POINTL* points);
int XlEllipse(RenderPdev* pdev, LONG x1, LONG y1, LONG x2, LONG y2);
int XlRectangle(RenderPdev* pdev, LONG x1, LONG y1, LONG x2, LONG y2);
int XlRectanglePath(RenderPdev* pdev, LONG x1, LONG y1, LONG x2, LONG y2);

// ---- Raster patterns and images (the callers write the data after each Read) ----
int XlBeginRastPattern(RenderPdev* pdev, BYTE colorMapping, BYTE colorDepth, WORD sourceWidth, WORD sourceHeight,
                       WORD destinationWidth, WORD destinationHeight, SHORT defineId, BYTE persistence);
int XlReadRastPattern(RenderPdev* pdev, WORD startLine, WORD blockHeight, BYTE compression, BYTE pad,
                      DWORD dataLength);
int XlEndRastPattern(RenderPdev* pdev);
int XlBeginImage(RenderPdev* pdev, BYTE colorMapping, BYTE colorDepth, WORD sourceWidth, WORD sourceHeight,
                 WORD destinationWidth, WORD destinationHeight);
int XlReadImage(RenderPdev* pdev, WORD startLine, WORD blockHeight, BYTE compression, BYTE pad, DWORD dataLength);
int XlEndImage(RenderPdev* pdev);

// ---- Fonts, characters and text ----
int XlBeginFontHeader(RenderPdev* pdev, WORD nameLength, const BYTE* name);
int XlReadFontHeader(RenderPdev* pdev, WORD length, const BYTE* data);
int XlEndFontHeader(RenderPdev* pdev);
int XlBeginChar(RenderPdev* pdev, WORD nameLength, const BYTE* name);
int XlReadChar(RenderPdev* pdev, WORD charCode, DWORD dataSize, const BYTE* data);
int XlEndChar(RenderPdev* pdev);
int XlRemoveFont(RenderPdev* pdev, WORD nameLength, const BYTE* name);
int XlSetFont(RenderPdev* pdev, WORD nameLength, const BYTE* name, float size, WORD symbolSet);
int XlSetCharAngle(RenderPdev* pdev, SHORT angle);
int XlSetCharScale(RenderPdev* pdev, float x, float y);
int XlSetCharShear(RenderPdev* pdev, float x, float y);
int XlSetCharBoldValue(RenderPdev* pdev, float value);
int XlSetCharSubMode(RenderPdev* pdev, WORD count, const BYTE* modes);
int XlSetCharAttributes(RenderPdev* pdev, BYTE writingMode);
int XlText(RenderPdev* pdev, WORD count, const WORD* codes, bool hasXSpacing, bool hasYSpacing, const SHORT* xSpacing,
           const SHORT* ySpacing);

}  // namespace lumo::render
