// Raster fills: ROP2 mixes, clipping, brushes (solid, hatch, pattern) and paths with curves.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "raster/raster.h"
#include "raster_ascii.h"

namespace {

using namespace lumo::platform::raster;
using lumo::testing::Ascii;
using lumo::testing::Rows;

// Colours are 0x00BBGGRR, so red is 0x0000FF. Cyan is red with all 24 bits inverted, and black and
// white are each other's inverse, so any bitwise mix of a red pen with black or white is again one
// of these four.
constexpr Rgb kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF, kCyan = 0xFFFF00;

// Bounds are in whole pixels with right and bottom excluded: Rect(1, 0, 3, 1) covers pixels 1 and
// 2 of row 0.
Region Rect(int l, int t, int r, int b) { return Region(RECTL{l, t, r, b}); }
// A clip larger than any bitmap in these tests, so that only the area and the bitmap's edges limit
// the fill.
Region Everything() { return Rect(-1000, -1000, 1000, 1000); }

// Only the colour is set; the helper relies on a default Brush being of the solid kind.
Brush Solid(Rgb color) {
  Brush b;
  b.color = color;
  return b;
}

// Each mix with a red pen over black (left) and white (right).
TEST(RasterFill, EveryRop2OverATwoColourBackground) {
  struct Case {
    int rop2;
    Rgb overBlack, overWhite;
  };
  // The mix number less one is a truth table: bit 0 is the result for pen 0 and destination 0, bit
  // 1 for destination alone, bit 2 for pen alone, bit 3 for both. Mix 7 gives 6, binary 0110, an
  // XOR: red over black stays red, red over white turns cyan.
  const Case cases[] = {
      {1, kBlack, kBlack}, {2, kCyan, kBlack},  {3, kBlack, kCyan},  {4, kCyan, kCyan},
      {5, kRed, kBlack},   {6, kWhite, kBlack}, {7, kRed, kCyan},    {8, kWhite, kCyan},
      {9, kBlack, kRed},   {10, kCyan, kRed},   {11, kBlack, kWhite}, {12, kCyan, kWhite},
      {13, kRed, kRed},    {14, kWhite, kRed},  {15, kRed, kWhite},  {16, kWhite, kWhite},
  };
  for (int bpp : {24, 32}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "bpp " << bpp << " R2 " << c.rop2);
      Bitmap b = Bitmap::Create(4, 1, bpp);
      // A new bitmap is all zero, which is black here, so only the right half needs writing. The
      // fill then covers pixels 1 and 2, one of each background, and leaves 0 and 3 as witnesses
      // that nothing spilled over.
      b.SetPixel(2, 0, b.FromRgb(kWhite));
      b.SetPixel(3, 0, b.FromRgb(kWhite));
      Paint paint;
      paint.rop2 = c.rop2;
      FillRegion(b, Rect(1, 0, 3, 1), Solid(kRed), paint, Everything());
      EXPECT_EQ(b.PixelRgb(0, 0), kBlack);  // outside the area
      EXPECT_EQ(b.PixelRgb(1, 0), c.overBlack);
      EXPECT_EQ(b.PixelRgb(2, 0), c.overWhite);
      EXPECT_EQ(b.PixelRgb(3, 0), kWhite);
    }
  }
}

TEST(RasterFill, Rop2OnIndexedBitmapsMixesIndicesWithinTheDepth) {
  Bitmap b = Bitmap::Create(2, 1, 4);
  // A grey ramp: entry i inverts to entry 15 - i as a colour too, so 0x3 (0x333333) and 0xC
  // (0xCCCCCC) are opposites in both senses.
  for (int i = 0; i < 16; ++i) b.palette[i] = static_cast<Rgb>(i * 0x111111);
  b.SetPixel(0, 0, 0x3);
  Paint paint;
  paint.rop2 = 6;  // R2_NOT
  // This mix reads only the destination, so the brush colour has no part in the result. Inverting
  // index 0011 gives 1100, and the untouched 0 gives 1111; bits above the four of the depth must
  // not survive.
  FillRegion(b, Rect(0, 0, 2, 1), Solid(kBlack), paint, Everything());
  EXPECT_EQ(b.Pixel(0, 0), 0xCu);
  EXPECT_EQ(b.Pixel(1, 0), 0xFu);
}

