// Graphics-state operators: colour space, brush and pen sources, line attributes, clip, modes and
// page transforms. Cached writers leave out what the printer already holds and record what they
// wrote only once it was written.
#include <cstring>

#include "writer/xl_codes.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

using namespace detail;

// The brush and the pen differ only in their operator, their null attribute and their cache.
struct SourceTarget {
  XlOp op;
  XlAttr nullAttr;
  // A pointer to member, so the same SetSource functions can check and update either cache without
  // knowing which one they were given.
  XlSourceCache XlStateCache::*cache;
};
constexpr SourceTarget kBrush{kOpSetBrushSource, kAttrNullBrush, &XlStateCache::brush};
constexpr SourceTarget kPen{kOpSetPenSource, kAttrNullPen, &XlStateCache::pen};

// Returns a reference into the device's state, so what the callers assign lasts beyond the call.
XlSourceCache& SourceOf(RenderPdev* pdev, const SourceTarget& target) { return pdev->xlState.*target.cache; }

int SetSourceNull(RenderPdev* pdev, const SourceTarget& target) {
  XlSourceCache& source = SourceOf(pdev, target);
  // The kind alone settles it, as a null source has no further value to compare.
  if (source.kind == kXlSourceNull) return 0;
  if (AttrUByte(pdev, 0, target.nullAttr) != 0 || Op(pdev, target.op) != 0) return -1;
  source.kind = kXlSourceNull;
  return 0;
}

int SetSourceGray(RenderPdev* pdev, const SourceTarget& target, BYTE level) {
  XlSourceCache& source = SourceOf(pdev, target);
  // The kind must match as well as the level, because grayLevel keeps its old value when the
  // source changes. After gray 128, then RGB, a second gray 128 finds the right level but the
  // wrong kind and is written.
  if (source.kind == kXlSourceGray && source.grayLevel == level) return 0;
  if (AttrUByte(pdev, level, kAttrGrayLevel) != 0 || Op(pdev, target.op) != 0) return -1;
  source.kind = kXlSourceGray;
  source.grayLevel = level;
  return 0;
}

int SetSourceRgb(RenderPdev* pdev, const SourceTarget& target, BYTE r, BYTE g, BYTE b) {
  XlSourceCache& source = SourceOf(pdev, target);
  const BYTE rgb[3] = {r, g, b};
  if (source.kind == kXlSourceRgb && std::memcmp(source.rgb, rgb, sizeof rgb) == 0) return 0;
  // The colour goes out as a three-element ubyte array in the order r, g, b, the same order the
  // cache compares.
  if (AttrUByteArray(pdev, 3, rgb, kAttrRgbColor) != 0 || Op(pdev, target.op) != 0) return -1;
  source.kind = kXlSourceRgb;
  std::memcpy(source.rgb, rgb, sizeof rgb);
  return 0;
}

int SetSourcePattern(RenderPdev* pdev, const SourceTarget& target, SHORT selectId, SHORT originX, SHORT originY,
                     WORD width, WORD height) {
  // Patterns are written on every call, with no check against the cache. The select id is always
  // sent; the attributes after it are optional.
  if (AttrSInt16(pdev, selectId, kAttrPatternSelectId) != 0) return -1;
  // The origin is left out only when both parts are zero; (0, 5) is sent whole.
  if ((originX != 0 || originY != 0) && AttrSInt16XY(pdev, originX, originY, kAttrPatternOrigin) != 0) return -1;
  // The destination size needs both parts: with a width of 40 and a height of 0 no size attribute
  // is sent.
  if (width != 0 && height != 0 && AttrUInt16XY(pdev, width, height, kAttrNewDestinationSize) != 0) return -1;
  if (Op(pdev, target.op) != 0) return -1;
  // The source is now a pattern whose bytes this writer does not know: a later gray or RGB
  // selection must be written again.
  XlSourceCache& source = SourceOf(pdev, target);
  source.kind = kXlSourcePattern;
  source.patternDataLength = 0;
  return 0;
}

