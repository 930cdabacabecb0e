// Painting a blit on either kind of device context: the raster draws into a memory device
// context's bitmap, the engine hands a printer device context's blit to the driver.
#include <algorithm>
#include <limits>

#include "engine/eng_dispatch.h"
#include "gdi/gdi_blit.h"
#include "gdi/gdi_kinds.h"
#include "gdi/gdi_paint.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

bool UsesPattern(DWORD rop4) {
  const auto reads = [](DWORD rop3) { return ((rop3 ^ (rop3 >> 4)) & 0x0F) != 0; };
  return reads(rop4 & 0xFF) || reads((rop4 >> 8) & 0xFF);
}

RECTL Ordered(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

// Neither mirrored nor resized: a plain blit.
bool Unstretched(const BlitRequest& r) {
  const bool flipX = (r.target.right < r.target.left) != (r.sourceRect.right < r.sourceRect.left);
  const bool flipY = (r.target.bottom < r.target.top) != (r.sourceRect.bottom < r.sourceRect.top);
  const RECTL t = Ordered(r.target), s = Ordered(r.sourceRect);
  return !flipX && !flipY && t.right - t.left == s.right - s.left && t.bottom - t.top == s.bottom - s.top;
}

LONG Clamped(std::int64_t value) {
  return static_cast<LONG>(std::clamp<std::int64_t>(value, std::numeric_limits<LONG>::min(),
                                                    std::numeric_limits<LONG>::max()));
}

// One axis of a blit: the destination span [d0, d1) shows the source span [s0, s1), mirrored
// when flip. Cuts the source to [0, limit) and the destination with it, in proportion; false when
// nothing is left.
bool CutAxis(LONG& d0, LONG& d1, LONG& s0, LONG& s1, bool flip, LONG limit) {
  const std::int64_t c0 = std::max<std::int64_t>(s0, 0), c1 = std::min<std::int64_t>(s1, limit);
  if (c0 >= c1) return false;
  const std::int64_t dSize = static_cast<std::int64_t>(d1) - d0, sSize = static_cast<std::int64_t>(s1) - s0;
  // Edges at the nearest destination pixel boundary to where the cut falls.
  const auto at = [&](std::int64_t offset) { return d0 + (offset * dSize * 2 + sSize) / (2 * sSize); };
  const std::int64_t n0 = flip ? at(s1 - c1) : at(c0 - s0);
  const std::int64_t n1 = flip ? at(s1 - c0) : at(c1 - s0);
  d0 = static_cast<LONG>(n0);
  d1 = static_cast<LONG>(n1);
  s0 = static_cast<LONG>(c0);
  s1 = static_cast<LONG>(c1);
  return d0 < d1;
}

// GDI hands a driver only source pixels that exist: a source rectangle reaching past the bitmap
// is cut to it, and the destination with it (a driver would otherwise read past the bits).
// The rectangles come back in order with the mirroring unchanged. False when nothing is left.
bool CutToSource(BlitRequest& r) {
  const bool flipX = (r.target.right < r.target.left) != (r.sourceRect.right < r.sourceRect.left);
  const bool flipY = (r.target.bottom < r.target.top) != (r.sourceRect.bottom < r.sourceRect.top);
  RECTL t = Ordered(r.target), s = Ordered(r.sourceRect);
  const LONG oldLeft = s.left, oldTop = s.top;
  if (!CutAxis(t.left, t.right, s.left, s.right, flipX, r.source->width) ||
      !CutAxis(t.top, t.bottom, s.top, s.bottom, flipY, r.source->height)) {
    return false;
  }
  // The mask covers the source rectangle pixel for pixel.
  r.maskOrigin.x += s.left - oldLeft;
  r.maskOrigin.y += s.top - oldTop;
  if (flipX) std::swap(t.left, t.right);
  if (flipY) std::swap(t.top, t.bottom);
  r.target = t;
  r.sourceRect = s;
  return true;
}

bool PaintOnBitmap(Dc& dc, const BlitRequest& r, const raster::Brush* brush) {
  auto bitmap = Find<GdiBitmap>(dc.state.bitmap.handle(), {OBJ_BITMAP});
  if (bitmap == nullptr || bitmap->bits.Empty()) return true;  // nothing to draw on
  raster::Bitmap& target = bitmap->bits;
  const raster::Paint paint = PaintOf(dc.state);
  const raster::Region clip = VisibleRegion(dc);
  // A colour source turns monochrome by its own device context's background colour; a
  // monochrome source takes its colours from the target's text and background colours.
  const bool toMonochrome = r.source != nullptr && target.bpp == 1 && (r.source->bpp != 1 || r.colorTable);
  const raster::Rgb backColor =
      toMonochrome && r.sourceBackColor ? DrawnColor(*r.sourceBackColor) & 0x00FFFFFF : paint.backColor;
  const raster::Xlate xlate =
      r.source != nullptr ? raster::MakeXlate(*r.source, target, paint.textColor, backColor, r.colorTable)
                          : raster::Xlate([](std::uint32_t v) { return v; });
  if (r.source == nullptr || Unstretched(r)) {
    const RECTL rect = Ordered(r.target);
    const RECTL from = Ordered(r.sourceRect);
    return raster::BitBlt(target, rect, r.source, {from.left, from.top}, r.mask, r.maskOrigin, brush, paint, r.rop4,
                          clip, xlate);
  }
  return raster::StretchBlt(target, r.target, *r.source, r.sourceRect, r.mask, r.maskOrigin, brush, paint, r.rop4,
                            static_cast<raster::StretchMode>(dc.state.stretchMode), clip, xlate);
}

}  // namespace

RECTL DeviceRect(const DcState& state, int x, int y, int w, int h) {
  const POINT a = ToDevice(state, {x, y});
  const POINT b = ToDevice(state, {Clamped(static_cast<std::int64_t>(x) + w), Clamped(static_cast<std::int64_t>(y) + h)});
  return {a.x, a.y, b.x, b.y};
}

bool PaintBlit(Dc& dc, const BlitRequest& original) {
  BlitRequest request = original;
  if (request.source != nullptr && !CutToSource(request)) return true;  // no source pixel to draw
  std::shared_ptr<GdiBrush> patternOwner;
  std::optional<raster::Brush> brush;
  if (UsesPattern(request.rop4)) {
    brush = ResolveBrush(dc, &patternOwner);
    if (!brush) return true;  // a null brush paints nothing
  }
  if (dc.memory) return PaintOnBitmap(dc, request, brush ? &*brush : nullptr);
  if (!PageOpen(dc)) return false;
  std::optional<raster::Region> clip;
  if (dc.state.clip) clip = VisibleRegion(dc);
  EngineDrawing drawing;
  drawing.clip = clip ? &*clip : nullptr;
  drawing.paint = PaintOf(dc.state);
  drawing.brushOrigin = dc.state.brushOrg;
  EngineBlit blit;
  blit.target = request.target;
  blit.source = request.source;
  blit.sourceRect = request.sourceRect;
  blit.colorTable = request.colorTable;
  blit.mask = request.mask;
  blit.maskOrigin = request.maskOrigin;
  blit.brush = brush ? &*brush : nullptr;
  blit.rop4 = request.rop4;
  blit.stretchMode = static_cast<ULONG>(dc.state.stretchMode);
  return EngineBlitBits(*dc.printer->device, blit, drawing);
}

}  // namespace lumo::platform::detail
