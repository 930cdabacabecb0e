// Outline soft fonts as the printer receives them, checked by FreeType: a Latin and a CJK face
// downloaded through the writer, read back by the job-stream reader, rebuilt into TrueType files
// from their GT segments and characters, opened by FreeType and compared with the source font
// table by table ('cvt ', 'fpgm', 'prep') and glyph by glyph ('glyf' through 'loca', 'hmtx').
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <gtest/gtest.h>

#include "font_file_fixture.h"
#include "fonts/soft_font_download.h"
#include "fonts/soft_font_registry.h"
#include "sfnt_glyph_view.h"
#include "soft_font_rebuild.h"
#include "xl_writer_fixture.h"

namespace lumo::render::testing {
namespace {

constexpr char kIpaGothic[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

struct FaceCase {
  const char* name;
  const char* path;
  std::u16string face;  // as GDI names it; '@' for the vertical form
  std::u16string text;
};

const FaceCase kFaces[] = {
    {"Latin", kLiberationSans, u"Liberation Sans", u"Hello, \u00c5ngstr\u00f6m! 0123"},
    {"CJK", kIpaGothic, u"IPAGothic", u"\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3002"},
    {"CJK vertical", kIpaGothic, u"@IPAGothic", u"\u7e26\u66f8\u304d\u300c\u30fc\u300d"},
};

class FreeTypeLibrary {
 public:
  FreeTypeLibrary() { FT_Init_FreeType(&library_); }
  ~FreeTypeLibrary() {
    for (FT_Face face : faces_) FT_Done_Face(face);
    FT_Done_FreeType(library_);
  }
  FT_Face Open(const std::vector<std::uint8_t>& bytes) {
    FT_Face face = nullptr;
    if (library_ == nullptr || FT_New_Memory_Face(library_, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0)
      return nullptr;
    faces_.push_back(face);
    return face;
  }

 private:
  FT_Library library_ = nullptr;
  std::vector<FT_Face> faces_;
};

class SoftFontFreeTypeTest : public XlWriterTest, public ::testing::WithParamInterface<FaceCase> {
 protected:
  void TearDown() override {
    if (pdev != nullptr) SoftFontReset(pdev);
    XlWriterTest::TearDown();
  }
};

TEST_P(SoftFontFreeTypeTest, RebuiltFontMatchesTheSource) {
  const FaceCase& c = GetParam();
  const FontFile source = ReadFontFile(c.path);
  ASSERT_FALSE(source.empty()) << c.path;
  const ReadDirectory read = ReadFontDirectory(source, c.face);
  ASSERT_EQ(read.status, 0);
  FreeTypeLibrary freetype;
  FT_Face theirs = freetype.Open(source);
  ASSERT_NE(theirs, nullptr);

  // The run's glyph ids, as GDI would hand them over, and the run written as the text stage does.
  std::vector<WORD> codes;
  std::vector<GLYPHPOS> glyphs;
  for (char16_t ch : c.text) {
    codes.push_back(static_cast<WORD>(FT_Get_Char_Index(theirs, ch)));
    glyphs.push_back(GLYPHPOS{codes.back(), nullptr, {LONG(glyphs.size()) * 40, 100}});
    ASSERT_NE(codes.back(), 0) << std::hex << static_cast<int>(ch);
  }
  text::RunCharState state{};
  std::snprintf(state.fontName, sizeof state.fontName, "%s:OL", c.name);
  state.symbolSet = 590;
  OpenFrame();
  ASSERT_EQ(fonts::DownloadFontHeader(pdev, state, text::kOutlineFontMode, ULONG(codes.size()), &read.directory), 0);
  ASSERT_EQ(fonts::DownloadGlyphs(pdev, state, text::kOutlineFontMode, ULONG(codes.size()), glyphs.data(),
                                  codes.data(), &read.directory, nullptr, 0),
            0);
  const auto ops = CloseFrameAndRead();
  const auto fonts = ReadSoftFonts(ops);
  ASSERT_EQ(fonts.count(state.fontName), 1u);
  const DownloadedFont& font = fonts.at(state.fontName);
  const bool vertical = c.face[0] == u'@';
  for (const auto& ch : font.chars) EXPECT_EQ(ch.data[1], vertical && read.directory.vertical ? 2 : 1);

  const std::vector<std::uint8_t> rebuilt = RebuildTrueType(font);
  FT_Face ours = freetype.Open(rebuilt);
  ASSERT_NE(ours, nullptr) << "FreeType cannot open the rebuilt font";
  for (FT_ULong tag : {TTAG_cvt, TTAG_fpgm, TTAG_prep})
    EXPECT_EQ(SfntTable(ours, tag), SfntTable(theirs, tag)) << "table " << std::hex << tag;
  const std::vector<std::uint16_t> sent = DownloadedGlyphIds(font);
  EXPECT_GE(sent.size(), 5u);
  for (std::uint16_t g : sent) {
    const GlyphView a = ViewGlyph(ours, g), b = ViewGlyph(theirs, g);
    std::vector<std::uint8_t> padded = b.outline;
    while (padded.size() % 4 != 0) padded.push_back(0);
    EXPECT_EQ(a.outline, padded) << "glyph " << g;
    EXPECT_EQ(a.advance, b.advance) << "glyph " << g;
    EXPECT_EQ(a.lsb, b.lsb) << "glyph " << g;
    EXPECT_EQ(FT_Load_Glyph(ours, g, FT_LOAD_NO_SCALE), 0) << "glyph " << g;
    EXPECT_EQ(FT_Load_Glyph(theirs, g, FT_LOAD_NO_SCALE), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Faces, SoftFontFreeTypeTest, ::testing::ValuesIn(kFaces), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (ch == ' ') ch = '_';
  return name;
});

}  // namespace
}  // namespace lumo::render::testing
