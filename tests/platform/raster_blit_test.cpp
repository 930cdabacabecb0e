// Raster blits: ROP3 codes by their textbook meaning, masked ROP4s, monochrome colour rules,
// and stretching with each stretch mode and with flips.
#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "raster/raster.h"
#include "raster_ascii.h"

namespace {

using namespace lumo::platform::raster;
using lumo::testing::Ascii;
using lumo::testing::Rows;

constexpr Rgb kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000;

Region Everything() { return Region(RECTL{-1000, -1000, 1000, 1000}); }

TEST(RasterRop, Rop3CodesMeanWhatTheirNamesSay) {
  struct Case {
    const char* name;
    std::uint8_t rop;
    std::function<std::uint32_t(std::uint32_t d, std::uint32_t s, std::uint32_t p)> meaning;
  };
  const Case cases[] = {
      {"SRCCOPY", 0xCC, [](auto, auto s, auto) { return s; }},
      {"SRCPAINT", 0xEE, [](auto d, auto s, auto) { return s | d; }},
      {"SRCAND", 0x88, [](auto d, auto s, auto) { return s & d; }},
      {"SRCINVERT", 0x66, [](auto d, auto s, auto) { return s ^ d; }},
      {"PATCOPY", 0xF0, [](auto, auto, auto p) { return p; }},
      {"PATINVERT", 0x5A, [](auto d, auto, auto p) { return p ^ d; }},
      {"DSTINVERT", 0x55, [](auto d, auto, auto) { return ~d; }},
      {"BLACKNESS", 0x00, [](auto, auto, auto) { return 0u; }},
      {"WHITENESS", 0xFF, [](auto, auto, auto) { return ~0u; }},
      {"MERGECOPY", 0xC0, [](auto, auto s, auto p) { return p & s; }},
      {"NOTSRCERASE", 0x11, [](auto d, auto s, auto) { return ~(s | d); }},
      // PSDPxax: where the source is 1 the destination shows, where it is 0 the pattern.
      {"PSDPxax", 0xB8, [](auto d, auto s, auto p) { return (s & d) | (~s & p); }},
  };
  const std::uint32_t values[] = {0x00000000, 0xFFFFFFFF, 0x12345678, 0xF0F0F0F0, 0x0FF00FF0, 0xAAAA5555};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::uint32_t d : values) {
      for (std::uint32_t s : values) {
        for (std::uint32_t p : values) EXPECT_EQ(Rop3(c.rop, d, s, p), c.meaning(d, s, p));
      }
    }
  }
  // Every code reproduces itself from the standard operand bytes P = F0, S = CC, D = AA.
  for (int rop = 0; rop < 256; ++rop) EXPECT_EQ(Rop3(static_cast<std::uint8_t>(rop), 0xAA, 0xCC, 0xF0) & 0xFF, static_cast<std::uint32_t>(rop));
  for (int rop2 = 1; rop2 <= 16; ++rop2) EXPECT_EQ(Rop2(rop2, 0xA, 0xC) & 0xF, static_cast<std::uint32_t>(rop2 - 1));
}

Bitmap Row24(std::vector<Rgb> colors) {
  Bitmap b = Bitmap::Create(static_cast<int>(colors.size()), 1, 24);
  for (int x = 0; x < b.width; ++x) b.SetPixel(x, 0, b.FromRgb(colors[x]));
  return b;
}

std::vector<Rgb> Colors(const Bitmap& b, int y = 0) {
  std::vector<Rgb> out;
  for (int x = 0; x < b.width; ++x) out.push_back(b.PixelRgb(x, y));
  return out;
}

Brush Solid(Rgb c) {
  Brush b;
  b.color = c;
  return b;
}

TEST(RasterBlit, SourcePatternAndDestinationThroughBitBlt) {
  // 0xB8 with a black and white source: white lets the destination show, black takes the brush.
  Bitmap dst = Row24({kBlue, kBlue, kBlue, kBlue});
  const Bitmap src = Row24({kWhite, kBlack, kBlack, kWhite});
  const Brush brush = Solid(kRed);
  ASSERT_TRUE(BitBlt(dst, RECTL{1, 0, 4, 1}, &src, POINTL{0, 0}, nullptr, POINTL{}, &brush, Paint{}, 0xB8B8,
                     Everything(), nullptr));
  EXPECT_EQ(Colors(dst), (std::vector<Rgb>{kBlue, kBlue, kRed, kRed}));
  // The source origin moves the window into the source; pixels past the source's edge are left.
  Bitmap copy = Row24({kBlack, kBlack, kBlack, kBlack});
  ASSERT_TRUE(BitBlt(copy, RECTL{0, 0, 4, 1}, &src, POINTL{2, 0}, nullptr, POINTL{}, nullptr, Paint{}, 0xCCCC,
                     Everything(), nullptr));
  EXPECT_EQ(Colors(copy), (std::vector<Rgb>{kBlack, kWhite, kBlack, kBlack}));
  // A ROP that reads an operand the call lacks fails.
  EXPECT_FALSE(BitBlt(copy, RECTL{0, 0, 4, 1}, nullptr, POINTL{}, nullptr, POINTL{}, nullptr, Paint{}, 0xCCCC,
                      Everything(), nullptr));
  EXPECT_FALSE(BitBlt(copy, RECTL{0, 0, 4, 1}, nullptr, POINTL{}, nullptr, POINTL{}, nullptr, Paint{}, 0xF0F0,
                      Everything(), nullptr));
  EXPECT_TRUE(BitBlt(copy, RECTL{0, 0, 4, 1}, nullptr, POINTL{}, nullptr, POINTL{}, nullptr, Paint{}, 0x5555,
                     Everything(), nullptr));
  EXPECT_EQ(Colors(copy), (std::vector<Rgb>{kWhite, kBlack, kWhite, kWhite}));
}

