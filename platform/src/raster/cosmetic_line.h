// One-pixel lines: each segment runs from its first pixel up to, not including, its last.
#pragma once

#include <functional>

#include "raster/raster.h"

namespace lumo::platform::raster {

// The pixel a 28.4 line point falls on (pixel x covers x - 0.5 up to x + 0.5 for lines).
int LinePixel(std::int32_t fix);
// Calls plot(x, y, i) for the pixels of the segment from a to b (28.4) but the last, i counting
// pixels from the first; only pixels whose major coordinate lies inside window are visited, so a
// far-reaching line costs no more than the window. Returns the segment's pixel count.
std::int64_t CosmeticSegment(PointFix a, PointFix b, const RECTL& window,
                             const std::function<void(int, int, std::int64_t)>& plot);

}  // namespace lumo::platform::raster