TEST(RasterFill, ClipRegionWithAHoleAndTheBitmapEdges) {
  Bitmap b = Bitmap::Create(8, 6, 1);
  const Region frame = Region::Combine(Rect(1, 0, 7, 6), Rect(3, 2, 5, 4), Region::Op::kDiff);
  // The area runs past the bitmap on every side.
  FillRegion(b, Rect(-5, 1, 20, 10), Solid(kWhite), Paint{}, frame);
  // Row 0 lies inside the clip but above the area, which starts at row 1. Columns 0 and 7 lie in
  // the area but outside the clip, and the hole takes columns 3 and 4 of rows 2 and 3.
  EXPECT_EQ(Ascii(b), Rows({
                          "........",
                          ".######.",
                          ".##..##.",
                          ".##..##.",
                          ".######.",
                          ".######.",
                      }));
  // An empty clip shows nothing.
  Bitmap untouched = Bitmap::Create(4, 4, 1);
  FillRegion(untouched, Rect(0, 0, 4, 4), Solid(kWhite), Paint{}, Region());
  EXPECT_EQ(Ascii(untouched), Rows({"....", "....", "....", "...."}));
}

TEST(RasterFill, HatchesLeaveOrPaintTheirGapsByBackgroundMode) {
  // 8-bit: 0 the old background, 1 the hatch colour, 2 the background colour.
  const std::map<std::uint32_t, char> legend = {{0, '.'}, {1, '#'}, {2, 'o'}};
  struct Case {
    int hatch;
    std::vector<std::string> transparent;
  };
  // Each picture is one whole 8 x 8 tile at origin (0, 0). Hatch 4 is hatches 0 and 1 together,
  // and hatch 5 is 2 and 3 together, so a change to one of the simple ones must be carried into
  // its cross.
  const Case cases[] = {
      {0, {"........", "........", "........", "########", "........", "........", "........", "........"}},
      {1, {"....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#..."}},
      {2, {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
      {3, {".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."}},
      {4, {"....#...", "....#...", "....#...", "########", "....#...", "....#...", "....#...", "....#..."}},
      {5, {"#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#....#.", "#......#"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hatch);
    for (bool opaque : {false, true}) {
      Bitmap b = Bitmap::Create(8, 8, 8);
      // The fill looks colours up in the palette, so these two entries decide which indices, and
      // thus which legend characters, the hatch and background colours become.
      b.palette[1] = kRed;
      b.palette[2] = kCyan;
      Brush brush;
      brush.kind = BrushKind::kHatch;
      brush.hatch = c.hatch;
      brush.color = kRed;
      Paint paint;
      paint.backColor = kCyan;
      paint.opaque = opaque;
      FillRegion(b, Rect(0, 0, 8, 8), brush, paint, Everything());
      std::vector<std::string> expected = c.transparent;
      if (opaque) {
        // Opaque mode changes just the gaps: the lines stay where they were and every '.' becomes
        // the background colour.
        for (std::string& row : expected) std::replace(row.begin(), row.end(), '.', 'o');
      }
      EXPECT_EQ(Ascii(b, legend), Rows(expected));
    }
  }
}

TEST(RasterFill, BrushOriginShiftsTheTiles) {
  Bitmap b = Bitmap::Create(8, 3, 1);
  Brush brush;
  brush.kind = BrushKind::kHatch;
  brush.hatch = 2;  // forward diagonal
  brush.color = kWhite;
  brush.origin = {3, 1};
  Paint paint;
  paint.opaque = false;
  FillRegion(b, Rect(0, 0, 8, 3), brush, paint, Everything());
  // The tile position is the pixel less the origin, wrapped to 8. The diagonal is where x - 3
  // equals y - 1, so row 0 is hit at x = 2, where both offsets are -1 and must wrap to 7.
  EXPECT_EQ(Ascii(b), Rows({"..#.....", "...#....", "....#..."}));
}

// The pattern is a 2 x 2 checkerboard. The brush's own colour is left unset, since both colours
// come from the Paint, by the same rule as a monochrome blit source.
TEST(RasterFill, MonoPatternBrushTakesTextAndBackgroundColours) {
  Bitmap pattern = Bitmap::Create(2, 2, 1);
  pattern.SetPixel(0, 0, 1);
  pattern.SetPixel(1, 1, 1);
  Brush brush;
  brush.kind = BrushKind::kPattern;
  brush.pattern = pattern;
  Paint paint;
  paint.textColor = kRed;
  paint.backColor = kCyan;
  Bitmap b = Bitmap::Create(3, 3, 24);
  FillRegion(b, Rect(0, 0, 3, 3), brush, paint, Everything());
  EXPECT_EQ(b.PixelRgb(0, 0), kCyan);  // a 1 bit: the background colour
  EXPECT_EQ(b.PixelRgb(1, 0), kRed);
  EXPECT_EQ(b.PixelRgb(2, 0), kCyan);  // tiled
  EXPECT_EQ(b.PixelRgb(2, 2), kCyan);
  EXPECT_EQ(b.PixelRgb(1, 2), kRed);
}

TEST(RasterFill, ColourPatternBrushTilesThroughItsPalette) {
  Bitmap pattern = Bitmap::Create(3, 1, 8);
  pattern.palette[0] = kRed;
  pattern.palette[1] = kCyan;
  pattern.SetPixel(1, 0, 1);
  Brush brush;
  brush.kind = BrushKind::kPattern;
  brush.pattern = pattern;
  Bitmap b = Bitmap::Create(7, 1, 32);
  FillRegion(b, Rect(0, 0, 7, 1), brush, Paint{}, Everything());
  // The tile reads red, cyan, red. Seven pixels take two full tiles and the first column of a
  // third, so two reds meet at each seam.
  const Rgb expected[] = {kRed, kCyan, kRed, kRed, kCyan, kRed, kRed};
  for (int x = 0; x < 7; ++x) EXPECT_EQ(b.PixelRgb(x, 0), expected[x]) << x;
}

Path Figure1(PointFix start, std::vector<Segment> segments, bool closed) {
  Path p;
  p.figures.push_back(Figure{start, std::move(segments), closed});
  return p;
}

// Coordinates are fixed-point units, 16 to a pixel, so callers wrap pixel values in ToFix. A line
// uses only p[0], its end; it starts where the previous segment ended, or at the figure's start.
Segment Line(int x, int y) {
  Segment s;
  s.p[0] = {x, y};
  return s;
}

// The first two points are the controls and the third is the end, so a curve's end is in p[2]
// while a line's is in p[0].
Segment Bezier(PointFix a, PointFix b, PointFix c) {
  Segment s;
  s.bezier = true;
  s.p[0] = a;
  s.p[1] = b;
  s.p[2] = c;
  return s;
}

// Evaluates the cubic directly in doubles, as a reference independent of Flatten: t = 0 gives p0
// and t = 1 gives p3.
void CubicAt(PointFix p0, PointFix p1, PointFix p2, PointFix p3, double t, double* x, double* y) {
  const double u = 1 - t;
  *x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
  *y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
}

TEST(RasterPath, FlattenKeepsEveryLineWithinAQuarterPixelOfTheCurve) {
  const PointFix p0{0, 0}, p1{ToFix(40), 0}, p2{ToFix(40), ToFix(40)}, p3{0, ToFix(40)};
  const Path curved = Figure1(p0, {Bezier(p1, p2, p3), Line(0, 0)}, true);
  EXPECT_TRUE(curved.HasBeziers());
  const Path flat = Flatten(curved);
  EXPECT_FALSE(flat.HasBeziers());
  ASSERT_EQ(flat.figures.size(), 1u);
  const auto& segs = flat.figures[0].segments;
  // At least four lines for the curve besides the closing line; this also keeps the index size() -
  // 2 below in range.
  ASSERT_GT(segs.size(), 4u);
  EXPECT_EQ(segs[segs.size() - 2].p[0], p3);  // the curve ends on its end point
  EXPECT_EQ(segs.back().p[0], (PointFix{0, 0}));
  // Every point of the curve is within a quarter pixel (4 units) of the polyline.
  std::vector<PointFix> poly = {p0};
  // The last segment is left out because it is the closing line, not part of the curve; with it, a
  // sample could be measured against the wrong line.
  for (std::size_t i = 0; i + 1 < segs.size(); ++i) poly.push_back(segs[i].p[0]);
  for (int k = 0; k <= 400; ++k) {
    double x, y;
    CubicAt(p0, p1, p2, p3, k / 400.0, &x, &y);
    double best = 1e9;
    for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
      const double ax = poly[i].x, ay = poly[i].y, bx = poly[i + 1].x, by = poly[i + 1].y;
      const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
      // Projects the sample onto the line through both ends; the clamp then keeps the foot between
      // them. Two equal points would divide by zero, so they count as one point.
      double t = len2 == 0 ? 0 : ((x - ax) * dx + (y - ay) * dy) / len2;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
    }
    EXPECT_LE(best, 4.5) << "t=" << k / 400.0;
  }
  // The bounds cover the control points, not just the curve: the curve itself reaches only x = 30
  // pixels, at t = 0.5, yet right is 40.
  const RECTL bounds = curved.BoundsFix();
  EXPECT_EQ(bounds.right, ToFix(40));
  EXPECT_EQ(bounds.bottom, ToFix(40));
}

TEST(RasterPath, FillPathClosesOpenFiguresAndFollowsTheFillMode) {
  // An open "L" of three sides of a square, filled as if closed.
  const Path open = Figure1({ToFix(1), ToFix(1)}, {Line(ToFix(5), ToFix(1)), Line(ToFix(5), ToFix(4)), Line(ToFix(1), ToFix(4))}, false);
  Bitmap b = Bitmap::Create(6, 5, 1);
  FillPath(b, open, false, Solid(kWhite), Paint{}, Everything());
  EXPECT_EQ(Ascii(b), Rows({"......", ".####.", ".####.", ".####.", "......"}));
  // Two overlapping squares in one path: alternate leaves their overlap out.
  Path two = Figure1({0, 0}, {Line(ToFix(4), 0), Line(ToFix(4), ToFix(4)), Line(0, ToFix(4))}, true);
  two.figures.push_back(Figure{{ToFix(2), ToFix(2)}, {Line(ToFix(6), ToFix(2)), Line(ToFix(6), ToFix(6)), Line(ToFix(2), ToFix(6))}, true});
  // The flag chooses the winding rule. Both squares run the same way round, so the overlap has
  // winding 2: even, hence empty under alternate, but nonzero, hence filled under winding.
  // Reversing one square would bring it to 0 and empty it in both.
  EXPECT_EQ(Ascii(PathRegion(two, false), 6, 6), Rows({"####..", "####..", "##..##", "##..##", "..####", "..####"}));
  EXPECT_EQ(Ascii(PathRegion(two, true), 6, 6), Rows({"####..", "####..", "######", "######", "..####", "..####"}));
  // A curved figure: a circle of radius 3 around (4, 4) made of four Beziers.
  const int r = ToFix(3), c = ToFix(4), k = static_cast<int>(std::lround(ToFix(3) * 0.5523));
  const Path circle = Figure1({c + r, c}, {Bezier({c + r, c + k}, {c + k, c + r}, {c, c + r}),
                                           Bezier({c - k, c + r}, {c - r, c + k}, {c - r, c}),
                                           Bezier({c - r, c - k}, {c - k, c - r}, {c, c - r}),
                                           Bezier({c + k, c - r}, {c + r, c - k}, {c + r, c})},
                              true);
  // Centres closer than 3 to (4, 4); the nearest misses, (2.5, 1.5), lie 2.92 away.
  EXPECT_EQ(Ascii(PathRegion(circle, false), 8, 8), Rows({
                                                         "........",
                                                         "..####..",
                                                         ".######.",
                                                         ".######.",
                                                         ".######.",
                                                         ".######.",
                                                         "..####..",
                                                         "........",
                                                     }));
}

}  // namespace