// A cached byte-valued mode: written only when it differs from what the printer holds.
int SetCachedByte(RenderPdev* pdev, BYTE XlStateCache::*field, BYTE value, XlAttr attr, XlOp op) {
  // The field pointer and the operator must belong together. A mismatch would compare against
  // another mode's value and drop writes the printer needs.
  if (pdev->xlState.*field == value) return 0;
  if (AttrUByte(pdev, value, attr) != 0 || Op(pdev, op) != 0) return -1;
  // Reached only after the operator went out, so a failed write leaves the old value and a
  // repeated call tries again.
  pdev->xlState.*field = value;
  return 0;
}

void NoteColorSpace(RenderPdev* pdev, BYTE colorSpace) {
  XlStateCache& cache = pdev->xlState;
  // Must run before colorSpace is overwritten, as the old value shows whether the space really
  // changed. With the same space, for instance when only the palette differs, the held brush and
  // pen stay valid.
  if (cache.colorSpace != colorSpace) {
    // Sources were bound under the old space; the printer's meaning of them is now unknown.
    cache.brush.kind = kXlSourceUnknown;
    cache.pen.kind = kXlSourceUnknown;
  }
  cache.colorSpace = colorSpace;
}

// A transform changes what a held clip was measured in.
void NoteTransformChanged(RenderPdev* pdev, DWORD defaultTransform) {
  XlStateCache& cache = pdev->xlState;
  cache.defaultTransform = defaultTransform;
  // The stale state matches neither the rectangle check nor the page check, so the next clip call
  // is written even with the same numbers. A clip to the page was given without coordinates and is
  // kept.
  if (cache.clipState != kXlClipPage) cache.clipState = kXlClipStale;
}

// Brings an angle into -360 to 360 and keeps its sign. Taking 1 off before the remainder and
// adding it back makes whole turns end at 360 instead of 0: 450 gives 449 % 360 + 1 = 90, 720
// gives 719 % 360 + 1 = 360, and -450 gives -90.
LONG FoldAngle(LONG angle) {
  // Negated in 64 bits, because the lowest LONG has no positive counterpart in 32.
  if (angle < -360) return -(static_cast<LONG>((-static_cast<LONGLONG>(angle) - 1) % 360) + 1);
  if (angle > 360) return ((angle - 1) % 360) + 1;
  return angle;
}

}  // namespace

int XlPushGS(RenderPdev* pdev) { return Op(pdev, kOpPushGS); }
int XlPopGS(RenderPdev* pdev) { return Op(pdev, kOpPopGS); }

// ---- Colour space ----

int XlSetColorSpace(RenderPdev* pdev, BYTE colorSpace) {
  XlStateCache& cache = pdev->xlState;
  // A plain space also means no palette. If the same space was last set with a 6-byte palette,
  // paletteLength is 6 and the operator is written again to replace it.
  if (cache.colorSpace == colorSpace && cache.paletteLength == 0) return 0;
  if (AttrUByte(pdev, colorSpace, kAttrColorSpace) != 0 || Op(pdev, kOpSetColorSpace) != 0) return -1;
  NoteColorSpace(pdev, colorSpace);
  cache.paletteLength = 0;
  return 0;
}

