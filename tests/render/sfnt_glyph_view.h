// A TrueType face's tables and glyphs as FreeType loaded them, for comparing a font rebuilt from
// a job with its source.
#pragma once

#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace lumo::render::testing {

// A table of the face; empty when FreeType cannot load it.
std::vector<std::uint8_t> SfntTable(FT_Face face, FT_ULong tag);

struct GlyphView {
  std::vector<std::uint8_t> outline;
  std::uint16_t advance = 0;
  std::int16_t lsb = 0;
};

// A glyph's bytes from 'glyf' through 'loca', and its horizontal metrics.
GlyphView ViewGlyph(FT_Face face, std::uint16_t glyph);

}  // namespace lumo::render::testing
