// The engine objects a driver's drawing calls receive, through the exported object services:
// clip enumerations against the region they came from, path runs against the path, brush
// realisation reaching the test driver, translations, transforms, line attributes, and engine
// memory under the allocation countdown.
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/eng_objects.h"
#include "platform_fixture.h"
#include "win32/ddi.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

using namespace lumo::platform;
using detail::BrushObject;
using detail::ClipObject;
using detail::PathObject;

// The clip tests all use this surface, 200 by 100. A region equal to it needs no clipping and is
// classed DC_TRIVIAL.
constexpr RECTL kSurface{0, 0, 200, 100};

raster::Region Rect(LONG l, LONG t, LONG r, LONG b) { return raster::Region(RECTL{l, t, r, b}); }

// The order matters: the result is the part of a that lies outside b.
raster::Region Minus(const raster::Region& a, const raster::Region& b) {
  return raster::Region::Combine(a, b, raster::Region::Op::kDiff);
}

raster::Region Union(const raster::Region& a, const raster::Region& b) {
  return raster::Region::Combine(a, b, raster::Region::Op::kOr);
}

// Every rectangle an enumeration hands out, a few at a time.
std::vector<RECTL> EnumerateAll(CLIPOBJ* clip, ULONG direction, ULONG batch) {
  // Restarts the enumeration, so one clip object can be walked many times. With the limit at 0 the
  // return value is DDI_ERROR as soon as there is a rectangle. It is ignored here because the
  // enumeration starts all the same.
  CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, direction, 0);
  // ENUMRECTS is a count followed by rectangles of four LONGs, so a batch of 2 needs 1 + 8 = 9
  // ULONGs, or 36 bytes.
  std::vector<ULONG> buffer(1 + batch * 4);
  std::vector<RECTL> rects;
  BOOL more = TRUE;
  // The guard ends the loop if the enumeration keeps promising more, so such a failure shows up as
  // a failed check and not as a hang.
  for (int guard = 0; more && guard < 10000; ++guard) {
    more = CLIPOBJ_bEnum(clip, static_cast<ULONG>(buffer.size() * sizeof(ULONG)), buffer.data());
    const auto* enumerated = reinterpret_cast<const ENUMRECTS*>(buffer.data());
    EXPECT_LE(enumerated->c, batch);
    // The rectangles are taken before the result is tested again, because the call that returns
    // FALSE can still deliver the last batch.
    for (ULONG i = 0; i < enumerated->c; ++i) rects.push_back(enumerated->arcl[i]);
  }
  EXPECT_FALSE(more) << "the enumeration never ended";
  return rects;
}

// Right and bottom edges are exclusive, as in the regions: a rectangle from 10 to 60 covers x = 59
// but not x = 60.
bool Covers(const std::vector<RECTL>& rects, int x, int y) {
  return std::any_of(rects.begin(), rects.end(),
                     [&](const RECTL& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

// Compares the rectangle lists in order, not the pixels. Two regions with the same pixels cut into
// different rectangles would count as different, so both sides must come from the region code,
// which settles how a shape is cut.
bool SameRegion(const raster::Region& a, const raster::Region& b) {
  const auto& x = a.Rects();
  const auto& y = b.Rects();
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].left != y[i].left || x[i].top != y[i].top || x[i].right != y[i].right || x[i].bottom != y[i].bottom) {
      return false;
    }
  }
  return true;
}

// The region is given as a function, so it is built when a test asks for it and not during static
// initialisation.
struct ClipCase {
  const char* name;
  raster::Region (*region)();
  BYTE complexity;
};

class ClipEnumerationTest : public lumo::testing::PlatformTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClipEnumerationTest, EveryDirectionGivesTheRegionInItsOrder) {
  const raster::Region region = GetParam().region();
  ClipObject clip(region, kSurface);
  EXPECT_EQ(clip.iDComplexity, GetParam().complexity);
  const RECTL bounds = region.Bounds();
  // For a trivial clip the bounds are left unchecked, since such a clip does not restrict drawing.
  if (clip.iDComplexity != DC_TRIVIAL) {
    EXPECT_EQ(std::tie(clip.rclBounds.left, clip.rclBounds.top, clip.rclBounds.right, clip.rclBounds.bottom),
              std::tie(bounds.left, bounds.top, bounds.right, bounds.bottom));
  }
  for (ULONG direction : {CD_RIGHTDOWN, CD_LEFTDOWN, CD_RIGHTUP, CD_LEFTUP, CD_ANY}) {
    SCOPED_TRACE(direction);
    // A batch of 2 makes regions with more rectangles span several calls, which tests that the
    // position is kept between them.
    const std::vector<RECTL> rects = EnumerateAll(&clip, direction, 2);
    // The rectangles cover exactly the region's pixels (checked against the region itself).
    for (int y = kSurface.top - 1; y <= kSurface.bottom; y += 3) {
      // Every third pixel is sampled, beginning one pixel outside the surface: x takes -1, 2, 5
      // and so on up to 200. A rectangle that spilled over the left, top or right edge would thus
      // be noticed.
      for (int x = kSurface.left - 1; x <= kSurface.right; x += 3) {
        ASSERT_EQ(Covers(rects, x, y), region.Contains(x, y)) << x << "," << y;
      }
    }
    const bool up = direction == CD_RIGHTUP || direction == CD_LEFTUP;
    const bool left = direction == CD_LEFTDOWN || direction == CD_LEFTUP;
    // CD_ANY promises no order, so its rectangles are checked for coverage only.
    for (std::size_t i = 1; i < rects.size() && direction != CD_ANY; ++i) {
      const RECTL& a = rects[i - 1];
      const RECTL& b = rects[i];
      // Rectangles with the same top belong to one band and must advance sideways. A new top means
      // a new band, which must advance up or down. For CD_LEFTUP both coordinates therefore
      // decrease.
      if (a.top == b.top) {
        EXPECT_TRUE(left ? b.left < a.left : b.left > a.left) << "within a band";
      } else {
        EXPECT_TRUE(up ? b.top < a.top : b.top > a.top) << "from band to band";
      }
    }
  }
}

