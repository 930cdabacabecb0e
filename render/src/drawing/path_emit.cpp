// Paths as PCL XL path operators: each subpath of the engine's PATHOBJ (or of a flat copy of
// one) becomes SetCursor, LinePath, BezierPath and CloseSubPath, with whole rectangles sent as
// RectanglePath and, for clip paths, one-pixel staircase steps straightened.
#include <algorithm>
#include <vector>

#include "device/pdev_access.h"
#include "drawing/drawing.h"
#include "win32/kernel.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

constexpr WORD kSettingStaircaseFix = 453;
constexpr WORD kSettingStaircaseWide = 454;

POINTL Pixel(const POINTFIX& p) { return POINTL{p.x >> 4, p.y >> 4}; }

bool Closed(FLONG flags) { return (flags & PD_ENDSUBPATH) && (flags & PD_CLOSEFIGURE); }

// Four corners traced right then up, or left then down (y grows downwards): the two directions
// in which a closed four-point subpath is sent as one RectanglePath.
bool IsTracedRectangle(const POINTFIX* p) {
  const bool axisAligned = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  if (!axisAligned) return false;
  return (p[1].x > p[0].x && p[2].y < p[1].y) || (p[1].x < p[0].x && p[2].y > p[1].y);
}

// Replaces each one-pixel step longer than the threshold along the other axis by two
// axis-parallel segments through a corner.
std::vector<POINTL> StraightenSteps(const std::vector<POINTL>& points, LONG threshold) {
  std::vector<POINTL> out;
  if (points.empty()) return out;
  out.push_back(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const POINTL a = points[i - 1];
    const POINTL b = points[i];
    const LONGLONG dx = static_cast<LONGLONG>(b.x) - a.x;
    const LONGLONG dy = static_cast<LONGLONG>(b.y) - a.y;
    if ((dx == 1 || dx == -1) && (dy > threshold || dy < -threshold)) {
      const POINTL& left = a.x < b.x ? a : b;
      out.push_back(POINTL{std::max(a.x, b.x), left.y});
    } else if ((dy == 1 || dy == -1) && (dx > threshold || dx < -threshold)) {
      out.push_back(dy > 0 ? POINTL{a.x, b.y} : POINTL{b.x, a.y});
    }
    out.push_back(b);
  }
  return out;
}

// The runs of a path, from the engine's object or from flat records.
class RunSource {
 public:
  RunSource(PATHOBJ* path, const FlatSubpath* records, DWORD count) : path_(path), records_(records), count_(count) {
    if (path_ != nullptr) PATHOBJ_vEnumStart(path_);
  }
  bool Next(PATHDATA* run) {
    if (path_ != nullptr) {
      if (done_) return false;
      done_ = !PATHOBJ_bEnum(path_, run);
      return run->count != 0 || !done_;
    }
    if (index_ >= count_) return false;
    const FlatSubpath& record = records_[index_++];
    *run = PATHDATA{record.flags, record.pointCount, record.points};
    return true;
  }

 private:
  PATHOBJ* path_;
  const FlatSubpath* records_;
  DWORD count_;
  DWORD index_ = 0;
  bool done_ = false;
};

}  // namespace

void NormalizeRect(RECTL* out, LONG x0, LONG y0, LONG x1, LONG y1) {
  *out = RECTL{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

bool PathIsRectangle(PATHOBJ* path, RECTL* box) {
  PATHOBJ_vEnumStart(path);
  PATHDATA run{};
  // Only a path that is this one subpath: a second subpath would be lost by the short cut.
  if (PATHOBJ_bEnum(path, &run)) return false;
  if (!(run.flags & PD_BEGINSUBPATH) || !Closed(run.flags) || (run.flags & PD_BEZIERS)) return false;
  if (run.count != 4 && run.count != 5) return false;
  const POINTFIX* p = run.pptfx;
  if (!(p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x)) return false;
  if (run.count == 5 && (p[4].x != p[0].x || p[4].y != p[0].y)) return false;
  const POINTL a = Pixel(p[0]), c = Pixel(p[2]);
  NormalizeRect(box, a.x, a.y, c.x, c.y);
  return true;
}

int EmitPath(RenderPdev* pdev, PATHOBJ* path, const FlatSubpath* records, DWORD recordCount, bool* emitted,
             int mode) {
  if (emitted != nullptr) *emitted = false;
  if (path == nullptr && (records == nullptr || recordCount == 0)) return 0;
  if (XlNewPath(pdev) != 0) return 0;
  const bool straighten = mode == kEmitClip && GetPdevSetting(pdev, kSettingStaircaseFix) != 0;
  const LONG threshold = GetPdevSetting(pdev, kSettingStaircaseWide) != 0 ? 100 : 10;
  bool wrote = false;
  POINTL start{0, 0}, current{0, 0};
  RunSource source(path, records, recordCount);
  PATHDATA run{};
  while (source.Next(&run)) {
    const POINTFIX* points = run.pptfx;
    DWORD count = run.count;
    if (count == 0 || points == nullptr) continue;
    const bool bezier = (run.flags & PD_BEZIERS) != 0;
    if (run.flags & PD_BEGINSUBPATH) {
      if (count == 4 && !bezier && Closed(run.flags) && IsTracedRectangle(points)) {
        const POINTL a = Pixel(points[0]), c = Pixel(points[2]);
        RECTL box;
        NormalizeRect(&box, a.x, a.y, c.x, c.y);
        XlRectanglePath(pdev, box.left, box.top, box.right, box.bottom);
        wrote = true;
        continue;
      }
      start = current = Pixel(points[0]);
      XlSetCursor(pdev, start.x, start.y);
      wrote = true;
      ++points;
      --count;
    }
    if (bezier && count % 3 != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      if (emitted != nullptr) *emitted = wrote;
      return 0;
    }
    std::vector<POINTL> pixels;
    pixels.reserve(count + 2);
    for (DWORD i = 0; i < count; ++i) pixels.push_back(Pixel(points[i]));
    if (!pixels.empty()) {
      if (bezier) {
        XlBezierPath(pdev, static_cast<DWORD>(pixels.size()), pixels.data());
      } else if (straighten) {
        pixels.insert(pixels.begin(), current);
        if (Closed(run.flags)) pixels.push_back(start);
        const std::vector<POINTL> fixed = StraightenSteps(pixels, threshold);
        XlLinePath(pdev, static_cast<DWORD>(fixed.size() - 1), fixed.data() + 1);
      } else {
        XlLinePath(pdev, static_cast<DWORD>(pixels.size()), pixels.data());
      }
      current = Pixel(points[count - 1]);
      wrote = true;
    }
    if (Closed(run.flags)) {
      XlCloseSubPath(pdev);
      wrote = true;
    }
  }
  if (emitted != nullptr) *emitted = wrote;
  return 1;
}

}  // namespace lumo::render
