// Drawing calls on a printer device context as the driver's hooked DDI calls, with the engine's
// own operation where the driver did not hook the call or hands it back.
#pragma once

#include <optional>

#include "engine/engine_host.h"
#include "raster/raster.h"

namespace lumo::platform::detail {

struct EngineDrawing {
  const raster::Region* clip = nullptr;  // device pixels; null: nothing is clipped
  raster::Paint paint;                    // rop2 is the foreground mix; opaque decides the background
  POINTL brushOrigin{0, 0};
};

// Strokes and/or fills a device-space path. The pen is in world units (width and dashes), with
// `transform` taking them to the device, as LINEATTRS and XFORMOBJ describe geometric lines.
// `ellipse`: the path is a whole ellipse (PO_ELLIPSE).
bool EngineDrawPath(EngineDevice& device, const raster::Path& path, bool ellipse, const raster::Pen* pen,
                    const XFORML& transform, const raster::Brush* fill, bool winding, const EngineDrawing& drawing);

// A pattern blit (no source) of rop3 over rect through DrvBitBlt, or the engine's own.
bool EnginePatBlt(EngineDevice& device, const RECTL& rect, const raster::Brush* brush, BYTE rop3,
                  const EngineDrawing& drawing);

// The MIX of a drawing: the foreground R2 code in bits 0-7, the background's in bits 8-15
// (R2_NOP where the background stays, for a transparent background).
MIX MixOf(const raster::Paint& paint);

}  // namespace lumo::platform::detail
