// Zero-filled, locked global memory blocks that remember their handle.
#pragma once

#include <cstddef>

#include "win32/kernel.h"

namespace lumo::imaging::detail {

// A locked zero-filled block of `size` bytes, or null; *handle receives its handle.
void* AllocLockedBlock(std::size_t size, HGLOBAL* handle);
// Unlocks and frees a block from AllocLockedBlock; null is ignored.
void FreeLockedBlock(HGLOBAL handle);

}  // namespace lumo::imaging::detail
