// The TrueType reader of the soft-font download: the table directory of a font and of a font in a
// collection, glyph and metric lookups, the GT segment, and fonts damaged in the ways a file from
// outside can be (tables past the file, wrong 'loca' offsets, a composite glyph that names itself).
// FreeType and the font's own table checksums are the independent references.
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include "font_file_fixture.h"
#include "fonts/font_headers.h"
#include "fonts/truetype_glyphs.h"

namespace lumo::render::testing {
namespace {

using fonts::FontBytes;
using fonts::Tag;

class TrueTypeReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sans = ReadFontFile(kLiberationSans);
    serif = ReadFontFile(kLiberationSerif);
    ASSERT_FALSE(sans.empty()) << kLiberationSans;
    ASSERT_FALSE(serif.empty()) << kLiberationSerif;
  }

  FontFile sans;
  FontFile serif;
};

// FreeType's view of the font: glyph count and loca format.
struct FreeTypeFacts {
  long glyphs = -1;
  int locaFormat = -1;
  int hMetrics = -1;
};

FreeTypeFacts FactsOf(const FontFile& file) {
  FreeTypeFacts facts;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return facts;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), 0, &face) == 0) {
    facts.glyphs = face->num_glyphs;
    auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (head != nullptr) facts.locaFormat = head->Index_To_Loc_Format;
    if (hhea != nullptr) facts.hMetrics = hhea->number_Of_HMetrics;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return facts;
}

TEST_F(TrueTypeReaderTest, DirectoryAgreesWithFreeType) {
  const ReadDirectory read = ReadFontDirectory(sans, u"Liberation Sans");
  ASSERT_EQ(read.status, 0);
  const FreeTypeFacts facts = FactsOf(sans);
  EXPECT_EQ(read.directory.glyphCount, facts.glyphs);
  EXPECT_EQ(read.directory.locaFormat, facts.locaFormat);
  EXPECT_EQ(read.directory.hMetricCount, facts.hMetrics);
  EXPECT_EQ(read.directory.sfntVersion, 0x00010000u);
  EXPECT_EQ(read.directory.vertical, 0u);
  FontBytes glyf;
  ASSERT_TRUE(fonts::FindTrueTypeTable(read.directory, Tag("glyf"), &glyf));
  EXPECT_EQ(glyf.size(), TableLength(sans, "glyf"));
  EXPECT_EQ(glyf.data(), sans.data() + TableOffset(sans, "glyf"));
}

TEST_F(TrueTypeReaderTest, CollectionFontIsFoundByItsFullName) {
  const FontFile collection = MakeCollection({sans, serif});
  const ReadDirectory read = ReadFontDirectory(collection, u"Liberation Serif");
  ASSERT_EQ(read.status, 0);
  // The second font's tables, and the font's own version rather than the collection's tag.
  EXPECT_EQ(read.directory.sfntVersion, 0x00010000u);
  EXPECT_EQ(read.directory.glyphCount, FactsOf(serif).glyphs);
  EXPECT_GT(read.directory.offsetTable, collection.data() + sans.size());
  EXPECT_EQ(ReadFontDirectory(collection, u"@Liberation Sans").status, 0);
  EXPECT_EQ(ReadFontDirectory(collection, u"Liberation Mono").status, -1);
  EXPECT_EQ(ReadFontDirectory(collection, u"Liberation").status, -1);
}

TEST_F(TrueTypeReaderTest, CollectionNameRecordsOutsideTheirTableMatchNothing) {
  FontFile damaged = serif;
  const std::size_t name = TableOffset(damaged, "name");
  const std::uint16_t count = Be16(damaged, name + 2);
  for (std::uint16_t i = 0; i < count; ++i) PutBe16(&damaged, name + 6 + i * 12 + 10, 0xFFF0);  // offsets far out
  const FontFile collection = MakeCollection({damaged});
  EXPECT_EQ(ReadFontDirectory(collection, u"Liberation Serif").status, -1);
}

struct DamageCase {
  const char* name;
  void (*damage)(FontFile*);
};