// The count is first found by enumerating, then used as the limit. A limit equal to the count
// returns the count, and one less returns DDI_ERROR: a single rectangle with limit 0 already
// fails.
TEST_P(ClipEnumerationTest, TheLimitSaysWhetherTheCountFits) {
  ClipObject clip(GetParam().region(), kSurface);
  const ULONG count = static_cast<ULONG>(EnumerateAll(&clip, CD_ANY, 16).size());
  EXPECT_EQ(CLIPOBJ_cEnumStart(&clip, TRUE, CT_RECTANGLES, CD_ANY, count), count);
  // With a count of 0, subtracting 1 would wrap to the largest ULONG and the second check would
  // lose its meaning.
  if (count > 0) {
    EXPECT_EQ(CLIPOBJ_cEnumStart(&clip, TRUE, CT_RECTANGLES, CD_ANY, count - 1), DDI_ERROR);
  }
}

TEST_P(ClipEnumerationTest, TheClipPathFillsTheRegion) {
  const raster::Region region = GetParam().region();
  ClipObject clip(region, kSurface);
  // The live block count is taken after the clip object exists, so the difference of one below
  // belongs to the path alone.
  const LONG before = LumoLiveEngineBlocks();
  PATHOBJ* path = CLIPOBJ_ppoGetPath(&clip);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(LumoLiveEngineBlocks(), before + 1);
  // The driver sees only the PATHOBJ. From leads back to the engine object around it, whose
  // figures can then be inspected.
  PathObject* object = PathObject::From(path);
  ASSERT_NE(object, nullptr);
  for (const raster::Figure& figure : object->path().figures) {
    EXPECT_TRUE(figure.closed);
    // Each figure is one rectangle: a start point, three lines, and the fourth side drawn by
    // closing the figure.
    EXPECT_EQ(figure.segments.size(), 3u);
  }
  // Filled by the raster, the figures give back the region's pixels.
  const raster::Region filled = raster::PathRegion(object->path(), false);
  const raster::Region expected = clip.iDComplexity == DC_TRIVIAL ? raster::Region(kSurface) : region;
  EXPECT_TRUE(SameRegion(filled, expected));
  // The path came from the engine for the driver to keep, so the driver must delete it, and the
  // block count has to return to its old value.
  EXPECT_TRUE(EngDeletePath(path));
  EXPECT_EQ(LumoLiveEngineBlocks(), before);
}

// Hole is the case that tests sideways order, because its middle band from y = 30 to 50 holds two
// rectangles, x 10 to 40 and x 70 to 110. TwoApart leaves an empty stretch between bands, and
// Empty checks that a region without pixels is still a valid clip.
const ClipCase kClipCases[] = {
    {"OneRectangle", [] { return Rect(10, 20, 60, 70); }, DC_RECT},
    {"WholeSurface", [] { return raster::Region(kSurface); }, DC_TRIVIAL},
    {"LShape", [] { return Union(Rect(10, 10, 50, 30), Rect(10, 30, 90, 60)); }, DC_COMPLEX},
    {"Hole", [] { return Minus(Rect(10, 10, 110, 90), Rect(40, 30, 70, 50)); }, DC_COMPLEX},
    {"TwoApart", [] { return Union(Rect(0, 0, 20, 20), Rect(150, 60, 200, 100)); }, DC_COMPLEX},
    {"Empty", [] { return raster::Region(); }, DC_RECT},
};
INSTANTIATE_TEST_SUITE_P(Regions, ClipEnumerationTest, ::testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

class EngineObjectsTest : public lumo::testing::PlatformTest {};

// The constructor without a region gives a clip that still enumerates one rectangle, the surface,
// so a driver can use the same loop for every clip.
TEST_F(EngineObjectsTest, ATrivialClipEnumeratesTheSurface) {
  ClipObject clip(kSurface);
  EXPECT_EQ(clip.iDComplexity, DC_TRIVIAL);
  const std::vector<RECTL> rects = EnumerateAll(&clip, CD_ANY, 4);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].right, kSurface.right);
  EXPECT_EQ(rects[0].bottom, kSurface.bottom);
}

