// Painting a device context's figures: on a memory device context through the raster into its
// bitmap, on a printer device context through the engine to the driver.
#pragma once

#include "gdi/gdi_dc.h"

namespace lumo::platform::detail {

// Strokes (with the selected pen) and/or fills (with the selected brush and fill mode) the
// device-space path; inside a path bracket the figures join the path instead.
bool PaintPath(Dc& dc, raster::Path path, bool stroke, bool fill, bool ellipse = false);
// A pattern blit of a ROP3 over a device rectangle with the selected brush.
bool PaintPatBlt(Dc& dc, const RECTL& rect, BYTE rop3);

}  // namespace lumo::platform::detail
