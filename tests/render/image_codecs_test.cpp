// The row codecs and the block plan of image output: PackBits golden bytes and round trips
// through the job-stream reader, planar YCbCr of known colours, and how images are cut into blocks.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "images/image_codecs.h"
#include "images/image_output.h"
#include "xl_image_decode.h"

namespace lumo::render {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Encode(const Bytes& source) {
  Bytes out(PackBitsBound(source.size()) + 1);
  const DWORD length = PackBitsEncode(out.data(), source.data(), static_cast<DWORD>(source.size()));
  EXPECT_EQ(PackBitsEncode(nullptr, source.data(), static_cast<DWORD>(source.size())), length) << "measuring differs";
  out.resize(length);
  return out;
}

struct PackBitsCase {
  const char* name;
  Bytes source;
  Bytes encoded;
};

TEST(PackBitsEncode, EncodesRunsAndLiterals) {
  const std::vector<PackBitsCase> cases = {
      {"empty", {}, {}},
      {"one byte", {0x42}, {0x00, 0x42}},
      {"two equal", {7, 7}, {0xFF, 7}},
      {"literal then run", {1, 2, 3, 3, 3}, {0x01, 1, 2, 0xFE, 3}},
      {"literal stops before a pair", {1, 2, 2}, {0x00, 1, 0xFF, 2}},
      // 128 equal bytes: a run of 127 and a one-byte literal.
      {"128 equal", Bytes(128, 0xAB), {0x82, 0xAB, 0x00, 0xAB}},
      {"127 equal", Bytes(127, 0), {0x82, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.source), c.encoded) << c.name;
}

TEST(PackBitsEncode, LongLiteralsSplitAt127) {
  Bytes source(300);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i);
  const Bytes encoded = Encode(source);
  ASSERT_EQ(encoded.size(), 300u + 3u);
  EXPECT_EQ(encoded[0], 126);
  EXPECT_EQ(encoded[128], 126);
  EXPECT_EQ(encoded[256], 45);
}

// A row of a wide photograph encodes to more than 65,535 bytes; its length must not wrap.
TEST(PackBitsEncode, LengthOfAWideRowIsNotCutTo16Bits) {
  std::mt19937 random(7);
  Bytes source(3 * 30000);
  for (auto& b : source) b = static_cast<std::uint8_t>(random());
  const Bytes encoded = Encode(source);
  EXPECT_GT(encoded.size(), 65535u);
  std::string why;
  const auto decoded = xl::UnpackBits(encoded, source.size(), &why);
  ASSERT_TRUE(decoded) << why;
  EXPECT_EQ(*decoded, source);
}

// Single bytes between pairs are the worst case: 4 bytes for every 3.
TEST(PackBitsEncode, TheWorstCaseStaysWithinTheBound) {
  Bytes source;
  for (int i = 0; i < 300; ++i) source.insert(source.end(), {static_cast<std::uint8_t>(i % 200), 0xEE, 0xEE});
  const Bytes encoded = Encode(source);
  EXPECT_EQ(encoded.size(), 1200u);
  EXPECT_LE(encoded.size(), PackBitsBound(source.size()));
}

TEST(PackBitsEncode, RandomRowsRoundTripThroughTheReader) {
  std::mt19937 random(11);
  for (int n = 0; n < 200; ++n) {
    Bytes source(random() % 700);
    for (auto& b : source) b = static_cast<std::uint8_t>(random() % 3);  // many runs of every length
    std::string why;
    const auto decoded = xl::UnpackBits(Encode(source), source.size(), &why);
    ASSERT_TRUE(decoded) << why;
    EXPECT_EQ(*decoded, source);
  }
}

struct YccCase {
  std::uint8_t r, g, b;
  std::uint8_t y, cb, cr;
};

TEST(RgbToPlanarYcc, KnownColours) {
  // By hand: Y = (77R + 150G + 29B) / 256; Cb = (128B - 43R - 85G) / 256 + 128 and
  // Cr = (128R - 107G - 21B) / 256 + 128, both then + 2 and cut to a multiple of 4.
  const std::vector<YccCase> cases = {
      {255, 255, 255, 255, 128, 128},  // white
      {0, 0, 0, 0, 128, 128},          // black
      {255, 0, 0, 76, 88, 252},        // red: Cb -42 + 128 + 2 = 88; Cr 255 + 2 cut to 255, then 252
      {0, 0, 255, 28, 252, 108},       // blue
      {0, 255, 0, 149, 44, 24},        // green
  };
  for (const auto& c : cases) {
    std::uint8_t y = 0, cb = 0, cr = 0;
    YccOfPixel(c.r, c.g, c.b, &y, &cb, &cr);
    EXPECT_EQ(y, c.y) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(cb, c.cb) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(cr, c.cr) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST(RgbToPlanarYcc, WritesThreePlanes) {
  const Bytes row = {255, 255, 255, 0, 0, 0};
  Bytes planes(6);
  RgbToPlanarYcc(planes.data(), row.data(), 2);
  EXPECT_EQ(planes, (Bytes{255, 0, 128, 128, 128, 128}));
}

TEST(PlanImageBlocks, SmallImagesAreOneBlockOfPaddedRows) {
  const ImageBlockPlan plan = PlanImageBlocks(30, 10, false);
  EXPECT_EQ(plan.pad, 2u);
  EXPECT_EQ(plan.paddedRow, 32u);
  EXPECT_EQ(plan.rowsPerBlock, 10u);
  // JPEG-eligible rows go unpadded; their PackBits rows are still padded to 4.
  const ImageBlockPlan jpeg = PlanImageBlocks(30, 10, true);
  EXPECT_EQ(jpeg.pad, 0u);
  EXPECT_EQ(jpeg.rlePad, 2u);
}

TEST(PlanImageBlocks, AnExactMultipleOfTheBlockGetsA95PercentBlock) {
  // 3,500 pixels of 3 bytes x 100 rows = 1,050,000 bytes = 3 x 350,000.
  EXPECT_EQ(PlanImageBlocks(10500, 100, true).rowsPerBlock, 332500u / 10500u);
  EXPECT_EQ(PlanImageBlocks(10500, 100, false).rowsPerBlock, 350000u / 10500u);
}

// The 95 % steps stop at max(3,000 bytes, one row): without that floor the loop would
// shrink the block to nothing and divide by zero. A small block limit reaches the floor.
TEST(PlanImageBlocks, JpegBlockShrinkingStopsAtItsFloor) {
  const ImageBlockPlan plan = PlanImageBlocksWithin(30, 400, true, 4000);
  EXPECT_EQ(plan.rowsPerBlock, 100u);  // 3,000 bytes of 30-byte rows
  EXPECT_EQ(plan.blockBytes, 3000u);
  const ImageBlockPlan wide = PlanImageBlocksWithin(3600, 10, true, 4000);
  EXPECT_EQ(wide.rowsPerBlock, 1u);  // never below one row
}

}  // namespace
}  // namespace lumo::render
