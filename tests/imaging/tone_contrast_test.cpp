#include <gtest/gtest.h>

#include <memory>

#include "param_block.h"

namespace {

using namespace lumo::imaging::detail;

// A block initialised as by Init, on the heap: the engine's functions take it by reference.
std::unique_ptr<CilParamBlock> InitialisedBlock() {
  auto block = std::make_unique<CilParamBlock>();
  CilInit(*block);
  return block;
}

TEST(CilBuildTone, WorkedExample) {
  // Lightness at 40 and 200: stretched to 0 and 255, mean 127.5, m = 127.5 - 0.4 x 40 = 111.5,
  // d = (111.5 - 140) / (80 - 140) = 0.475, lift 0.475 x 40 = 19: mid node (111.5, 135.5).
  auto block = InitialisedBlock();
  block->lightness[40] = 0.5f;
  block->lightness[200] = 0.5f;
  CilBuildTone(*block, MakeTuning(*block));
  EXPECT_EQ(block->tone[0], 0);
  EXPECT_EQ(block->tone[111], 135);  // 134.98 rounded
  EXPECT_EQ(block->tone[112], 136);  // 136.02 rounded
  EXPECT_EQ(block->tone[255], 255);
  // The lightness histogram stays stretched.
  EXPECT_FLOAT_EQ(block->lightness[0], 0.5f);
  EXPECT_FLOAT_EQ(block->lightness[255], 0.5f);
}

TEST(CilBuildTone, DarkImageKeepsTheMidNodeAt128) {
  // Lightness at 0 and 50: 50 stretches to 254, mean 25.4 = m (low 0): m <= 40, so the
  // mid node is (128, 128 + 0.4 / 55 x 40), which rounds to 128.
  auto block = InitialisedBlock();
  block->lightness[0] = 0.9f;
  block->lightness[50] = 0.1f;
  CilBuildTone(*block, MakeTuning(*block));
  EXPECT_EQ(block->tone[0], 0);
  EXPECT_EQ(block->tone[128], 128);
  EXPECT_EQ(block->tone[255], 255);
}

// With the black point at 30 or below, the lift is scaled by k = 2.6 - 0.009411764 x h2 once the
// stretched histogram's 1.5 % white point h2 reaches 170.
TEST(CilBuildTone, BrightWhitesScaleTheLift) {
  // Lightness 0.5 at 20, 0.1 at 185, 0.4 at 200: stretched to 0, 233 and 254; h2 = 233,
  // k = 2.6 - 0.009411764 x 233 = 0.4071. Mean 0.1 x 233 + 0.4 x 254 = 124.9, m = 116.9,
  // d = (116.9 - 140) / (80 - 140) = 0.385, times k 0.1567, lift 6.27: mid node (116.9, 128.17)
  // (137.3 without k).
  auto block = InitialisedBlock();
  block->lightness[20] = 0.5f;
  block->lightness[185] = 0.1f;
  block->lightness[200] = 0.4f;
  CilBuildTone(*block, MakeTuning(*block));
  EXPECT_EQ(block->tone[60], 68);    // 68.17 (74.79 without k)
  EXPECT_EQ(block->tone[100], 111);  // 110.82 (119.59 without k)
  EXPECT_EQ(block->tone[117], 128);  // 128.27 (137.40 without k)
  EXPECT_EQ(block->tone[255], 255);
}

TEST(CilBuildTone, WhitePointBelowTheTopScalesTheLiftLess) {
  // Lightness 0.5 at 20, 0.2 at 160, 0.3 at 200: stretched to 0, 197 and 254; h2 = 197,
  // k = 2.6 - 0.009411764 x 197 = 0.7459. Mean 0.2 x 197 + 0.3 x 254 = 115.6, m = 107.6,
  // d = 0.54, times k 0.4028, lift 16.11: mid node (107.6, 128.71) (134.2 without k).
  auto block = InitialisedBlock();
  block->lightness[20] = 0.5f;
  block->lightness[160] = 0.2f;
  block->lightness[200] = 0.3f;
  CilBuildTone(*block, MakeTuning(*block));
  EXPECT_EQ(block->tone[60], 76);    // 75.57 (80 without k)
  EXPECT_EQ(block->tone[108], 129);  // 129.13 (135 without k)
}

struct ContrastCase {
  float shadowMass;
  int y64;
  int y192;
};

class CilBuildContrastCases : public ::testing::TestWithParam<ContrastCase> {};

TEST_P(CilBuildContrastCases, NodesFromTheShadowMass) {
  const ContrastCase& c = GetParam();
  auto block = InitialisedBlock();
  block->lightness[30] = c.shadowMass;
  block->lightness[200] = 1.0f - c.shadowMass;
  CilBuildContrast(*block, MakeTuning(*block));
  EXPECT_EQ(block->contrast[0], 0);
  EXPECT_EQ(block->contrast[64], c.y64);
  EXPECT_EQ(block->contrast[192], c.y192);
  EXPECT_EQ(block->contrast[255], 255);
}

// Mode 0: threshold 0.25, A = 40, B = 15.
// 0.5: e = 0.25, d = 40 x 0.25 / 0.75 = 13.33: nodes 77.33 and 198.67.
// 0.2: e = -0.05, d = 15 x -0.05 / 0.25 = -3: node 61, 192 unchanged.
// 0.1 and 0.8: outside 0.15..0.74, identity.
INSTANTIATE_TEST_SUITE_P(Mode0, CilBuildContrastCases,
                         ::testing::Values(ContrastCase{0.5f, 77, 199}, ContrastCase{0.2f, 61, 192},
                                           ContrastCase{0.1f, 64, 192}, ContrastCase{0.8f, 64, 192}));

}  // namespace
