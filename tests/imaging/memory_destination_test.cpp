/*
 * Checks that TKJPGC keeps to the capacity it is given when it writes a JPEG stream into the
 * caller's memory. Each test compresses one image with libjpeg directly to learn the exact stream,
 * then runs TKJPGC into a buffer followed by guard bytes. The return value is the stream length,
 * or 0 when the stream does not fit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "jpeg_support.h"
#include "lumojpeg.h"

namespace {

using lumo::imaging::testing::CompressDirect;
using lumo::imaging::testing::PhotoLikeImage;
using lumo::imaging::testing::RgbImage;

constexpr BYTE kGuard = 0xA5;
constexpr size_t kGuardBytes = 4096 + 64;

struct Block {
  int width, height;
};

class MemoryDestination : public ::testing::TestWithParam<Block> {
 protected:
  void SetUp() override {
    img_ = PhotoLikeImage(GetParam().width, GetParam().height, 23);
    // Matching this byte for byte requires the setting 2 passed in Run to give the same stream as
    // quality 80.
    expected_ = CompressDirect(img_, 80);
  }
  // TKJPGC into a buffer of `capacity` bytes followed by guard bytes.
  DWORD Run(size_t capacity, std::vector<BYTE>& buffer) {
    buffer.assign(capacity + kGuardBytes, kGuard);
    // Height is passed before width.
    return TKJPGC(buffer.data(), img_.pixels.data(), static_cast<DWORD>(img_.height), static_cast<DWORD>(img_.width), 2,
                  static_cast<DWORD>(capacity));
  }
  RgbImage img_;
  std::vector<BYTE> expected_;
};

TEST_P(MemoryDestination, CapacityOfExactlyTheStreamSucceeds) {
  std::vector<BYTE> buffer;
  ASSERT_EQ(Run(expected_.size(), buffer), expected_.size());
  EXPECT_TRUE(std::equal(expected_.begin(), expected_.end(), buffer.begin()));
  EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<long>(expected_.size()), buffer.end(),
                          [](BYTE b) { return b == kGuard; }));
}

// The smallest possible shortfall: the call must return 0, not a truncated length.
TEST_P(MemoryDestination, OneByteLessFailsWithNothingPastTheCapacity) {
  std::vector<BYTE> buffer;
  const size_t capacity = expected_.size() - 1;
  ASSERT_EQ(Run(capacity, buffer), 0u);
  for (size_t i = capacity; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kGuard) << "written past the capacity at " << i;
  // Whatever was written before the failure is the stream's own beginning.
  const auto firstGuard = std::find(buffer.begin(), buffer.begin() + static_cast<long>(capacity), kGuard);
  // A guard value that belongs to the stream only shortens the prefix compared.
  const size_t written = static_cast<size_t>(firstGuard - buffer.begin());
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<long>(written), expected_.begin()));
}

TEST_P(MemoryDestination, CapacitySmallerThanTheHeadersFails) {
  std::vector<BYTE> buffer;
  for (size_t capacity : {size_t{0}, size_t{1}, size_t{100}, size_t{500}}) {
    ASSERT_EQ(Run(capacity, buffer), 0u) << "capacity " << capacity;
    // At capacity 0 this covers the whole buffer, so not one byte may be written.
    for (size_t i = capacity; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kGuard) << "capacity " << capacity;
  }
}

// Streams shorter than the work buffer, spanning several work buffers, and a wide block.
INSTANTIATE_TEST_SUITE_P(Blocks, MemoryDestination,
                         ::testing::Values(Block{24, 16}, Block{160, 120}, Block{640, 200}, Block{2000, 16}),
                         [](const auto& info) {
                           // Test names allow only letters, digits and underscores, hence 24x16.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
