#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "jpeg_support.h"
#include "lumojpeg.h"

namespace {

using lumo::imaging::testing::CompressDirect;
using lumo::imaging::testing::Decode;
using lumo::imaging::testing::PhotoLikeImage;
using lumo::imaging::testing::RgbImage;

std::vector<BYTE> Tkjpgc(const RgbImage& img, DWORD selector) {
  // The renderer's sizing: one and a half times the raw block, and room for tiny blocks' headers.
  std::vector<BYTE> out(img.pixels.size() * 3 / 2 + 1024);
  const DWORD n = TKJPGC(out.data(), img.pixels.data(), static_cast<DWORD>(img.height), static_cast<DWORD>(img.width),
                         selector, static_cast<DWORD>(out.size()));
  out.resize(n);
  return out;
}

struct Quality {
  DWORD selector;
  int libjpegQuality;
  double minPsnr;  // decoded against the source
};
constexpr Quality kQualities[] = {{1, 95, 37.0}, {2, 80, 35.0}, {3, 60, 33.0}};

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{8, 8}, {1, 1}, {17, 9}, {200, 64}, {333, 101}};

class TkjpgcMatrix : public ::testing::TestWithParam<std::tuple<Quality, Size>> {};

TEST_P(TkjpgcMatrix, SameBytesAsLibjpegDirectly) {
  const auto [q, size] = GetParam();
  const RgbImage img = PhotoLikeImage(size.width, size.height, 7);
  const std::vector<BYTE> ours = Tkjpgc(img, q.selector);
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(ours, CompressDirect(img, q.libjpegQuality));
}

TEST_P(TkjpgcMatrix, DecodesToTheSourceWithinTheQualitysTolerance) {
  const auto [q, size] = GetParam();
  const RgbImage img = PhotoLikeImage(size.width, size.height, 11);
  const auto decoded = Decode(Tkjpgc(img, q.selector));
  ASSERT_EQ(decoded.image.width, img.width);
  ASSERT_EQ(decoded.image.height, img.height);
  double sq = 0.0;
  for (size_t i = 0; i < img.pixels.size(); ++i) {
    const double d = static_cast<double>(img.pixels[i]) - decoded.image.pixels[i];
    sq += d * d;
  }
  const double mse = sq / static_cast<double>(img.pixels.size());
  const double psnr = mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
  EXPECT_GE(psnr, q.minPsnr) << "quality " << q.libjpegQuality;
}

INSTANTIATE_TEST_SUITE_P(QualitiesAndSizes, TkjpgcMatrix,
                         ::testing::Combine(::testing::ValuesIn(kQualities), ::testing::ValuesIn(kSizes)),
                         [](const auto& info) {
                           const Quality q = std::get<0>(info.param);
                           const Size s = std::get<1>(info.param);
                           return "Q" + std::to_string(q.selector) + "_" + std::to_string(s.width) + "x" +
                                  std::to_string(s.height);
                         });

// The example tables of the JPEG standard, natural order.
constexpr unsigned kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                     14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                     18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                     49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr unsigned kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                       24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                       99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                       99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Scaling of the standard tables for quality 50..100, limited to baseline's 8-bit values.
unsigned Scaled(unsigned base, int quality) {
  const unsigned scale = static_cast<unsigned>(200 - 2 * quality);
  const unsigned v = (base * scale + 50) / 100;
  return v < 1 ? 1 : (v > 255 ? 255 : v);
}

class TkjpgcQuantTables : public ::testing::TestWithParam<Quality> {};

TEST_P(TkjpgcQuantTables, SelectorGivesItsTables) {
  const Quality q = GetParam();
  const auto decoded = Decode(Tkjpgc(PhotoLikeImage(16, 16, 3), q.selector));
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(decoded.luminanceQuant[i], Scaled(kLuminance[i], q.libjpegQuality)) << "luminance entry " << i;
    EXPECT_EQ(decoded.chrominanceQuant[i], Scaled(kChrominance[i], q.libjpegQuality)) << "chrominance entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Selectors, TkjpgcQuantTables, ::testing::ValuesIn(kQualities),
                         [](const auto& info) { return "Q" + std::to_string(info.param.selector); });

TEST(Tkjpgc, UsesOnlyTheLow16BitsOfSizesAndSelector) {
  const RgbImage img = PhotoLikeImage(40, 24, 5);
  std::vector<BYTE> out(16384);
  const DWORD n = TKJPGC(out.data(), img.pixels.data(), 0x30000 | 24, 0x50000 | 40, 0x70000 | 2,
                         static_cast<DWORD>(out.size()));
  out.resize(n);
  EXPECT_EQ(out, CompressDirect(img, 80));
}

struct BadCall {
  const char* name;
  bool nullOutput, nullSource;
  DWORD rows, width, selector;
};

class TkjpgcRefuses : public ::testing::TestWithParam<BadCall> {};

TEST_P(TkjpgcRefuses, ReturnsZeroAndWritesNothing) {
  const BadCall& c = GetParam();
  const RgbImage img = PhotoLikeImage(16, 16, 1);
  std::vector<BYTE> out(8192, 0x5A);
  EXPECT_EQ(TKJPGC(c.nullOutput ? nullptr : out.data(), c.nullSource ? nullptr : img.pixels.data(), c.rows, c.width,
                   c.selector, static_cast<DWORD>(out.size())),
            0u);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 0x5A) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Calls, TkjpgcRefuses,
                         ::testing::Values(BadCall{"NullOutput", true, false, 16, 16, 1},
                                           BadCall{"NullSource", false, true, 16, 16, 1},
                                           BadCall{"SelectorZero", false, false, 16, 16, 0},
                                           BadCall{"SelectorFour", false, false, 16, 16, 4},
                                           BadCall{"ZeroRows", false, false, 0, 16, 2},
                                           BadCall{"ZeroWidth", false, false, 16, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
