/*
 * Runs DLUTFunc and DLUTFuncMMX on equal copies of the same random pixels and requires equal
 * bytes, so the plain version serves as the reference. The fixed seed differs per scenario and
 * makes a failure repeatable. A last test checks that the MMX routine leaves the floating-point
 * unit usable.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dlut_grid.h"
#include "lumolut.h"

namespace {

// maxNode is the largest grid value that can be drawn; above 4095 the outputs must saturate.
struct Scenario {
  const char* name;
  int maxNode;
  bool curve;
  WORD type;
};

class DlutMmxMatchesPlain : public ::testing::TestWithParam<Scenario> {};

TEST_P(DlutMmxMatchesPlain, OnRandomGridsAndPixels) {
  const Scenario& s = GetParam();
  std::mt19937 rng(20261217u + s.maxNode + s.type);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 8; ++round) {
    const std::vector<WORD> grid = lumo::imaging::testing::RandomGrid(rng, s.maxNode);
    std::vector<BYTE> curve(256);
    for (BYTE& c : curve) c = static_cast<BYTE>(byte(rng));
    std::vector<DlutSpecialColor> specials(5);
    for (auto& sc : specials) {
      for (int i = 0; i < 3; ++i) {
        sc.source[i] = static_cast<BYTE>(byte(rng) & 0x03);  // small values so that some match
        sc.replacement[i] = static_cast<BYTE>(byte(rng));
      }
      sc.flags = static_cast<BYTE>(byte(rng));
    }
    std::vector<BYTE> plain(3 * 20000);
    for (BYTE& b : plain) b = static_cast<BYTE>(byte(rng));
    // The first 200 pixels alternate between black and white, which the converters keep or convert
    // depending on the type.
    for (int i = 0; i < 600; i += 3) plain[i] = plain[i + 1] = plain[i + 2] = static_cast<BYTE>(i % 2 ? 255 : 0);
    // The next 800 pixels have only 64 possible colours, the same range as the special colours, so
    // matches are likely.
    for (int i = 600; i < 3000; ++i) plain[i] &= 0x03;
    // Both functions convert in place, so the copy must be taken first.
    std::vector<BYTE> mmx = plain;
    const BYTE* curvePtr = s.curve ? curve.data() : nullptr;
    ASSERT_EQ(DLUTFunc(plain.data(), 20000, grid.data(), 5, specials.data(), curvePtr, s.type), 20000u);
    ASSERT_EQ(DLUTFuncMMX(mmx.data(), 20000, grid.data(), 5, specials.data(), curvePtr, s.type), 20000u);
    for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], mmx[i]) << "byte " << i << ", round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, DlutMmxMatchesPlain,
                         ::testing::Values(Scenario{"InRange", 4080, false, 0}, Scenario{"InRangeCurve", 4080, true, 1},
                                           Scenario{"InRangeType2", 4080, true, 2},
                                           Scenario{"Full12Bit", 4095, false, 2},
                                           Scenario{"AboveRange", 65535, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DlutMmx, LeavesFloatingPointUsable) {
  std::vector<WORD> grid = lumo::imaging::testing::IdentityGrid();
  std::vector<BYTE> px = {1, 2, 3};
  DLUTFuncMMX(px.data(), 1, grid.data(), 0, nullptr, nullptr, 0);
  // volatile keeps the multiplication at run time.
  volatile long double x = 1.5L;  // x87 arithmetic fails after MMX without EMMS
  EXPECT_EQ(static_cast<double>(x * 2.0L), 3.0);
}

}  // namespace
