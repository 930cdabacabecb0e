// Font files for the soft-font tests: the installed Liberation fonts read whole, and the ways a
// test damages one (a table record's offset or length, a 'loca' entry, a composite glyph that
// names itself) or wraps it in a collection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/truetype_directory.h"

namespace lumo::render::testing {

using FontFile = std::vector<std::uint8_t>;

inline constexpr char kLiberationSans[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline constexpr char kLiberationSerif[] = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// The whole file, or empty when it cannot be read.
FontFile ReadFontFile(const std::string& path);

std::uint32_t Be32(const FontFile& file, std::size_t at);
std::uint16_t Be16(const FontFile& file, std::size_t at);
void PutBe32(FontFile* file, std::size_t at, std::uint32_t value);
void PutBe16(FontFile* file, std::size_t at, std::uint16_t value);

// The offset of the table record of `tag` in a single font's directory, or 0.
std::size_t TableRecord(const FontFile& file, const char* tag);
// The table's offset and length from its record.
std::size_t TableOffset(const FontFile& file, const char* tag);
std::size_t TableLength(const FontFile& file, const char* tag);

// A collection holding the fonts, each with its table offsets moved to its place in it.
FontFile MakeCollection(const std::vector<FontFile>& fonts);

// The directory of a font file read as the download reads it (face name as given).
struct ReadDirectory {
  int status = -1;
  fonts::TrueTypeTableDirectory directory{};
};
ReadDirectory ReadFontDirectory(const FontFile& file, const std::u16string& face);

// The first composite glyph of a font, or 0 when it has none.
std::uint16_t FirstCompositeGlyph(const FontFile& file);

}  // namespace lumo::render::testing
