// The per-pixel colour matching transform and its presets: grid and matrix pixels, the top cell,
// the sRGB encoding, and the colour-temperature and gamma presets, worked by hand.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "colour/color_lut.h"
#include "win32/kernel.h"

namespace lumo::render {
namespace {

// 255 x f(i / 4095) to the nearest integer, f the sRGB transfer function.
BYTE Encoded(int linear12) {
  const double v = linear12 / 4095.0;
  const double f = v < 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
  return static_cast<BYTE>(std::lround(f * 255.0));
}

TEST(SrgbEncodeTableTest, FollowsTheTransferFunction) {
  const auto& table = SrgbEncodeTable();
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[4095], 255);
  EXPECT_EQ(table[12], 10);    // linear segment: 12.92 x 12 / 4095 x 255 = 9.65
  EXPECT_EQ(table[2048], 188);  // 1.055 x 0.50012^(1/2.4) - 0.055 = 0.7354
  for (int i = 0; i < 4096; i += 7) EXPECT_EQ(table[static_cast<std::size_t>(i)], Encoded(i)) << i;
}

class ApplyLut17Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&t, 0, sizeof t);
    grid.assign(kGridNodes * 3, 0);
    t.grid = grid.data();
  }
  WORD* Node(int r, int g, int b) { return &grid[((static_cast<std::size_t>(r) * 17 + g) * 17 + b) * 3]; }

  ColorLutTransform t;
  std::vector<WORD> grid;
};

TEST_F(ApplyLut17Test, AnExactGridPointGivesItsNodeOverSixteen) {
  t.mode = kLutGrid;
  t.index[0][200] = 3 * 4096;  // red byte 200 -> grid point 3
  t.index[1][100] = 5 * 4096;
  t.index[2][50] = 7 * 4096;
  WORD* node = Node(3, 5, 7);
  node[0] = 1600;
  node[1] = 32000;
  node[2] = 65535;
  const BYTE in[3] = {50, 100, 200};  // blue, green, red
  BYTE out[3] = {};
  ApplyLut17(&t, in, out, 1);
  EXPECT_EQ(out[2], Encoded(100));
  EXPECT_EQ(out[1], Encoded(2000));
  EXPECT_EQ(out[0], Encoded(4095));
}

TEST_F(ApplyLut17Test, GridCellsAreSplitByTheOrderOfTheFractions) {
  t.mode = kLutGrid;
  // Fractions red 3/4, green 1/4, blue 1/2 in cell (0, 0, 0): weights 1024 origin, 1024 red corner,
  // 1024 red+blue corner, 1024 far corner.
  t.index[0][1] = 3072;
  t.index[1][1] = 1024;
  t.index[2][1] = 2048;
  Node(0, 0, 0)[0] = 0;
  Node(1, 0, 0)[0] = 16000;
  Node(1, 0, 1)[0] = 32000;
  Node(1, 1, 1)[0] = 48000;
  Node(0, 1, 0)[0] = 65535;  // not in the tetrahedron: must not count
  const BYTE in[3] = {1, 1, 1};
  BYTE out[3] = {};
  ApplyLut17(&t, in, out, 1);
  EXPECT_EQ(out[2], Encoded((1024 * (0 + 16000 + 32000 + 48000)) >> 16));  // 1500
}

TEST_F(ApplyLut17Test, MatrixModeUsesTheLinearEntries) {
  t.mode = kLutMatrix;
  t.matrix[0] = 65536;  // red from red
  t.matrix[4] = 32768;  // green half of green
  t.matrix[8] = 65536;
  t.matrix[6] = -65536;  // blue minus red
  for (int i = 0; i < 256; ++i) t.index[0][i] = t.index[1][i] = t.index[2][i] = static_cast<WORD>(i * 257);
  const BYTE in[3] = {100, 255, 128};
  BYTE out[3] = {};
  ApplyLut17(&t, in, out, 1);
  // (v x (m >> 2)) >> 18: red 32896 x 16384 >> 18 = 2056; green 65535 x 8192 >> 18 = 2047;
  // blue (25700 - 32896) x 16384 >> 18 = -449.75 -> -450, clamped to 0.
  EXPECT_EQ(out[2], Encoded(2056));
  EXPECT_EQ(out[1], Encoded(2047));
  EXPECT_EQ(out[0], 0);
}

