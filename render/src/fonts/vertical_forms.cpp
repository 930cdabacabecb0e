// Vertical glyph substitution from 'mort' pairs or a single-substitution 'vert' lookup of 'GSUB'.
#include "fonts/vertical_forms.h"

#include <optional>

namespace lumo::render::fonts {
namespace {

constexpr std::size_t kMortPairsStart = 76;
constexpr WORD kMortEnd = 0xFFFF;
constexpr WORD kSingleSubstitution = 1;

void ApplyMort(FontBytes mort, DWORD count, WORD* glyphs) {
  for (DWORD g = 0; g < count; ++g) {
    for (std::size_t at = kMortPairsStart; mort.Holds(at, 4); at += 4) {
      const WORD id = mort.U16(at);
      if (id == kMortEnd) break;
      if (id == glyphs[g]) {
        glyphs[g] = mort.U16(at + 2);
        break;
      }
    }
  }
}

// The coverage index of a glyph, or none.
std::optional<WORD> CoverageIndex(FontBytes gsub, std::size_t coverage, WORD glyph) {
  const WORD format = gsub.U16(coverage);
  const WORD count = gsub.U16(coverage + 2);
  for (WORD i = 0; i < count && !gsub.failed(); ++i) {
    if (format == 1) {
      if (gsub.U16(coverage + 4 + std::size_t{i} * 2) == glyph) return i;
    } else if (format == 2) {
      const std::size_t range = coverage + 4 + std::size_t{i} * 6;
      const WORD start = gsub.U16(range);
      const WORD end = gsub.U16(range + 2);
      const WORD startIndex = gsub.U16(range + 4);
      if (!gsub.failed() && glyph >= start && glyph <= end) return static_cast<WORD>(startIndex + (glyph - start));
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The offset of the single-substitution subtable of the first 'vert' feature, when the table
// has exactly the structure the substitution takes.
std::optional<std::size_t> VertSubtable(FontBytes gsub) {
  const std::size_t featureList = gsub.U16(6);
  const std::size_t lookupList = gsub.U16(8);
  const WORD features = gsub.U16(featureList);
  for (WORD i = 0; i < features; ++i) {
    const std::size_t record = featureList + 2 + std::size_t{i} * 6;
    if (!gsub.Holds(record, 6)) return std::nullopt;
    if (gsub.U32(record) != Tag("vert")) continue;
    const std::size_t feature = featureList + gsub.U16(record + 4);
    if (gsub.U16(feature + 2) != 1) return std::nullopt;
    const WORD lookupIndex = gsub.U16(feature + 4);
    if (lookupIndex >= gsub.U16(lookupList)) return std::nullopt;
    const std::size_t lookup = lookupList + gsub.U16(lookupList + 2 + std::size_t{lookupIndex} * 2);
    if (gsub.U16(lookup) != kSingleSubstitution || gsub.U16(lookup + 4) != 1) return std::nullopt;
    const std::size_t subtable = lookup + gsub.U16(lookup + 6);
    if (gsub.failed()) return std::nullopt;
    return subtable;
  }
  return std::nullopt;
}

void ApplyGsub(FontBytes gsub, DWORD count, WORD* glyphs) {
  const std::optional<std::size_t> subtable = VertSubtable(gsub);
  if (!subtable || gsub.failed()) return;
  const WORD format = gsub.U16(*subtable);
  const std::size_t coverage = *subtable + gsub.U16(*subtable + 2);
  if (gsub.failed() || (format != 1 && format != 2)) return;
  for (DWORD g = 0; g < count; ++g) {
    const std::optional<WORD> index = CoverageIndex(gsub, coverage, glyphs[g]);
    if (!index || gsub.failed()) continue;
    if (format == 1) {
      glyphs[g] = static_cast<WORD>(glyphs[g] + gsub.U16(*subtable + 4));
    } else if (*index < gsub.U16(*subtable + 4)) {
      const WORD substitute = gsub.U16(*subtable + 6 + std::size_t{*index} * 2);
      if (!gsub.failed()) glyphs[g] = substitute;
    }
  }
}

}  // namespace

void ApplyVerticalForms(const TrueTypeTableDirectory& directory, DWORD count, WORD* glyphs) {
  FontBytes table;
  if (FindTrueTypeTable(directory, Tag("mort"), &table)) {
    ApplyMort(table, count, glyphs);
  } else if (FindTrueTypeTable(directory, Tag("GSUB"), &table)) {
    ApplyGsub(table, count, glyphs);
  }
}

}  // namespace lumo::render::fonts
