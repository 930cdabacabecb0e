// Whole text jobs through the engine host with the installed Liberation fonts: soft-font headers
// and characters read back by the job-stream reader, the TrueType data of an outline font rebuilt
// from its segments and opened by FreeType against the source font, the font mode decisions and
// the font substitution settings.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <gtest/gtest.h>

#include "font_file_fixture.h"
#include "print_job_fixture.h"
#include "sfnt_glyph_view.h"
#include "soft_font_rebuild.h"
#include "win32/testing/gdi.h"

namespace lumo::render::testing {
namespace {

using lumo::testing::PrintJobTest;
using lumo::testing::RootHostPath;

constexpr std::uint8_t kOpSetFont = 0x6F;
constexpr std::uint8_t kOpText = 0xA8;
constexpr std::uint8_t kOpBeginFontHeader = 0x4F;
constexpr std::uint16_t kAttrFontName = 0xA8;
constexpr WORD kTrueTypeOption = 17;
constexpr WORD kTrueTypeMode = 329;
constexpr WORD kBitmapSoftFonts = 337;
constexpr DWORD kSubstituteDeviceFonts = 3;
constexpr DWORD kDownloadFonts = 1;  // no substitution: the driver downloads its fonts

class TextJobTest : public PrintJobTest {
 protected:
  // Prints one page drawn by `draw` on a 600-dpi page; false when a call failed.
  bool PrintPage(const std::function<bool(HDC)>& draw) {
    HDC dc = CreateDc();
    if (dc == nullptr) return false;
    bool ok = StartDocument(dc) > 0 && StartPage(dc) > 0;
    ok = ok && draw(dc);
    ok = EndPage(dc) > 0 && ok;
    ok = EndDoc(dc) > 0 && ok;
    DeleteDC(dc);
    return ok;
  }

