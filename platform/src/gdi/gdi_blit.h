// Blits of a bitmap onto a device context, shared by the application's blit and DIB calls.
#pragma once

#include <optional>

#include "gdi/gdi_dc.h"

namespace lumo::platform::detail {

struct BlitRequest {
  RECTL target{};                          // device pixels; a side reversed against the source's mirrors
  const raster::Bitmap* source = nullptr;  // null for a ROP that reads no source
  RECTL sourceRect{};                      // source pixels, row 0 on top
  bool colorTable = false;                 // a device-independent source: 1-bit pixels keep their table's colours
  // A source device context's background colour: a colour source's pixels of it become 1 on a
  // monochrome target. None for a DIB's bits, which keep the target's.
  std::optional<COLORREF> sourceBackColor;
  const raster::Bitmap* mask = nullptr;    // monochrome; the ROP4's high byte where it is 0
  POINTL maskOrigin{0, 0};
  DWORD rop4 = 0xCCCC;                     // low byte: the ROP3 where the mask is 1 (or without a mask)
};

// Draws the blit (cut to the pixels the source has): on a memory device context through the raster into its bitmap, on a printer
// device context through the engine to the driver. The selected brush is the pattern; the
// stretch mode decides how a shrink combines what it drops.
bool PaintBlit(Dc& dc, const BlitRequest& request);

// Whether a ROP3 reads the source.
constexpr bool RopUsesSource(BYTE rop3) { return ((rop3 ^ (rop3 >> 2)) & 0x33) != 0; }
// The rectangle from (x, y) over (w, h) logical units in device pixels, its sides where the
// corners map (a side may come out reversed).
RECTL DeviceRect(const DcState& state, int x, int y, int w, int h);

}  // namespace lumo::platform::detail
