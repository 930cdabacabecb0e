// Painting a device context's figures: on a memory device context through the raster into its
// bitmap, on a printer device context through the engine to the driver.
#pragma once

#include <memory>
#include <optional>

#include "gdi/gdi_dc.h"
#include "gdi/gdi_kinds.h"

namespace lumo::platform::detail {

// Strokes (with the selected pen) and/or fills (with the selected brush and fill mode) the
// device-space path; inside a path bracket the figures join the path instead.
bool PaintPath(Dc& dc, raster::Path path, bool stroke, bool fill, bool ellipse = false);
// The selected brush as the raster draws it (none for a null brush); *keep holds the brush
// whose pattern bits the result views.
std::optional<raster::Brush> ResolveBrush(const Dc& dc, std::shared_ptr<GdiBrush>* keep);
// The colours and mix of the device context's drawing.
raster::Paint PaintOf(const DcState& state);
// A printer device context draws only on an open page (ERROR_INVALID_PARAMETER otherwise).
bool PageOpen(const Dc& dc);
// A pattern blit of a ROP3 over a device rectangle with the selected brush.
bool PaintPatBlt(Dc& dc, const RECTL& rect, BYTE rop3);

}  // namespace lumo::platform::detail
