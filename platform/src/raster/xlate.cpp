// Colour translation between bitmap formats, with GDI's rules for monochrome bitmaps.
#include "raster/raster.h"

namespace lumo::platform::raster {

namespace {

bool SameFormat(const Bitmap& a, const Bitmap& b) {
  return a.bpp == b.bpp && a.palette == b.palette && a.redMask == b.redMask && a.greenMask == b.greenMask &&
         a.blueMask == b.blueMask;
}

// The format of a bitmap without its bits, for a translation to keep.
Bitmap FormatOf(const Bitmap& b) {
  Bitmap f;
  f.bpp = b.bpp;
  f.palette = b.palette;
  f.redMask = b.redMask;
  f.greenMask = b.greenMask;
  f.blueMask = b.blueMask;
  return f;
}

}  // namespace

Xlate MakeXlate(const Bitmap& src, const Bitmap& dst, Rgb textColor, Rgb backColor, bool colorTable) {
  // Between two monochrome bitmaps the bits pass unchanged, whatever their palettes say.
  if ((src.bpp == 1 && dst.bpp == 1 && !colorTable) || SameFormat(src, dst)) {
    return [](std::uint32_t v) { return v; };
  }
  if (src.bpp == 1 && !colorTable) {
    const std::uint32_t zero = dst.FromRgb(textColor), one = dst.FromRgb(backColor);
    return [zero, one](std::uint32_t v) { return (v & 1) ? one : zero; };
  }
  if (src.bpp <= 8) {
    // An indexed source: one lookup per palette entry, computed once.
    std::vector<std::uint32_t> table(std::size_t{1} << src.bpp);
    for (std::size_t i = 0; i < table.size(); ++i) {
      const Rgb color = src.ToRgb(static_cast<std::uint32_t>(i));
      table[i] = dst.bpp == 1 ? (color == (backColor & 0x00FFFFFF) ? 1u : 0u) : dst.FromRgb(color);
    }
    return [table = std::move(table)](std::uint32_t v) { return v < table.size() ? table[v] : table[0]; };
  }
  if (dst.bpp == 1) {
    // The background colour is matched as the source stores it, so a colour the format cannot
    // hold exactly still matches the pixels it would be drawn as.
    const std::uint32_t back = src.FromRgb(backColor);
    const std::uint32_t bits = src.FromRgb(0x00FFFFFF);
    return [back, bits](std::uint32_t v) { return (v & bits) == back ? 1u : 0u; };
  }
  return [from = FormatOf(src), to = FormatOf(dst)](std::uint32_t v) { return to.FromRgb(from.ToRgb(v)); };
}

}  // namespace lumo::platform::raster
