// Geometric pens: the outline a wide pen paints, as polygons to fill with winding fill.
#pragma once

#include "raster/raster.h"

namespace lumo::platform::raster {

// WidenPath, also giving where the dash pattern stands after the path (the next style state).
Path Widen(const Path& path, const Pen& pen, double* endStyleState);

}  // namespace lumo::platform::raster