int XlSetColorSpacePalette(RenderPdev* pdev, BYTE colorSpace, BYTE paletteDepth, WORD paletteLength,
                           const BYTE* palette) {
  XlStateCache& cache = pdev->xlState;
  // The size bound comes before the memcmp, so the comparison stays inside the cached array. A
  // palette too long to hold is therefore written every time.
  if (cache.colorSpace == colorSpace && cache.paletteDepth == paletteDepth && cache.paletteLength == paletteLength &&
      paletteLength <= kXlPaletteCacheBytes && std::memcmp(cache.palette, palette, paletteLength) == 0)
    return 0;
  if (AttrUByte(pdev, colorSpace, kAttrColorSpace) != 0 || AttrUByte(pdev, paletteDepth, kAttrPaletteDepth) != 0 ||
      AttrUByteArray(pdev, paletteLength, palette, kAttrPaletteData) != 0 || Op(pdev, kOpSetColorSpace) != 0)
    return -1;
  // Called before the palette fields change but after the write succeeded, so a failure leaves
  // both the sources and the palette record as they were.
  NoteColorSpace(pdev, colorSpace);
  cache.paletteDepth = paletteDepth;
  if (paletteLength <= kXlPaletteCacheBytes) {
    cache.paletteLength = paletteLength;
    if (paletteLength != 0) std::memcpy(cache.palette, palette, paletteLength);
  } else {
    // Replaces the former length. If it stayed, setting the earlier, shorter palette again would
    // look like a repeat and be skipped, though the printer now has the long one.
    cache.paletteLength = kXlLengthNotCached;
  }
  return 0;
}

// ---- Brush and pen ----

int XlSetBrushNull(RenderPdev* pdev) { return SetSourceNull(pdev, kBrush); }
int XlSetBrushGray(RenderPdev* pdev, BYTE level) { return SetSourceGray(pdev, kBrush, level); }
int XlSetBrushRGB(RenderPdev* pdev, BYTE r, BYTE g, BYTE b) { return SetSourceRgb(pdev, kBrush, r, g, b); }
// A destination width or height of 0 leaves the size attribute out, and an origin of (0, 0) leaves
// out the origin.
int XlSetBrushPattern(RenderPdev* pdev, SHORT selectId, SHORT originX, SHORT originY, WORD destinationWidth,
                      WORD destinationHeight) {
  return SetSourcePattern(pdev, kBrush, selectId, originX, originY, destinationWidth, destinationHeight);
}

int XlSetPenNull(RenderPdev* pdev) { return SetSourceNull(pdev, kPen); }
int XlSetPenGray(RenderPdev* pdev, BYTE level) { return SetSourceGray(pdev, kPen, level); }
int XlSetPenRGB(RenderPdev* pdev, BYTE r, BYTE g, BYTE b) { return SetSourceRgb(pdev, kPen, r, g, b); }
int XlSetPenPattern(RenderPdev* pdev, SHORT selectId, SHORT originX, SHORT originY, WORD destinationWidth,
                    WORD destinationHeight) {
  return SetSourcePattern(pdev, kPen, selectId, originX, originY, destinationWidth, destinationHeight);
}

// ---- Line attributes ----

int XlSetFillMode(RenderPdev* pdev, BYTE mode) {
  return SetCachedByte(pdev, &XlStateCache::fillMode, mode, kAttrFillMode, kOpSetFillMode);
}

int XlSetMiterLimit(RenderPdev* pdev, WORD limit) {
  XlStateCache& cache = pdev->xlState;
  // -1 marks "last set as real"; a limit of 0xFFFF must not be mistaken for it.
  if (limit != 0xFFFF && cache.miterLimit == static_cast<SHORT>(limit)) return 0;
  if (AttrUInt16(pdev, limit, kAttrMiterLength) != 0 || Op(pdev, kOpSetMiterLimit) != 0) return -1;
  cache.miterLimit = static_cast<SHORT>(limit);
  // The integer and real forms set the same printer value, so writing one voids the record of the
  // other. After XlSetMiterLimit(10), XlSetMiterLimitReal(10.0f) compares with -1 and is written.
  cache.miterLimitReal = -1.0f;
  return 0;
}

int XlSetMiterLimitReal(RenderPdev* pdev, float limit) {
  XlStateCache& cache = pdev->xlState;
  // A limit of -1.0f is always written, since the same number marks that the integer form was used
  // last.
  if (limit != -1.0f && cache.miterLimitReal == limit) return 0;
  if (AttrReal32(pdev, limit, kAttrMiterLength) != 0 || Op(pdev, kOpSetMiterLimit) != 0) return -1;
  cache.miterLimitReal = limit;
  cache.miterLimit = -1;
  return 0;
}

