// Locked global memory blocks of colour matching.
#include "colour/locked_block.h"

#include "colour/color_kernels.h"
#include "win32/kernel.h"

namespace lumo::render {

void* AllocLockedBlock(SIZE_T bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (block == nullptr) return nullptr;
  void* address = GlobalLock(block);
  // Only the address is returned, so a handle that cannot be locked must be freed here.
  if (address == nullptr) GlobalFree(block);
  return address;
}

void FreeLockedBlock(void* block) {
  if (block == nullptr) return;
  // The handle is looked up while the block is still locked, since a movable block's address may
  // change afterwards.
  HGLOBAL handle = GlobalHandle(block);
  GlobalUnlock(handle);
  FreeGlobalBlock(handle);
}

}  // namespace lumo::render
