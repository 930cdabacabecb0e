#include <gtest/gtest.h>

#include <memory>

#include "param_block.h"

namespace {

using namespace lumo::imaging::detail;

std::unique_ptr<CilParamBlock> InitialisedBlock() {
  auto block = std::make_unique<CilParamBlock>();
  CilInit(*block);
  return block;
}

TEST(CilSaturationGain, WorkedValues) {
  auto block = InitialisedBlock();
  block->g1 = 0.5f;
  block->g2 = 0.05f;
  EXPECT_EQ(CilSaturationGain(*block, 20, 64), 21);    // 20 x (0.95 + 0.25 x 0.55) = 21.75
  EXPECT_EQ(CilSaturationGain(*block, 200, 200), 202); // 200 x (0.95 + 0.2558 x 0.4331 x 0.55)
  EXPECT_EQ(CilSaturationGain(*block, 255, 100), 242); // ws = 0: 255 x 0.95
  EXPECT_EQ(CilSaturationGain(*block, 0, 100), 0);
}

TEST(CilBuildSaturation, DullImageGetsGainAndCurve) {
  auto block = InitialisedBlock();
  block->lightness[100] = 1.0f;
  block->saturation[30] = 1.0f;  // mean 30: g1 = 0.4 x 120 / 130
  CilBuildSaturation(*block, MakeTuning(*block));
  EXPECT_EQ(block->saturationFlag, kCilSaturationFull);
  EXPECT_FLOAT_EQ(block->g1, 0.4f * 120.0f / 130.0f);
  EXPECT_FLOAT_EQ(block->g2, 0.1f * (1.0f - block->g1 / 0.4f));
  // Through (0, 0), (120, 130), (255, 255), truncated: p(60) = 67.2.
  EXPECT_EQ(block->saturationLut[0], 0);
  EXPECT_EQ(block->saturationLut[60], 67);
}

TEST(CilBuildSaturation, LutOnlyFlagUsesTheModesMidNode) {
  auto block = InitialisedBlock();
  block->mode = 2;
  block->saturationFlag = kCilSaturationLutOnly;
  block->lightness[100] = 1.0f;
  block->saturation[30] = 1.0f;
  CilBuildSaturation(*block, MakeTuning(*block));
  EXPECT_EQ(block->saturationFlag, kCilSaturationLutOnly);
  // Through (0, 0), (120, 142), (255, 255): p(60) = 75.9, truncated.
  EXPECT_EQ(block->saturationLut[60], 75);
}

TEST(CilBuildSaturation, BrightGreyImageIsLeftAlone) {
  auto block = InitialisedBlock();
  block->lightness[180] = 1.0f;
  block->saturation[10] = 1.0f;  // median lightness above 120, median saturation below 25
  CilBuildSaturation(*block, MakeTuning(*block));
  EXPECT_EQ(block->saturationFlag, kCilSaturationOff);
}

}  // namespace
