// Tests of the device font code map: direct range, pair table, range list, segment
// list, and reads that stay inside the block.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/font_support.h"

namespace lumo::core {
namespace {

class Block {
 public:
  explicit Block(std::size_t size) : bytes_(size, 0) {}
  Block& U8(std::size_t at, std::uint8_t v) {
    bytes_.at(at) = v;
    return *this;
  }
  Block& U16(std::size_t at, std::uint16_t v) {
    U8(at, static_cast<std::uint8_t>(v));
    return U8(at + 1, static_cast<std::uint8_t>(v >> 8));
  }
  Block& U32(std::size_t at, std::uint32_t v) {
    U16(at, static_cast<std::uint16_t>(v));
    return U16(at + 2, static_cast<std::uint16_t>(v >> 16));
  }
  Block& Text(std::size_t at, const char* text) {
    std::memcpy(bytes_.data() + at, text, std::strlen(text) + 1);
    return *this;
  }
  const BYTE* data() const { return bytes_.data(); }
  DWORD size() const { return static_cast<DWORD>(bytes_.size()); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Direct range 0x20-0x7E through a table at 100 that maps c to c + 0x100.
Block DirectBlock() {
  Block b(100 + 2 * 95);
  b.U8(24, 1).U8(29, 0x20).U8(30, 0x7E).U16(57, 100);
  for (int c = 0x20; c <= 0x7E; ++c) b.U16(100 + 2 * (c - 0x20), static_cast<std::uint16_t>(c + 0x100));
  return b;
}

TEST(DeviceFontCodeMapTest, DirectRangeMapsThroughItsTable) {
  Block b = DirectBlock();
  DeviceFontCodeMap map{};
  ASSERT_EQ(InitDeviceFontCodeMap(b.data(), &map, b.size()), 0);
  EXPECT_EQ(MapDeviceFontCode(&map, 'A'), 'A' + 0x100);
  EXPECT_EQ(MapDeviceFontCode(&map, 0x7E), 0x7E + 0x100);
  EXPECT_EQ(map.defaultCode, 81);
}

TEST(DeviceFontCodeMapTest, CodeJustPastTheDirectRangeWithoutDirectoryIsUnmapped) {
  Block b = DirectBlock();
  DeviceFontCodeMap map{};
  InitDeviceFontCodeMap(b.data(), &map, b.size());
  EXPECT_EQ(MapDeviceFontCode(&map, 0x7F), -1);
}

TEST(DeviceFontCodeMapTest, WithoutTheTableFlagEveryDirectCodeGivesTheFixedCode) {
  Block b(64);
  b.U16(25, 0x1234).U8(29, 10).U8(30, 20);
  DeviceFontCodeMap map{};
  InitDeviceFontCodeMap(b.data(), &map, b.size());
  EXPECT_EQ(MapDeviceFontCode(&map, 15), 0x1234);
}

// A directory at 100 with a pair table, a range list and a segment list.
Block TablesBlock(std::uint16_t pairCount) {
  Block b(400);
  b.U8(29, 0x20).U8(30, 0x21).U16(77, 100);
  b.U32(100, 0xCAFE).U32(106, 200).U32(110, 240).U32(114, 300);
  b.U16(200, 1).U16(202, 0x3000).U16(204, 0x30FF).U16(206, 0x77);                 // segment list
  b.U32(240, 0).U16(244, 1).U16(246, 0x2000).U16(248, 0x2002).U32(250, 260);       // range list
  b.U16(260, 0x501).U16(262, 0x502).U16(264, 0x503);                               // its table
  b.U16(300, pairCount);
  for (std::uint16_t i = 0; i < pairCount; ++i) b.U16(302 + 4 * i, 0x100 + 2 * i).U16(304 + 4 * i, 0x900 + i);
  return b;
}

TEST(DeviceFontCodeMapTest, APairTableOfOneEntryFindsIt) {
  Block b = TablesBlock(1);
  DeviceFontCodeMap map{};
  InitDeviceFontCodeMap(b.data(), &map, b.size());
  EXPECT_EQ(map.directoryWord, 0xCAFEu);
  EXPECT_EQ(MapDeviceFontCode(&map, 0x100), 0x900);
  EXPECT_EQ(MapDeviceFontCode(&map, 0x101), -1);
}

TEST(DeviceFontCodeMapTest, PairsThenRangesThenSegments) {
  Block b = TablesBlock(10);
  DeviceFontCodeMap map{};
  InitDeviceFontCodeMap(b.data(), &map, b.size());
  EXPECT_EQ(MapDeviceFontCode(&map, 0x100 + 2 * 7), 0x907);
  EXPECT_EQ(MapDeviceFontCode(&map, 0x2001), 0x502);
  EXPECT_EQ(MapDeviceFontCode(&map, 0x3080), 0x77);
  EXPECT_EQ(MapDeviceFontCode(&map, 0x4000), -1);
}

TEST(DeviceFontCodeMapTest, KeepsItsStringsHexValueAndAdjustedValue) {
  Block b(120);
  b.U16(35, 100).U16(53, 20).U16(39, 80).Text(80, "first").Text(86, "second").U16(73, 100).Text(100, "1aF");
  DeviceFontCodeMap map{};
  InitDeviceFontCodeMap(b.data(), &map, b.size());
  ASSERT_NE(map.text1, nullptr);
  ASSERT_NE(map.text2, nullptr);
  EXPECT_STREQ(map.text1, "first");
  EXPECT_STREQ(map.text2, "second");
  EXPECT_EQ(map.hexValue, 0x1AF);
  EXPECT_EQ(map.value35, 80);
  EXPECT_TRUE(map.ok);
}

TEST(DeviceFontCodeMapTest, ANonHexCharacterGivesFFFF) {
  Block b(120);
  b.U16(73, 100).Text(100, "12G");
  DeviceFontCodeMap map{};
  InitDeviceFontCodeMap(b.data(), &map, b.size());
  EXPECT_EQ(map.hexValue, 0xFFFF);
}

struct BoundsCase {
  const char* what;
  std::uint16_t directTable;  // offset at 57
  std::uint16_t directory;    // offset at 77
  std::uint32_t pairs;        // pair table offset in the directory
  DWORD code;
};

class CodeMapBoundsTest : public ::testing::TestWithParam<BoundsCase> {};

// The block is exactly its size on the heap, so any read past it is caught by the
// address sanitizer; every such lookup must answer -1 and clear the ok flag.
TEST_P(CodeMapBoundsTest, ReadsOutsideTheBlockAreRefused) {
  const BoundsCase& k = GetParam();
  Block b(128);
  b.U8(24, 1).U8(29, 0x20).U8(30, 0x7E).U16(57, k.directTable).U16(77, k.directory);
  // The directory's list offsets must not overlap the fields at 57 and 77.
  ASSERT_TRUE(k.directory == 0 || k.directory >= 79) << k.what;
  if (k.directory != 0 && k.directory + 18u <= 128) b.U32(k.directory + 14u, k.pairs);
  std::vector<std::uint8_t> exact(b.data(), b.data() + b.size());
  auto* heap = new std::uint8_t[exact.size()];
  std::memcpy(heap, exact.data(), exact.size());
  DeviceFontCodeMap map{};
  InitDeviceFontCodeMap(heap, &map, 128);
  EXPECT_EQ(MapDeviceFontCode(&map, k.code), -1) << k.what;
  delete[] heap;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodeMapBoundsTest,
    ::testing::Values(BoundsCase{"direct entry one byte past the end", 127, 0, 0, 0x20},
                      BoundsCase{"direct entry far past the end", 120, 0, 0, 0x7E},
                      BoundsCase{"directory in the last bytes", 0, 126, 0, 0x100},
                      BoundsCase{"pair table near 2^32", 0, 80, 0xFFFFFFFEu, 0x100},
                      BoundsCase{"pair table at 2^32 - 1", 0, 80, 0xFFFFFFFFu, 0x100},
                      BoundsCase{"pair table at the end", 0, 80, 127, 0x100}));

// A range whose code table lies near 2^32: offset + entry must not wrap back into the block.
TEST(DeviceFontCodeMapTest, RangeTableNearTheTopOfTheAddressRangeIsRefused) {
  for (std::uint32_t table : {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFF80u}) {
    Block b(128);
    b.U8(29, 0x20).U8(30, 0x21).U16(77, 80);
    b.U32(80 + 10, 100);                                                      // range list at 100
    b.U32(100, 0).U16(104, 1).U16(106, 0x100).U16(108, 0x1FF).U32(110, table);
    auto* heap = new std::uint8_t[128];
    std::memcpy(heap, b.data(), 128);
    DeviceFontCodeMap map{};
    InitDeviceFontCodeMap(heap, &map, 128);
    ASSERT_EQ(map.rangeCount, 1);
    EXPECT_EQ(MapDeviceFontCode(&map, 0x100), -1) << table;
    EXPECT_EQ(MapDeviceFontCode(&map, 0x140), -1) << table;
    EXPECT_FALSE(map.ok);
    delete[] heap;
  }
}

// Each list header is bounded on its own: one outside the block leaves the others in use.
TEST(DeviceFontCodeMapTest, AListOutsideTheBlockLeavesTheOthersUsable) {
  Block b = TablesBlock(3);
  b.U32(106, 0xFFFFFF00u);  // segment list offset outside the block
  DeviceFontCodeMap map{};
  InitDeviceFontCodeMap(b.data(), &map, b.size());
  EXPECT_EQ(map.segmentCount, 0);
  EXPECT_EQ(MapDeviceFontCode(&map, 0x102), 0x901);
  EXPECT_EQ(MapDeviceFontCode(&map, 0x2002), 0x503);
  EXPECT_EQ(MapDeviceFontCode(&map, 0x3080), -1);
}

TEST(DeviceFontCodeMapTest, NullArgumentsAreRefused) {
  DeviceFontCodeMap map{};
  Block b(64);
  EXPECT_EQ(InitDeviceFontCodeMap(nullptr, &map, 64), -1);
  EXPECT_EQ(InitDeviceFontCodeMap(b.data(), nullptr, 64), -1);
  EXPECT_EQ(MapDeviceFontCode(nullptr, 1), -1);
}

}  // namespace
}  // namespace lumo::core