TEST_F(EngineObjectsTest, ABufferWithoutRoomForARectangleEndsTheEnumeration) {
  ClipObject clip(Union(Rect(0, 0, 10, 10), Rect(20, 20, 30, 30)), kSurface);
  CLIPOBJ_cEnumStart(&clip, TRUE, CT_RECTANGLES, CD_ANY, 0);
  // One rectangle needs 5 ULONGs, 20 bytes, and this buffer has 16. The first word starts as a
  // nonsense count, so the test can tell that the call really stored 0 there.
  ULONG small[4] = {0xDEAD, 0, 0, 0};
  SetLastError(0);
  // The result has to be FALSE although rectangles remain. A driver that loops while it gets TRUE
  // would otherwise never finish.
  EXPECT_FALSE(CLIPOBJ_bEnum(&clip, sizeof small, small));
  EXPECT_EQ(small[0], 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(EngineObjectsTest, ForeignObjectsAreRefused) {
  CLIPOBJ clip{};
  PATHOBJ path{};
  SetLastError(0);
  EXPECT_EQ(CLIPOBJ_cEnumStart(nullptr, TRUE, CT_RECTANGLES, CD_ANY, 0), DDI_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CLIPOBJ_ppoGetPath(nullptr), nullptr);
  EXPECT_FALSE(PATHOBJ_bEnum(nullptr, nullptr));
  EXPECT_FALSE(EngDeletePath(nullptr));
  // This path lives on the stack as the one passed to a drawing call would. Freeing it would
  // corrupt memory, so ownership is checked, not just the type.
  PathObject own(raster::Path{});
  EXPECT_FALSE(EngDeletePath(&own)) << "a drawing call's own path is not the driver's to delete";
  // Structures the engine did not make are refused without reading past them.
  PATHDATA data{};
  // These are plain zeroed structures of the public types, with none of the engine's own data
  // behind them. The engine has to detect that before it converts the pointer to its larger
  // object.
  EXPECT_EQ(CLIPOBJ_cEnumStart(&clip, TRUE, CT_RECTANGLES, CD_ANY, 0), DDI_ERROR);
  EXPECT_FALSE(PATHOBJ_bEnum(&path, &data));
  EXPECT_FALSE(EngDeletePath(&path));
  BRUSHOBJ brush{};
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&brush), nullptr);
  XLATEOBJ xlate{};
  EXPECT_EQ(XLATEOBJ_iXlate(&xlate, 3), DDI_ERROR);
}

// ---- Paths ----

raster::Segment Line(int x, int y) {
  // A line uses p[0] alone, for its end point. Its start is the end of the segment before it, or
  // the start of the figure.
  raster::Segment s;
  s.p[0] = {raster::ToFix(x), raster::ToFix(y)};
  return s;
}

raster::Segment Bezier(int x1, int y1, int x2, int y2, int x3, int y3) {
  raster::Segment s;
  // In a curve p[0] and p[1] are the control points and p[2] is the end point, the same order in
  // which PATHDATA lists them.
  s.bezier = true;
  s.p[0] = {raster::ToFix(x1), raster::ToFix(y1)};
  s.p[1] = {raster::ToFix(x2), raster::ToFix(y2)};
  s.p[2] = {raster::ToFix(x3), raster::ToFix(y3)};
  return s;
}

// Takes whole pixels and converts them to the path's fixed-point units, 16 to a pixel.
raster::Figure Figure(int x, int y, std::vector<raster::Segment> segments, bool closed) {
  raster::Figure f;
  f.start = {raster::ToFix(x), raster::ToFix(y)};
  f.segments = std::move(segments);
  f.closed = closed;
  return f;
}

// A copy of one PATHDATA. The points are copied out, so the runs do not depend on the engine's
// storage once the enumeration moves on.
struct PathRun {
  FLONG flags;
  std::vector<POINTFIX> points;
};

std::vector<PathRun> Runs(PATHOBJ* path) {
  PATHOBJ_vEnumStart(path);
  std::vector<PathRun> runs;
  BOOL more = TRUE;
  for (int guard = 0; more && guard < 1000; ++guard) {
    PATHDATA data{};
    more = PATHOBJ_bEnum(path, &data);
    // An empty path reports no points, and that must give an empty list, not one empty run.
    if (data.count == 0) break;
    runs.push_back({data.flags, std::vector<POINTFIX>(data.pptfx, data.pptfx + data.count)});
  }
  return runs;
}

