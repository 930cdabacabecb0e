// Regions as banded rectangles: construction, the combine operations, and queries.
#include <algorithm>

#include "raster/region_builder.h"

namespace lumo::platform::raster {

namespace {

std::vector<Span> MergeSpans(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end());
  std::vector<Span> out;
  for (const Span& s : spans) {
    if (s.first >= s.second) continue;
    if (!out.empty() && s.first <= out.back().second) {
      out.back().second = std::max(out.back().second, s.second);
    } else {
      out.push_back(s);
    }
  }
  return out;
}

bool Keep(Region::Op op, bool inA, bool inB) {
  switch (op) {
    case Region::Op::kAnd:
      return inA && inB;
    case Region::Op::kOr:
      return inA || inB;
    case Region::Op::kXor:
      return inA != inB;
    case Region::Op::kDiff:
      return inA && !inB;
    case Region::Op::kCopy:
      return inA;
  }
  return false;
}

// The spans of a band where op keeps the pixels of a and b.
std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, Region::Op op) {
  std::vector<int> xs;
  for (const Span& s : a) xs.insert(xs.end(), {s.first, s.second});
  for (const Span& s : b) xs.insert(xs.end(), {s.first, s.second});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<Span> out;
  std::size_t ia = 0, ib = 0;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    const int x = xs[i];
    while (ia < a.size() && a[ia].second <= x) ++ia;
    while (ib < b.size() && b[ib].second <= x) ++ib;
    const bool inA = ia < a.size() && a[ia].first <= x;
    const bool inB = ib < b.size() && b[ib].first <= x;
    if (!Keep(op, inA, inB)) continue;
    if (!out.empty() && out.back().second == x) {
      out.back().second = xs[i + 1];
    } else {
      out.emplace_back(x, xs[i + 1]);
    }
  }
  return out;
}

}  // namespace

void RegionBuilder::AddBand(int top, int bottom, std::vector<Span> spans) {
  if (top >= bottom) return;
  spans = MergeSpans(std::move(spans));
  if (spans.empty()) return;
  if (!rects_.empty() && rects_.back().bottom == top && spans == lastSpans_) {
    for (std::size_t i = lastBand_; i < rects_.size(); ++i) rects_[i].bottom = bottom;
    return;
  }
  lastBand_ = rects_.size();
  for (const Span& s : spans) rects_.push_back(RECTL{s.first, top, s.second, bottom});
  lastSpans_ = std::move(spans);
}

Region RegionBuilder::Finish() {
  Region r;
  r.rects_ = std::move(rects_);
  rects_.clear();
  lastSpans_.clear();
  lastBand_ = 0;
  return r;
}

std::vector<Span> SpansAt(const Region& region, int y) {
  const std::vector<RECTL>& rects = region.Rects();
  // Bands are sorted by top; the first rectangle whose bottom lies below y starts the band.
  auto it = std::partition_point(rects.begin(), rects.end(), [y](const RECTL& r) { return r.bottom <= y; });
  std::vector<Span> spans;
  for (; it != rects.end() && it->top <= y; ++it) spans.emplace_back(it->left, it->right);
  return spans;
}

void AddBandEdges(const Region& region, std::vector<int>& edges) {
  for (const RECTL& r : region.Rects()) edges.insert(edges.end(), {static_cast<int>(r.top), static_cast<int>(r.bottom)});
}

Region::Region(const RECTL& rect) {
  if (rect.left < rect.right && rect.top < rect.bottom) rects_.push_back(rect);
}

Region Region::Combine(const Region& a, const Region& b, Op op) {
  if (op == Op::kCopy) return a;
  std::vector<int> edges;
  AddBandEdges(a, edges);
  AddBandEdges(b, edges);
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  RegionBuilder builder;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    builder.AddBand(edges[i], edges[i + 1], CombineSpans(SpansAt(a, edges[i]), SpansAt(b, edges[i]), op));
  }
  return builder.Finish();
}

RECTL Region::Bounds() const {
  if (rects_.empty()) return RECTL{0, 0, 0, 0};
  RECTL bounds = rects_.front();
  for (const RECTL& r : rects_) {
    bounds.left = std::min(bounds.left, r.left);
    bounds.right = std::max(bounds.right, r.right);
  }
  bounds.bottom = rects_.back().bottom;
  return bounds;
}

bool Region::Contains(int x, int y) const {
  auto it = std::partition_point(rects_.begin(), rects_.end(), [y](const RECTL& r) { return r.bottom <= y; });
  for (; it != rects_.end() && it->top <= y; ++it) {
    if (x >= it->left && x < it->right) return true;
  }
  return false;
}

void Region::Offset(int dx, int dy) {
  for (RECTL& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

bool Region::operator==(const Region& other) const {
  return std::equal(rects_.begin(), rects_.end(), other.rects_.begin(), other.rects_.end(),
                    [](const RECTL& a, const RECTL& b) {
                      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
                    });
}

}  // namespace lumo::platform::raster
