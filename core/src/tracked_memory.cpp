// Tracked memory blocks over the platform's global memory.
#include "lumo/core/tracked_memory.h"

#include <atomic>

#include "win32/kernel.h"

namespace lumo::core {
namespace {

// Hands out locked, zeroed global memory and counts the live blocks; a block is freed by finding
// its handle again from the pointer.
std::atomic<long> liveBlocks{0};

}  // namespace

void* TrackedAlloc(SIZE_T bytes) {
  // GHND zeroes the block, and callers rely on that for their string terminators.
  HGLOBAL block = GlobalAlloc(GHND, bytes);
  if (block == nullptr) return nullptr;
  void* pointer = GlobalLock(block);
  if (pointer == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return pointer;
}

void TrackedFree(void* pointer) { TrackedFreeChecked(pointer); }

BOOL TrackedFreeChecked(void* pointer) {
  if (pointer == nullptr) return TRUE;
  HGLOBAL block = GlobalHandle(pointer);
  if (block == nullptr) return FALSE;
  GlobalUnlock(block);
  // GlobalFree returns null on success, so the count drops only then.
  if (GlobalFree(block) != nullptr) return FALSE;
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  return TRUE;
}

long TrackedBlockCount() { return liveBlocks.load(std::memory_order_relaxed); }

}  // namespace lumo::core