int XlSetLineCap(RenderPdev* pdev, BYTE cap) {
  return SetCachedByte(pdev, &XlStateCache::lineCap, cap, kAttrLineCapStyle, kOpSetLineCap);
}

int XlSetLineJoin(RenderPdev* pdev, BYTE join) {
  return SetCachedByte(pdev, &XlStateCache::lineJoin, join, kAttrLineJoinStyle, kOpSetLineJoin);
}

int XlSetSolidLine(RenderPdev* pdev) {
  XlStateCache& cache = pdev->xlState;
  // A dash count of 0 stands for a solid line.
  if (cache.dashCount == 0) return 0;
  // Solid lines use the same operator as dashes; the attribute sent with it makes the difference.
  if (AttrUByte(pdev, 0, kAttrSolidLine) != 0 || Op(pdev, kOpSetLineDash) != 0) return -1;
  cache.dashCount = 0;
  return 0;
}

int XlSetLineDash(RenderPdev* pdev, WORD count, const WORD* dashes, SHORT offset) {
  XlStateCache& cache = pdev->xlState;
  // The bound keeps the memcmp inside the cached dashes. Pattern and offset must both match, so
  // the same dashes at a new offset are written again.
  if (count <= kXlDashCacheCount && cache.dashCount == count && cache.dashOffset == offset &&
      (count == 0 || std::memcmp(cache.dashes, dashes, count * sizeof(WORD)) == 0))
    return 0;
  // The array and its id are written separately here, as the Attr functions have no form for
  // uint16 arrays.
  if (XlPutUInt16Array(pdev, count, dashes) != 0 || XlPutAttr(pdev, kAttrLineDashStyle) != 0) return -1;
  // An offset of 0 sends no attribute.
  if (offset != 0 && AttrUInt16(pdev, static_cast<WORD>(offset), kAttrDashOffset) != 0) return -1;
  if (Op(pdev, kOpSetLineDash) != 0) return -1;
  if (count <= kXlDashCacheCount) {
    cache.dashCount = count;
    if (count != 0) std::memcpy(cache.dashes, dashes, count * sizeof(WORD));
  } else {
    // Keeps an earlier short pattern from matching while the printer holds this longer one. The
    // dashes array still has the old values, but the count no longer claims them.
    cache.dashCount = kXlLengthNotCached;
  }
  cache.dashOffset = offset;
  return 0;
}

int XlSetPenWidth(RenderPdev* pdev, WORD width) {
  XlStateCache& cache = pdev->xlState;
  if (cache.penWidth == width) return 0;
  if (AttrUInt16(pdev, width, kAttrPenWidth) != 0 || Op(pdev, kOpSetPenWidth) != 0) return -1;
  cache.penWidth = width;
  return 0;
}

// ---- Clip and modes ----

int XlSetClipReplace(RenderPdev* pdev, BYTE clipRegion) {
  // Written on every call, since the region number alone cannot show whether the clip would be the
  // same as before.
  if (AttrUByte(pdev, clipRegion, kAttrClipRegion) != 0 || Op(pdev, kOpSetClipReplace) != 0) return -1;
  // Neither the rectangle check nor the page check accepts this state, so the next call of either
  // kind is written.
  pdev->xlState.clipState = kXlClipReplaced;
  pdev->xlState.clipRegion = clipRegion;
  return 0;
}