const DamageCase kDamagedFonts[] = {
    {"glyf offset past the file", [](FontFile* f) { PutBe32(f, TableRecord(*f, "glyf") + 8, 0xFFFFFF00); }},
    {"head length past the file", [](FontFile* f) { PutBe32(f, TableRecord(*f, "head") + 12, 0x7FFFFFFF); }},
    {"table count past the file", [](FontFile* f) { PutBe16(f, 4, 0xFFFF); }},
    {"file cut in half", [](FontFile* f) { f->resize(f->size() / 2); }},
    {"file cut inside the directory", [](FontFile* f) { f->resize(40); }},
    {"maxp too short", [](FontFile* f) { PutBe32(f, TableRecord(*f, "maxp") + 12, 4); }},
    {"hhea too short", [](FontFile* f) { PutBe32(f, TableRecord(*f, "hhea") + 12, 34); }},
    {"unknown loca format", [](FontFile* f) { PutBe16(f, TableOffset(*f, "head") + 50, 2); }},
    {"no glyf table", [](FontFile* f) { std::memcpy(f->data() + TableRecord(*f, "glyf"), "xxxx", 4); }},
};

class DamagedFontTest : public TrueTypeReaderTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFontTest, IsRefused) {
  FontFile font = sans;
  GetParam().damage(&font);
  // Copied to a block of exactly its size, so that a read past it is caught.
  std::vector<std::uint8_t> exact(font.begin(), font.end());
  EXPECT_EQ(ReadFontDirectory(exact, u"Liberation Sans").status, -1);
}

