// Global memory blocks and private heaps, with their fault injection and live counters.
#include <cstring>
#include <vector>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

using KernelMemoryTest = lumo::testing::PlatformTest;

bool AllZero(const void* p, SIZE_T n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (SIZE_T i = 0; i < n; ++i) {
    if (b[i] != 0) return false;
  }
  return true;
}

// The parameter is the flags value given to GlobalAlloc, so one test covers fixed and moveable
// blocks, with and without the zeroing flag.
class GlobalFlagsTable : public KernelMemoryTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(GlobalFlagsTable, LockedPointerLeadsBackToItsHandle) {
  HGLOBAL h = GlobalAlloc(GetParam(), 100);
  ASSERT_NE(h, nullptr);
  void* p = GlobalLock(h);
  ASSERT_NE(p, nullptr);
  // GMEM_FIXED and GMEM_MOVEABLE do not ask for zeroed memory, but the test expects zeros from
  // them as well.
  EXPECT_TRUE(AllZero(p, 100));
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalSize(h), 100u);
  // GMEM_FIXED is 0 and cannot be tested as a bit, so a fixed block is recognised by the missing
  // GMEM_MOVEABLE.
  if ((GetParam() & GMEM_MOVEABLE) == 0) {
    EXPECT_EQ(p, h) << "a fixed block's handle is its address";
  }
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Flags, GlobalFlagsTable, ::testing::Values(GMEM_FIXED, GPTR, GMEM_MOVEABLE, GHND));

TEST_F(KernelMemoryTest, GlobalHandleRefusesAddressesItDidNotHandOut) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  auto* p = static_cast<char*>(GlobalLock(h));
  SetLastError(0);
  // The lookup accepts the start of a block alone. An address one byte inside is refused like one
  // from the stack.
  EXPECT_EQ(GlobalHandle(p + 1), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  int local = 0;
  EXPECT_EQ(GlobalHandle(&local), nullptr);
  EXPECT_EQ(GlobalHandle(nullptr), nullptr);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST_F(KernelMemoryTest, MoveableBlocksCountTheirLocks) {
  HGLOBAL h = GlobalAlloc(GHND, 8);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
  void* first = GlobalLock(h);
  // Starts at 2 because the lock that gave first already counted as one.
  for (UINT expected = 2; expected <= 5; ++expected) {
    EXPECT_EQ(GlobalLock(h), first) << "a locked block does not move";
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, expected);
  }
  // Ends with one lock left, so that the last unlock, which answers differently, is checked
  // separately below.
  for (UINT left = 4; left >= 1; --left) {
    EXPECT_TRUE(GlobalUnlock(h)) << "still locked with " << left << " locks left";
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, left);
  }
  // FALSE from GlobalUnlock can mean "now unlocked" or "failed", and the last error decides. The
  // preset 12345 shows that NO_ERROR is really written.
  SetLastError(12345);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR)) << "the last unlock reports success through NO_ERROR";
  // The count stays at 0 and does not wrap round below it.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(KernelMemoryTest, FixedBlocksHaveNoLockCount) {
  HGLOBAL h = GlobalAlloc(GPTR, 8);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
  // With no count to reach zero, unlocking a fixed block answers TRUE however often it was locked.
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(KernelMemoryTest, FreeAnswersNullOnSuccessAndTheHandleOnFailure) {
  const LONG before = LumoLiveGlobalBlocks();
  HGLOBAL h = GlobalAlloc(GHND, 32);
  EXPECT_EQ(LumoLiveGlobalBlocks(), before + 1);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(LumoLiveGlobalBlocks(), before);
  SetLastError(0);
  // h is used purely as a value here. The call must find that it no longer names a block before
  // touching the memory behind it.
  EXPECT_EQ(GlobalFree(h), h) << "a second free must fail, not free again";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  EXPECT_EQ(LumoLiveGlobalBlocks(), before);
}

