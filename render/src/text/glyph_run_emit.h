// Writing one glyph run: the character attributes, SetFont, SetCursor, SetCharAngle and Text with
// its spacing arrays.
#pragma once

#include <vector>

#include "text/run_state.h"

namespace lumo::render {
struct RenderPdev;
}

namespace lumo::render::text {

// The spacing arrays of a run: entry i is the distance from glyph i to glyph i + 1, the last 0.
struct RunSpacing {
  bool hasX = false;
  bool hasY = false;
  std::vector<SHORT> x;
  std::vector<SHORT> y;
};
RunSpacing ComputeRunSpacing(const STROBJ& str, ULONG count, const GLYPHPOS* glyphs);

// 0, or -1 at the first failing writer.
int EmitGlyphRun(RenderPdev* pdev, const STROBJ& str, ULONG count, const GLYPHPOS* glyphs, const WORD* codes,
                 const RunCharState& state);

}  // namespace lumo::render::text