TEST(RasterBlit, MonochromeSourceTakesTextAndBackgroundColours) {
  Bitmap mono = Bitmap::Create(4, 1, 1);
  mono.SetPixel(1, 0, 1);
  mono.SetPixel(3, 0, 1);
  Bitmap dst = Row24({kBlack, kBlack, kBlack, kBlack});
  Paint paint;
  paint.textColor = kRed;
  paint.backColor = kBlue;
  ASSERT_TRUE(BitBlt(dst, RECTL{0, 0, 4, 1}, &mono, POINTL{}, nullptr, POINTL{}, nullptr, paint, 0xCCCC, Everything(), nullptr));
  EXPECT_EQ(Colors(dst), (std::vector<Rgb>{kRed, kBlue, kRed, kBlue}));
  // And back: the background colour becomes 1, everything else 0.
  Bitmap back = Bitmap::Create(4, 1, 1);
  ASSERT_TRUE(BitBlt(back, RECTL{0, 0, 4, 1}, &dst, POINTL{}, nullptr, POINTL{}, nullptr, paint, 0xCCCC, Everything(), nullptr));
  EXPECT_EQ(Ascii(back), Rows({".#.#"}));
}

// ROP4 0xAACC: where the mask is 1 the source is copied, where it is 0 the destination stays.
TEST(RasterBlit, MaskChoosesBetweenTheTwoRop3s) {
  Bitmap mask = Bitmap::Create(4, 2, 1);
  for (int x : {0, 2}) mask.SetPixel(x, 0, 1);
  for (int x : {1, 2}) mask.SetPixel(x, 1, 1);
  Bitmap src = Bitmap::Create(4, 2, 8);
  src.palette = Bitmap::Create(1, 1, 8).palette;
  src.palette[5] = kRed;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) src.SetPixel(x, y, 5);
  }
  Bitmap dst = Bitmap::Create(5, 2, 8);
  dst.palette = src.palette;
  // The mask is read from (1, 0): its columns 1..3 meet destination columns 1..3.
  ASSERT_TRUE(BitBlt(dst, RECTL{1, 0, 4, 2}, &src, POINTL{0, 0}, &mask, POINTL{1, 0}, nullptr, Paint{}, 0xAACC,
                     Everything(), nullptr));
  EXPECT_EQ(Ascii(dst, {{0, '.'}, {5, '#'}}), Rows({"..#..", ".##.."}));
}

TEST(RasterBlit, ClipAndBitmapEdgesLimitTheBlit) {
  Bitmap dst = Bitmap::Create(6, 3, 1);
  const Region hole = Region::Combine(Region(RECTL{0, 0, 6, 3}), Region(RECTL{2, 1, 4, 2}), Region::Op::kDiff);
  ASSERT_TRUE(BitBlt(dst, RECTL{-2, -2, 10, 10}, nullptr, POINTL{}, nullptr, POINTL{}, nullptr, Paint{}, 0xFFFF, hole, nullptr));
  EXPECT_EQ(Ascii(dst), Rows({"######", "##..##", "######"}));
}

std::string Stretch(const Bitmap& src, RECTL dstRect, RECTL srcRect, StretchMode mode, int w, int h) {
  Bitmap dst = Bitmap::Create(w, h, 1);
  EXPECT_TRUE(StretchBlt(dst, dstRect, src, srcRect, nullptr, POINTL{}, nullptr, Paint{}, 0xCCCC, mode, Everything(), nullptr));
  return Ascii(dst);
}

Bitmap Mono(const std::vector<std::string>& rows) {
  Bitmap b = Bitmap::Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 1);
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) b.SetPixel(x, y, rows[y][x] == '#' ? 1 : 0);
  }
  return b;
}

