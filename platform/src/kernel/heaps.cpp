// Private heaps: each heap owns its blocks, so HeapDestroy releases everything in it at once.
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "kernel/os_calls.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace lumo::platform::detail {
namespace {

std::atomic<LONG> g_liveHeapBlocks{0};

class Heap {
 public:
  explicit Heap(SIZE_T maximum) : maximum_(maximum) {}
  ~Heap() {
    for (auto& [block, size] : blocks_) Os().release(block);
    g_liveHeapBlocks -= static_cast<LONG>(blocks_.size());
  }

  void* Allocate(SIZE_T bytes) {
    std::lock_guard lock(mutex_);
    if (!Fits(0, bytes)) return nullptr;
    void* block = OsAllocate(bytes);
    if (block == nullptr) return nullptr;
    blocks_.emplace(block, bytes);
    used_ += bytes;
    ++g_liveHeapBlocks;
    return block;
  }

  // Null when the block is not this heap's or cannot grow; `inPlaceOnly` refuses a move.
  void* Reallocate(void* block, SIZE_T bytes, bool inPlaceOnly, DWORD& error) {
    std::lock_guard lock(mutex_);
    auto it = blocks_.find(block);
    if (it == blocks_.end()) {
      error = ERROR_INVALID_PARAMETER;
      return nullptr;
    }
    const SIZE_T old = it->second;
    if (bytes <= old) {
      // Shrinking keeps the block where it is; HeapSize reports the new size.
      used_ -= old - bytes;
      it->second = bytes;
      return block;
    }
    if (inPlaceOnly || !Fits(old, bytes)) {
      error = ERROR_NOT_ENOUGH_MEMORY;
      return nullptr;
    }
    void* grown = OsReallocate(block, bytes);
    if (grown == nullptr) {
      error = ERROR_NOT_ENOUGH_MEMORY;
      return nullptr;
    }
    std::memset(static_cast<char*>(grown) + old, 0, bytes - old);  // new bytes read as zero
    blocks_.erase(it);
    blocks_.emplace(grown, bytes);
    used_ += bytes - old;
    return grown;
  }

  bool Free(void* block) {
    std::lock_guard lock(mutex_);
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return false;
    used_ -= it->second;
    blocks_.erase(it);
    Os().release(block);
    --g_liveHeapBlocks;
    return true;
  }

  SIZE_T Size(const void* block) {
    std::lock_guard lock(mutex_);
    auto it = blocks_.find(const_cast<void*>(block));
    return it == blocks_.end() ? static_cast<SIZE_T>(-1) : it->second;
  }

 private:
  // A heap created with a maximum size never holds more than that.
  bool Fits(SIZE_T old, SIZE_T bytes) const { return maximum_ == 0 || used_ - old + bytes <= maximum_; }

  std::mutex mutex_;
  std::unordered_map<void*, SIZE_T> blocks_;
  SIZE_T used_ = 0;
  SIZE_T maximum_;
};

// Heap handles are the addresses of Heap objects; only the ones listed here are accepted.
struct HeapRegistry {
  std::mutex mutex;
  std::unordered_set<Heap*> heaps;
  Heap* process = nullptr;
};

HeapRegistry& Registry() {
  static HeapRegistry* registry = [] {
    auto* r = new HeapRegistry;  // never destroyed: the process heap lives as long as the process
    r->process = new Heap(0);
    r->heaps.insert(r->process);
    return r;
  }();
  return *registry;
}

// The heap behind a handle, or null with ERROR_INVALID_HANDLE. The heap stays valid until
// HeapDestroy, which callers must not race with their own use of the heap, as on Windows.
Heap* FindHeap(HANDLE handle) {
  HeapRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  auto* heap = static_cast<Heap*>(handle);
  if (registry.heaps.count(heap) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return heap;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API HANDLE WINAPI HeapCreate(DWORD /*flOptions*/, SIZE_T dwInitialSize, SIZE_T dwMaximumSize) {
  if (dwMaximumSize != 0 && dwInitialSize > dwMaximumSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* heap = new (std::nothrow) Heap(dwMaximumSize);
  if (heap == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HeapRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.heaps.insert(heap);
  return heap;
}

LUMO_API BOOL WINAPI HeapDestroy(HANDLE hHeap) {
  HeapRegistry& registry = Registry();
  Heap* heap = static_cast<Heap*>(hHeap);
  {
    std::lock_guard lock(registry.mutex);
    if (registry.heaps.count(heap) == 0 || heap == registry.process) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    registry.heaps.erase(heap);
  }
  delete heap;
  return TRUE;
}

LUMO_API HANDLE WINAPI GetProcessHeap(void) { return Registry().process; }

LUMO_API LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD /*dwFlags*/, SIZE_T dwBytes) {
  Heap* heap = FindHeap(hHeap);
  if (heap == nullptr) return nullptr;
  // Blocks always start zeroed, HEAP_ZERO_MEMORY or not.
  void* block = heap->Allocate(dwBytes);
  if (block == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

LUMO_API LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  Heap* heap = FindHeap(hHeap);
  if (heap == nullptr) return nullptr;
  if (lpMem == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD error = ERROR_SUCCESS;
  void* block = heap->Reallocate(lpMem, dwBytes, (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) != 0, error);
  if (block == nullptr) SetLastError(error);
  return block;
}

LUMO_API BOOL WINAPI HeapFree(HANDLE hHeap, DWORD /*dwFlags*/, LPVOID lpMem) {
  Heap* heap = FindHeap(hHeap);
  if (heap == nullptr) return FALSE;
  if (lpMem == nullptr) return TRUE;
  if (!heap->Free(lpMem)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

LUMO_API SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD /*dwFlags*/, LPCVOID lpMem) {
  Heap* heap = FindHeap(hHeap);
  if (heap == nullptr) return static_cast<SIZE_T>(-1);
  SIZE_T size = heap->Size(lpMem);
  if (size == static_cast<SIZE_T>(-1)) SetLastError(ERROR_INVALID_PARAMETER);
  return size;
}

LUMO_API LONG LumoLiveHeapBlocks(void) { return g_liveHeapBlocks.load(); }
