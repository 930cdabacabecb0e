// The vertical forms of glyphs for vertical writing, from the font's 'mort' table or its OpenType
// 'vert' feature. Whatever in those tables does not fit leaves the glyphs as they are.
#pragma once

#include "fonts/truetype_directory.h"

namespace lumo::render::fonts {

void ApplyVerticalForms(const TrueTypeTableDirectory& directory, DWORD count, WORD* glyphs);

}  // namespace lumo::render::fonts
