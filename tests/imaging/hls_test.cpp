/*
 * Checks the 8-bit conversions between RGB and HLS against fixed values, one parameterised suite
 * for each direction. The two tables are separate because the conversions do not invert each other
 * exactly: pure red becomes 1, 255, 127, which converts back to 254, 5, 0.
 */
#include <gtest/gtest.h>

#include "param_block.h"

namespace {

using lumo::imaging::detail::HlsToRgb8;
using lumo::imaging::detail::RgbToHls8;

// Input colour first, then the expected result. Lightness is the truncated mean of the largest and
// smallest channel: 200, 100, 150 gives (200 + 100) / 2 = 150.
struct HlsCase {
  int r, g, b;
  int h, s, l;
};

class RgbToHls : public ::testing::TestWithParam<HlsCase> {};

TEST_P(RgbToHls, WorkedValues) {
  const HlsCase& c = GetParam();
  const auto hls = RgbToHls8(c.r, c.g, c.b);
  EXPECT_EQ(hls.h, c.h);
  EXPECT_EQ(hls.s, c.s);
  EXPECT_EQ(hls.l, c.l);
}

// Worked by hand from the definitions; ties go to red, then green.
INSTANTIATE_TEST_SUITE_P(Colours, RgbToHls,
                         ::testing::Values(HlsCase{128, 128, 128, 0, 0, 128}, HlsCase{255, 0, 0, 1, 255, 127},
                                           HlsCase{0, 255, 0, 86, 255, 127}, HlsCase{0, 0, 255, 171, 255, 127},
                                           HlsCase{255, 128, 0, 22, 255, 127},
                                           HlsCase{200, 100, 150, 235, 121, 150},  // negative hue wraps
                                           HlsCase{255, 255, 0, 44, 255, 127},      // red wins the tie
                                           HlsCase{0, 200, 200, 129, 255, 100},      // green wins the tie
                                           HlsCase{10, 20, 30, 150, 127, 20}));

struct RgbCase {
  int h, s, l;
  int r, g, b;
};

class HlsToRgb : public ::testing::TestWithParam<RgbCase> {};

TEST_P(HlsToRgb, WorkedValues) {
  const RgbCase& c = GetParam();
  // No expected channel is negative, so an output left unwritten fails the comparison.
  int r = -1, g = -1, b = -1;
  HlsToRgb8(c.h, c.s, c.l, &r, &g, &b);
  EXPECT_EQ(r, c.r);
  EXPECT_EQ(g, c.g);
  EXPECT_EQ(b, c.b);
}

// With saturation 0 each channel equals the lightness, here 77.
INSTANTIATE_TEST_SUITE_P(Colours, HlsToRgb,
                         ::testing::Values(RgbCase{0, 0, 77, 77, 77, 77}, RgbCase{1, 255, 127, 254, 5, 0},
                                           RgbCase{86, 255, 127, 0, 254, 5},
                                           RgbCase{200, 100, 200, 208, 178, 222}));

}  // namespace
