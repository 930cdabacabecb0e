// Fuzz target: a font file as the soft-font download reads it: the table directory (of a single
// font or of a collection's font), every glyph's tree, metrics and character, the GT segment and
// the vertical forms of a run of glyph ids.
#include <cstdint>
#include <vector>

#include "fonts/font_headers.h"
#include "fonts/truetype_directory.h"
#include "fonts/truetype_glyphs.h"
#include "fonts/vertical_forms.h"

namespace {

using namespace lumo::render::fonts;

// Enough glyphs to reach the composites of a real font, few enough to keep each input quick.
constexpr WORD kMaxGlyphs = 512;

void ReadAs(const std::uint8_t* data, std::size_t size, const WCHAR* face) {
  TrueTypeTableDirectory directory{};
  if (ReadTrueTypeDirectoryFromFile(data, size, face, &directory) != 0) return;
  std::vector<BYTE> header;
  BuildTrueTypeFontHeader(directory, 590, 1024, &header);
  const WORD glyphs = directory.glyphCount < kMaxGlyphs ? directory.glyphCount : kMaxGlyphs;
  std::vector<WORD> run;
  for (WORD g = 0; g <= glyphs; ++g) {  // one past the last, which must be refused
    if (!CheckGlyphTree(directory, g)) continue;
    std::vector<BYTE> character;
    BuildTrueTypeChar(directory, g, &character);
    FontBytes outline;
    if (FindGlyphOutline(directory, g, &outline) && IsCompositeGlyph(outline)) {
      std::vector<WORD> components;
      ListGlyphComponents(outline, &components);
    }
    run.push_back(g);
  }
  ApplyVerticalForms(directory, static_cast<DWORD>(run.size()), run.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A block of exactly the input's size, so that any read past it is caught.
  std::vector<std::uint8_t> file(data, data + size);
  ReadAs(file.data(), file.size(), u"Liberation Sans");
  ReadAs(file.data(), file.size(), u"@Fuzz Vertical");
  return 0;
}
