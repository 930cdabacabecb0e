// Tracked memory: the zero-filled, locked global blocks that every part of the core
// library hands out; the receiver frees each with TrackedFree.
#pragma once

#include "win32/base.h"

namespace lumo::core {

// A zero-filled movable global block of `bytes` bytes, locked; null when memory runs out.
void* TrackedAlloc(SIZE_T bytes);
// Unlocks and frees a block that TrackedAlloc returned; null does nothing.
void TrackedFree(void* pointer);
// The same, answering FALSE when the pointer is no block of TrackedAlloc or cannot be freed.
BOOL TrackedFreeChecked(void* pointer);
// Blocks handed out by TrackedAlloc and not yet freed, for leak checks in tests.
long TrackedBlockCount();

}  // namespace lumo::core
