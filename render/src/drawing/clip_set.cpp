// SetClip: the clip object of a drawing call as the printer's clip. Nothing, a rectangle, or a
// path; the last clip path is kept as a flat copy so that the same clip is not sent again.
#include <cstring>

#include "drawing/drawing.h"
#include "win32/kernel.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

constexpr BYTE kInterior = 0;
constexpr BYTE kEvenOdd = 1;

// Runs and points of a path, counted.
struct PathSize {
  DWORD runs = 0;
  DWORD points = 0;
  DWORD Bytes() const { return runs * sizeof(FlatSubpath) + points * sizeof(POINTFIX); }
};

PathSize SizeOf(PATHOBJ* path) {
  PathSize size;
  PATHOBJ_vEnumStart(path);
  PATHDATA run{};
  BOOL more = TRUE;
  while (more) {
    more = PATHOBJ_bEnum(path, &run);
    if (run.count == 0) break;
    ++size.runs;
    size.points += run.count;
  }
  return size;
}

// A flat copy of the path in the device's heap: the run records, then every point.
BYTE* FlatCopy(RenderPdev* pdev, PATHOBJ* path, const PathSize& size) {
  auto* block = static_cast<BYTE*>(HeapAlloc(pdev->heap, 0, size.Bytes()));
  if (block == nullptr) return nullptr;
  auto* records = reinterpret_cast<FlatSubpath*>(block);
  auto* points = reinterpret_cast<POINTFIX*>(block + size.runs * sizeof(FlatSubpath));
  PATHOBJ_vEnumStart(path);
  PATHDATA run{};
  for (DWORD i = 0; i < size.runs; ++i) {
    PATHOBJ_bEnum(path, &run);
    records[i] = FlatSubpath{run.flags, run.count, points};
    std::memcpy(points, run.pptfx, run.count * sizeof(POINTFIX));
    points += run.count;
  }
  return block;
}

bool SameFlatPath(const BYTE* a, const BYTE* b, DWORD runs) {
  const auto* x = reinterpret_cast<const FlatSubpath*>(a);
  const auto* y = reinterpret_cast<const FlatSubpath*>(b);
  for (DWORD i = 0; i < runs; ++i) {
    if (x[i].flags != y[i].flags || x[i].pointCount != y[i].pointCount) return false;
  }
  for (DWORD i = 0; i < runs; ++i) {
    if (std::memcmp(x[i].points, y[i].points, x[i].pointCount * sizeof(POINTFIX)) != 0) return false;
  }
  return true;
}

void FreeCopy(RenderPdev* pdev) {
  ClipPathCache& cache = pdev->clipCache;
  if (cache.pathCopy != nullptr) HeapFree(pdev->heap, 0, cache.pathCopy);
  cache.pathCopy = nullptr;
  cache.copySize = 0;
  cache.subpathCount = 0;
}

int ToPage(RenderPdev* pdev) {
  ClipPathCache& cache = pdev->clipCache;
  if (cache.state != kXlClipPage) {
    XlSetClipToPage(pdev);
    cache.state = kXlClipPage;
  }
  return 1;
}

bool Inside(const RECTL& inner, const RECTL& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Writes the clip path from the cached copy when there is one, else from the engine's object.
int WriteClipPath(RenderPdev* pdev, PATHOBJ* path) {
  ClipPathCache& cache = pdev->clipCache;
  const int emitted = cache.pathCopy != nullptr
                          ? EmitPath(pdev, nullptr, reinterpret_cast<const FlatSubpath*>(cache.pathCopy),
                                     cache.subpathCount, nullptr, kEmitClip)
                          : EmitPath(pdev, path, nullptr, 0, nullptr, kEmitClip);
  if (emitted == 0) {
    // The printer's clip is unknown now: the next clip is written whatever it is.
    FreeCopy(pdev);
    cache.state = kXlClipStale;
    return 0;
  }
  XlSetClipMode(pdev, kEvenOdd);
  XlSetClipReplace(pdev, kInterior);
  cache.state = kXlClipReplaced;
  return 1;
}

int SetComplexClip(RenderPdev* pdev, CLIPOBJ* clip) {
  PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
  if (path == nullptr) return 0;
  ClipPathCache& cache = pdev->clipCache;
  const PathSize size = SizeOf(path);
  BYTE* copy = FlatCopy(pdev, path, size);
  if (cache.state == kXlClipReplaced && cache.pathCopy != nullptr && cache.copySize == size.Bytes() &&
      cache.subpathCount == size.runs && copy != nullptr && SameFlatPath(cache.pathCopy, copy, size.runs)) {
    HeapFree(pdev->heap, 0, copy);
    EngDeletePath(path);
    return 1;
  }
  FreeCopy(pdev);
  if (copy != nullptr) {
    cache.pathCopy = copy;
    cache.copySize = size.Bytes();
    cache.subpathCount = size.runs;
  }
  const int written = WriteClipPath(pdev, path);
  EngDeletePath(path);
  return written;
}

}  // namespace

void ResetClipCache(RenderPdev* pdev) {
  FreeCopy(pdev);
  ClipPathCache& cache = pdev->clipCache;
  cache.state = kXlClipStale;
  std::memset(cache.rectangle, 0, sizeof cache.rectangle);
}

int SetClip(RenderPdev* pdev, CLIPOBJ* clip, const RECTL* bounds) {
  ClipPathCache& cache = pdev->clipCache;
  if (cache.state == kXlClipStale) {
    XlSetClipToPage(pdev);
    cache.state = kXlClipPage;
  }
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) return ToPage(pdev);
  if (clip->iDComplexity == DC_RECT) {
    if (bounds != nullptr && Inside(*bounds, clip->rclBounds)) return ToPage(pdev);
    RECTL box;
    NormalizeRect(&box, clip->rclBounds.left, clip->rclBounds.top, clip->rclBounds.right, clip->rclBounds.bottom);
    const LONG rectangle[4] = {box.left, box.top, box.right, box.bottom};
    if (cache.state == kXlClipRectangle && std::memcmp(cache.rectangle, rectangle, sizeof rectangle) == 0) return 1;
    XlSetClipRectangle(pdev, kInterior, box.left, box.top, box.right, box.bottom);
    std::memcpy(cache.rectangle, rectangle, sizeof rectangle);
    cache.state = kXlClipRectangle;
    return 1;
  }
  if (clip->iDComplexity == DC_COMPLEX) return SetComplexClip(pdev, clip);
  return 0;
}

}  // namespace lumo::render
