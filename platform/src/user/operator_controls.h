// What the operator's input files share: clicks at a point, and the list view row choice
// (operator_lists.cpp) that LumoChooseRow hands on.
#pragma once

#include "win32/user.h"

namespace lumo::platform::detail {

// LumoChooseRow for a list view: scrolled into view line by line, then a click on the row.
BOOL ChooseListViewRow(HWND control, int row);

// A left click at a point of the window's client area, queued as the mouse gives it
// (operator_input.cpp).
void PostClick(HWND window, int x, int y);

}  // namespace lumo::platform::detail
