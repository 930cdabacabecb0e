// Placeholder bodies of the software raster until it is built: every operation draws nothing.
#include "raster/raster.h"

namespace lumo::platform::raster {

Bitmap Bitmap::Create(int, int, int) { return {}; }
Bitmap Bitmap::View(int width, int height, int bpp, std::uint8_t* scan0, std::ptrdiff_t stride) {
  Bitmap b;
  b.width = width;
  b.height = height;
  b.bpp = bpp;
  b.scan0 = scan0;
  b.stride = stride;
  return b;
}
std::size_t Bitmap::DibStride(int, int) { return 0; }
std::uint32_t Bitmap::Pixel(int, int) const { return 0; }
void Bitmap::SetPixel(int, int, std::uint32_t) {}
Rgb Bitmap::ToRgb(std::uint32_t) const { return 0; }
std::uint32_t Bitmap::FromRgb(Rgb) const { return 0; }
Xlate MakeXlate(const Bitmap&, const Bitmap&, Rgb, Rgb) { return [](std::uint32_t v) { return v; }; }
Region::Region(const RECTL&) {}
Region Region::FromPolygons(std::span<const PointFix>, std::span<const int>, bool) { return {}; }
Region Region::Combine(const Region&, const Region&, Op) { return {}; }
RECTL Region::Bounds() const { return {}; }
bool Region::Contains(int, int) const { return false; }
void Region::Offset(int, int) {}
bool Path::HasBeziers() const { return false; }
RECTL Path::BoundsFix() const { return {}; }
Path Flatten(const Path& path) { return path; }
Region PathRegion(const Path&, bool) { return {}; }
std::array<std::uint8_t, 8> HatchPattern(int) { return {}; }
void FillRegion(Bitmap&, const Region&, const Brush&, const Paint&, const Region&) {}
void FillPath(Bitmap&, const Path&, bool, const Brush&, const Paint&, const Region&) {}
void StrokePath(Bitmap&, const Path&, Pen&, const Paint&, const Region&) {}
Path WidenPath(const Path&, const Pen&) { return {}; }
bool BitBlt(Bitmap&, const RECTL&, const Bitmap*, POINTL, const Bitmap*, POINTL, const Brush*, const Paint&,
            std::uint32_t, const Region&, const Xlate&) {
  return false;
}
bool StretchBlt(Bitmap&, const RECTL&, const Bitmap&, const RECTL&, const Bitmap*, POINTL, const Brush*,
                const Paint&, std::uint32_t, StretchMode, const Region&, const Xlate&) {
  return false;
}
std::uint32_t Rop2(int, std::uint32_t dst, std::uint32_t) { return dst; }
std::uint32_t Rop3(std::uint8_t, std::uint32_t dst, std::uint32_t, std::uint32_t) { return dst; }
bool WritePng(const Bitmap&, const std::string&, std::string*) { return false; }

}  // namespace lumo::platform::raster
