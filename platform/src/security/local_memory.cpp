// Local memory blocks, as data protection hands out its results: fixed, tracked so that a
// foreign pointer is refused rather than freed, and wiped when freed.
#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "win32/kernel.h"
#include "win32/security.h"

namespace {

struct Blocks {
  std::mutex mutex;
  std::unordered_map<void*, std::size_t> sizes;
};

Blocks& LiveBlocks() {
  static Blocks b;
  return b;
}

}  // namespace

LUMO_API HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  // Movable blocks are handed out fixed: the pointer is the handle.
  void* p = std::malloc(uBytes != 0 ? uBytes : 1);
  if (p == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if ((uFlags & LMEM_ZEROINIT) != 0) std::memset(p, 0, uBytes);
  try {
    auto& b = LiveBlocks();
    std::lock_guard lock(b.mutex);
    b.sizes[p] = uBytes;
  } catch (...) {
    std::free(p);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return p;
}

LUMO_API HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  if (hMem == nullptr) return nullptr;
  std::size_t size = 0;
  {
    auto& b = LiveBlocks();
    std::lock_guard lock(b.mutex);
    auto it = b.sizes.find(hMem);
    if (it == b.sizes.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return hMem;
    }
    size = it->second;
    b.sizes.erase(it);
  }
  // Unprotected secrets live in these blocks; none outlives its block.
  sodium_memzero(hMem, size);
  std::free(hMem);
  return nullptr;
}
