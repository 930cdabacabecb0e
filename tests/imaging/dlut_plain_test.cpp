/*
 * Checks DLUTFunc against results worked out by hand. Identity and constant grids make the grid's
 * own answer known beforehand, so a different result points at the special colour, curve or white
 * and black rule under test. Pixels are stored from byte 0 up, but a grid node holds the output
 * for byte 2 first, so expected pixels appear reversed against node values.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "dlut_grid.h"
#include "lumolut.h"

namespace {

using lumo::imaging::testing::IdentityGrid;

// Runs one pixel, taken by value because DLUTFunc overwrites its input; an empty list of special
// colours becomes a null pointer with a count of 0.
std::array<BYTE, 3> Convert(const std::vector<WORD>& grid, std::array<BYTE, 3> px, WORD type,
                            const std::vector<DlutSpecialColor>& specials = {}, const BYTE* curve = nullptr) {
  EXPECT_EQ(DLUTFunc(px.data(), 1, grid.data(), static_cast<WORD>(specials.size()),
                     specials.empty() ? nullptr : specials.data(), curve, type),
            1u);
  return px;
}

// The last node holds 4080 and not 4096, so the top cell rises by 15 per step instead of 16. A
// byte of 241 gives (15 x 3840 + 4080) >> 8 = 240, hence the limit.
TEST(DlutPlain, IdentityGridKeepsEveryColourBelow240) {
  const std::vector<WORD> grid = IdentityGrid();
  std::vector<BYTE> pixels;
  pixels.reserve(240 * 240 * 3);
  for (int b2 = 0; b2 < 240; ++b2) {
    pixels.clear();
    for (int b1 = 0; b1 < 240; ++b1)
      for (int b0 = 0; b0 < 240; ++b0) {
        pixels.push_back(static_cast<BYTE>(b0));
        pixels.push_back(static_cast<BYTE>(b1));
        pixels.push_back(static_cast<BYTE>(b2));
      }
    const std::vector<BYTE> before = pixels;
    ASSERT_EQ(DLUTFunc(pixels.data(), 240 * 240, grid.data(), 0, nullptr, nullptr, 0), 240u * 240u);
    ASSERT_EQ(pixels, before) << "byte 2 = " << b2;
  }
}

TEST(DlutPlain, ReturnsThePixelCount) {
  const std::vector<WORD> grid = IdentityGrid();
  std::vector<BYTE> pixels(3 * 7, 100);
  EXPECT_EQ(DLUTFunc(pixels.data(), 7, grid.data(), 0, nullptr, nullptr, 0), 7u);
  EXPECT_EQ(DLUTFunc(pixels.data(), 0, grid.data(), 0, nullptr, nullptr, 0), 0u);
}

TEST(DlutPlain, InterpolatesTetrahedrally) {
  // Every node outputs (byte 2, byte 1, byte 0) = (16, 32, 48) x 16 except the far corner
  // of the first cell: a pixel inside that cell takes its weight of the corner.
  std::vector<WORD> grid(kDlutGridWords);
  for (int n = 0; n < 17 * 17 * 17; ++n) {
    grid[n * 3 + 0] = 16 * 16;
    grid[n * 3 + 1] = 32 * 16;
    grid[n * 3 + 2] = 48 * 16;
  }
  WORD* corner = &grid[((1 * 17 + 1) * 17 + 1) * 3];
  corner[0] = corner[1] = corner[2] = 4080;
  // Fractions 12 (byte 2), 8 (byte 1), 4 (byte 0): the corner weighs 4 of 16.
  const auto out = Convert(grid, {4, 8, 12}, 0);
  // The other 12 sixteenths fall on nodes with equal values, so their split doesn't matter: (3072
  // + 16320) >> 8 = 75. Trilinear weights would give the corner only 12 x 8 x 4 / 4096, about
  // 0.09.
  EXPECT_EQ(out[2], (12 * 256 + 4 * 4080) >> 8);
  EXPECT_EQ(out[1], (12 * 512 + 4 * 4080) >> 8);
  EXPECT_EQ(out[0], (12 * 768 + 4 * 4080) >> 8);
}

// With equal nodes the blend returns the node value / 16 for any fractions: 1600 gives 100. v0 is
// the output for byte 2.
std::vector<WORD> ConstantGrid(WORD v0, WORD v1, WORD v2) {
  std::vector<WORD> grid(kDlutGridWords);
  for (int n = 0; n < 17 * 17 * 17; ++n) {
    grid[n * 3 + 0] = v0;
    grid[n * 3 + 1] = v1;
    grid[n * 3 + 2] = v2;
  }
  return grid;
}

struct KeepCase {
  std::array<BYTE, 3> pixel;
  WORD type;
  bool kept;
};

class DlutWhiteBlack : public ::testing::TestWithParam<KeepCase> {};

TEST_P(DlutWhiteBlack, KeptByType) {
  const KeepCase& c = GetParam();
  const std::vector<WORD> grid = ConstantGrid(100 * 16, 110 * 16, 120 * 16);
  const auto out = Convert(grid, c.pixel, c.type);
  if (c.kept) {
    EXPECT_EQ(out, c.pixel);
  } else {
    EXPECT_EQ(out, (std::array<BYTE, 3>{120, 110, 100}));
  }
}

// White is kept for types 0 to 2 and black for 0 and 1 but not 2. One step off in a single byte is
// enough for the pixel to be converted.
INSTANTIATE_TEST_SUITE_P(Types, DlutWhiteBlack,
                         ::testing::Values(KeepCase{{255, 255, 255}, 0, true}, KeepCase{{255, 255, 255}, 1, true},
                                           KeepCase{{255, 255, 255}, 2, true}, KeepCase{{0, 0, 0}, 0, true},
                                           KeepCase{{0, 0, 0}, 1, true}, KeepCase{{0, 0, 0}, 2, false},
                                           KeepCase{{0, 0, 1}, 0, false}, KeepCase{{255, 255, 254}, 1, false}));

struct SpecialCase {
  BYTE flags;
  WORD type;
  bool applies;
};

class DlutSpecialFlags : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(DlutSpecialFlags, FlagBitSelectsTheType) {
  const SpecialCase& c = GetParam();
  const std::vector<WORD> grid = IdentityGrid();
  const std::vector<DlutSpecialColor> specials = {{{10, 20, 30}, {1, 2, 3}, 0, c.flags}};
  const auto out = Convert(grid, {10, 20, 30}, c.type, specials);
  if (c.applies) {
    EXPECT_EQ(out, (std::array<BYTE, 3>{1, 2, 3}));
  } else {
    EXPECT_EQ(out, (std::array<BYTE, 3>{10, 20, 30}));  // through the identity grid
  }
}

// Flags 1, 2 and 4 select types 0, 1 and 2, and 7 holds all three. The upper bits in 0xF8 don't
// select type 0, and 7 doesn't select type 3.
INSTANTIATE_TEST_SUITE_P(Flags, DlutSpecialFlags,
                         ::testing::Values(SpecialCase{1, 0, true}, SpecialCase{1, 1, false}, SpecialCase{1, 2, false},
                                           SpecialCase{2, 0, false}, SpecialCase{2, 1, true}, SpecialCase{2, 2, false},
                                           SpecialCase{4, 0, false}, SpecialCase{4, 1, false}, SpecialCase{4, 2, true},
                                           SpecialCase{7, 1, true}, SpecialCase{0xF8, 0, false},
                                           SpecialCase{7, 3, false}));

// Two of the four entries match in both colour and type, the first and the third, and the third
// decides the result.
TEST(DlutPlain, LaterSpecialColourWins) {
  const std::vector<WORD> grid = IdentityGrid();
  const std::vector<DlutSpecialColor> specials = {
      {{10, 20, 30}, {1, 1, 1}, 0, 1},
      {{10, 20, 31}, {9, 9, 9}, 0, 1},  // another colour
      {{10, 20, 30}, {2, 2, 2}, 0, 1},
      {{10, 20, 30}, {3, 3, 3}, 0, 2},  // another type
  };
  EXPECT_EQ(Convert(grid, {10, 20, 30}, 0, specials), (std::array<BYTE, 3>{2, 2, 2}));
}

// The curve and the grid would both turn this pixel into 0, and type 2 doesn't keep black, so 7,
// 8, 9 can come only from the entry.
TEST(DlutPlain, SpecialColourSkipsTheCurveAndGrid) {
  const std::vector<WORD> grid = ConstantGrid(0, 0, 0);
  std::array<BYTE, 256> curve{};
  const std::vector<DlutSpecialColor> specials = {{{0, 0, 0}, {7, 8, 9}, 0xAA, 4}};
  EXPECT_EQ(Convert(grid, {0, 0, 0}, 2, specials, curve.data()), (std::array<BYTE, 3>{7, 8, 9}));
}

TEST(DlutPlain, InputCurveComesBeforeTheGrid) {
  const std::vector<WORD> grid = IdentityGrid();
  std::array<BYTE, 256> curve{};
  for (int i = 0; i < 256; ++i) curve[i] = static_cast<BYTE>(i / 2);
  EXPECT_EQ(Convert(grid, {100, 50, 200}, 0, {}, curve.data()), (std::array<BYTE, 3>{50, 25, 100}));
}

// 4096 / 16 is 256, whose low byte is 0, and 5000 / 16 is 312, whose low byte is 56, so the clamp
// must come before the cut to a byte.
TEST(DlutPlain, NodeValuesAboveRangeSaturate) {
  // Node values past 4,095 give 255, never a wrapped small value.
  const std::vector<WORD> grid = ConstantGrid(65535, 4096, 5000);
  EXPECT_EQ(Convert(grid, {37, 99, 201}, 0), (std::array<BYTE, 3>{255, 255, 255}));
}

}  // namespace
