// Block transfers: source, pattern and destination combined by a ROP3, or by two ROP3s chosen
// pixel by pixel through a mask (a ROP4).
#include <algorithm>

#include "raster/brush_source.h"

namespace lumo::platform::raster {

namespace {

bool UsesSource(std::uint8_t rop3) { return ((rop3 ^ (rop3 >> 2)) & 0x33) != 0; }
bool UsesPattern(std::uint8_t rop3) { return ((rop3 ^ (rop3 >> 4)) & 0x0F) != 0; }

// Whether two bitmaps' bits share memory (a blit within one surface, as a scroll does).
bool Overlaps(const Bitmap& a, const Bitmap& b) {
  const auto range = [](const Bitmap& m) {
    const std::uint8_t* first = m.stride >= 0 ? m.scan0 : m.scan0 + m.stride * (m.height - 1);
    const std::uint8_t* last = first + (m.stride >= 0 ? m.stride : -m.stride) * m.height;
    return std::pair{first, last};
  };
  const auto [a0, a1] = range(a);
  const auto [b0, b1] = range(b);
  return a0 < b1 && b0 < a1;
}

// A copy of the bitmap's pixels in bits of its own.
Bitmap Snapshot(const Bitmap& b) {
  Bitmap copy = Bitmap::Create(b.width, b.height, b.bpp);
  if (copy.Empty()) return copy;
  copy.palette = b.palette;
  copy.redMask = b.redMask;
  copy.greenMask = b.greenMask;
  copy.blueMask = b.blueMask;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) copy.SetPixel(x, y, b.Pixel(x, y));
  }
  return copy;
}

}  // namespace

bool BitBlt(Bitmap& dst, const RECTL& dstRect, const Bitmap* src, POINTL srcOrigin, const Bitmap* mask,
            POINTL maskOrigin, const Brush* brush, const Paint& paint, std::uint32_t rop4, const Region& clip,
            const Xlate& xlate) {
  const std::uint8_t fore = static_cast<std::uint8_t>(rop4 & 0xFF);
  const std::uint8_t back = static_cast<std::uint8_t>((rop4 >> 8) & 0xFF);
  const bool masked = mask != nullptr && !mask->Empty();
  const bool needSource = UsesSource(fore) || (masked && UsesSource(back));
  const bool needPattern = UsesPattern(fore) || (masked && UsesPattern(back));
  // A ROP that reads an operand the call did not give cannot be carried out.
  if (dst.Empty()) return false;
  if (needSource && (src == nullptr || src->Empty())) return false;
  if (needPattern && brush == nullptr) return false;
  if (dstRect.left >= dstRect.right || dstRect.top >= dstRect.bottom) return true;

  // Only destination pixels with a source (and mask) pixel behind them are drawn.
  std::int64_t left = dstRect.left, top = dstRect.top, right = dstRect.right, bottom = dstRect.bottom;
  const auto limit = [&](const Bitmap& b, POINTL origin) {
    left = std::max<std::int64_t>(left, static_cast<std::int64_t>(dstRect.left) - origin.x);
    top = std::max<std::int64_t>(top, static_cast<std::int64_t>(dstRect.top) - origin.y);
    right = std::min<std::int64_t>(right, static_cast<std::int64_t>(dstRect.left) - origin.x + b.width);
    bottom = std::min<std::int64_t>(bottom, static_cast<std::int64_t>(dstRect.top) - origin.y + b.height);
  };
  if (needSource) limit(*src, srcOrigin);
  if (masked) limit(*mask, maskOrigin);
  if (left >= right || top >= bottom) return true;
  const Region visible = Visible(dst, Region(RECTL{static_cast<LONG>(left), static_cast<LONG>(top),
                                                   static_cast<LONG>(right), static_cast<LONG>(bottom)}),
                                 clip);

  // A source or mask in the destination's own bits would be read after this blit overwrote
  // them: read from a copy taken before.
  Bitmap srcCopy, maskCopy;
  if (needSource && Overlaps(*src, dst)) {
    srcCopy = Snapshot(*src);
    if (srcCopy.Empty()) return false;
    src = &srcCopy;
  }
  if (masked && Overlaps(*mask, dst)) {
    maskCopy = Snapshot(*mask);
    if (maskCopy.Empty()) return false;
    mask = &maskCopy;
  }
  Xlate translate = xlate;
  if (needSource && !translate) translate = MakeXlate(*src, dst, paint.textColor, paint.backColor);
  std::optional<BrushSource> pattern;
  if (needPattern) pattern.emplace(*brush, paint, dst);
  const std::uint32_t depth = DepthMask(dst);
  for (const RECTL& r : visible.Rects()) {
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        std::uint8_t rop = fore;
        if (masked && (mask->Pixel(x - dstRect.left + maskOrigin.x, y - dstRect.top + maskOrigin.y) & 1) == 0) rop = back;
        std::uint32_t s = 0, p = 0;
        if (UsesSource(rop)) s = translate(src->Pixel(x - dstRect.left + srcOrigin.x, y - dstRect.top + srcOrigin.y));
        if (UsesPattern(rop)) {
          const auto value = pattern->At(x, y);
          // A hatch's transparent gap leaves the destination as it is.
          if (!value) continue;
          p = *value;
        }
        dst.SetPixel(x, y, Rop3(rop, dst.Pixel(x, y), s, p) & depth);
      }
    }
  }
  return true;
}

}  // namespace lumo::platform::raster
