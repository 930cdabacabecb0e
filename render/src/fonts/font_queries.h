// Helpers of the GDI font queries for device fonts.
#pragma once

#include "win32/base.h"

namespace lumo::render {

// The integer length of (x, y), rounded up.
LONG IntVectorLength(LONG x, LONG y);

}  // namespace lumo::render
