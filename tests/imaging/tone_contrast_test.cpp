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