TEST_F(KernelMemoryTest, FreeingALockedBlockReleasesIt) {
  const LONG before = LumoLiveGlobalBlocks();
  HGLOBAL h = GlobalAlloc(GHND, 32);
  // The lock is left in place on purpose: it does not protect a block from being freed.
  ASSERT_NE(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(LumoLiveGlobalBlocks(), before);
}

TEST_F(KernelMemoryTest, InvalidHandlesAreReportedNotFollowed) {
  int local = 0;
  // The address is readable memory but not a block, so the functions must look the handle up and
  // not trust what lies there.
  HGLOBAL bogus = &local;
  SetLastError(0);
  EXPECT_EQ(GlobalSize(bogus), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GlobalFlags(bogus), GMEM_INVALID_HANDLE);
  EXPECT_EQ(GlobalLock(bogus), nullptr);
  EXPECT_FALSE(GlobalUnlock(bogus));
  EXPECT_EQ(GlobalReAlloc(bogus, 10, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
}

TEST_F(KernelMemoryTest, ReAllocKeepsContentsAndZeroesGrowth) {
  HGLOBAL h = GlobalAlloc(GHND, 4);
  std::memcpy(GlobalLock(h), "abcd", 4);
  GlobalUnlock(h);
  HGLOBAL grown = GlobalReAlloc(h, 4096, GMEM_ZEROINIT);
  ASSERT_EQ(grown, h) << "a moveable block keeps its handle";
  EXPECT_EQ(GlobalSize(h), 4096u);
  // Growing may move the storage although the handle stays the same, so the pointer is fetched
  // again after the reallocation.
  auto* p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
  EXPECT_TRUE(AllZero(p + 4, 4092));
  EXPECT_EQ(GlobalHandle(p), h);
  GlobalUnlock(h);
  // Shrinking needs no flags, and the size reported is the new one.
  ASSERT_EQ(GlobalReAlloc(h, 2, 0), h);
  EXPECT_EQ(GlobalSize(h), 2u);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(KernelMemoryTest, LockedBlockGrowsOnlyWhenAllowedToMove) {
  HGLOBAL h = GlobalAlloc(GHND, 4);
  void* p = GlobalLock(h);
  SetLastError(0);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(GlobalLock(h), p) << "a refused reallocation leaves the block alone";
  // GMEM_MOVEABLE permits the move even while the block is locked. From here on p may be out of
  // date, so the test does not use it again.
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), h);
  EXPECT_EQ(GlobalSize(h), static_cast<SIZE_T>(1 << 20));
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(KernelMemoryTest, FixedBlockThatMovesGetsANewHandle) {
  HGLOBAL h = GlobalAlloc(GPTR, 4);
  std::memcpy(h, "wxyz", 4);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr) << "a fixed block may not move unless asked";
  // For a fixed block the handle is the address, so moving it changes the handle. On success the
  // result replaces h, and only the result is freed.
  HGLOBAL moved = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(std::memcmp(moved, "wxyz", 4), 0);
  EXPECT_EQ(GlobalHandle(moved), moved);
  EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST_F(KernelMemoryTest, MoveableBlockOfSizeZeroIsDiscarded) {
  HGLOBAL h = GlobalAlloc(GHND, 64);
  // Size 0 with GMEM_MOVEABLE gives up the memory but keeps the handle. Locking then returns null
  // until a later reallocation supplies new storage.
  ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
  EXPECT_NE(GlobalFlags(h) & GMEM_DISCARDED, 0u);
  EXPECT_EQ(GlobalLock(h), nullptr);
  ASSERT_EQ(GlobalReAlloc(h, 16, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  void* p = GlobalLock(h);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllZero(p, 16));
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

// n is the number of allocations that succeed before the failure, and sticky decides whether those
// after it fail as well.
struct FailureCase {
  int n;
  bool sticky;
  std::vector<bool> expected;  // success of each allocation in turn
};

class AllocFailureTable : public KernelMemoryTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AllocFailureTable, FailsTheNthAllocationFromNow) {
  const FailureCase& c = GetParam();
  const LONG before = LumoLiveGlobalBlocks();
  LumoFailAllocAfter(c.n, c.sticky);
  std::vector<HGLOBAL> blocks;
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    SetLastError(0);
    HGLOBAL h = GlobalAlloc(GHND, 10);
    EXPECT_EQ(h != nullptr, c.expected[i]) << "allocation " << i;
    if (h == nullptr) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    } else {
      blocks.push_back(h);
    }
  }
  // The counter is compared with the blocks actually received, so a failure that still registered
  // a block would show.
  EXPECT_EQ(LumoLiveGlobalBlocks(), before + static_cast<LONG>(blocks.size())) << "a failed allocation leaves nothing";
  for (HGLOBAL h : blocks) GlobalFree(h);
}

// With n = 2, two allocations succeed and the third fails. The fourth succeeds unless the row is
// sticky. A value of -1 turns the failure off, even with sticky set.
INSTANTIATE_TEST_SUITE_P(Countdowns, AllocFailureTable,
                         ::testing::Values(FailureCase{0, false, {false, true, true}},
                                           FailureCase{2, false, {true, true, false, true}},
                                           FailureCase{2, true, {true, true, false, false, false}},
                                           FailureCase{0, true, {false, false, false}},
                                           FailureCase{-1, true, {true, true, true}}));

TEST_F(KernelMemoryTest, AllocationFailureReachesHeapsAndReAlloc) {
  HANDLE heap = HeapCreate(0, 0, 0);
  void* block = HeapAlloc(heap, 0, 8);
  HGLOBAL h = GlobalAlloc(GHND, 8);
  // Set after the first blocks exist, because the same countdown covers global blocks and heap
  // blocks, both new and reallocated.
  LumoFailAllocAfter(0, TRUE);
  EXPECT_EQ(HeapAlloc(heap, 0, 8), nullptr);
  EXPECT_EQ(HeapReAlloc(heap, 0, block, 1 << 20), nullptr);
  EXPECT_EQ(HeapSize(heap, 0, block), 8u) << "a failed reallocation keeps the old block";
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(GlobalSize(h), 8u);
  LumoResetPlatform();
  EXPECT_NE(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), nullptr) << "a reset clears the injection";
  GlobalFree(h);
  HeapDestroy(heap);
}

TEST_F(KernelMemoryTest, HeapDestroyFreesEveryBlock) {
  const LONG before = LumoLiveHeapBlocks();
  HANDLE heap = HeapCreate(0, 4096, 0);
  ASSERT_NE(heap, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_NE(HeapAlloc(heap, 0, 100 + i), nullptr);
  // The inner allocation adds one block and the reallocation replaces it, so the count is 100 + 1
  // and not 102.
  void* grown = HeapReAlloc(heap, 0, HeapAlloc(heap, 0, 10), 100000);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(LumoLiveHeapBlocks(), before + 101);
  EXPECT_TRUE(HeapDestroy(heap));  // AddressSanitizer reports any block this leaves behind
  EXPECT_EQ(LumoLiveHeapBlocks(), before);
  SetLastError(0);
  // A destroyed heap must be recognised as gone, both here and by the allocation that follows.
  EXPECT_FALSE(HeapDestroy(heap));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(HeapAlloc(heap, 0, 8), nullptr);
}

TEST_F(KernelMemoryTest, HeapBlocksStartZeroedAndGrowZeroed) {
  HANDLE heap = HeapCreate(0, 0, 0);
  auto* p = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 64));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllZero(p, 64));
  // This block is allocated without HEAP_ZERO_MEMORY and is still expected to be zero.
  auto* q = static_cast<unsigned char*>(HeapAlloc(heap, 0, 64));
  EXPECT_TRUE(AllZero(q, 64));
  // The fill separates old bytes from new ones after growing: index 63 is the last one kept, and
  // 64 the first that must be zero.
  std::memset(p, 0xAB, 64);
  p = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 4096));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[63], 0xAB);
  EXPECT_TRUE(AllZero(p + 64, 4096 - 64));
  EXPECT_EQ(HeapSize(heap, 0, p), 4096u);
  EXPECT_TRUE(HeapFree(heap, 0, p));
  EXPECT_TRUE(HeapFree(heap, 0, q));
  EXPECT_TRUE(HeapDestroy(heap));
}