// The path a driver rebuilds from the runs, as a driver that draws them would.
raster::Path Rebuild(const std::vector<PathRun>& runs) {
  raster::Path path;
  for (const PathRun& run : runs) {
    std::size_t i = 0;
    // The first point of a run that begins a subpath is the figure's start, so segments are read
    // from index 1. A run without the flag continues the last figure and its first point already
    // belongs to a segment. In LinesCurveLines the first run's 2 points thus make one line, and
    // the next run's 6 points make two curves.
    if (run.flags & PD_BEGINSUBPATH) {
      path.figures.push_back({});
      path.figures.back().start = {run.points[0].x, run.points[0].y};
      i = 1;
    }
    // Needs a figure to be there already, so the first run of a path must carry PD_BEGINSUBPATH.
    raster::Figure& figure = path.figures.back();
    const std::size_t step = (run.flags & PD_BEZIERS) ? 3 : 1;
    // A Bézier run holds three points for each curve after any start point. A remainder would mean
    // that a curve was split between two runs.
    EXPECT_EQ((run.points.size() - i) % step, 0u);
    for (; i + step <= run.points.size(); i += step) {
      raster::Segment segment;
      segment.bezier = step == 3;
      for (std::size_t k = 0; k < step; ++k) segment.p[k] = {run.points[i + k].x, run.points[i + k].y};
      figure.segments.push_back(segment);
    }
    // Whether the figure is closed is known only from its last run, so PD_CLOSEFIGURE is read
    // together with PD_ENDSUBPATH.
    if (run.flags & PD_ENDSUBPATH) figure.closed = (run.flags & PD_CLOSEFIGURE) != 0;
  }
  return path;
}

// Compares exactly, in fixed-point units, since enumeration copies points and must not round them.
// For lines only p[0] is compared, as the other two points carry no meaning there.
bool SamePath(const raster::Path& a, const raster::Path& b) {
  if (a.figures.size() != b.figures.size()) return false;
  for (std::size_t f = 0; f < a.figures.size(); ++f) {
    const raster::Figure& x = a.figures[f];
    const raster::Figure& y = b.figures[f];
    if (!(x.start == y.start) || x.closed != y.closed || x.segments.size() != y.segments.size()) return false;
    for (std::size_t s = 0; s < x.segments.size(); ++s) {
      if (x.segments[s].bezier != y.segments[s].bezier) return false;
      for (int k = 0; k < (x.segments[s].bezier ? 3 : 1); ++k) {
        if (!(x.segments[s].p[k] == y.segments[s].p[k])) return false;
      }
    }
  }
  return true;
}

struct PathCase {
  const char* name;
  std::vector<raster::Figure> figures;
  std::vector<std::pair<FLONG, ULONG>> runs;  // flags and point count of each run
};

class PathEnumerationTest : public lumo::testing::PlatformTest, public ::testing::WithParamInterface<PathCase> {};

// Checks the runs twice: against the expected flags and counts, which fix how the path is divided,
// and by rebuilding the path, which fixes the coordinates and their order.
TEST_P(PathEnumerationTest, RunsGiveBackThePath) {
  raster::Path source;
  source.figures = GetParam().figures;
  PathObject path(source);
  const std::vector<PathRun> runs = Runs(&path);
  ASSERT_EQ(runs.size(), GetParam().runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].flags, GetParam().runs[i].first) << "run " << i;
    EXPECT_EQ(runs[i].points.size(), GetParam().runs[i].second) << "run " << i;
  }
  EXPECT_TRUE(SamePath(Rebuild(runs), source));
  // A second enumeration starts again from the first figure.
  EXPECT_EQ(Runs(&path).size(), runs.size());
}

// Each new subpath also restarts the line style, so a dashed pen begins its pattern afresh on
// every figure.
constexpr FLONG kBegin = PD_BEGINSUBPATH | PD_RESETSTYLE;
constexpr FLONG kEnd = PD_ENDSUBPATH;

