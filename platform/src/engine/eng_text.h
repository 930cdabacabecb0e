// Text on a printer device context: a laid-out run of glyphs handed to the driver's DrvTextOut
// with the engine's FONTOBJ and STROBJ, or drawn by the engine itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/eng_dispatch.h"
#include "fonts/font_instance.h"

namespace lumo::platform::detail {

// A string laid out in device pixels.
struct TextRun {
  std::shared_ptr<fonts::FontInstance> font;
  std::vector<HGLYPH> glyphs;     // TrueType glyph indexes
  std::vector<POINTL> positions;  // each glyph's origin on the baseline
  std::u16string text;            // one character per glyph (the glyph indexes for glyph-index text)
  FLONG accel = 0;                // SO_* flags
  ULONG charInc = 0;              // the fixed advance of a fixed-pitch run, else 0
  RECTL background{};             // the cells of the run
  // Underline and strike-out bars, device pixels.
  std::vector<RECTL> extras;
};

// The run through the driver's DrvTextOut when it hooks text, else the engine's own EngTextOut
// (which a driver may also call back). opaque: the rectangle filled first with the background.
bool EngineTextOut(EngineDevice& device, const TextRun& run, const RECTL* opaque, const EngineDrawing& drawing);

}  // namespace lumo::platform::detail
