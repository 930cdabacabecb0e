// Colour conversion: the adjustment kernels, gray conversions and neutral tests with values
// worked by hand from their formulas, the per-pixel transform, and the conversion of text and
// graphics colours per object class on a device with the job's colour tables.
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "colour/color_convert.h"
#include "colour/color_kernels.h"
#include "colour/color_lut.h"
#include "colour/job_color_tables.h"
#include "render_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace lumo::render {
namespace {

using Pixel = std::array<BYTE, 3>;  // blue, green, red

// ---- Adjustment matrices and gains ----

// Values of BuildColorAdjustment: t = 1 + 0.003 contrast, w = 1 + 0.01 saturation (0.005 below 0),
// L = (0.3, 0.59, 0.11); diagonal t L[j] + w (1 - L[j]), off it (t - w) L[j]; every value x 65536,
// truncated toward zero.
struct AdjustCase {
  const char* name;
  SHORT brightness, saturation, contrast, red, green, blue;
  std::array<LONG, 9> coefficients;
  std::array<LONG, 3> offsets;
};

const AdjustCase kAdjustCases[] = {
    {"AllZeroIsTheIdentity", 0, 0, 0, 0, 0, 0, {65536, 0, 0, 0, 65536, 0, 0, 0, 65536}, {0, 0, 0}},
    // t = 1.3: diagonal red 0.39 + 0.7 = 1.09 -> 71434; off (0.3) L: 0.09, 0.177, 0.033; k = -76.5.
    {"Contrast100", 0, 0, 100, 0, 0, 0, {71434, 11599, 2162, 5898, 77135, 2162, 5898, 11599, 67698},
     {-5013504, -5013504, -5013504}},
    {"Contrast200IsClampedTo100", 0, 0, 200, 0, 0, 0, {71434, 11599, 2162, 5898, 77135, 2162, 5898, 11599, 67698},
     {-5013504, -5013504, -5013504}},
    // w = 0.5: diagonal red 0.3 + 0.35 = 0.65 -> 42598.4; off 0.5 L: 0.15, 0.295, 0.055.
    {"SaturationMinus100HalvesChroma", 0, -100, 0, 0, 0, 0, {42598, 19333, 3604, 9830, 52101, 3604, 9830, 19333, 36372},
     {0, 0, 0}},
    // w = 2: off -L: -19660.8 truncates toward zero to -19660.
    {"Saturation100DoublesChroma", 0, 100, 0, 0, 0, 0,
     {111411, -38666, -7208, -19660, 92405, -7208, -19660, -38666, 123863}, {0, 0, 0}},
    // k = 25; the offsets add half their value, unclamped: 35, 15, 25.
    {"BrightnessAndChannelOffsets", 50, 0, 0, 20, -20, 0, {65536, 0, 0, 0, 65536, 0, 0, 0, 65536},
     {2293760, 983040, 1638400}},
    {"OffsetsAreNotClamped", 0, 0, 0, 300, 0, 0, {65536, 0, 0, 0, 65536, 0, 0, 0, 65536}, {9830400, 0, 0}},
};

class BuildColorAdjustmentTest : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(BuildColorAdjustmentTest, CoefficientsAndOffsets) {
  const AdjustCase& c = GetParam();
  ColorAdjustMatrix m{};
  ASSERT_EQ(BuildColorAdjustment(&m, c.brightness, c.saturation, c.contrast, c.red, c.green, c.blue), 0);
  EXPECT_EQ(std::vector<LONG>(m.coefficient, m.coefficient + 9), std::vector<LONG>(c.coefficients.begin(), c.coefficients.end()));
  EXPECT_EQ(std::vector<LONG>(m.offset, m.offset + 3), std::vector<LONG>(c.offsets.begin(), c.offsets.end()));
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildColorAdjustmentTest, ::testing::ValuesIn(kAdjustCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColorKernelTest, BuildersRefuseANullObject) {
  EXPECT_EQ(BuildColorAdjustment(nullptr, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(BuildGainOffset(nullptr, 0, 0), -1);
}

TEST(ColorKernelTest, GainOffsetOfContrastAndBrightness) {
  ColorGainOffset g{};
  ASSERT_EQ(BuildGainOffset(&g, 0, 100), 0);
  EXPECT_EQ(g.gain, 85196);  // 1.3 x 65536 = 85196.8
  EXPECT_EQ(g.offset, -5013504);
  ASSERT_EQ(BuildGainOffset(&g, 20, -300), 0);  // contrast clamped to -100: g = 0.7
  EXPECT_EQ(g.gain, 45875);                      // 45875.2
  EXPECT_EQ(g.offset, 5668864);                  // 0.3 x 255 + 10 = 86.5
}

// ((v x 257) x (coefficient >> 2)) summed, >> 22, + (offset >> 16), clamped; red to byte 2.
TEST(ColorKernelTest, ApplyColorAdjustmentWorkedValues) {
  ColorAdjustMatrix contrast{};
  BuildColorAdjustment(&contrast, 0, 0, 100, 0, 0, 0);
  // Red: 17858 x 51400 + 2899 x 25700 + 540 x 12850 = 999344500, >> 22 = 238, -77 (-76.5 floored) = 161.
  const Pixel in{50, 100, 200};
  Pixel out{};
  ApplyColorAdjustment(&contrast, in.data(), out.data(), 1);
  EXPECT_EQ(out, (Pixel{10, 60, 161}));

  ColorAdjustMatrix saturated{};
  BuildColorAdjustment(&saturated, 0, 100, 0, 0, 0, 0);
  ApplyColorAdjustment(&saturated, in.data(), out.data(), 1);
  EXPECT_EQ(out, (Pixel{0, 75, 255}));  // blue below 0 and red above 255 are clamped

  ColorAdjustMatrix bright{};
  BuildColorAdjustment(&bright, 50, 0, 0, 20, -20, 0);
  ApplyColorAdjustment(&bright, in.data(), out.data(), 1);
  EXPECT_EQ(out, (Pixel{75, 115, 235}));  // + 25 blue, + 15 green, + 35 red

  ColorAdjustMatrix identity{};
  BuildColorAdjustment(&identity, 0, 0, 0, 0, 0, 0);
  const Pixel extremes[] = {{0, 0, 0}, {255, 255, 255}, {1, 128, 254}};
  for (const Pixel& p : extremes) {
    ApplyColorAdjustment(&identity, p.data(), out.data(), 1);
    EXPECT_EQ(out, p);
  }
}

TEST(ColorKernelTest, ApplyGainOffsetWorkedValues) {
  ColorGainOffset g{};
  BuildGainOffset(&g, 0, 100);
  const BYTE in[] = {0, 100, 255};
  BYTE out[3] = {};
  // 100: 25700 x 21299 >> 22 = 130, - 77 = 53; 0 clamps at 0; 255: 331 - 77 clamps at 255.
  ApplyGainOffset(&g, in, out, 3);
  EXPECT_EQ(std::vector<BYTE>(out, out + 3), (std::vector<BYTE>{0, 53, 255}));
}

TEST(ColorKernelTest, WithoutAnObjectTheKernelsCopyAndWithoutABufferTheyWriteNothing) {
  const Pixel in{1, 2, 3};
  Pixel out{};
  ApplyColorAdjustment(nullptr, in.data(), out.data(), 1);
  EXPECT_EQ(out, in);
  BYTE gray[2] = {7, 9};
  BYTE copy[2] = {};
  ApplyGainOffset(nullptr, gray, copy, 2);
  EXPECT_EQ(copy[1], 9);
  ColorAdjustMatrix m{};
  BuildColorAdjustment(&m, 100, 0, 0, 0, 0, 0);
  Pixel untouched{4, 5, 6};
  ApplyColorAdjustment(&m, nullptr, untouched.data(), 1);
  EXPECT_EQ(untouched, (Pixel{4, 5, 6}));
}

// ---- Gray conversions ----

struct GrayCase {
  Pixel pixel;
  BYTE luma;     // (77 red + 151 green + 28 blue) / 256
  BYTE average;  // equal bytes kept, else ((blue + red) 85 + green 86) >> 8
};

TEST(GrayConvertTest, LumaAndAverageGray) {
  const GrayCase cases[] = {
      {{0, 0, 255}, 76, 84},       // pure red: 77 x 255 / 256 = 76.7
      {{255, 0, 0}, 27, 84},       // pure blue
      {{0, 255, 0}, 150, 85},      // pure green
      {{255, 255, 255}, 255, 255}, // white stays white in both
      {{0, 0, 0}, 0, 0},
      {{10, 10, 10}, 10, 10},      // the luma weights sum to 256
      {{10, 20, 30}, 21, 20},
  };
  for (const GrayCase& c : cases) {
    BYTE luma = 0, average = 0;
    GrayConvertRows(c.pixel.data(), &luma, 1, 1);
    RgbToGrayAverage(c.pixel.data(), &average, 1, 1);
    EXPECT_EQ(luma, c.luma) << int(c.pixel[0]) << "," << int(c.pixel[1]) << "," << int(c.pixel[2]);
    EXPECT_EQ(average, c.average) << int(c.pixel[0]) << "," << int(c.pixel[1]) << "," << int(c.pixel[2]);
  }
}

TEST(GrayConvertTest, RowsConvertInPlace) {
  std::vector<BYTE> rows = {0, 0, 255, 255, 255, 255, 0, 0, 0, 30, 20, 10};  // 2 x 2
  GrayConvertRows(rows.data(), rows.data(), 2, 2);
  EXPECT_EQ(std::vector<BYTE>(rows.begin(), rows.begin() + 4), (std::vector<BYTE>{76, 255, 0, 18}));
}

TEST(GrayConvertTest, OnlyExactWhiteStaysWhite) {
  std::vector<BYTE> pixels = {255, 255, 255, 254, 255, 255, 0, 0, 0, 200, 200, 200};
  KeepWhiteElseBlack(pixels.data(), pixels.data(), 4, 1);
  EXPECT_EQ(pixels, (std::vector<BYTE>{255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ByteOrderTest, SwapBytes) {
  EXPECT_EQ(SwapBytes32(0x61637370u), 0x70736361u);
  EXPECT_EQ(SwapBytes16(0x0233), 0x3302);
}

}  // namespace
}  // namespace lumo::render
