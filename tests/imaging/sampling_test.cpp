#include <gtest/gtest.h>

#include <memory>

#include "cil_images.h"
#include "param_block.h"

namespace {

using namespace lumo::imaging::detail;
using lumo::imaging::testing::BgrImage;
using lumo::imaging::testing::CountedColours;
using lumo::imaging::testing::FlatImage;

std::unique_ptr<CilParamBlock> InitialisedBlock() {
  auto block = std::make_unique<CilParamBlock>();
  CilInit(*block);
  return block;
}

struct CountCase {
  int colors;
  int perRow;
  int counted;
};

class CilCountColorsCases : public ::testing::TestWithParam<CountCase> {};

TEST_P(CilCountColorsCases, StopsPast120) {
  const CountCase& c = GetParam();
  BgrImage img = CountedColours(c.colors, c.perRow);
  auto block = InitialisedBlock();
  CilCountColors(*block, img.pixels.data(), img.width, img.height);
  EXPECT_EQ(block->colorCount, c.counted);
}

// 20 colours per grid row: row 6 starts at 120 and adds one (121); a row 7 sees 121 and
// stops with 255. Within one row the list takes no more than 121.
INSTANTIATE_TEST_SUITE_P(Counts, CilCountColorsCases,
                         ::testing::Values(CountCase{119, 20, 119}, CountCase{120, 20, 120}, CountCase{140, 20, 121},
                                           CountCase{141, 20, 255}, CountCase{400, 20, 255},
                                           CountCase{130, 130, 121}, CountCase{300, 150, 255}, CountCase{1, 1, 1}));

TEST(CilCountColors, BlackIsNeverAdded) {
  BgrImage img = CountedColours(119, 20);
  img.At(6, 0)[0] = img.At(6, 0)[1] = img.At(6, 0)[2] = 0;  // replaces colour 2 by black
  auto block = InitialisedBlock();
  CilCountColors(*block, img.pixels.data(), img.width, img.height);
  EXPECT_EQ(block->colorCount, 118);
  for (int i = 0; i < block->colorCount; ++i) EXPECT_NE(block->colors[i], 0u);
}

TEST(CilCountColors, ListsColoursAsRgb) {
  BgrImage img = FlatImage(1, 1, 0x12, 0x34, 0x56);
  auto block = InitialisedBlock();
  CilCountColors(*block, img.pixels.data(), 1, 1);
  ASSERT_EQ(block->colorCount, 1);
  EXPECT_EQ(block->colors[0], 0x123456u);
}

TEST(CilCountColors, AccumulatesOverImages) {
  auto block = InitialisedBlock();
  auto feed = [&](int colors, BYTE red) {
    BgrImage img = CountedColours(colors, 10);
    for (size_t i = 2; i < img.pixels.size(); i += 3) img.pixels[i] = red;
    CilCountColors(*block, img.pixels.data(), img.width, img.height);
  };
  feed(70, 1);
  feed(40, 2);
  EXPECT_EQ(block->colorCount, 110);
  feed(30, 3);  // 120 after its first row, 121 after its second, then the stop
  EXPECT_EQ(block->colorCount, 255);
  feed(30, 4);
  EXPECT_EQ(block->colorCount, 255);
}

TEST(CilSampleImage, BlackAndWhiteStayOutOfTheHistograms) {
  BgrImage img = FlatImage(16, 16, 0, 0, 0);
  for (int y = 0; y < 16; y += 4)
    for (int x = 0; x < 16; x += 4) {
      BYTE* p = img.At(x, y);
      if ((x + y) % 8 == 0) {
        p[0] = p[1] = p[2] = 255;  // white
      } else if (x == 4 && y == 0) {
        p[0] = 30;  // blue 30
        p[1] = 20;  // green 20
        p[2] = 10;  // red 10
      }
    }
  auto block = InitialisedBlock();
  CilSampleImage(*block, img.pixels.data(), 16, 16);
  EXPECT_EQ(block->sampleCount, 1u);
  EXPECT_FLOAT_EQ(block->channel[kCilRed][10], 1.0f);
  EXPECT_FLOAT_EQ(block->channel[kCilGreen][20], 1.0f);
  EXPECT_FLOAT_EQ(block->channel[kCilBlue][30], 1.0f);
  EXPECT_FLOAT_EQ(block->hue[150], 1.0f);
  EXPECT_FLOAT_EQ(block->saturation[127], 1.0f);
  EXPECT_FLOAT_EQ(block->lightness[20], 1.0f);
  for (const CilHistogram& h : block->channel) {
    EXPECT_FLOAT_EQ(h[0] + h[255], 0.0f);
  }
}

TEST(CilSampleImage, ReadsEveryFourthPixelOfEveryFourthRow) {
  BgrImage img = FlatImage(9, 9, 100, 100, 100);
  auto block = InitialisedBlock();
  CilSampleImage(*block, img.pixels.data(), 9, 9);
  EXPECT_EQ(block->sampleCount, 9u);  // x and y in {0, 4, 8}
  EXPECT_FLOAT_EQ(block->channel[kCilRed][100], 9.0f);
}

}  // namespace
