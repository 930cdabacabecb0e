// Tests of the tracked memory blocks.
#include "lumo/core/tracked_memory.h"

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/testing.h"

namespace lumo::core {
namespace {

// Checks the allocator's promises: zeroed blocks, a null result on failure, and a live-block count
// that returns to its start once blocks are freed.
class TrackedMemoryTest : public lumo::testing::PlatformTest {};

TEST_F(TrackedMemoryTest, BlocksAreZeroFilledAndFreedWhole) {
  LONG globalBefore = LumoLiveGlobalBlocks();
  long before = TrackedBlockCount();
  auto* block = static_cast<unsigned char*>(TrackedAlloc(64));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0) << i;
  EXPECT_EQ(TrackedBlockCount(), before + 1);
  TrackedFree(block);
  EXPECT_EQ(TrackedBlockCount(), before);
  // The platform's own count must also drop back, so no global block stays behind.
  EXPECT_EQ(LumoLiveGlobalBlocks(), globalBefore);
}

TEST_F(TrackedMemoryTest, AFailedAllocationGivesNull) {
  // Lets 0 more allocations succeed. The failure strikes once, and the next request works again.
  LumoFailAllocAfter(0, FALSE);
  EXPECT_EQ(TrackedAlloc(16), nullptr);
  void* next = TrackedAlloc(16);
  EXPECT_NE(next, nullptr);
  TrackedFree(next);
}

TEST_F(TrackedMemoryTest, FreeingNullDoesNothing) {
  long before = TrackedBlockCount();
  TrackedFree(nullptr);
  EXPECT_EQ(TrackedBlockCount(), before);
}

}  // namespace
}  // namespace lumo::core