TEST_F(ApplyLut17Test, TheTopCellIsInterpolatedBetweenItsCorners) {
  t.mode = kLutMatrix;
  t.topCellFlag = 1;
  for (int k = 0; k < 8; ++k) t.topCell[k][0] = t.topCell[k][1] = t.topCell[k][2] = 40000;
  t.topCell[7][0] = t.topCell[7][1] = t.topCell[7][2] = 65535;
  t.index[0][255] = t.index[1][255] = t.index[2][255] = 0xF800;  // fractions 2048 each
  const BYTE in[3] = {255, 255, 255};
  BYTE out[3] = {};
  ApplyLut17(&t, in, out, 1);
  EXPECT_EQ(out[0], Encoded((2048 * 40000 + 2048 * 65535) >> 16));  // origin and far corner, half each
  // Below 0xF000 in any channel the matrix applies (a zero matrix gives black).
  t.index[0][255] = 0xEFFF;
  ApplyLut17(&t, in, out, 1);
  EXPECT_EQ(out[0], 0);
}

TEST_F(ApplyLut17Test, WithoutAUsableTransformPixelsAreCopied) {
  const BYTE in[3] = {1, 2, 3};
  BYTE out[3] = {};
  ApplyLut17(nullptr, in, out, 1);
  EXPECT_EQ(std::memcmp(in, out, 3), 0);
  t.mode = kLutNone;
  std::memset(out, 0, 3);
  ApplyLut17(&t, in, out, 1);
  EXPECT_EQ(std::memcmp(in, out, 3), 0);
  t.mode = kLutGrid;
  t.grid = nullptr;  // a grid transform whose grid is gone is no transform
  std::memset(out, 0, 3);
  ApplyLut17(&t, in, out, 1);
  EXPECT_EQ(std::memcmp(in, out, 3), 0);
}

// ---- Presets ----

TEST(PresetTransformTest, Daylight6500HasTheNearIdentityMatrixAndNoTopCell) {
  ColorLutTransform t{};
  ASSERT_EQ(BuildColorTransform(&t, 6500, 22), 0);
  EXPECT_EQ(t.mode, kLutMatrix);
  EXPECT_EQ(t.topCellFlag, 0u);
  EXPECT_EQ(std::vector<LONG>(t.matrix, t.matrix + 9), (std::vector<LONG>{65543, 0, 5, -3, 65541, 3, -2, -1, 65535}));
  // Gamma 2.2: entry i = 65535 x (i / 255)^2.2 to the nearest integer, the same for all channels.
  EXPECT_EQ(t.index[0][128], 14386);
  EXPECT_EQ(t.index[2][255], 65535);
  EXPECT_EQ(t.index[1][0], 0);
  EXPECT_EQ(std::memcmp(t.index[0], t.index[2], sizeof t.index[0]), 0);
}

TEST(PresetTransformTest, Warm5000KeepsWhiteWhiteThroughTheTopCell) {
  ColorLutTransform t{};
  ASSERT_EQ(BuildColorTransform(&t, 5000, 10), 0);
  EXPECT_EQ(std::vector<LONG>(t.matrix, t.matrix + 9),
            (std::vector<LONG>{69609, 9367, -2014, -704, 62687, 1973, -314, -1771, 49684}));
  EXPECT_EQ(t.topCellFlag, 1u);
  // Corner (E, E, E), blue: (-79 - 443 + 12421) x 0xEFFF >> 14 = 44620; (F, F, F) is white.
  EXPECT_EQ(t.topCell[0][2], 44620);
  EXPECT_EQ(t.topCell[7][0], 0xFFFF);
  EXPECT_EQ(t.topCell[7][2], 0xFFFF);
  const BYTE white[3] = {255, 255, 255};
  BYTE out[3] = {};
  ApplyLut17(&t, white, out, 1);
  EXPECT_EQ(out[0], 255);  // the matrix alone would give blue 11899 x 65535 >> 18 = 2974
  EXPECT_EQ(out[2], 255);
}

TEST(PresetTransformTest, UnknownPresetsAreRefused) {
  ColorLutTransform t{};
  t.mode = kLutMatrix;
  t.topCellFlag = 1;
  EXPECT_EQ(BuildColorTransform(&t, 7000, 22), -1);
  EXPECT_EQ(t.mode, kLutNone);
  EXPECT_EQ(t.topCellFlag, 0u);
  EXPECT_EQ(BuildColorTransform(&t, 6500, 20), -1);
  EXPECT_EQ(BuildColorTransform(nullptr, 6500, 22), -1);
  EXPECT_EQ(FreeColorTransformLut(nullptr), -1);
}

}  // namespace
}  // namespace lumo::render
