// Zero-filled movable global memory, locked for as long as it is used: the form of the blocks
// colour matching keeps for a whole job (the transform grids).
#pragma once

#include "win32/base.h"

namespace lumo::render {

// The locked block's address, or null when it cannot be had.
void* AllocLockedBlock(SIZE_T bytes);
// Unlocks and frees a block from AllocLockedBlock; nothing for null.
void FreeLockedBlock(void* block);

}  // namespace lumo::render
