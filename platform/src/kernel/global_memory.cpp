// Global memory blocks: fixed blocks whose handle is their address, and moveable blocks with
// a separate handle and a real lock count.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "kernel/os_calls.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace lumo::platform::detail {
namespace {

constexpr UINT kLockCountMax = 0xFF;  // GlobalFlags reports the count in one byte

struct GlobalBlock {
  void* data = nullptr;  // null for a moveable block of size 0 (discarded)
  SIZE_T size = 0;       // bytes asked for
  SIZE_T capacity = 0;   // bytes allocated
  bool moveable = false;
  UINT locks = 0;
};

// Handles of moveable blocks are the addresses of their records, so they can never
// collide with the address of a fixed block or of another live block.
struct GlobalTable {
  std::mutex mutex;
  std::unordered_map<HGLOBAL, GlobalBlock*> blocks;  // by handle
  std::unordered_map<void*, HGLOBAL> byData;         // data address -> handle
};

GlobalTable& Table() {
  static GlobalTable* table = new GlobalTable;  // outlives static destructors that free blocks
  return *table;
}

std::atomic<LONG> g_liveBlocks{0};

GlobalBlock* FindLocked(GlobalTable& table, HGLOBAL handle) {
  auto it = table.blocks.find(handle);
  return it == table.blocks.end() ? nullptr : it->second;
}

void* AllocateData(SIZE_T bytes) { return OsAllocate(bytes); }

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  if ((uFlags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_NOCOMPACT | GMEM_NODISCARD | GMEM_DDESHARE |
                  GMEM_SHARE | GMEM_DISCARDABLE | GMEM_NOT_BANKED | GMEM_NOTIFY | GMEM_LOWER)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool moveable = (uFlags & GMEM_MOVEABLE) != 0;
  auto* block = new (std::nothrow) GlobalBlock;
  if (block == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  block->moveable = moveable;
  block->size = dwBytes;
  // Blocks are always zero-filled: GMEM_ZEROINIT costs nothing more and no caller can read stale data.
  if (dwBytes > 0 || !moveable) {
    block->data = AllocateData(dwBytes);
    if (block->data == nullptr) {
      delete block;
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    block->capacity = dwBytes;
  }
  HGLOBAL handle = moveable ? static_cast<HGLOBAL>(block) : static_cast<HGLOBAL>(block->data);
  GlobalTable& table = Table();
  {
    std::lock_guard lock(table.mutex);
    table.blocks.emplace(handle, block);
    if (block->data != nullptr) table.byData.emplace(block->data, handle);
  }
  ++g_liveBlocks;
  return handle;
}

LUMO_API LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  GlobalBlock* block = FindLocked(table, hMem);
  if (block == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (block->data == nullptr) {
    SetLastError(ERROR_DISCARDED);
    return nullptr;
  }
  // The lock count of a fixed block is always zero.
  if (block->moveable && block->locks < kLockCountMax) ++block->locks;
  return block->data;
}

LUMO_API BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  GlobalBlock* block = FindLocked(table, hMem);
  if (block == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!block->moveable) return TRUE;
  if (block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  --block->locks;
  if (block->locks == 0) {
    SetLastError(NO_ERROR);
    return FALSE;
  }
  return TRUE;
}

LUMO_API HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
  if (hMem == nullptr) return nullptr;
  GlobalBlock* block = nullptr;
  {
    GlobalTable& table = Table();
    std::lock_guard lock(table.mutex);
    block = FindLocked(table, hMem);
    if (block == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return hMem;
    }
    table.blocks.erase(hMem);
    if (block->data != nullptr) table.byData.erase(block->data);
  }
  // Windows frees a locked block too; its pointers die with it.
  Os().release(block->data);
  delete block;
  --g_liveBlocks;
  return nullptr;
}

LUMO_API HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) {
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.byData.find(const_cast<void*>(pMem));
  if (pMem == nullptr || it == table.byData.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

LUMO_API SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  GlobalBlock* block = FindLocked(table, hMem);
  if (block == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return block->size;
}

LUMO_API UINT WINAPI GlobalFlags(HGLOBAL hMem) {
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  GlobalBlock* block = FindLocked(table, hMem);
  if (block == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
  }
  return block->locks | (block->moveable && block->data == nullptr ? GMEM_DISCARDED : 0u);
}

LUMO_API HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  GlobalBlock* block = FindLocked(table, hMem);
  if (block == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if ((uFlags & GMEM_MODIFY) != 0) {
    // Only a fixed block can become moveable, and then it keeps its address as its data.
    if ((uFlags & GMEM_MOVEABLE) != 0 && !block->moveable) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return hMem;
  }
  // A locked moveable block and a fixed block stay in place unless the caller allows a move.
  const bool mayMove = (uFlags & GMEM_MOVEABLE) != 0 || (block->moveable && block->locks == 0);
  if (dwBytes == 0 && block->moveable) {
    if (block->locks > 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (block->data != nullptr) table.byData.erase(block->data);
    Os().release(block->data);
    block->data = nullptr;
    block->size = block->capacity = 0;
    return hMem;
  }
  if (dwBytes <= block->capacity && block->data != nullptr) {
    // Shrinking or regrowing within the allocation: bytes past the old size read as zero.
    if (dwBytes > block->size) std::memset(static_cast<char*>(block->data) + block->size, 0, dwBytes - block->size);
    block->size = dwBytes;
    return hMem;
  }
  if (!mayMove) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* data = AllocateData(dwBytes);
  if (data == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (block->data != nullptr) {
    std::memcpy(data, block->data, std::min(block->size, dwBytes));
    table.byData.erase(block->data);
    Os().release(block->data);
  }
  block->data = data;
  block->size = block->capacity = dwBytes;
  HGLOBAL handle = hMem;
  if (!block->moveable) {
    // A fixed block's handle is its address, so a move gives it a new handle.
    table.blocks.erase(hMem);
    handle = data;
    table.blocks.emplace(handle, block);
  }
  table.byData.emplace(data, handle);
  return handle;
}

LUMO_API LONG LumoLiveGlobalBlocks(void) { return g_liveBlocks.load(); }