  static bool Say(HDC dc, const char16_t* face, int height, const std::u16string& text, int weight = FW_NORMAL) {
    HFONT font = CreateFontW(-height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    if (font == nullptr) return false;
    HGDIOBJ previous = SelectObject(dc, font);
    const bool ok = TextOutW(dc, 100, 200, text.c_str(), static_cast<int>(text.size())) != FALSE;
    SelectObject(dc, previous);
    DeleteObject(font);
    return ok;
  }

  static std::vector<std::string> FontNames(const std::vector<xl::Operation>& ops, std::uint8_t tag) {
    std::vector<std::string> names;
    for (const auto& op : ops) {
      const xl::Attribute* name = op.find(kAttrFontName);
      if (op.tag == tag && name != nullptr) names.push_back(name->value.text());
    }
    return names;
  }

  static int Count(const std::vector<xl::Operation>& ops, std::uint8_t tag) {
    int n = 0;
    for (const auto& op : ops) n += op.tag == tag;
    return n;
  }
};

TEST_F(TextJobTest, OutlineFontRebuiltFromTheJobMatchesTheSourceFont) {
  LoadDefaultDevmode();
  Set(kTrueTypeOption, kDownloadFonts);
  ASSERT_TRUE(PrintPage([](HDC dc) { return Say(dc, u"Arial", 83, u"Hello, \u00c5ngstr\u00f6m!"); }));
  const xl::Job job = ReadPort();
  const auto fonts = ReadSoftFonts(job.operations);
  ASSERT_EQ(fonts.count("Arial:OL"), 1u) << xl::FormatJob(job);
  const DownloadedFont& font = fonts.at("Arial:OL");
  EXPECT_EQ(font.headers, 1);
  const std::vector<std::uint8_t> rebuilt = RebuildTrueType(font);
  ASSERT_FALSE(rebuilt.empty());
  const FontFile source = ReadFontFile(kLiberationSans);

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face ours = nullptr, theirs = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, rebuilt.data(), FT_Long(rebuilt.size()), 0, &ours), 0);
  ASSERT_EQ(FT_New_Memory_Face(library, source.data(), FT_Long(source.size()), 0, &theirs), 0);
  for (FT_ULong tag : {TTAG_cvt, TTAG_fpgm, TTAG_prep}) EXPECT_EQ(SfntTable(ours, tag), SfntTable(theirs, tag)) << tag;
  const std::vector<std::uint16_t> glyphs = DownloadedGlyphIds(font);
  EXPECT_GE(glyphs.size(), 10u);
  for (std::uint16_t g : glyphs) {
    const GlyphView a = ViewGlyph(ours, g), b = ViewGlyph(theirs, g);
    std::vector<std::uint8_t> padded = b.outline;
    while (padded.size() % 4 != 0) padded.push_back(0);
    EXPECT_EQ(a.outline, padded) << "glyph " << g;
    EXPECT_EQ(a.advance, b.advance) << "glyph " << g;
    EXPECT_EQ(a.lsb, b.lsb) << "glyph " << g;
    EXPECT_EQ(FT_Load_Glyph(ours, g, FT_LOAD_NO_SCALE), 0) << "glyph " << g;
  }
  FT_Done_Face(ours);
  FT_Done_Face(theirs);
  FT_Done_FreeType(library);
  // An unrotated face of 83 pixels: SetFont with char size 83 and no shear or rotation.
  for (const auto& op : job.operations) {
    if (op.tag == kOpSetFont) {
      EXPECT_EQ(op.find(0xA6)->value.at(0), 83.0);
    }
  }
}

TEST_F(TextJobTest, SecondCallInTheSameFontSendsNoHeaderOrSetFont) {
  LoadDefaultDevmode();
  Set(kTrueTypeOption, kDownloadFonts);
  ASSERT_TRUE(PrintPage([](HDC dc) {
    return Say(dc, u"Times New Roman", 50, u"abc") && Say(dc, u"Times New Roman", 50, u"cab");
  }));
  const xl::Job job = ReadPort();
  EXPECT_EQ(Count(job.operations, kOpBeginFontHeader), 1);
  EXPECT_EQ(Count(job.operations, kOpSetFont), 1) << xl::FormatJob(job);
  EXPECT_EQ(Count(job.operations, kOpText), 2);
}

TEST_F(TextJobTest, BitmapSettingSendsBitmapFonts) {
  LoadDefaultDevmode();
  Set(kTrueTypeOption, kDownloadFonts);
  Set(kBitmapSoftFonts, 1);
  ASSERT_TRUE(PrintPage([](HDC dc) { return Say(dc, u"Courier New", 40, u"bitmap"); }));
  const xl::Job job = ReadPort();
  const auto fonts = ReadSoftFonts(job.operations);
  ASSERT_EQ(fonts.size(), 1u) << xl::FormatJob(job);
  const auto& [name, font] = *fonts.begin();
  EXPECT_EQ(name.substr(0, 12), "Courier New:");
  EXPECT_EQ(name.substr(name.size() - 3), ":BM");
  ASSERT_EQ(font.header.size(), 24u);
  EXPECT_EQ(font.header[4], 254);
  EXPECT_EQ(font.header[8], 'B');
  EXPECT_EQ(font.chars.size(), 6u);  // b, i, t, m, a, p
}

TEST_F(TextJobTest, SubstitutedFontPrintsInTheDeviceFont) {
  LoadDefaultDevmode();
  Set(kTrueTypeOption, kSubstituteDeviceFonts);
  Set(kTrueTypeMode, 1);
  ASSERT_TRUE(PrintPage([](HDC dc) { return Say(dc, u"Courier New", 40, u"resident"); }));
  const xl::Job job = ReadPort();
  EXPECT_EQ(Count(job.operations, kOpBeginFontHeader), 0);
  EXPECT_EQ(FontNames(job.operations, kOpSetFont), (std::vector<std::string>{"Courier"})) << xl::FormatJob(job);
}

// A font whose 'loca' sends a glyph's outline backwards: the run goes as bitmaps, and the job
// stays whole.
TEST_F(TextJobTest, DamagedFontGoesAsBitmaps) {
  FontFile font = ReadFontFile(kLiberationSans);
  ASSERT_FALSE(font.empty());
  const bool longLoca = Be16(font, TableOffset(font, "head") + 50) == 1;
  const std::size_t loca = TableOffset(font, "loca");
  const std::uint16_t glyphA = 36;
  if (longLoca)
    PutBe32(&font, loca + 4 * (glyphA + 1), 0);
  else
    PutBe16(&font, loca + 2 * (glyphA + 1), 0);
  const std::filesystem::path dir = RootHostPath(u"C:\\fonts-damaged");
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / "LiberationSans-Regular.ttf", std::ios::binary);
    out.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
  }
  ASSERT_TRUE(LumoSetFontDirectory(dir.c_str()));
  LoadDefaultDevmode();
  Set(kTrueTypeOption, kDownloadFonts);
  const bool printed = PrintPage([](HDC dc) { return Say(dc, u"Arial", 60, u"A damaged font"); });
  LumoSetFontDirectory(nullptr);
  ASSERT_TRUE(printed);
  const xl::Job job = ReadPort();
  const std::vector<std::string> names = FontNames(job.operations, kOpBeginFontHeader);
  ASSERT_EQ(names.size(), 1u) << xl::FormatJob(job);
  EXPECT_EQ(names[0].substr(names[0].size() - 3), ":BM");
  EXPECT_EQ(Count(job.operations, kOpText), 1);
}

}  // namespace
}  // namespace lumo::render::testing
