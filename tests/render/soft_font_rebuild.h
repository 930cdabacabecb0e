// The soft fonts of a job read back from its operators, and a TrueType font rebuilt from an
// outline font's GT segment and characters, for FreeType to open and compare with the source.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "xl_stream_reader.h"

namespace lumo::render::testing {

struct DownloadedChar {
  std::uint16_t code = 0;
  std::vector<std::uint8_t> data;
};

struct DownloadedFont {
  std::vector<std::uint8_t> header;  // the ReadFontHeader pieces joined
  std::vector<DownloadedChar> chars;  // in job order, components included
  int headers = 0;                    // BeginFontHeader operators seen for the name
};

// Every soft font of a job by name.
std::map<std::string, DownloadedFont> ReadSoftFonts(const std::vector<xl::Operation>& ops);

// The TrueType file of an outline font: the GT segment's tables, 'glyf' and 'loca' (long) from the
// characters' glyph data, 'hmtx' from their metrics, and an 'hhea' with one long metric per
// glyph. Empty when the header is not a GT segment.
std::vector<std::uint8_t> RebuildTrueType(const DownloadedFont& font);

// The glyph ids a font's characters carry (components included), without repeats.
std::vector<std::uint16_t> DownloadedGlyphIds(const DownloadedFont& font);

}  // namespace lumo::render::testing
