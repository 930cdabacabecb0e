// Downloading a run's soft font: its header when the printer lacks the font, then the run's
// glyphs the font lacks, leaving the font's character codes in the run's code buffer.
#pragma once

#include <functional>

#include "fonts/truetype_directory.h"
#include "text/run_state.h"

namespace lumo::render {
struct RenderPdev;
}

namespace lumo::render::fonts {

// The bits of a glyph for the bitmap way: GDI's rendering of the glyph handle, or null when GDI
// does not deliver them.
using GlyphBitsSource = std::function<GLYPHBITS*(HGLYPH glyph, GLYPHDEF* given)>;

// Makes sure the run's font (state.fontName) exists in the printer: 0, or -1 when an allocation,
// the header or a write fails (a font whose header failed is not left registered). `directory`
// is needed in outline mode only.
int DownloadFontHeader(RenderPdev* pdev, const text::RunCharState& state, text::FontMode mode, ULONG runGlyphs,
                       const TrueTypeTableDirectory* directory);

// Downloads the glyphs of the run that the font lacks and replaces each glyph id in `codes` by its
// character code. In outline mode the ids are the codes' own values (vertical forms applied); in
// bitmap mode the glyphs' handles, whose bits come from `bits`. 0 or -1.
int DownloadGlyphs(RenderPdev* pdev, const text::RunCharState& state, text::FontMode mode, ULONG count,
                   const GLYPHPOS* glyphs, WORD* codes, const TrueTypeTableDirectory* directory,
                   const GlyphBitsSource& bits, FLONG flFontType);

}  // namespace lumo::render::fonts
