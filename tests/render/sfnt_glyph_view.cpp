/*
 * Copies raw tables out of a FreeType face and cuts a single glyph's outline and metrics from
 * them. SfntTable loads in two passes, first the length and then the bytes; ViewGlyph fetches its
 * five tables through it on each call, so the views share no state. The glyph id must be below the
 * face's glyph count.
 */
#include "sfnt_glyph_view.h"

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "font_file_fixture.h"

namespace lumo::render::testing {

std::vector<std::uint8_t> SfntTable(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0) return {};
  std::vector<std::uint8_t> table(length);
  if (FT_Load_Sfnt_Table(face, tag, 0, table.data(), &length) != 0) return {};
  return table;
}

GlyphView ViewGlyph(FT_Face face, std::uint16_t glyph) {
  const auto head = SfntTable(face, TTAG_head);
  const auto loca = SfntTable(face, TTAG_loca);
  const auto glyf = SfntTable(face, TTAG_glyf);
  const auto hmtx = SfntTable(face, TTAG_hmtx);
  const auto hhea = SfntTable(face, TTAG_hhea);
  GlyphView view;
  // Short entries hold half the byte offset, so 120 means byte 240; long ones hold it directly.
  const bool longLoca = Be16(head, 50) == 1;
  const std::size_t start = longLoca ? Be32(loca, 4 * glyph) : std::size_t{Be16(loca, 2 * glyph)} * 2;
  const std::size_t end = longLoca ? Be32(loca, 4 * glyph + 4) : std::size_t{Be16(loca, 2 * glyph + 2)} * 2;
  view.outline.assign(glyf.begin() + start, glyf.begin() + end);
  // A rebuilt glyph is padded to four bytes; the source's own length is what was sent.
  const std::uint16_t longMetrics = Be16(hhea, 34);
  // Glyphs past the long metrics share the last advance: with 3 of them, glyph 5 reads its advance
  // at byte 8 and its bearing at byte 16.
  const std::size_t metric = glyph < longMetrics ? 4 * std::size_t{glyph} : 4 * std::size_t{longMetrics - 1u};
  view.advance = Be16(hmtx, metric);
  view.lsb = static_cast<std::int16_t>(glyph < longMetrics ? Be16(hmtx, metric + 2)
                                                           : Be16(hmtx, 4 * longMetrics + 2 * (glyph - longMetrics)));
  return view;
}

}  // namespace lumo::render::testing