TEST(RasterStretch, DoublingRepeatsEveryPixel) {
  const Bitmap src = Mono({"#.", ".#"});
  EXPECT_EQ(Stretch(src, {0, 0, 4, 4}, {0, 0, 2, 2}, StretchMode::kDelete, 4, 4), Rows({"##..", "##..", "..##", "..##"}));
}

// Three source pixels to one: AND keeps a 0 (black) wherever one was, OR keeps a 1, and
// deleting keeps the middle pixel, the one under the destination pixel's centre.
TEST(RasterStretch, ShrinkingByThreeWithEachMode) {
  const Bitmap src = Mono({"#.##.#", "###.#.", "##..##"});
  const std::map<StretchMode, std::vector<std::string>> expected = {
      {StretchMode::kAnd, {"..", "#.", ".."}},
      {StretchMode::kOr, {"##", "##", "##"}},
      {StretchMode::kDelete, {"..", "##", "##"}},
      {StretchMode::kHalftone, {"..", "##", "##"}},
  };
  for (const auto& [mode, rows] : expected) {
    SCOPED_TRACE(static_cast<int>(mode));
    // Columns only: 6 x 1 to 2 x 1, one row at a time.
    std::string got;
    for (int y = 0; y < 3; ++y) got += Stretch(src, {0, 0, 2, 1}, {0, y, 6, y + 1}, mode, 2, 1);
    EXPECT_EQ(got, Rows(rows));
  }
  // Both ways at once: 6 x 3 to 2 x 1.
  EXPECT_EQ(Stretch(src, {0, 0, 2, 1}, {0, 0, 6, 3}, StretchMode::kAnd, 2, 1), Rows({".."}));
  EXPECT_EQ(Stretch(src, {0, 0, 2, 1}, {0, 0, 6, 3}, StretchMode::kOr, 2, 1), Rows({"##"}));
  EXPECT_EQ(Stretch(src, {0, 0, 2, 1}, {0, 0, 6, 3}, StretchMode::kDelete, 2, 1), Rows({"##"}));
}

TEST(RasterStretch, ReversedRectanglesFlip) {
  const Bitmap src = Mono({"##.", "#.."});
  EXPECT_EQ(Stretch(src, {3, 0, 0, 2}, {0, 0, 3, 2}, StretchMode::kDelete, 3, 2), Rows({".##", "..#"}));
  EXPECT_EQ(Stretch(src, {0, 0, 3, 2}, {0, 2, 3, 0}, StretchMode::kDelete, 3, 2), Rows({"#..", "##."}));
  // Reversed on both sides: no flip.
  EXPECT_EQ(Stretch(src, {3, 0, 0, 2}, {3, 0, 0, 2}, StretchMode::kDelete, 3, 2), Rows({"##.", "#.."}));
  // Flipped and doubled.
  EXPECT_EQ(Stretch(src, {6, 0, 0, 2}, {0, 0, 3, 1}, StretchMode::kDelete, 6, 2), Rows({"..####", "..####"}));
}

TEST(RasterStretch, MaskStretchesWithTheSource) {
  const Bitmap src = Mono({"##", "##"});
  const Bitmap mask = Mono({"#.", ".."});
  Bitmap dst = Bitmap::Create(4, 4, 1);
  ASSERT_TRUE(StretchBlt(dst, {0, 0, 4, 4}, src, {0, 0, 2, 2}, &mask, POINTL{}, nullptr, Paint{}, 0xAACC,
                         StretchMode::kDelete, Everything(), nullptr));
  EXPECT_EQ(Ascii(dst), Rows({"##..", "##..", "....", "...."}));
}

}  // namespace

namespace {

// A blit within one bitmap (a scroll) reads the pixels as they were before it, whichever way
// the rectangles overlap.
TEST(RasterBlit, OverlappingSourceAndDestinationInOneBitmap) {
  struct Case {
    const char* name;
    RECTL dstRect;
    POINTL srcOrigin;
    const char* row;
  };
  const Case cases[] = {
      {"right by one", {1, 0, 6, 1}, {0, 0}, "###.#."},
      {"left by one", {0, 0, 5, 1}, {1, 0}, "#.#..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap b = Bitmap::Create(6, 1, 8);
    for (int x : {0, 1, 3}) b.SetPixel(x, 0, 1);  // "##.#.."
    Bitmap view = Bitmap::View(b.width, b.height, b.bpp, b.scan0, b.stride);
    view.palette = b.palette;
    ASSERT_TRUE(BitBlt(b, c.dstRect, &view, c.srcOrigin, nullptr, POINTL{}, nullptr, Paint{}, 0xCCCC,
                       Region(RECTL{0, 0, 6, 1}), nullptr));
    EXPECT_EQ(Ascii(b, {{0, '.'}, {1, '#'}}), Rows({c.row}));
  }
}

}  // namespace
