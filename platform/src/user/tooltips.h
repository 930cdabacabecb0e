// What the operator asks of tooltips: where the pointer went, and how long it must rest.
#pragma once

#include "win32/user.h"

namespace lumo::platform::detail {

// The pointer now rests at a point of the screen over `window`; a tip whose tool it left goes.
void NotePointer(HWND window, POINT screen);
// The longest initial delay of the tooltips that have `window` as a tool, or -1 for none.
int HoverDelay(HWND window);

}  // namespace lumo::platform::detail
