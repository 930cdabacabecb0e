// Vertical forms of a run's glyphs from hand-built 'mort' and 'GSUB' tables: each format the
// substitution takes, and tables whose structure or bounds do not fit, which leave the glyphs.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "fonts/vertical_forms.h"

namespace lumo::render::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Add16(Bytes* b, std::uint16_t v) {
  b->push_back(static_cast<std::uint8_t>(v >> 8));
  b->push_back(static_cast<std::uint8_t>(v));
}

// A directory holding one table under a tag.
fonts::TrueTypeTableDirectory DirectoryOf(const char* tag, const Bytes& table) {
  fonts::TrueTypeTableDirectory directory{};
  directory.entries[0] = {(DWORD(BYTE(tag[0])) << 24) | (DWORD(BYTE(tag[1])) << 16) | (DWORD(BYTE(tag[2])) << 8) |
                              DWORD(BYTE(tag[3])),
                          0, table.data(), static_cast<DWORD>(table.size())};
  directory.entries[1].tag = fonts::kDirectoryEnd;
  return directory;
}

// GSUB with one 'vert' feature whose one lookup (type 1, one subtable) is `subtable`.
Bytes Gsub(const Bytes& subtable, std::uint16_t lookupType = 1, std::uint16_t featureLookups = 1) {
  Bytes t;
  Add16(&t, 1);
  Add16(&t, 0);
  Add16(&t, 10);  // script list (unused)
  Add16(&t, 12);  // feature list
  Add16(&t, 26);  // lookup list
  Add16(&t, 0);   // the empty script list
  // Feature list at 12: one record 'vert' -> feature at +8.
  Add16(&t, 1);
  t.insert(t.end(), {'v', 'e', 'r', 't'});
  Add16(&t, 8);
  // Feature at 20: params, lookup count, index 0.
  Add16(&t, 0);
  Add16(&t, featureLookups);
  Add16(&t, 0);
  // Lookup list at 26: one lookup at +4.
  Add16(&t, 1);
  Add16(&t, 4);
  // Lookup at 30: type, flag, one subtable at +8.
  Add16(&t, lookupType);
  Add16(&t, 0);
  Add16(&t, 1);
  Add16(&t, 8);
  t.insert(t.end(), subtable.begin(), subtable.end());
  return t;
}

// Single substitution format 1 over glyphs 10 and 11 (coverage format 1): + delta.
Bytes Format1(std::int16_t delta) {
  Bytes s;
  Add16(&s, 1);
  Add16(&s, 6);  // coverage
  Add16(&s, static_cast<std::uint16_t>(delta));
  Add16(&s, 1);
  Add16(&s, 2);
  Add16(&s, 10);
  Add16(&s, 11);
  return s;
}

// Format 2 over glyphs 20..22 (coverage format 2), substitutes 120, 121, 122.
Bytes Format2() {
  Bytes s;
  Add16(&s, 2);
  Add16(&s, 12);  // coverage
  Add16(&s, 3);
  Add16(&s, 120);
  Add16(&s, 121);
  Add16(&s, 122);
  Add16(&s, 2);
  Add16(&s, 1);
  Add16(&s, 20);
  Add16(&s, 22);
  Add16(&s, 0);
  return s;
}

std::vector<WORD> Apply(const fonts::TrueTypeTableDirectory& directory, std::vector<WORD> glyphs) {
  fonts::ApplyVerticalForms(directory, static_cast<DWORD>(glyphs.size()), glyphs.data());
  return glyphs;
}

TEST(VerticalForms, MortPairsReplaceTheirGlyphs) {
  Bytes mort(76, 0);
  for (std::uint16_t v : {5, 105, 6, 106, 0xFFFF, 0, 7, 107}) Add16(&mort, v);
  const auto directory = DirectoryOf("mort", mort);
  EXPECT_EQ(Apply(directory, {5, 6, 7, 8}), (std::vector<WORD>{105, 106, 7, 8}));
}

TEST(VerticalForms, GsubSingleSubstitutionFormats) {
  const Bytes one = Gsub(Format1(100));
  EXPECT_EQ(Apply(DirectoryOf("GSUB", one), {10, 11, 12}), (std::vector<WORD>{110, 111, 12}));
  const Bytes two = Gsub(Format2());
  EXPECT_EQ(Apply(DirectoryOf("GSUB", two), {19, 20, 22, 23}), (std::vector<WORD>{19, 120, 122, 23}));
}

TEST(VerticalForms, TablesThatDoNotFitLeaveTheGlyphs) {
  const std::vector<WORD> glyphs = {10, 20};
  EXPECT_EQ(Apply(DirectoryOf("GSUB", Gsub(Format1(100), 2)), glyphs), glyphs);     // not single substitution
  EXPECT_EQ(Apply(DirectoryOf("GSUB", Gsub(Format1(100), 1, 2)), glyphs), glyphs);  // two lookups
  Bytes cut = Gsub(Format2());
  cut.erase(cut.end() - 6, cut.end());  // the coverage's range runs past the table
  EXPECT_EQ(Apply(DirectoryOf("GSUB", cut), glyphs), glyphs);
  Bytes far = Gsub(Format1(100));
  far[18] = 0xFF;  // the 'vert' record's feature offset, far past the table
  far[19] = 0xF0;
  EXPECT_EQ(Apply(DirectoryOf("GSUB", far), glyphs), glyphs);
  EXPECT_EQ(Apply(DirectoryOf("GSUB", Bytes{0, 1}), glyphs), glyphs);
}

}  // namespace
}  // namespace lumo::render::testing
