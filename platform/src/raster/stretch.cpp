// Stretched blits: the source is resampled to the destination's size (nearest pixel by
// centres; shrinking under BLACKONWHITE or WHITEONBLACK ANDs or ORs the pixels it drops, under
// HALFTONE averages the colours of sources of more than one bit),
// flipped where one rectangle is reversed, then combined like an unstretched blit.
#include <algorithm>

#include "raster/brush_source.h"

namespace lumo::platform::raster {

namespace {

struct Axis {
  std::int64_t srcStart = 0, srcSize = 0, dstSize = 0;
  bool flip = false;

  // The source pixels [first, last) that destination pixel i takes.
  std::pair<std::int64_t, std::int64_t> Range(std::int64_t i, bool combine) const {
    std::int64_t first, last;
    if (dstSize < srcSize && combine) {
      first = i * srcSize / dstSize;
      last = (i + 1) * srcSize / dstSize;
    } else {
      first = (2 * i + 1) * srcSize / (2 * dstSize);  // the pixel under the centre
      last = first + 1;
    }
    if (flip) {
      const std::int64_t f = srcSize - last, l = srcSize - first;
      first = f;
      last = l;
    }
    return {srcStart + first, srcStart + last};
  }
};

// Puts a rectangle in order, saying whether it was reversed along each axis.
RECTL Ordered(const RECTL& r, bool* flipX, bool* flipY) {
  RECTL o = r;
  *flipX = r.right < r.left;
  *flipY = r.bottom < r.top;
  if (*flipX) std::swap(o.left, o.right);
  if (*flipY) std::swap(o.top, o.bottom);
  return o;
}

// The part [first, last) of the destination's pixels, resampled from `from`.
Bitmap Resample(const Bitmap& from, const Axis& ax, const Axis& ay, const RECTL& part, StretchMode mode) {
  Bitmap out = Bitmap::Create(part.right - part.left, part.bottom - part.top, from.bpp);
  if (out.Empty()) return out;
  out.palette = from.palette;
  out.redMask = from.redMask;
  out.greenMask = from.greenMask;
  out.blueMask = from.blueMask;
  // Averaging two levels back into one bit would need a dither to mean anything: a one-bit
  // source keeps the pixel under the centre, as COLORONCOLOR does.
  const bool average = mode == StretchMode::kHalftone && from.bpp > 1;
  const bool combine = mode == StretchMode::kAnd || mode == StretchMode::kOr || average;
  for (int y = 0; y < out.height; ++y) {
    const auto [y0, y1] = ay.Range(part.top + y, combine);
    for (int x = 0; x < out.width; ++x) {
      const auto [x0, x1] = ax.Range(part.left + x, combine);
      std::uint32_t value = mode == StretchMode::kAnd ? 0xFFFFFFFFu : 0;
      if (!combine || (x1 - x0) * (y1 - y0) == 1) {
        value = from.Pixel(static_cast<int>(x0), static_cast<int>(y0));
      } else if (average) {
        // Each channel's mean over the pixels this one stands for, rounded to the nearest.
        std::uint64_t sum[3] = {0, 0, 0};
        for (std::int64_t sy = y0; sy < y1; ++sy) {
          for (std::int64_t sx = x0; sx < x1; ++sx) {
            const Rgb c = from.PixelRgb(static_cast<int>(sx), static_cast<int>(sy));
            for (int k = 0; k < 3; ++k) sum[k] += (c >> (8 * k)) & 0xFF;
          }
        }
        const std::uint64_t n = static_cast<std::uint64_t>((x1 - x0) * (y1 - y0));
        Rgb mean = 0;
        for (int k = 0; k < 3; ++k) mean |= static_cast<Rgb>((sum[k] + n / 2) / n) << (8 * k);
        value = from.FromRgb(mean);
      } else {
        for (std::int64_t sy = y0; sy < y1; ++sy) {
          for (std::int64_t sx = x0; sx < x1; ++sx) {
            const std::uint32_t v = from.Pixel(static_cast<int>(sx), static_cast<int>(sy));
            value = mode == StretchMode::kAnd ? value & v : value | v;
          }
        }
      }
      out.SetPixel(x, y, value);
    }
  }
  return out;
}

}  // namespace

bool StretchBlt(Bitmap& dst, const RECTL& dstRect, const Bitmap& src, const RECTL& srcRect, const Bitmap* mask,
                POINTL maskOrigin, const Brush* brush, const Paint& paint, std::uint32_t rop4, StretchMode mode,
                const Region& clip, const Xlate& xlate) {
  bool dFlipX, dFlipY, sFlipX, sFlipY;
  const RECTL d = Ordered(dstRect, &dFlipX, &dFlipY);
  const RECTL s = Ordered(srcRect, &sFlipX, &sFlipY);
  if (dst.Empty() || src.Empty()) return false;
  const Axis ax{s.left, static_cast<std::int64_t>(s.right) - s.left, static_cast<std::int64_t>(d.right) - d.left,
                dFlipX != sFlipX};
  const Axis ay{s.top, static_cast<std::int64_t>(s.bottom) - s.top, static_cast<std::int64_t>(d.bottom) - d.top,
                dFlipY != sFlipY};
  if (ax.srcSize == 0 || ay.srcSize == 0 || ax.dstSize == 0 || ay.dstSize == 0) return true;

  // Resample only the destination pixels that can show: inside the bitmap and the clip.
  const Region visible = Visible(dst, Region(d), clip);
  if (visible.Empty()) return true;
  const RECTL bounds = visible.Bounds();
  const RECTL part{bounds.left - d.left, bounds.top - d.top, bounds.right - d.left, bounds.bottom - d.top};
  const Bitmap stretched = Resample(src, ax, ay, part, mode);
  if (stretched.Empty()) return false;
  Bitmap stretchedMask;
  if (mask != nullptr && !mask->Empty()) {
    // The mask covers the source rectangle and stretches with it, one mask bit per source pixel.
    const Axis mx{maskOrigin.x, ax.srcSize, ax.dstSize, ax.flip};
    const Axis my{maskOrigin.y, ay.srcSize, ay.dstSize, ay.flip};
    stretchedMask = Resample(*mask, mx, my, part, StretchMode::kDelete);
    if (stretchedMask.Empty()) return false;
  }
  // The stretched source keeps the source's format, so the source's translation still applies.
  const Xlate translate = xlate ? xlate : MakeXlate(src, dst, paint.textColor, paint.backColor);
  return BitBlt(dst, bounds, &stretched, POINTL{0, 0}, stretchedMask.Empty() ? nullptr : &stretchedMask,
                POINTL{0, 0}, brush, paint, rop4, clip, translate);
}

}  // namespace lumo::platform::raster