// The counts include the start point only in a figure's first run. ClosedPolygon has 4 points, its
// start and three line ends, because the closing side is carried by the flag and not by a repeated
// point. A change between lines and curves starts a new run, hence the 2, 6 and 1 of
// LinesCurveLines. CurveFirst keeps start and curve together, 1 + 3 = 4.
const PathCase kPathCases[] = {
    {"OpenPolyline", {Figure(1, 2, {Line(10, 2), Line(10, 20)}, false)}, {{kBegin | kEnd, 3}}},
    {"ClosedPolygon", {Figure(0, 0, {Line(5, 0), Line(5, 5), Line(0, 5)}, true)}, {{kBegin | kEnd | PD_CLOSEFIGURE, 4}}},
    {"LinesCurveLines",
     {Figure(0, 0, {Line(10, 0), Bezier(12, 0, 14, 2, 14, 4), Bezier(14, 6, 12, 8, 10, 8), Line(0, 8)}, true)},
     {{kBegin, 2}, {PD_BEZIERS, 6}, {kEnd | PD_CLOSEFIGURE, 1}}},
    {"CurveFirst", {Figure(0, 0, {Bezier(1, 1, 2, 1, 3, 0)}, false)}, {{kBegin | PD_BEZIERS | kEnd, 4}}},
    {"TwoFigures",
     {Figure(0, 0, {Line(1, 1)}, false), Figure(5, 5, {Line(6, 5), Line(6, 6)}, true)},
     {{kBegin | kEnd, 2}, {kBegin | kEnd | PD_CLOSEFIGURE, 3}}},
    {"LonePoint", {Figure(7, 7, {}, false)}, {{kBegin | kEnd, 1}}},
    {"Empty", {}, {}},
};
INSTANTIATE_TEST_SUITE_P(Paths, PathEnumerationTest, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The extremes -5, 30 and 40 come from control points, which the curve itself does not reach. The
// bounds are therefore a box that surely holds the path, not the tightest one. They are in
// sixteenths of a pixel, so -5 becomes -80. The curve count of 2 takes in the line as well.
TEST_F(EngineObjectsTest, PathBoundsAndFlagsCountControlPoints) {
  raster::Path source;
  source.figures = {Figure(3, 4, {Line(10, 4), Bezier(20, -5, 30, 40, 12, 9)}, false)};
  PathObject path(source, true);
  EXPECT_EQ(path.fl, static_cast<FLONG>(PO_BEZIERS | PO_ELLIPSE));
  EXPECT_EQ(path.cCurves, 2u);
  RECTFX bounds{};
  PATHOBJ_vGetBounds(&path, &bounds);
  EXPECT_EQ(bounds.xLeft, 3 * 16);
  EXPECT_EQ(bounds.yTop, -5 * 16);
  EXPECT_EQ(bounds.xRight, 30 * 16);
  EXPECT_EQ(bounds.yBottom, 40 * 16);
}

// ---- Brushes ----

// What a driver's DrvRealizeBrush was given, as the recording driver below stores it.
constexpr int kRecordRows = 8;
constexpr int kRecordRowBytes = 8;
// Enough for the two colours of a hatch and the three of the test palette.
constexpr int kRecordEntries = 4;

// Lives in the memory the engine hands out for a realised brush, so a test gets it back as the
// result of BRUSHOBJ_pvGetRbrush. It has to stay a plain structure, because no constructor or
// destructor runs on that memory. The translation fields are filled only when a translation was
// passed.
struct RealizeRecord {
  ULONG hatch;
  SURFOBJ* target;
  LONG width;
  LONG height;
  ULONG format;
  LONG stride;
  bool hasMask;
  BYTE rows[kRecordRows][kRecordRowBytes];  // the first bytes of the first rows, top first
  BYTE maskRows[kRecordRows];
  FLONG xlateFlags;
  ULONG entries;
  ULONG table[kRecordEntries];       // pulXlate
  ULONG translated[kRecordEntries];  // XLATEOBJ_iXlate of 0, 1 ...
};

// A driver's DrvRealizeBrush that realises every brush into a record of its arguments.
BOOL RecordRealization(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask, XLATEOBJ* pxlo,
                       ULONG iHatch) {
  if (pbo == nullptr || psoPattern == nullptr) return FALSE;
  // The block belongs to the brush object and not to this function, so nothing here or in the
  // tests frees it.
  auto* record = static_cast<RealizeRecord*>(BRUSHOBJ_pvAllocRbrush(pbo, sizeof(RealizeRecord)));
  if (record == nullptr) return FALSE;
  record->hatch = iHatch;
  record->target = psoTarget;
  record->width = psoPattern->sizlBitmap.cx;
  record->height = psoPattern->sizlBitmap.cy;
  record->format = psoPattern->iBitmapFormat;
  record->stride = psoPattern->lDelta;
  record->hasMask = psoMask != nullptr;
  // The copy is limited to the stride, so a pattern with rows of 4 bytes is not read past its end.
  // The absolute value is used because a bottom-up bitmap has a negative stride.
  const LONG rowBytes = std::min<LONG>(std::abs(psoPattern->lDelta), kRecordRowBytes);
  for (LONG y = 0; y < std::min<LONG>(record->height, kRecordRows); ++y) {
    // The product is made in a signed, pointer-sized type, so a negative stride steps backwards
    // from the first scan line correctly.
    const auto* row = static_cast<const BYTE*>(psoPattern->pvScan0) + static_cast<std::ptrdiff_t>(y) * psoPattern->lDelta;
    std::memcpy(record->rows[y], row, static_cast<std::size_t>(rowBytes));
    if (psoMask != nullptr) {
      record->maskRows[y] = *(static_cast<const BYTE*>(psoMask->pvScan0) + static_cast<std::ptrdiff_t>(y) * psoMask->lDelta);
    }
  }
  if (pxlo != nullptr) {
    record->xlateFlags = pxlo->flXlate;
    record->entries = pxlo->cEntries;
    // Both the raw table and the translated value are stored, so a test can see that the two ways
    // a driver has to get a colour agree.
    for (ULONG i = 0; i < std::min<ULONG>(pxlo->cEntries, kRecordEntries); ++i) {
      record->table[i] = pxlo->pulXlate[i];
      record->translated[i] = XLATEOBJ_iXlate(pxlo, i);
    }
  }
  return TRUE;
}

class BrushRealizationTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // A 24-bit device surface makes the translated colours direct values with blue in the low
    // byte, which the expected numbers below rely on.
    target_.iType = STYPE_DEVICE;
    target_.iBitmapFormat = BMF_24BPP;
    target_.sizlBitmap = {100, 100};
  }

  static BOOL Refuse(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
    BRUSHOBJ_pvAllocRbrush(pbo, 64);  // allocated, then refused: the engine must free it
    return FALSE;
  }

  PFN_DrvRealizeBrush realize_ = &RecordRealization;
  SURFOBJ target_{};
};

