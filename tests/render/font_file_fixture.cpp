// Font files for the soft-font tests.
#include "font_file_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace lumo::render::testing {

FontFile ReadFontFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return FontFile(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t Be32(const FontFile& file, std::size_t at) {
  return (std::uint32_t{file[at]} << 24) | (std::uint32_t{file[at + 1]} << 16) | (std::uint32_t{file[at + 2]} << 8) |
         file[at + 3];
}

std::uint16_t Be16(const FontFile& file, std::size_t at) {
  return static_cast<std::uint16_t>((file[at] << 8) | file[at + 1]);
}

void PutBe32(FontFile* file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) (*file)[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

void PutBe16(FontFile* file, std::size_t at, std::uint16_t value) {
  (*file)[at] = static_cast<std::uint8_t>(value >> 8);
  (*file)[at + 1] = static_cast<std::uint8_t>(value);
}

std::size_t TableRecord(const FontFile& file, const char* tag) {
  const std::uint16_t count = Be16(file, 4);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t record = 12 + std::size_t{i} * 16;
    if (std::memcmp(file.data() + record, tag, 4) == 0) return record;
  }
  return 0;
}

std::size_t TableOffset(const FontFile& file, const char* tag) { return Be32(file, TableRecord(file, tag) + 8); }
std::size_t TableLength(const FontFile& file, const char* tag) { return Be32(file, TableRecord(file, tag) + 12); }

FontFile MakeCollection(const std::vector<FontFile>& fonts) {
  FontFile out(12 + 4 * fonts.size(), 0);
  std::memcpy(out.data(), "ttcf", 4);
  PutBe32(&out, 4, 0x00010000);
  PutBe32(&out, 8, static_cast<std::uint32_t>(fonts.size()));
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    while (out.size() % 4 != 0) out.push_back(0);
    const std::size_t base = out.size();
    PutBe32(&out, 12 + 4 * f, static_cast<std::uint32_t>(base));
    FontFile font = fonts[f];
    const std::uint16_t count = Be16(font, 4);
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::size_t record = 12 + std::size_t{i} * 16;
      PutBe32(&font, record + 8, static_cast<std::uint32_t>(Be32(font, record + 8) + base));
    }
    out.insert(out.end(), font.begin(), font.end());
  }
  return out;
}

ReadDirectory ReadFontDirectory(const FontFile& file, const std::u16string& face) {
  ReadDirectory read;
  read.status = fonts::ReadTrueTypeDirectoryFromFile(file.data(), file.size(), face.c_str(), &read.directory);
  return read;
}

std::uint16_t FirstCompositeGlyph(const FontFile& file) {
  const std::size_t loca = TableOffset(file, "loca");
  const std::size_t glyf = TableOffset(file, "glyf");
  const std::size_t head = TableOffset(file, "head");
  const std::uint16_t glyphs = Be16(file, TableOffset(file, "maxp") + 4);
  const bool longOffsets = Be16(file, head + 50) == 1;
  for (std::uint16_t g = 0; g < glyphs; ++g) {
    const std::size_t start = longOffsets ? Be32(file, loca + 4 * g) : std::size_t{Be16(file, loca + 2 * g)} * 2;
    const std::size_t end = longOffsets ? Be32(file, loca + 4 * g + 4) : std::size_t{Be16(file, loca + 2 * g + 2)} * 2;
    if (end > start && static_cast<std::int16_t>(Be16(file, glyf + start)) < 0) return g;
  }
  return 0;
}

}  // namespace lumo::render::testing