INSTANTIATE_TEST_SUITE_P(Fonts, DamagedFontTest, ::testing::ValuesIn(kDamagedFonts),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The glyph's loca entries as the font has them.
std::size_t LocaEntry(const FontFile& font, std::uint16_t glyph) {
  const bool longOffsets = Be16(font, TableOffset(font, "head") + 50) == 1;
  const std::size_t loca = TableOffset(font, "loca");
  return longOffsets ? loca + 4 * std::size_t{glyph} : loca + 2 * std::size_t{glyph};
}

void PutLoca(FontFile* font, std::uint16_t glyph, std::uint32_t offset) {
  const bool longOffsets = Be16(*font, TableOffset(*font, "head") + 50) == 1;
  if (longOffsets)
    PutBe32(font, LocaEntry(*font, glyph), offset);
  else
    PutBe16(font, LocaEntry(*font, glyph), static_cast<std::uint16_t>(offset / 2));
}

TEST_F(TrueTypeReaderTest, GlyphWithLocaOffsetsBackwardsOrPastGlyfIsRefused) {
  const std::uint16_t glyph = 36;  // 'A'
  FontFile backwards = sans;
  PutLoca(&backwards, glyph + 1, 0);
  const ReadDirectory readBackwards = ReadFontDirectory(backwards, u"Liberation Sans");
  ASSERT_EQ(readBackwards.status, 0);
  FontBytes outline;
  EXPECT_FALSE(fonts::FindGlyphOutline(readBackwards.directory, glyph, &outline));
  EXPECT_FALSE(fonts::CheckGlyphTree(readBackwards.directory, glyph));

  FontFile past = sans;
  PutLoca(&past, glyph + 1, static_cast<std::uint32_t>(TableLength(past, "glyf") + 64));
  const ReadDirectory readPast = ReadFontDirectory(past, u"Liberation Sans");
  ASSERT_EQ(readPast.status, 0);
  EXPECT_FALSE(fonts::FindGlyphOutline(readPast.directory, glyph, &outline));
  std::vector<BYTE> character;
  EXPECT_FALSE(fonts::BuildTrueTypeChar(readPast.directory, glyph, &character));

  const ReadDirectory sound = ReadFontDirectory(sans, u"Liberation Sans");
  EXPECT_TRUE(fonts::CheckGlyphTree(sound.directory, glyph));
  EXPECT_FALSE(fonts::CheckGlyphTree(sound.directory, sound.directory.glyphCount));
}

TEST_F(TrueTypeReaderTest, CompositeGlyphThatNamesItselfIsRefused) {
  const std::uint16_t composite = FirstCompositeGlyph(sans);
  ASSERT_NE(composite, 0);
  const ReadDirectory sound = ReadFontDirectory(sans, u"Liberation Sans");
  ASSERT_TRUE(fonts::CheckGlyphTree(sound.directory, composite));

  FontFile recursive = sans;
  const bool longOffsets = Be16(recursive, TableOffset(recursive, "head") + 50) == 1;
  const std::size_t start = longOffsets ? Be32(recursive, LocaEntry(recursive, composite))
                                        : std::size_t{Be16(recursive, LocaEntry(recursive, composite))} * 2;
  const std::size_t glyph = TableOffset(recursive, "glyf") + start;
  PutBe16(&recursive, glyph + 12, composite);  // the first component is the glyph itself
  const ReadDirectory read = ReadFontDirectory(recursive, u"Liberation Sans");
  ASSERT_EQ(read.status, 0);
  EXPECT_FALSE(fonts::CheckGlyphTree(read.directory, composite));
}

TEST_F(TrueTypeReaderTest, CompositeRecordsPastTheGlyphAreRefused) {
  const std::uint16_t composite = FirstCompositeGlyph(sans);
  const ReadDirectory sound = ReadFontDirectory(sans, u"Liberation Sans");
  FontBytes outline;
  ASSERT_TRUE(fonts::FindGlyphOutline(sound.directory, composite, &outline));
  std::vector<WORD> components;
  ASSERT_TRUE(fonts::ListGlyphComponents(outline, &components));
  EXPECT_FALSE(components.empty());
  // The same records seen through a glyph cut after its first record's flags.
  FontBytes cut(outline.data(), 12);
  EXPECT_FALSE(fonts::ListGlyphComponents(cut, &components));
}

TEST_F(TrueTypeReaderTest, MetricsPastAShortHmtxAreRefused) {
  FontFile font = sans;
  PutBe32(&font, TableRecord(font, "hmtx") + 12, 8);  // two long metrics' worth
  const ReadDirectory read = ReadFontDirectory(font, u"Liberation Sans");
  ASSERT_EQ(read.status, 0);
  WORD advance = 0;
  SHORT bearing = 0;
  EXPECT_TRUE(fonts::ReadGlyphMetrics(read.directory, 1, false, &advance, &bearing));
  EXPECT_FALSE(fonts::ReadGlyphMetrics(read.directory, 36, false, &advance, &bearing));
}

TEST_F(TrueTypeReaderTest, TrueTypeCharacterCarriesMetricsAndTheGlyphsBytes) {
  const ReadDirectory read = ReadFontDirectory(sans, u"Liberation Sans");
  const std::uint16_t glyph = 36;
  std::vector<BYTE> character;
  ASSERT_TRUE(fonts::BuildTrueTypeChar(read.directory, glyph, &character));
  FontBytes outline;
  ASSERT_TRUE(fonts::FindGlyphOutline(read.directory, glyph, &outline));
  ASSERT_EQ(character.size(), 10 + outline.size());
  EXPECT_EQ(character[0], 1);
  EXPECT_EQ(character[1], 1);
  EXPECT_EQ(Be16(character, 2), character.size() - 2);
  const std::size_t hmtx = TableOffset(sans, "hmtx");
  EXPECT_EQ(Be16(character, 6), Be16(sans, hmtx + 4 * glyph));      // advance width
  EXPECT_EQ(Be16(character, 4), Be16(sans, hmtx + 4 * glyph + 2));  // left side bearing
  EXPECT_EQ(Be16(character, 8), glyph);
  EXPECT_EQ(0, std::memcmp(character.data() + 10, outline.data(), outline.size()));
}

TEST_F(TrueTypeReaderTest, GtSegmentRecordsCarryTheFontsOwnChecksums) {
  const ReadDirectory read = ReadFontDirectory(sans, u"Liberation Sans");
  std::vector<BYTE> header;
  ASSERT_TRUE(fonts::BuildTrueTypeFontHeader(read.directory, 590, 1024, &header));
  EXPECT_EQ(Be16(header, 2), 590);
  EXPECT_EQ(header[4], 1);
  EXPECT_EQ(Be16(header, 6), 1024);
  EXPECT_EQ(header[8], 'G');
  EXPECT_EQ(header[9], 'T');
  const std::uint32_t segment = Be32(header, 10);
  EXPECT_EQ(header.size(), 14 + segment + 6);
  EXPECT_EQ(Be16(header, 18), 6);
  const char* tags[] = {"cvt ", "fpgm", "gdir", "head", "maxp", "prep"};
  std::uint32_t expectedOffset = 108;
  for (int i = 0; i < 6; ++i) {
    const std::size_t record = 26 + 16 * i;
    ASSERT_EQ(0, std::memcmp(header.data() + record, tags[i], 4)) << i;
    if (std::strcmp(tags[i], "gdir") == 0) {
      EXPECT_EQ(Be32(header, record + 4) | Be32(header, record + 8) | Be32(header, record + 12), 0u);
      continue;
    }
    EXPECT_EQ(Be32(header, record + 8), expectedOffset) << tags[i];
    EXPECT_EQ(Be32(header, record + 12), TableLength(sans, tags[i])) << tags[i];
    // 'head' is summed with its checksum adjustment, which the font's record leaves out.
    if (std::strcmp(tags[i], "head") != 0) {
      EXPECT_EQ(Be32(header, record + 4), Be32(sans, TableRecord(sans, tags[i]) + 4)) << tags[i];
    }
    EXPECT_EQ(0, std::memcmp(header.data() + 14 + expectedOffset, sans.data() + TableOffset(sans, tags[i]),
                             TableLength(sans, tags[i])));
    expectedOffset += static_cast<std::uint32_t>((TableLength(sans, tags[i]) + 3) & ~std::size_t{3});
  }
  EXPECT_EQ(Be16(header, header.size() - 6), 0xFFFF);
  EXPECT_EQ(Be32(header, header.size() - 4), 0u);
}

TEST_F(TrueTypeReaderTest, GtSegmentOfAFontWithoutCvtHasFiveRecords) {
  FontFile font = sans;
  std::memcpy(font.data() + TableRecord(font, "cvt "), "xvt ", 4);
  const ReadDirectory read = ReadFontDirectory(font, u"Liberation Sans");
  ASSERT_EQ(read.status, 0);
  std::vector<BYTE> header;
  ASSERT_TRUE(fonts::BuildTrueTypeFontHeader(read.directory, 590, 1024, &header));
  EXPECT_EQ(Be16(header, 18), 6);
  EXPECT_EQ(0, std::memcmp(header.data() + 26, "fpgm", 4));
  EXPECT_EQ(Be32(header, 26 + 8), 108u);
  EXPECT_EQ(0, std::memcmp(header.data() + 26 + 16, "gdir", 4));
  const std::vector<BYTE> zero(16, 0);
  EXPECT_EQ(0, std::memcmp(header.data() + 26 + 5 * 16, zero.data(), 16));
}

TEST(BitmapFontHeader, IsTheTwentyFourBytesOfABrSegment) {
  const std::vector<BYTE> header = fonts::BuildBitmapFontHeader(309, 1024, 600, 1200);
  const std::vector<BYTE> expected = {0, 0, 0x01, 0x35,               // format, orientation, symbol set 309
                                      254, 0, 0x04, 0x00,             // bitmap, variety, 1,024 characters
                                      'B', 'R', 0, 0, 0, 4,           // segment "BR" of 4 bytes
                                      0x02, 0x58, 0x04, 0xB0,         // 600 x 1200
                                      0xFF, 0xFF, 0, 0, 0, 0};        // null segment
  EXPECT_EQ(header, expected);
}

}  // namespace
}  // namespace lumo::render::testing
