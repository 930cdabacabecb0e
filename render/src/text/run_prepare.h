// Preparing a run's font: the character state from the font's transform, the TrueType tables
// when the run goes as outlines (or the fall-back to bitmaps), and the font name.
#pragma once

#include "fonts/truetype_directory.h"
#include "text/run_state.h"

namespace lumo::render {
struct RenderPdev;
}

namespace lumo::render::text {

// 0, or -1 when the font's metrics or transform cannot be had. May turn mode 1 into 2.
int PrepareRunFont(RenderPdev* pdev, FONTOBJ* font, FontMode* mode, int deviceIndex, RunCharState* state,
                   fonts::TrueTypeTableDirectory* directory);

// The font name and symbol set of the mode (bitmap mode also folds angle and x scale into it).
void BuildRunFontName(RenderPdev* pdev, FONTOBJ* font, FontMode mode, int deviceIndex, const IFIMETRICS& ifi,
                      RunCharState* state);

// The face name of the font's metrics, or an empty name.
const WCHAR* FaceNameOf(const IFIMETRICS& ifi);

}  // namespace lumo::render::text
