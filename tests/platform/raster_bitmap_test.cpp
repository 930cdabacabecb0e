// Raster bitmaps: every format's pixel layout in memory, colours through palettes and masks,
// top-down and bottom-up views, and colour translation between formats.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "raster/raster.h"
#include "raster_ascii.h"

namespace {

using lumo::platform::raster::Bitmap;
using lumo::platform::raster::MakeXlate;
using lumo::platform::raster::Rgb;

constexpr Rgb RgbOf(int r, int g, int b) { return static_cast<Rgb>(r | (g << 8) | (b << 16)); }

TEST(RasterBitmap, CreateSizesRowsToFourBytesAndGivesIndexedFormatsAPalette) {
  struct Case {
    int width, bpp;
    std::size_t stride, paletteSize;
  };
  for (const Case& c : {Case{1, 1, 4, 2}, Case{33, 1, 8, 2}, Case{9, 4, 8, 16}, Case{5, 8, 8, 256},
                        Case{3, 16, 8, 0}, Case{3, 24, 12, 0}, Case{3, 32, 12, 0}}) {
    SCOPED_TRACE(c.bpp);
    Bitmap b = Bitmap::Create(c.width, 2, c.bpp);
    EXPECT_EQ(Bitmap::DibStride(c.width, c.bpp), c.stride);
    EXPECT_EQ(b.stride, static_cast<std::ptrdiff_t>(c.stride));
    EXPECT_EQ(b.palette.size(), c.paletteSize);
    EXPECT_EQ(b.storage.size(), 2 * c.stride);
  }
  EXPECT_EQ(Bitmap::Create(2, 2, 1).palette, (std::vector<Rgb>{0x000000, 0xFFFFFF}));
  EXPECT_TRUE(Bitmap::Create(0, 5, 8).Empty());
  EXPECT_TRUE(Bitmap::Create(5, -1, 8).Empty());
  EXPECT_TRUE(Bitmap::Create(5, 5, 7).Empty());
  // Rows whose byte count overflows, and bits past what the raster accepts, give nothing.
  EXPECT_EQ(Bitmap::DibStride(0x7FFFFFFF, 32), 0u);
  EXPECT_TRUE(Bitmap::Create(0x10000, 0x10000, 32).Empty());
}

// A value written at (x, y) lands in the bytes the format puts it in.
TEST(RasterBitmap, PixelsLandInTheBytesOfTheirFormat) {
  struct Case {
    int bpp, x;
    std::uint32_t value;
    std::vector<std::uint8_t> row;  // the first row's bytes afterwards
  };
  const Case cases[] = {
      {1, 0, 1, {0x80, 0, 0, 0}},   {1, 9, 1, {0x00, 0x40, 0, 0}},
      {4, 0, 0xA, {0xA0, 0, 0, 0}}, {4, 3, 0x5, {0x00, 0x05, 0, 0}},
      {8, 2, 0xC3, {0, 0, 0xC3, 0}}, {16, 1, 0x7C1F, {0, 0, 0x1F, 0x7C}},
      {24, 1, 0x112233, {0, 0, 0, 0x33, 0x22, 0x11, 0, 0, 0, 0, 0, 0}},
      {32, 0, 0x11223344, {0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    Bitmap b = Bitmap::Create(c.bpp >= 24 ? 4 : 16, 2, c.bpp);
    b.SetPixel(c.x, 0, c.value);
    EXPECT_EQ(b.Pixel(c.x, 0), c.value);
    EXPECT_EQ(std::vector<std::uint8_t>(b.scan0, b.scan0 + c.row.size()), c.row);
    // The neighbours and the next row stay untouched.
    EXPECT_EQ(b.Pixel(c.x + 1, 0), 0u);
    EXPECT_EQ(b.Pixel(c.x, 1), 0u);
  }
}

TEST(RasterBitmap, ColoursThroughMasksAndPalettes) {
  struct Case {
    const char* name;
    int bpp;
    std::uint32_t r, g, b;  // masks, 0 for the default
    Rgb color;
    std::uint32_t pixel;    // FromRgb(color)
    Rgb back;               // ToRgb(pixel)
  };
  const Case cases[] = {
      {"555 red", 16, 0, 0, 0, RgbOf(255, 0, 0), 0x7C00, RgbOf(255, 0, 0)},
      {"555 green", 16, 0, 0, 0, RgbOf(0, 255, 0), 0x03E0, RgbOf(0, 255, 0)},
      {"555 truncates", 16, 0, 0, 0, RgbOf(8, 4, 130), 0x0410, RgbOf(8, 0, 132)},
      {"565 green", 16, 0xF800, 0x07E0, 0x001F, RgbOf(0, 255, 0), 0x07E0, RgbOf(0, 255, 0)},
      {"565 mid", 16, 0xF800, 0x07E0, 0x001F, RgbOf(128, 128, 128), 0x8410, RgbOf(132, 130, 132)},
      {"24", 24, 0, 0, 0, RgbOf(1, 2, 3), 0x010203, RgbOf(1, 2, 3)},
      {"32", 32, 0, 0, 0, RgbOf(1, 2, 3), 0x010203, RgbOf(1, 2, 3)},
      {"32 rgb order", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, RgbOf(1, 2, 3), 0x030201, RgbOf(1, 2, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap b = Bitmap::Create(2, 2, c.bpp);
    b.redMask = c.r;
    b.greenMask = c.g;
    b.blueMask = c.b;
    EXPECT_EQ(b.FromRgb(c.color), c.pixel);
    EXPECT_EQ(b.ToRgb(c.pixel), c.back);
    EXPECT_EQ(b.FromRgb(b.ToRgb(c.pixel)), c.pixel);
    b.SetPixel(1, 1, b.FromRgb(c.color));
    EXPECT_EQ(b.PixelRgb(1, 1), c.back);
  }
}

TEST(RasterBitmap, IndexedFormatsTakeTheNearestEntryAndReadMissingEntriesAsBlack) {
  Bitmap b = Bitmap::Create(4, 1, 4);
  b.palette = {RgbOf(0, 0, 0), RgbOf(255, 0, 0), RgbOf(0, 0, 255), RgbOf(200, 200, 200)};
  EXPECT_EQ(b.FromRgb(RgbOf(250, 10, 10)), 1u);
  EXPECT_EQ(b.FromRgb(RgbOf(10, 10, 220)), 2u);
  EXPECT_EQ(b.FromRgb(RgbOf(255, 255, 255)), 3u);
  EXPECT_EQ(b.ToRgb(2), RgbOf(0, 0, 255));
  EXPECT_EQ(b.ToRgb(9), 0u);  // past the four stored entries
}

TEST(RasterBitmap, BottomUpViewPutsRowZeroAtTheEndOfMemory) {
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bpp);
    const std::size_t stride = Bitmap::DibStride(3, bpp);
    std::vector<std::uint8_t> memory(stride * 3, 0);
    Bitmap topDown = Bitmap::View(3, 3, bpp, memory.data(), static_cast<std::ptrdiff_t>(stride));
    Bitmap bottomUp = Bitmap::View(3, 3, bpp, memory.data() + 2 * stride, -static_cast<std::ptrdiff_t>(stride));
    bottomUp.SetPixel(2, 0, 1);
    EXPECT_EQ(topDown.Pixel(2, 2), 1u);
    EXPECT_EQ(topDown.Pixel(2, 0), 0u);
    topDown.SetPixel(0, 0, 1);
    EXPECT_EQ(bottomUp.Pixel(0, 2), 1u);
  }
}

TEST(RasterBitmap, OutsidePixelsReadZeroAndWriteNothing) {
  Bitmap b = Bitmap::Create(2, 2, 8);
  b.SetPixel(-1, 0, 7);
  b.SetPixel(2, 0, 7);
  b.SetPixel(0, 2, 7);
  EXPECT_EQ(b.storage, std::vector<std::uint8_t>(8, 0));
  EXPECT_EQ(b.Pixel(5, 5), 0u);
}

TEST(RasterBitmap, ACopyOwnsItsOwnBits) {
  Bitmap a = Bitmap::Create(2, 2, 8);
  Bitmap copy = a;
  copy.SetPixel(0, 0, 9);
  EXPECT_EQ(a.Pixel(0, 0), 0u);
  EXPECT_EQ(copy.Pixel(0, 0), 9u);
  {
    Bitmap temporary = Bitmap::Create(2, 2, 8);
    temporary.SetPixel(1, 1, 5);
    copy = temporary;
  }
  EXPECT_EQ(copy.Pixel(1, 1), 5u);  // read after the original is gone
}

TEST(RasterXlate, MonochromeFollowsTextAndBackgroundColours) {
  const Rgb text = RgbOf(255, 0, 0), back = RgbOf(0, 0, 255);
  Bitmap mono = Bitmap::Create(2, 2, 1);
  Bitmap color = Bitmap::Create(2, 2, 24);
  const auto toColor = MakeXlate(mono, color, text, back);
  EXPECT_EQ(color.ToRgb(toColor(0)), text);
  EXPECT_EQ(color.ToRgb(toColor(1)), back);
  const auto toMono = MakeXlate(color, mono, text, back);
  EXPECT_EQ(toMono(color.FromRgb(back)), 1u);
  EXPECT_EQ(toMono(color.FromRgb(text)), 0u);
  EXPECT_EQ(toMono(color.FromRgb(RgbOf(255, 255, 255))), 0u);
  // A 16-bit source matches the background colour as it stores it: 250 grey is stored as white.
  Bitmap rgb555 = Bitmap::Create(2, 2, 16);
  const auto fromRgb555 = MakeXlate(rgb555, mono, text, RgbOf(250, 250, 250));
  EXPECT_EQ(fromRgb555(0x7FFF), 1u);
  EXPECT_EQ(fromRgb555(0x7FFE), 0u);
  // The unused top byte of a 32-bit pixel does not spoil the match.
  Bitmap rgb32 = Bitmap::Create(2, 2, 32);
  EXPECT_EQ(MakeXlate(rgb32, mono, text, back)(0xFF000000u | rgb32.FromRgb(back)), 1u);
  // Mono to mono keeps the bits even when the palettes differ.
  Bitmap inverted = Bitmap::Create(2, 2, 1);
  inverted.palette = {0xFFFFFF, 0x000000};
  EXPECT_EQ(MakeXlate(mono, inverted, text, back)(1), 1u);
  // An indexed source to 16 bits goes through its palette.
  Bitmap indexed = Bitmap::Create(2, 2, 8);
  indexed.palette[7] = RgbOf(0, 255, 0);
  EXPECT_EQ(MakeXlate(indexed, Bitmap::Create(1, 1, 16), text, back)(7), 0x03E0u);
}

}  // namespace