// 0x00BBGGRR as a 24-bit device colour, blue in the low byte.
ULONG Device(raster::Rgb c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

raster::Brush Hatch(int hatch, raster::Rgb color) {
  raster::Brush brush;
  brush.kind = raster::BrushKind::kHatch;
  brush.hatch = hatch;
  brush.color = color;
  return brush;
}

TEST_F(BrushRealizationTest, EachHatchReachesTheDriverWithItsCellAndColours) {
  raster::Paint paint;
  paint.backColor = 0x00C0FFEE;
  for (int hatch = 0; hatch < HS_DDI_MAX; ++hatch) {
    SCOPED_TRACE(hatch);
    raster::Brush brush;
    brush.kind = raster::BrushKind::kHatch;
    brush.hatch = hatch;
    brush.color = 0x00123456;
    BrushObject object(brush, paint, &target_, realize_);
    // This value marks a brush that is not solid and tells the driver to ask for a realisation.
    EXPECT_EQ(object.iSolidColor, 0xFFFFFFFFu);
    auto* record = static_cast<RealizeRecord*>(BRUSHOBJ_pvGetRbrush(&object));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->hatch, static_cast<ULONG>(hatch));
    EXPECT_EQ(record->target, &target_);
    EXPECT_EQ(record->width, 8);
    EXPECT_EQ(record->height, 8);
    EXPECT_EQ(record->format, static_cast<ULONG>(BMF_1BPP));
    EXPECT_TRUE(record->hasMask);
    const auto cell = raster::HatchPattern(hatch);
    for (int y = 0; y < 8; ++y) {
      // A hatch row is 8 one-bit pixels, so its first byte is the whole row. Pattern and mask
      // carry the same bits: a set bit is a line, a clear one a gap.
      EXPECT_EQ(record->rows[y][0], cell[static_cast<std::size_t>(y)]) << "row " << y;
      EXPECT_EQ(record->maskRows[y], cell[static_cast<std::size_t>(y)]) << "mask row " << y;
    }
    EXPECT_TRUE(record->xlateFlags & XO_TABLE);
    ASSERT_EQ(record->entries, 2u);
    // Index 0 stands for clear bits and takes the background colour, index 1 the brush colour. Red
    // and blue change places on the way: 0x00C0FFEE becomes 0xEEFFC0, and 0x00123456 becomes
    // 0x563412.
    EXPECT_EQ(record->table[0], Device(paint.backColor)) << "gaps";
    EXPECT_EQ(record->table[1], Device(brush.color)) << "lines";
    EXPECT_EQ(record->translated[1], record->table[1]);
    // The same pointer must come back. A second realisation would cost the driver time at every
    // use of the brush.
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&object), record) << "realised once";
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(&object), 0xFFFFFFFFu);
  }
}

TEST_F(BrushRealizationTest, APatternBrushPassesItsBitsAndOnlyItsOwnPaletteEntries) {
  raster::Bitmap pattern;
  pattern.width = 4;
  pattern.height = 2;
  pattern.bpp = 8;
  pattern.stride = 4;
  pattern.storage = {0, 1, 2, 1, 2, 2, 0, 0};
  // The scan pointer refers to the vector's buffer, so it is set once the storage has its final
  // contents.
  pattern.scan0 = pattern.storage.data();
  pattern.palette = {0x000000FF, 0x0000FF00, 0x00FF0000};  // three colours of 256 possible
  raster::Brush brush;
  brush.kind = raster::BrushKind::kPattern;
  brush.pattern = pattern;
  BrushObject object(brush, raster::Paint{}, &target_, realize_);
  auto* record = static_cast<RealizeRecord*>(BRUSHOBJ_pvGetRbrush(&object));
  ASSERT_NE(record, nullptr);
  // A driver tells hatches by an index below HS_DDI_MAX, so a pattern must arrive with a number
  // above that.
  EXPECT_GT(record->hatch, static_cast<ULONG>(HS_DDI_MAX)) << "not taken for a hatch or a solid colour";
  EXPECT_EQ(record->width, 4);
  EXPECT_EQ(record->height, 2);
  EXPECT_EQ(record->format, static_cast<ULONG>(BMF_8BPP));
  EXPECT_EQ(record->stride, 4);
  EXPECT_FALSE(record->hasMask);
  // The second row starts one stride, 4 bytes, into the storage, which gives 2, 2, 0, 0.
  EXPECT_EQ(std::vector<BYTE>(record->rows[1], record->rows[1] + 4), (std::vector<BYTE>{2, 2, 0, 0}));
  // An 8-bit bitmap could have 256 colours, but the table has just the three present. A driver
  // must go by the entry count and not by the bit depth.
  ASSERT_EQ(record->entries, 3u);
  EXPECT_EQ(record->table[0], 0x00FF0000u) << "red, blue in the low byte";
  EXPECT_EQ(record->table[1], 0x0000FF00u);
  EXPECT_EQ(record->table[2], 0x000000FFu);
}

