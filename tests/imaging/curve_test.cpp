/*
 * Checks CurveLut, which fits a curve through the given nodes and tabulates it for 0 to 255; the
 * last argument chooses rounding or truncation.
 */
#include <gtest/gtest.h>

#include "param_block.h"

namespace {

using lumo::imaging::detail::CurveLut;

TEST(CurveLut, NodesOnALineGiveTheIdentity) {
  const float xs[4] = {0.0f, 64.0f, 192.0f, 255.0f};
  const CilLut lut = CurveLut(xs, xs, 4, true);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(lut[i], i);
}

TEST(CurveLut, QuadraticThroughThreeNodes) {
  // y = x^2 / 255 passes (0, 0), (127.5, 63.75), (255, 255).
  const float xs[3] = {0.0f, 127.5f, 255.0f};
  const float ys[3] = {0.0f, 63.75f, 255.0f};
  const CilLut rounded = CurveLut(xs, ys, 3, true);
  const CilLut truncated = CurveLut(xs, ys, 3, false);
  EXPECT_EQ(rounded[100], 39);    // 39.22
  EXPECT_EQ(rounded[200], 157);   // 156.86
  EXPECT_EQ(truncated[200], 156);
  // 16 is the first input whose exact value passes 1: 15 gives 0.88.
  EXPECT_EQ(truncated[16], 1);    // 1.0039
}

TEST(CurveLut, ValuesAreClamped) {
  // Through (0, 0), (128, 300), (255, 255): the top of the curve passes 255.
  const float xs[3] = {0.0f, 128.0f, 255.0f};
  const float ys[3] = {0.0f, 300.0f, 255.0f};
  const CilLut lut = CurveLut(xs, ys, 3, true);
  EXPECT_EQ(lut[128], 255);
  // Through (128, -50) the curve is near -31 at 20, which must become 0.
  const float low[3] = {0.0f, -50.0f, 255.0f};
  EXPECT_EQ(CurveLut(xs, low, 3, false)[20], 0);
}

}  // namespace
