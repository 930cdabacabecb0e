// Global memory blocks of the loader: the context, image blocks, stored items and buffers.
#include "global_block.h"

namespace lumo::imaging::detail {

void* AllocLockedBlock(std::size_t size, HGLOBAL* handle) {
  *handle = nullptr;
  const HGLOBAL memory = GlobalAlloc(GHND, size);
  if (memory == nullptr) return nullptr;
  void* p = GlobalLock(memory);
  if (p == nullptr) {
    GlobalFree(memory);
    return nullptr;
  }
  *handle = memory;
  return p;
}

void FreeLockedBlock(HGLOBAL handle) {
  if (handle == nullptr) return;
  GlobalUnlock(handle);
  GlobalFree(handle);
}

}  // namespace lumo::imaging::detail
