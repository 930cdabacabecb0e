// The operator's input on the common controls' items (operator_common_controls.cpp).
#pragma once

#include "win32/user.h"

namespace lumo::platform::detail {

// LumoChooseRow for a list view: scrolled into view line by line, then a click on the row.
BOOL ChooseListViewRow(HWND control, int row);

}  // namespace lumo::platform::detail
