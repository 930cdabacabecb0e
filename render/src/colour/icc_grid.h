// The 17-point sRGB grid of an input profile's A2B0 table.
#pragma once

#include "colour/color_lut.h"
#include "colour/icc_tags.h"

namespace lumo::render::colour {

// Fills the transform's index tables and grid (allocated here) from the table; false when memory
// runs out or the white point cannot be adapted (the grid is then freed).
bool BuildGridFromLut(const IccLut& lut, bool labConnection, const Vec3& white, ColorLutTransform* transform);

// Connection-space values of a table's output, 16-bit encoded, to XYZ.
Vec3 ConnectionToXyz(const WORD (&value)[3], bool labConnection);

}  // namespace lumo::render::colour
