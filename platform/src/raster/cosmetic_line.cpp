// Cosmetic lines, stepped along the major axis with the minor axis rounded at each step.
#include "raster/cosmetic_line.h"

#include <algorithm>
#include <cstdlib>

namespace lumo::platform::raster {

namespace {

// floor(a / b) for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

}  // namespace

int LinePixel(std::int32_t fix) { return static_cast<int>(FloorDiv(static_cast<std::int64_t>(fix) + 8, 16)); }

std::int64_t CosmeticSegment(PointFix a, PointFix b, const RECTL& window,
                             const std::function<void(int, int, std::int64_t)>& plot) {
  const std::int64_t x0 = LinePixel(a.x), y0 = LinePixel(a.y), x1 = LinePixel(b.x), y1 = LinePixel(b.y);
  const std::int64_t dx = x1 - x0, dy = y1 - y0;
  const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const bool xMajor = adx >= ady;
  const std::int64_t steps = std::max(adx, ady);
  // The steps whose major coordinate falls inside the window.
  const std::int64_t start = xMajor ? x0 : y0;
  const std::int64_t direction = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const std::int64_t low = xMajor ? window.left : window.top, high = xMajor ? window.right : window.bottom;
  std::int64_t first = 0, last = steps;
  if (direction > 0) {
    first = std::max<std::int64_t>(first, low - start);
    last = std::min<std::int64_t>(last, high - start);
  } else {
    first = std::max<std::int64_t>(first, start - (high - 1));
    last = std::min<std::int64_t>(last, start - low + 1);
  }
  for (std::int64_t i = first; i < last; ++i) {
    // The minor coordinate is the nearest to the true line, halves rounded up.
    if (xMajor) {
      const std::int64_t y = y0 + FloorDiv(2 * i * dy + adx, 2 * adx);
      plot(static_cast<int>(x0 + direction * i), static_cast<int>(y), i);
    } else {
      const std::int64_t x = x0 + FloorDiv(2 * i * dx + ady, 2 * ady);
      plot(static_cast<int>(x), static_cast<int>(y0 + direction * i), i);
    }
  }
  return steps;
}

}  // namespace lumo::platform::raster