TEST_F(KernelMemoryTest, HeapRefusesBlocksOfAnotherHeap) {
  HANDLE a = HeapCreate(0, 0, 0);
  HANDLE b = HeapCreate(0, 0, 0);
  void* p = HeapAlloc(a, 0, 16);
  SetLastError(0);
  // The block is live but belongs to heap a. The refusals through b must leave it intact, as the
  // free through a then has to succeed.
  EXPECT_FALSE(HeapFree(b, 0, p));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(HeapSize(b, 0, p), static_cast<SIZE_T>(-1));
  EXPECT_EQ(HeapReAlloc(b, 0, p, 32), nullptr);
  EXPECT_TRUE(HeapFree(a, 0, p));
  EXPECT_FALSE(HeapFree(a, 0, p)) << "a second free must fail, not free again";
  EXPECT_TRUE(HeapFree(a, 0, nullptr));
  HeapDestroy(a);
  HeapDestroy(b);
}

TEST_F(KernelMemoryTest, InPlaceReAllocNeverMoves) {
  HANDLE heap = HeapCreate(0, 0, 0);
  void* p = HeapAlloc(heap, 0, 64);
  // The refused growth leaves p valid at its old size, which the shrink on the next line depends
  // on.
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 1 << 20), nullptr);
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 16), p);
  EXPECT_EQ(HeapSize(heap, 0, p), 16u);
  HeapDestroy(heap);
}

TEST_F(KernelMemoryTest, HeapWithAMaximumRefusesMore) {
  HANDLE heap = HeapCreate(0, 0, 1000);
  void* p = HeapAlloc(heap, 0, 600);
  ASSERT_NE(p, nullptr);
  // 600 bytes are in use, and another 600 would make 1200 against a limit of 1000. Once the first
  // block is freed, the same request fits.
  EXPECT_EQ(HeapAlloc(heap, 0, 600), nullptr);
  EXPECT_EQ(HeapReAlloc(heap, 0, p, 1200), nullptr);
  EXPECT_TRUE(HeapFree(heap, 0, p));
  EXPECT_NE(HeapAlloc(heap, 0, 600), nullptr);
  HeapDestroy(heap);
}

TEST_F(KernelMemoryTest, ProcessHeapServesAndCannotBeDestroyed) {
  HANDLE heap = GetProcessHeap();
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(GetProcessHeap(), heap);
  void* p = HeapAlloc(heap, 0, 32);
  ASSERT_NE(p, nullptr);
  // The heap is shared by the whole process, so the refusal must also leave p valid for the free
  // below.
  EXPECT_FALSE(HeapDestroy(heap));
  EXPECT_TRUE(HeapFree(heap, 0, p));
}

}  // namespace
