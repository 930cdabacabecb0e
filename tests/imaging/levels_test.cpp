#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "param_block.h"

namespace {

using namespace lumo::imaging::detail;

struct LevelsCase {
  const char* name;
  int low[3];   // red, green, blue: half of each channel's mass here
  int high[3];  // and half here
  BYTE mode;
  int stretchLow[3];  // the stretch each level table must be, worked by hand
  int stretchHigh[3];
};

class CilBuildLevelsCases : public ::testing::TestWithParam<LevelsCase> {};

TEST_P(CilBuildLevelsCases, ChoosesJointOrPerChannel) {
  const LevelsCase& c = GetParam();
  auto block = std::make_unique<CilParamBlock>();
  CilInit(*block);
  block->mode = c.mode;
  for (int ch = 0; ch < 3; ++ch) {
    block->channel[ch][c.low[ch]] += 0.5f;
    block->channel[ch][c.high[ch]] += 0.5f;
  }
  CilBuildLevels(*block, MakeTuning(*block));
  ASSERT_EQ(block->levelFlag, 1);
  for (int ch = 0; ch < 3; ++ch) {
    const CilLut expected = StretchLut(c.stretchHigh[ch], c.stretchLow[ch]);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(block->level[ch][i], expected[i]) << "channel " << ch << " entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Decisions, CilBuildLevelsCases,
    ::testing::Values(
        // Black points 35 apart: a colour cast, one stretch from the lowest black to the highest white.
        LevelsCase{"LowSpread", {5, 40, 10}, {250, 250, 250}, 0, {5, 5, 5}, {250, 250, 250}},
        // Whites 10 apart, green's within 12 of the lowest, but neither rule for joint holds;
        // the blacks, all below 31, become 10 / 3.
        LevelsCase{"WhitesPerChannel", {5, 8, 10}, {240, 245, 250}, 0, {3, 3, 3}, {240, 245, 250}},
        // Blue's white not above red's: joint.
        LevelsCase{"BlueWhiteLow", {5, 8, 10}, {250, 245, 240}, 0, {3, 3, 3}, {250, 250, 250}},
        // Whites 5 apart (within the spread limit 20): joint only when the range passes 235.
        LevelsCase{"RangeAtLimit", {5, 8, 10}, {250, 250, 245}, 0, {3, 3, 3}, {250, 250, 245}},
        LevelsCase{"RangePastLimit", {5, 5, 5}, {250, 250, 245}, 0, {1, 1, 1}, {250, 250, 250}},
        // Band analysis: identical stretched histograms (widest spread 0). Whites 40 apart: joint.
        LevelsCase{"BandsWideWhites", {5, 5, 5}, {200, 240, 220}, 0, {1, 1, 1}, {240, 240, 240}},
        // Whites 25 apart, the lowest not blue's: per channel.
        LevelsCase{"BandsNarrowWhites", {5, 5, 5}, {200, 225, 210}, 0, {1, 1, 1}, {200, 225, 210}},
        // Lowest white is blue's and stretched green's mean is 127: joint.
        LevelsCase{"BandsBlueLowest", {5, 5, 5}, {210, 225, 200}, 0, {1, 1, 1}, {225, 225, 225}},
        // Blacks at 40 (not lowered): joint on green's black near the highest.
        LevelsCase{"GreenBlackHigh", {40, 40, 40}, {200, 200, 200}, 0, {40, 40, 40}, {200, 200, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

// Band analysis with a cast: every channel's black at 5 and white at high[c], and a middle mass
// m at mid[c], placed so that after each channel's own stretch red's lands in the band 65-127 and
// green's and blue's in 129-191. The widest band spread W is then m.
struct BandCase {
  const char* name;
  int high[3];
  int mid[3];
  float m;
  bool joint;
};

class CilBandAnalysis : public ::testing::TestWithParam<BandCase> {};

TEST_P(CilBandAnalysis, CastDecidesJointOrPerChannel) {
  const BandCase& c = GetParam();
  auto block = std::make_unique<CilParamBlock>();
  CilInit(*block);
  const float ends = (1.0f - c.m) / 2.0f;
  for (int ch = 0; ch < 3; ++ch) {
    block->channel[ch][5] += ends;
    block->channel[ch][c.high[ch]] += ends;
    block->channel[ch][c.mid[ch]] += c.m;
  }
  CilBuildLevels(*block, MakeTuning(*block));
  ASSERT_EQ(block->levelFlag, 1);
  // The blacks, below 31, all become 5 / 3.
  const int highMax = std::max({c.high[0], c.high[1], c.high[2]});
  for (int ch = 0; ch < 3; ++ch) {
    const CilLut expected = StretchLut(c.joint ? highMax : c.high[ch], 1);
    EXPECT_EQ(block->level[ch], expected) << "channel " << ch;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bands, CilBandAnalysis,
    ::testing::Values(
        // W = 0.35: a cast, joint.
        BandCase{"WideCast", {200, 240, 220}, {78, 152, 140}, 0.35f, true},
        // The same cast with whites only 30 apart: still joint (without the cast, per channel).
        BandCase{"WideCastWhites30Apart", {200, 230, 215}, {78, 152, 140}, 0.35f, true},
        // W = 0.18, between 0.153 and 0.21: joint.
        BandCase{"SlightCast", {200, 240, 220}, {78, 152, 140}, 0.18f, true},
        // W = 0.25 with red's white the lowest: joint only with whites 65 or more apart.
        BandCase{"RedWhiteLowestWhites64Apart", {176, 240, 240}, {69, 152, 152}, 0.25f, false},
        BandCase{"RedWhiteLowestWhites70Apart", {170, 240, 240}, {67, 152, 152}, 0.25f, true},
        // W = 0.25 with blue's white the lowest: the exception is red's alone.
        BandCase{"BlueWhiteLowest", {220, 240, 200}, {86, 152, 127}, 0.25f, true},
        // W = 0.1, below 0.153, red's white the lowest and whites 30 apart: per channel.
        BandCase{"NoCast", {200, 230, 215}, {78, 152, 140}, 0.1f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CilBuildLevels, NothingToCorrectClearsTheFlags) {
  auto block = std::make_unique<CilParamBlock>();
  CilInit(*block);
  for (int ch = 0; ch < 3; ++ch) {
    block->channel[ch][60] = 0.5f;
    block->channel[ch][170] = 0.5f;
  }
  CilBuildLevels(*block, MakeTuning(*block));
  EXPECT_EQ(block->levelFlag, 0);
  EXPECT_EQ(block->saturationFlag, kCilSaturationOff);
}

TEST(CilBuildLevels, Mode3TakesWiderPercentiles) {
  // 0.5 % of each channel at 35 and at 250, the rest at 120: the 0.3 % points are 35 and 250,
  // the 1 % and 0.7 % points both 120.
  for (BYTE mode : {BYTE{0}, BYTE{3}}) {
    auto block = std::make_unique<CilParamBlock>();
    CilInit(*block);
    block->mode = mode;
    for (int ch = 0; ch < 3; ++ch) {
      block->channel[ch][35] = 0.005f;
      block->channel[ch][250] = 0.005f;
      block->channel[ch][120] = 0.99f;
    }
    CilBuildLevels(*block, MakeTuning(*block));
    const CilLut expected = mode == 3 ? StretchLut(120, 120) : StretchLut(250, 35);
    EXPECT_EQ(block->level[kCilGreen], expected) << "mode " << int{mode};
  }
}

TEST(CilBuildLevels, SaturationFlagFollowsTheBlackPoint) {
  struct Case {
    int low;
    BYTE flag;
  };
  for (const Case c : {Case{5, kCilSaturationFull}, Case{20, kCilSaturationLutOnly}, Case{40, kCilSaturationOff}}) {
    auto block = std::make_unique<CilParamBlock>();
    CilInit(*block);
    for (int ch = 0; ch < 3; ++ch) {
      block->channel[ch][c.low] = 0.5f;
      block->channel[ch][230] = 0.5f;
    }
    block->lightness[120] = 1.0f;
    CilBuildLevels(*block, MakeTuning(*block));
    EXPECT_EQ(block->saturationFlag, c.flag) << "black point " << c.low;
  }
}

}  // namespace
