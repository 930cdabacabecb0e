// Clip objects: a region's complexity and bounds as the driver sees them, its rectangles in the
// four enumeration orders, and the region as closed rectangular figures.
#include <algorithm>
#include <cstddef>

#include "engine/eng_objects.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

constexpr ULONG kClipMagic = 0x50494C43;  // "CLIP"

// Rectangles of one band (equal top) start at `first` and end before the returned index.
std::size_t BandEnd(const std::vector<RECTL>& rects, std::size_t first) {
  std::size_t end = first;
  while (end < rects.size() && rects[end].top == rects[first].top) ++end;
  return end;
}

// The region's rectangles (bands top to bottom, left to right inside a band) in a direction.
std::vector<RECTL> Ordered(const std::vector<RECTL>& rects, ULONG direction) {
  const bool leftward = direction == CD_LEFTDOWN || direction == CD_LEFTUP;
  const bool upward = direction == CD_RIGHTUP || direction == CD_LEFTUP;
  std::vector<std::vector<RECTL>> bands;
  for (std::size_t first = 0; first < rects.size();) {
    const std::size_t end = BandEnd(rects, first);
    bands.emplace_back(rects.begin() + static_cast<std::ptrdiff_t>(first), rects.begin() + static_cast<std::ptrdiff_t>(end));
    if (leftward) std::reverse(bands.back().begin(), bands.back().end());
    first = end;
  }
  if (upward) std::reverse(bands.begin(), bands.end());
  std::vector<RECTL> ordered;
  ordered.reserve(rects.size());
  for (const auto& band : bands) ordered.insert(ordered.end(), band.begin(), band.end());
  return ordered;
}

bool SameRect(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

ClipObject::ClipObject(const RECTL& surface) : CLIPOBJ{}, region_(surface), magic_(kClipMagic) {
  iDComplexity = DC_TRIVIAL;
  iFComplexity = FC_RECT;
  iMode = TC_RECTANGLES;
  rclBounds = surface;
  order_.assign(1, surface);
  RegisterEngineObject(static_cast<CLIPOBJ*>(this), magic_);
}

ClipObject::ClipObject(const raster::Region& region, const RECTL& surface)
    : CLIPOBJ{}, region_(region), magic_(kClipMagic) {
  Classify(surface);
  RegisterEngineObject(static_cast<CLIPOBJ*>(this), magic_);
}

ClipObject::~ClipObject() { UnregisterEngineObject(static_cast<CLIPOBJ*>(this)); }

void ClipObject::Classify(const RECTL& surface) {
  iMode = TC_RECTANGLES;
  const std::vector<RECTL>& rects = region_.Rects();
  if (rects.size() == 1 && SameRect(rects[0], surface)) {
    iDComplexity = DC_TRIVIAL;
    iFComplexity = FC_RECT;
    rclBounds = surface;
    order_ = rects;
    return;
  }
  // An empty region is one empty rectangle: nothing is visible, and a driver that takes the
  // bounds as the clip draws nothing.
  RECTL bounds{0, 0, 0, 0};
  if (!rects.empty()) {
    bounds = rects.front();
    for (const RECTL& r : rects) {
      bounds.left = std::min(bounds.left, r.left);
      bounds.top = std::min(bounds.top, r.top);
      bounds.right = std::max(bounds.right, r.right);
      bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
  }
  rclBounds = bounds;
  iDComplexity = rects.size() <= 1 ? DC_RECT : DC_COMPLEX;
  iFComplexity = rects.size() <= 1 ? FC_RECT : rects.size() <= 4 ? FC_RECT4 : FC_COMPLEX;
  order_ = rects;
}

ClipObject* ClipObject::From(CLIPOBJ* pco) {
  return IsEngineObject(pco, kClipMagic) ? static_cast<ClipObject*>(pco) : nullptr;
}

ULONG ClipEnumeration::Start(ClipObject& clip, ULONG direction, ULONG limit) {
  const std::vector<RECTL> rects =
      clip.iDComplexity == DC_TRIVIAL ? std::vector<RECTL>{clip.rclBounds} : clip.region_.Rects();
  clip.direction_ = direction;
  clip.limit_ = limit;
  clip.order_ = Ordered(rects, direction);
  clip.next_ = 0;
  const auto count = static_cast<ULONG>(clip.order_.size());
  return count <= limit ? count : DDI_ERROR;
}

BOOL ClipEnumeration::Next(ClipObject& clip, ULONG bytes, ULONG* buffer) {
  constexpr std::size_t kHeader = offsetof(ENUMRECTS, arcl);
  // A buffer without room for one rectangle would make a caller that loops while TRUE spin
  // forever: it ends the enumeration with an error instead.
  if (bytes < kHeader + sizeof(RECTL)) {
    if (bytes >= sizeof(ULONG)) *buffer = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* out = reinterpret_cast<ENUMRECTS*>(buffer);
  const std::size_t room = (bytes - kHeader) / sizeof(RECTL);
  const std::size_t remaining = clip.order_.size() - std::min(clip.next_, clip.order_.size());
  const std::size_t batch = std::min(room, remaining);
  for (std::size_t i = 0; i < batch; ++i) out->arcl[i] = clip.order_[clip.next_ + i];
  out->c = static_cast<ULONG>(batch);
  clip.next_ += batch;
  return clip.next_ < clip.order_.size() ? TRUE : FALSE;
}

PATHOBJ* ClipEnumeration::AsPath(const ClipObject& clip) {
  const std::vector<RECTL> rects =
      clip.iDComplexity == DC_TRIVIAL ? std::vector<RECTL>{clip.rclBounds} : clip.region_.Rects();
  raster::Path path;
  path.figures.reserve(rects.size());
  for (const RECTL& r : rects) {
    // Traced from the lower left corner right, then up: the direction in which a rectangle
    // is recognised as one and sent whole.
    raster::Figure figure;
    figure.start = {raster::ToFix(r.left), raster::ToFix(r.bottom)};
    const raster::PointFix corners[3] = {{raster::ToFix(r.right), raster::ToFix(r.bottom)},
                                         {raster::ToFix(r.right), raster::ToFix(r.top)},
                                         {raster::ToFix(r.left), raster::ToFix(r.top)}};
    for (const raster::PointFix& corner : corners) {
      raster::Segment segment;
      segment.p[0] = corner;
      figure.segments.push_back(segment);
    }
    figure.closed = true;
    path.figures.push_back(std::move(figure));
  }
  return PathEnumeration::CreateDeletable(std::move(path));
}

}  // namespace lumo::platform::detail
