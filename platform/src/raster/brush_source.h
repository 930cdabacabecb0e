// The value a brush paints at a device pixel, in the destination's format: solid colours,
// hatches with their gaps, and tiled patterns, all aligned to the brush origin.
#pragma once

#include <optional>

#include "raster/raster.h"

namespace lumo::platform::raster {

class BrushSource {
 public:
  BrushSource(const Brush& brush, const Paint& paint, const Bitmap& dst);
  // The brush's value at (x, y); nothing where the brush leaves the destination alone (a
  // null brush, a transparent hatch gap).
  std::optional<std::uint32_t> At(int x, int y) const;
  bool Paints() const { return kind_ != BrushKind::kNull; }

 private:
  BrushKind kind_;
  std::uint32_t fore_ = 0, back_ = 0;
  bool opaque_ = true;
  std::array<std::uint8_t, 8> hatch_{};
  const Bitmap* pattern_ = nullptr;
  Xlate xlate_;
  POINTL origin_;
};

// The pixel mask of the destination's depth (ROP results keep only these bits).
std::uint32_t DepthMask(const Bitmap& b);
// The part of the region inside the bitmap and the clip.
Region Visible(const Bitmap& dst, const Region& area, const Region& clip);

}  // namespace lumo::platform::raster
