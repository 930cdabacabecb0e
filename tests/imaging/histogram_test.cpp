/*
 * Checks the histogram helpers on small inputs worked by hand: the stretch table, the percentile
 * searches, the mean and the remapping. Spikes builds the sparse histograms, and the last test
 * feeds a StretchLut table into RemapHistogram.
 */
#include <gtest/gtest.h>

#include "param_block.h"

namespace {

using namespace lumo::imaging::detail;

TEST(StretchLut, WorkedExampleLow10High245) {
  const CilLut lut = StretchLut(245, 10);  // slope 65280 / 235 = 277
  EXPECT_EQ(lut[0], 0);
  EXPECT_EQ(lut[9], 0);
  EXPECT_EQ(lut[10], 0);
  EXPECT_EQ(lut[11], 1);    // 277 >> 8
  EXPECT_EQ(lut[128], 127); // (118 x 277) >> 8 = 32686 >> 8
  EXPECT_EQ(lut[245], 254); // 65095 >> 8
  EXPECT_EQ(lut[246], 255);
  EXPECT_EQ(lut[255], 255);
}

// Spans of 0 (10 - 10) and -195 (5 - 200) give no usable slope, so each entry must map to itself.
TEST(StretchLut, EmptySpanIsTheIdentity) {
  for (const auto& [high, low] : {std::pair{10, 10}, std::pair{5, 200}}) {
    const CilLut lut = StretchLut(high, low);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(lut[i], i) << "high " << high << " low " << low;
  }
}

CilHistogram Spikes(std::initializer_list<std::pair<int, float>> bins) {
  CilHistogram h{};
  // Adding rather than assigning lets a bin be listed twice.
  for (const auto& [bin, mass] : bins) h[bin] += mass;
  return h;
}

TEST(Percentiles, LowIsTheFirstBinPastTheFraction) {
  const CilHistogram h = Spikes({{3, 0.002f}, {7, 0.002f}, {100, 0.996f}});
  // The running sum is 0.002 at bin 3 and 0.004 at bin 7, the first above 0.003.
  EXPECT_EQ(LowPercentile(h, 0.003f), 7);
  EXPECT_EQ(LowPercentile(h, 0.001f), 3);
  EXPECT_EQ(LowPercentile(CilHistogram{}, 0.003f), 0);
}

TEST(Percentiles, HighIgnoresTheTwoTopBins) {
  const CilHistogram h = Spikes({{255, 0.5f}, {254, 0.3f}, {240, 0.1f}, {10, 0.1f}});
  EXPECT_EQ(HighPercentile(h, 0.003f), 240);
  EXPECT_EQ(HighPercentile(Spikes({{255, 1.0f}}), 0.003f), 255);
  // Counting down, bin 253 gives only 0.002; bin 200 brings the sum to 0.502.
  EXPECT_EQ(HighPercentile(Spikes({{253, 0.002f}, {200, 0.5f}}), 0.003f), 200);
}

TEST(HistogramMean, WeightsBinsByIndex) {
  EXPECT_FLOAT_EQ(HistogramMean(Spikes({{40, 0.5f}, {200, 0.5f}})), 120.0f);
}

TEST(RemapHistogram, MovesMassThroughTheTable) {
  const CilHistogram h = Spikes({{10, 0.25f}, {11, 0.25f}, {245, 0.5f}});
  const CilHistogram out = RemapHistogram(h, StretchLut(245, 10));
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], 0.25f);
  EXPECT_FLOAT_EQ(out[254], 0.5f);
}

}  // namespace
