// Small bitmaps as text, so that a failing raster test shows the picture it got.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "raster/raster.h"

namespace lumo::testing {

// One line per row; each pixel's stored value as the character the legend gives it ('?' when
// it gives none). The default legend: '.' for 0, '#' for 1.
inline std::string Ascii(const platform::raster::Bitmap& b, const std::map<std::uint32_t, char>& legend = {{0, '.'}, {1, '#'}}) {
  std::string out;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const auto it = legend.find(b.Pixel(x, y));
      out += it == legend.end() ? '?' : it->second;
    }
    out += '\n';
  }
  return out;
}

// The rows joined as Ascii prints them.
inline std::string Rows(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& r : rows) out += r + '\n';
  return out;
}

// A region drawn into a mono bitmap of the given size.
inline std::string Ascii(const platform::raster::Region& region, int width, int height) {
  platform::raster::Bitmap b = platform::raster::Bitmap::Create(width, height, 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) b.SetPixel(x, y, region.Contains(x, y) ? 1 : 0);
  }
  return Ascii(b);
}

}  // namespace lumo::testing