TEST_F(BrushRealizationTest, TheTestDriverReceivesTheHatchItsCellAndItsColours) {
  void* library = dlopen(LUMO_TESTDRIVER, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto realize = reinterpret_cast<PFN_DrvRealizeBrush>(dlsym(library, "DrvRealizeBrush"));
  ASSERT_NE(realize, nullptr);
  raster::Paint paint;
  paint.backColor = 0x00FFFFFF;
  {
    // The brush object holds a pointer to a function inside the library, so this block destroys it
    // before the library is unloaded.
    BrushObject object(Hatch(HS_DDI_MAX - 1, 0x000000FF), paint, &target_, realize);
    EXPECT_NE(BRUSHOBJ_pvGetRbrush(&object), nullptr);
    // Asked twice on purpose: the log compared below may hold one line only.
    EXPECT_NE(BRUSHOBJ_pvGetRbrush(&object), nullptr);
  }
  dlclose(library);
  std::ifstream log(root() / "testdriver.log");
  std::stringstream text;
  text << log.rdbuf();
  // Once, with the diagonal cross's index, an 8 x 8 one-bit cell with its mask, the gaps white
  // and the lines red, in the device's blue-low order.
  EXPECT_EQ(text.str(), "RealizeBrush hatch=5 pattern=8x8 format=1 mask colors=0xFFFFFF,0xFF0000\n");
}

TEST_F(BrushRealizationTest, SolidBrushesNeedNoRealisation) {
  raster::Brush brush;
  brush.color = 0x00112233;
  const LONG before = LumoLiveEngineBlocks();
  BrushObject object(brush, raster::Paint{}, &target_, realize_);
  // The two colours differ in byte order: iSolidColor is in the device's order, 0x332211, while
  // the brush colour query answers with the original 0x112233.
  EXPECT_EQ(object.iSolidColor, 0x00332211u);
  EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(&object), 0x00112233u);
  // Null is the normal answer here and not a failure. The driver is expected to use iSolidColor,
  // and no engine memory is taken.
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&object), nullptr);
  EXPECT_EQ(LumoLiveEngineBlocks(), before);
}

TEST_F(BrushRealizationTest, ARefusedOrStarvedRealisationLeavesNothingBehind) {
  raster::Brush brush;
  brush.kind = raster::BrushKind::kHatch;
  brush.hatch = 2;
  const LONG before = LumoLiveEngineBlocks();
  {
    BrushObject refused(brush, raster::Paint{}, &target_, &Refuse);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&refused), nullptr);
    // Counted while the brush object still exists, so the refused block must be freed at once and
    // not only when the object is destroyed.
    EXPECT_EQ(LumoLiveEngineBlocks(), before);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&refused), nullptr) << "not asked twice";
  }
  BrushObject starved(brush, raster::Paint{}, &target_, realize_);
  // Makes the very next allocation fail, and the ones after it too, so a retry inside the engine
  // cannot succeed.
  LumoFailAllocAfter(0, TRUE);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&starved), nullptr);
  // Shows that the null came from the countdown and not from some earlier refusal that never
  // reached an allocation.
  EXPECT_TRUE(LumoAllocFailureTripped());
  // Turns the countdown off again. It is global, so later allocations would go on failing without
  // this.
  LumoFailAllocAfter(-1, FALSE);
  EXPECT_EQ(LumoLiveEngineBlocks(), before);
}

TEST_F(EngineObjectsTest, EngineMemoryFollowsTheCountdownAndIsCounted) {
  const LONG before = LumoLiveEngineBlocks();
  void* first = EngAllocMem(FL_ZERO_MEMORY, 100, 0x31);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(static_cast<BYTE*>(first)[99], 0);
  EXPECT_EQ(LumoLiveEngineBlocks(), before + 1);
  // One more allocation succeeds, the next one fails, and after that allocation works again
  // because the failure is not sticky.
  LumoFailAllocAfter(1, FALSE);
  void* second = EngAllocMem(0, 10, 0x32);
  EXPECT_NE(second, nullptr);
  SetLastError(0);
  EXPECT_EQ(EngAllocMem(0, 10, 0x33), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  void* third = EngAllocMem(0, 10, 0x34);
  EXPECT_NE(third, nullptr) << "not sticky";
  EngFreeMem(first);
  EngFreeMem(second);
  EngFreeMem(third);
  // Freeing null is allowed and must not change the count, which the next check would show.
  EngFreeMem(nullptr);
  EXPECT_EQ(LumoLiveEngineBlocks(), before);
}

// ---- Translations, transforms, line attributes ----

TEST_F(EngineObjectsTest, TranslationTablesStopAtTheirEnd) {
  raster::Bitmap target;
  target.bpp = 24;
  detail::XlateObject xlate({0x00ABCDEF, 0x00123456}, target);
  EXPECT_EQ(XLATEOBJ_iXlate(&xlate, 1), 0x00123456u);
  // The table has two entries, so index 2 is the first one outside it.
  EXPECT_EQ(XLATEOBJ_iXlate(&xlate, 2), 0u) << "past the table: black";
  // Without a translation object the index is returned unchanged, which lets a driver make the
  // same call in both cases.
  EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 77), 77u);
}

