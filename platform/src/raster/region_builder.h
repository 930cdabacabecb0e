// Builds a region band by band, top to bottom, keeping the one form every region has: bands of
// equal top and bottom, spans sorted and apart, and equal neighbouring bands merged, so two
// regions of the same pixels hold the same rectangles.
#pragma once

#include <utility>
#include <vector>

#include "raster/raster.h"

namespace lumo::platform::raster {

// A half-open run of pixels [first, second) in one band.
using Span = std::pair<int, int>;

class RegionBuilder {
 public:
  // Adds the band [top, bottom) with the spans (sorted; touching or overlapping ones are
  // merged); bands must come in increasing order and must not overlap.
  void AddBand(int top, int bottom, std::vector<Span> spans);
  Region Finish();

 private:
  std::vector<RECTL> rects_;
  std::size_t lastBand_ = 0;  // index of the first rectangle of the last band
  std::vector<Span> lastSpans_;
};

// The spans of the region's band that holds row y (empty when no band does).
std::vector<Span> SpansAt(const Region& region, int y);
// Every row where a band of the region starts or ends, sorted, without repeats.
void AddBandEdges(const Region& region, std::vector<int>& edges);

// Region::FromPolygons and PathRegion limited to the rows from rows->top to rows->bottom (all
// rows when null), so a fill clipped to a page never walks the rows of a shape far outside it.
Region PolygonRegion(std::span<const PointFix> points, std::span<const int> counts, bool winding, const RECTL* rows);
Region PathRegionWithin(const Path& path, bool winding, const RECTL* rows);

}  // namespace lumo::platform::raster
