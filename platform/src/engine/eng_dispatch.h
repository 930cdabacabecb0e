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

// One blit of an application's bitmap onto the device.
struct EngineBlit {
  RECTL target{};  // device pixels; a side reversed against the source's mirrors the picture
  const raster::Bitmap* source = nullptr;  // null for a ROP that reads no source
  RECTL sourceRect{};                      // source pixels, row 0 on top; may be reversed too
  bool colorTable = false;                 // a device-independent source: its 1-bit pixels keep their table's colours
  const raster::Bitmap* mask = nullptr;    // one bit per pixel: the ROP4's high byte applies where it is 0
  POINTL maskOrigin{0, 0};
  const raster::Brush* brush = nullptr;    // the pattern, for ROPs that read one
  ULONG rop4 = 0xCCCC;
  ULONG stretchMode = 3;                   // COLORONCOLOR ... as DrvStretchBlt's iMode
};

// The blit through the driver's DrvCopyBits (SRCCOPY), DrvBitBlt, DrvStretchBlt (SRCCOPY) or
// DrvStretchBltROP, whichever it hooked for the call, with an engine bitmap surface over the
// source's own bits, a mask surface and a colour translation to the device's format; the
// engine's own EngCopyBits, EngBitBlt or EngStretchBltROP when the driver did not hook the call
// or answered FALSE.
bool EngineBlitBits(EngineDevice& device, const EngineBlit& blit, const EngineDrawing& drawing);

// The MIX of a drawing: the foreground R2 code in bits 0-7, the background's in bits 8-15
// (R2_NOP where the background stays, for a transparent background).
MIX MixOf(const raster::Paint& paint);

}  // namespace lumo::platform::detail
