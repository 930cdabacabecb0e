// Path objects: a path's figures handed out as PATHDATA runs (the start point and its lines, or
// Bezier control points, each run one kind), their bounds in 28.4, and the paths the engine
// makes for a driver to delete.
#include <algorithm>
#include <new>

#include "engine/eng_objects.h"

namespace lumo::platform::detail {
namespace {

constexpr ULONG kPathMagic = 0x48544150;  // "PATH"
constexpr ULONG kPathTag = 0x68747061;    // engine block tag of deletable paths

POINTFIX ToPointFix(const raster::PointFix& p) { return POINTFIX{p.x, p.y}; }

}  // namespace

PathObject::PathObject(raster::Path path, bool ellipse) : PATHOBJ{}, path_(std::move(path)), magic_(kPathMagic) {
  ULONG curves = 0;
  bool beziers = false;
  for (const raster::Figure& figure : path_.figures) {
    curves += static_cast<ULONG>(figure.segments.size());
    for (const raster::Segment& segment : figure.segments) beziers = beziers || segment.bezier;
  }
  fl = (beziers ? PO_BEZIERS : 0) | (ellipse ? PO_ELLIPSE : 0);
  cCurves = curves;
  RegisterEngineObject(static_cast<PATHOBJ*>(this), magic_);
}

PathObject::~PathObject() { UnregisterEngineObject(static_cast<PATHOBJ*>(this)); }

PathObject* PathObject::From(PATHOBJ* ppo) {
  return IsEngineObject(ppo, kPathMagic) ? static_cast<PathObject*>(ppo) : nullptr;
}

void PathEnumeration::Start(PathObject& path) {
  path.figure_ = 0;
  path.segment_ = 0;
  path.run_.clear();
}

BOOL PathEnumeration::Next(PathObject& path, PATHDATA* data) {
  const std::vector<raster::Figure>& figures = path.path_.figures;
  path.run_.clear();
  data->flags = 0;
  data->count = 0;
  data->pptfx = nullptr;
  if (path.figure_ >= figures.size()) return FALSE;
  const raster::Figure& figure = figures[path.figure_];
  const std::vector<raster::Segment>& segments = figure.segments;
  FLONG flags = 0;
  if (path.segment_ == 0) {
    // Every figure starts its own style run, as separate polylines do.
    flags |= PD_BEGINSUBPATH | PD_RESETSTYLE;
    path.run_.push_back(ToPointFix(figure.start));
  }
  if (path.segment_ < segments.size()) {
    const bool bezier = segments[path.segment_].bezier;
    if (bezier) flags |= PD_BEZIERS;
    for (; path.segment_ < segments.size() && segments[path.segment_].bezier == bezier; ++path.segment_) {
      const raster::Segment& segment = segments[path.segment_];
      for (int i = 0; i < (bezier ? 3 : 1); ++i) path.run_.push_back(ToPointFix(segment.p[i]));
    }
  }
  if (path.segment_ >= segments.size()) {
    flags |= PD_ENDSUBPATH;
    if (figure.closed) flags |= PD_CLOSEFIGURE;
    ++path.figure_;
    path.segment_ = 0;
  }
  data->flags = flags;
  data->count = static_cast<ULONG>(path.run_.size());
  data->pptfx = path.run_.data();
  return path.figure_ < figures.size() ? TRUE : FALSE;
}

RECTFX PathEnumeration::Bounds(const PathObject& path) {
  bool any = false;
  RECTFX bounds{0, 0, 0, 0};
  auto take = [&](const raster::PointFix& p) {
    if (!any) {
      bounds = RECTFX{p.x, p.y, p.x, p.y};
      any = true;
      return;
    }
    bounds.xLeft = std::min(bounds.xLeft, p.x);
    bounds.yTop = std::min(bounds.yTop, p.y);
    bounds.xRight = std::max(bounds.xRight, p.x);
    bounds.yBottom = std::max(bounds.yBottom, p.y);
  };
  for (const raster::Figure& figure : path.path_.figures) {
    take(figure.start);
    for (const raster::Segment& segment : figure.segments) {
      for (int i = 0; i < (segment.bezier ? 3 : 1); ++i) take(segment.p[i]);
    }
  }
  return bounds;
}

PathObject* PathEnumeration::CreateDeletable(raster::Path path) {
  // An engine block, so that a driver that never deletes the path shows up in the live count.
  void* block = EngAllocMem(0, sizeof(PathObject), kPathTag);
  if (block == nullptr) return nullptr;
  auto* object = new (block) PathObject(std::move(path));
  object->deletable_ = true;
  return object;
}

bool PathEnumeration::Delete(PATHOBJ* ppo) {
  PathObject* path = PathObject::From(ppo);
  if (path == nullptr || !path->deletable_) return false;
  path->~PathObject();
  EngFreeMem(path);
  return true;
}

}  // namespace lumo::platform::detail