int XlSetClipRectangle(RenderPdev* pdev, BYTE clipRegion, LONG x1, LONG y1, LONG x2, LONG y2) {
  XlStateCache& cache = pdev->xlState;
  // Holds the caller's coordinates for the cache. XlFitCoords gets the separate corners array,
  // which it is free to change, so repeats are still recognised by the numbers the caller passes.
  const LONG box[4] = {x1, y1, x2, y2};
  if (cache.clipState == kXlClipRectangle && cache.clipRegion == clipRegion &&
      std::memcmp(cache.clipRectangle, box, sizeof box) == 0)
    return 0;
  POINTL corners[2] = {{x1, y1}, {x2, y2}};
  CoordFrame frame{};
  XlFitCoords(2, corners, &frame);
  // The frame is entered before the box is written and left after the operator, so the fitted
  // corners are read inside the frame they were fitted for.
  if (XlEnterFrame(pdev, frame) != 0 || AttrUByte(pdev, clipRegion, kAttrClipRegion) != 0 ||
      AttrBox(pdev, corners[0].x, corners[0].y, corners[1].x, corners[1].y, kAttrBoundingBox) != 0 ||
      Op(pdev, kOpSetClipRectangle) != 0 || XlLeaveFrame(pdev, frame) != 0)
    return -1;
  // Set only after XlLeaveFrame, so this record has the last word over any clip state the frame
  // calls leave behind.
  cache.clipState = kXlClipRectangle;
  cache.clipRegion = clipRegion;
  std::memcpy(cache.clipRectangle, box, sizeof box);
  return 0;
}

int XlSetClipToPage(RenderPdev* pdev) {
  if (pdev->xlState.clipState == kXlClipPage) return 0;
  if (Op(pdev, kOpSetClipToPage) != 0) return -1;
  pdev->xlState.clipState = kXlClipPage;
  return 0;
}

int XlSetClipMode(RenderPdev* pdev, BYTE mode) {
  return SetCachedByte(pdev, &XlStateCache::clipMode, mode, kAttrClipMode, kOpSetClipMode);
}

int XlSetPaintTxMode(RenderPdev* pdev, BYTE mode) {
  return SetCachedByte(pdev, &XlStateCache::paintTxMode, mode, kAttrTxMode, kOpSetPaintTxMode);
}

// Shares its attribute id with XlSetPaintTxMode, and only the operator tells the printer which
// mode is meant. The cache fields are separate, so setting one never hides a change to the other.
int XlSetSourceTxMode(RenderPdev* pdev, BYTE mode) {
  return SetCachedByte(pdev, &XlStateCache::sourceTxMode, mode, kAttrTxMode, kOpSetSourceTxMode);
}

int XlSetROP(RenderPdev* pdev, BYTE rop3) {
  return SetCachedByte(pdev, &XlStateCache::rop3, rop3, kAttrRop3, kOpSetROP);
}

// ---- Page transforms ----

int XlSetPageDefaultCTM(RenderPdev* pdev) {
  // 1 means the default transform is in force. Origin, rotation and scale each set it to 0, so a
  // second call in a row writes nothing, while a call after any of those is written.
  if (pdev->xlState.defaultTransform == 1) return 0;
  if (Op(pdev, kOpSetPageDefaultCTM) != 0) return -1;
  NoteTransformChanged(pdev, 1);
  return 0;
}

// Written on every call, as the cache holds no origin to compare with. Rotation and scale work the
// same way.
int XlSetPageOrigin(RenderPdev* pdev, SHORT x, SHORT y) {
  if (AttrSInt16XY(pdev, x, y, kAttrPageOrigin) != 0 || Op(pdev, kOpSetPageOrigin) != 0) return -1;
  NoteTransformChanged(pdev, 0);
  return 0;
}

int XlSetPageRotation(RenderPdev* pdev, LONG angle) {
  const LONG folded = FoldAngle(angle);
  // The folded angle lies within -360 to 360, so the cast to SHORT loses nothing; an angle such as
  // 70000 would not survive it unfolded.
  if (AttrSInt16(pdev, static_cast<SHORT>(folded), kAttrPageAngle) != 0 || Op(pdev, kOpSetPageRotation) != 0)
    return -1;
  NoteTransformChanged(pdev, 0);
  return 0;
}

int XlSetPageScale(RenderPdev* pdev, float x, float y) {
  if (AttrReal32XY(pdev, x, y, kAttrPageScale) != 0 || Op(pdev, kOpSetPageScale) != 0) return -1;
  // Noted only after the operator is out. A failed write leaves the held clip and the
  // default-transform flag as they were.
  NoteTransformChanged(pdev, 0);
  return 0;
}

}  // namespace lumo::render