TEST_F(EngineObjectsTest, TransformComplexity) {
  // One matrix for each class, from simplest to most general. A negative factor still counts as
  // scaling, and the quarter turn is general because its off-diagonal elements are not zero.
  struct Case {
    XFORML m;
    ULONG complexity;
  } cases[] = {
      {{1, 0, 0, 1, 0, 0}, GX_IDENTITY},
      {{1, 0, 0, 1, 5, 0}, GX_OFFSET},
      {{2, 0, 0, -1, 0, 0}, GX_SCALE},
      {{0, 1, -1, 0, 0, 0}, GX_GENERAL},
  };
  for (const Case& c : cases) {
    detail::XformObject xform(c.m);
    XFORML out{};
    // The class is the return value and the matrix comes back through the pointer, so both are
    // checked from one call.
    EXPECT_EQ(XFORMOBJ_iGetXform(&xform, &out), c.complexity);
    EXPECT_EQ(out.eM12, c.m.eM12);
    EXPECT_EQ(out.eDx, c.m.eDx);
  }
  EXPECT_EQ(XFORMOBJ_iGetXform(nullptr, nullptr), DDI_ERROR);
}

TEST_F(EngineObjectsTest, LineAttributesOfPensAndBack) {
  raster::Pen wide;
  wide.geometric = true;
  wide.width = 6.0;
  wide.endCap = raster::EndCap::kFlat;
  wide.join = raster::Join::kMiter;
  wide.miterLimit = 4.0;
  wide.style = raster::PenStyle::kDash;
  detail::LineAttributes attrs(wide);
  const LINEATTRS* la = attrs.get();
  EXPECT_EQ(la->fl, static_cast<FLONG>(LA_GEOMETRIC | LA_STYLED));
  EXPECT_EQ(la->iEndCap, static_cast<ULONG>(ENDCAP_BUTT));
  EXPECT_EQ(la->iJoin, static_cast<ULONG>(JOIN_MITER));
  // A geometric pen has its width and dashes in the floating-point member of the union. Cosmetic
  // lines use the integer member, as the alternate pen below does.
  EXPECT_EQ(la->elWidth.e, 6.0f);
  EXPECT_EQ(la->eMiterLimit, 4.0f);
  ASSERT_EQ(la->cstyle, 2u);
  // Dashes of a geometric pen grow with its width: here a dash of 3 and a gap of 1 widths, 18 and
  // 6 for a width of 6.
  EXPECT_EQ(la->pstyle[0].e, 18.0f);
  EXPECT_EQ(la->pstyle[1].e, 6.0f);
  const XFORML twice{2, 0, 0, 2, 0, 0};
  // The transform doubles lengths, so the width becomes 12 and the dashes 36 and 12. The miter
  // limit is a ratio and is not a length to scale.
  const raster::Pen back = detail::PenFromLineAttrs(*la, &twice, 0x00FF);
  EXPECT_EQ(back.width, 12.0);
  EXPECT_EQ(back.endCap, raster::EndCap::kFlat);
  EXPECT_EQ(back.join, raster::Join::kMiter);
  // The way back does not restore the named style. LINEATTRS carries only lengths, so the pen
  // returns with a user style and explicit dashes.
  EXPECT_EQ(back.style, raster::PenStyle::kUser);
  EXPECT_EQ(back.dashes, (std::vector<double>{36.0, 12.0}));
  EXPECT_EQ(back.color, 0x00FFu);

  raster::Pen alternate;
  alternate.style = raster::PenStyle::kAlternate;
  detail::LineAttributes cosmetic(alternate);
  EXPECT_EQ(cosmetic.get()->fl, static_cast<FLONG>(LA_ALTERNATE));
  EXPECT_EQ(cosmetic.get()->elWidth.l, 1);
  EXPECT_EQ(detail::PenFromLineAttrs(*cosmetic.get(), nullptr, 0).style, raster::PenStyle::kAlternate);

  // A style that starts with its gap: the same dashes, entered where the gap begins.
  FLOAT_LONG style[2];
  // The integer member is filled because these attributes lack LA_GEOMETRIC.
  style[0].l = 2;
  style[1].l = 6;
  LINEATTRS gapFirst{};
  gapFirst.fl = LA_STARTGAP | LA_STYLED;
  gapFirst.cstyle = 2;
  gapFirst.pstyle = style;
  // The pattern is a gap of 2 and then a dash of 6. Pens list the dash first, so the lengths
  // become 6, 2, and a starting position of 6 skips the dash: the line still opens with its gap of
  // 2.
  const raster::Pen rotated = detail::PenFromLineAttrs(gapFirst, nullptr, 0);
  EXPECT_EQ(rotated.dashes, (std::vector<double>{6.0, 2.0}));
  EXPECT_EQ(rotated.styleState, 6.0);
}

}  // namespace
