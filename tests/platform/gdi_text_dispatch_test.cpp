// Text on a printer device context reaches the test driver's DrvTextOut: the TrueType glyph
// indexes at their device positions, the string's flags, the font object with its IFIMETRICS,
// transform and whole file, the opaque rectangle and the mix; a driver that hands the call back
// gets the engine's own text, painted through the fill of the glyphs' ink.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "font_test_support.h"
#include "test_printer_fixture.h"
#include "win32/ddi.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"

namespace {

namespace fs = std::filesystem;

class TextDispatchTest : public lumo::testing::TestPrinterTest {
 protected:
  void SetUp() override {
    TestPrinterTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(fonttest::InstallCatalogue(root(), fonttest::StandardFiles()));
    dc_ = CreateDCW(u"WINSPOOL", u"Test Printer", nullptr, nullptr);
    ASSERT_NE(dc_, nullptr) << GetLastError();
    DOCINFOW doc{sizeof(DOCINFOW), u"Text", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc_, &doc), 0);
    ASSERT_GT(StartPage(dc_), 0);
    fs::remove(root() / "testdriver.log");
    SetBkMode(dc_, TRANSPARENT);
  }

  void TearDown() override {
    for (HFONT font : fonts_) DeleteObject(font);
    TestPrinterTest::TearDown();
  }

  std::string Only() {
    const std::vector<std::string> lines = Drawn();
    EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    return lines.empty() ? std::string() : lines.back();
  }

  void Use(const char16_t* face, int height, int weight = FW_NORMAL, bool italic = false, int escapement = 0,
           BYTE charSet = DEFAULT_CHARSET) {
    HFONT font = CreateFontW(height, 0, escapement, escapement, weight, italic, 0, 0, charSet, 0, 0, 0, 0, face);
    fonts_.push_back(font);
    SelectObject(dc_, font);
  }

  std::vector<HFONT> fonts_;
};

::testing::AssertionResult Has(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "'" << part << "' is not in: " << text;
}

std::string Xform(double m11, double m12, double m21, double m22) {
  char text[96];
  std::snprintf(text, sizeof text, "xform=%.5f,%.5f,%.5f,%.5f", m11, m12, m21, m22);
  return text;
}

// The test driver prints at 300 dpi, so a -50 font in MM_TEXT has an em of 50 device pixels.
TEST_F(TextDispatchTest, GlyphIndexesPositionsAndFont) {
  Use(u"Arial", -50);
  SetTextAlign(dc_, TA_BASELINE);
  ASSERT_TRUE(TextOutW(dc_, 100, 200, u"AB", 2)) << GetLastError();
  const fs::path file = root() / "fonts" / "LiberationSans-Regular.ttf";
  fonttest::TestFace face(file, 50);
  const FT_UInt a = FT_Get_Char_Index(face.get(), 'A'), b = FT_Get_Char_Index(face.get(), 'B');
  ASSERT_EQ(FT_Load_Glyph(face.get(), a, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
  const long advance = std::lround(face.get()->glyph->linearHoriAdvance / 65536.0);
  const std::string call = Only();
  EXPECT_TRUE(Has(call, "TextOut n=2 accel=0x3 inc=0 "));
  EXPECT_TRUE(Has(call, "whole=1 glyphs=" + std::to_string(a) + "@100,200;" + std::to_string(b) + "@" +
                            std::to_string(100 + advance) + ",200; batches=1 total=2 text=AB"));
  EXPECT_TRUE(Has(call, "font: type=0x4 face=0 "));
  EXPECT_TRUE(Has(call, "ppi=300 style=12"));
  EXPECT_TRUE(Has(call, "ifi: face=Arial family=Arial em=2048 charset=0 sel=0x40"));
  EXPECT_TRUE(Has(call, Xform(50.0 / 2048, 0, 0, 50.0 / 2048)));
  EXPECT_TRUE(Has(call, " file=" + std::to_string(fs::file_size(file)) + " "));
  EXPECT_TRUE(Has(call, "opaque=none extras=0 fore=0x0"));
  EXPECT_TRUE(Has(call, " setA=" + std::to_string(a) + " "));
  // The outline is FreeType's unhinted one, in 28.4 with y growing downward.
  ASSERT_EQ(FT_Load_Glyph(face.get(), a, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
  FT_BBox box{};
  FT_Outline_Get_CBox(&face.get()->glyph->outline, &box);
  EXPECT_TRUE(Has(call, " outline=" + std::to_string(box.xMin / 4) + "," + std::to_string(-box.yMax / 4) + "," +
                            std::to_string(box.xMax / 4) + "," + std::to_string(-box.yMin / 4) + " "));
  EXPECT_TRUE(Has(call, "mix=0xB0D"));  // a transparent background leaves the destination
}

TEST_F(TextDispatchTest, SimulationsTurnAndOpaqueBackground) {
  Use(u"IPAGothic", -40, FW_BOLD, true, 900, SHIFTJIS_CHARSET);
  SetBkMode(dc_, OPAQUE);
  SetBkColor(dc_, RGB(0, 0, 255));
  ASSERT_TRUE(TextOutW(dc_, 300, 300, u"\u3042\u3044", 2));
  const std::string call = Only();
  EXPECT_TRUE(Has(call, "accel=0xD "));  // vertical, upward, default placement
  EXPECT_TRUE(Has(call, "type=0x6004 "));
  EXPECT_TRUE(Has(call, "ifi: face=IPAGothic family=IPAGothic em=2048 charset=128"));
  const double s = 40.0 / 2048;
  EXPECT_TRUE(Has(call, Xform(0, -s, s, 0)));
  EXPECT_FALSE(Has(call, "opaque=none"));
  EXPECT_TRUE(Has(call, "mix=0xD0D"));
}

TEST_F(TextDispatchTest, CallersSpacingGlyphIndexesAndFixedPitch) {
  Use(u"Courier New", -40);
  ASSERT_TRUE(TextOutW(dc_, 0, 0, u"iii", 3));
  fonttest::TestFace face(root() / "fonts" / "LiberationMono-Regular.ttf", 40);
  ASSERT_EQ(FT_Load_Char(face.get(), 'i', FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
  const long pitch = std::lround(face.get()->glyph->linearHoriAdvance / 65536.0);
  EXPECT_TRUE(Has(Only(), "accel=0x3 inc=" + std::to_string(pitch) + " "));
  const INT dx[] = {7, 11, 0};
  SetTextAlign(dc_, TA_BASELINE);
  ASSERT_TRUE(ExtTextOutW(dc_, 10, 50, 0, nullptr, u"iii", 3, dx));
  const FT_UInt i = FT_Get_Char_Index(face.get(), 'i');
  const std::string g = std::to_string(i);
  // The background: from the start to the spacing's end, the ascent above the baseline and
  // the descent below.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_OS2));
  const long ascent = std::lround(os2->usWinAscent * 40.0 / 2048), descent = std::lround(os2->usWinDescent * 40.0 / 2048);
  EXPECT_TRUE(Has(Only(), "accel=0x2 inc=0 bk=10," + std::to_string(50 - ascent) + ",28," + std::to_string(50 + descent) +
                              " whole=1 glyphs=" + g + "@10,50;" + g + "@17,50;" + g + "@28,50;"));
  const WCHAR indexes[] = {5, 6};
  ASSERT_TRUE(ExtTextOutW(dc_, 10, 50, ETO_GLYPH_INDEX, nullptr, indexes, 2, nullptr));
  const std::string call = Only();
  EXPECT_TRUE(Has(call, "accel=0x103 "));
  EXPECT_TRUE(Has(call, "glyphs=5@10,50;6@"));
}

TEST_F(TextDispatchTest, LongStringsComeInBatches) {
  Use(u"Arial", -10);
  const std::u16string text(150, u'x');
  ASSERT_TRUE(TextOutW(dc_, 0, 100, text.data(), static_cast<int>(text.size())));
  EXPECT_TRUE(Has(Only(), "whole=0 glyphs="));
  ASSERT_TRUE(TextOutW(dc_, 0, 100, text.data(), static_cast<int>(text.size())));
  EXPECT_TRUE(Has(Only(), "batches=3 total=150"));
}

TEST_F(TextDispatchTest, ClippedAndUnderlined) {
  HFONT font = CreateFontW(-30, 0, 0, 0, FW_NORMAL, 0, TRUE, TRUE, 0, 0, 0, 0, 0, u"Arial");
  fonts_.push_back(font);
  SelectObject(dc_, font);
  const RECT rect{0, 0, 40, 40};
  ASSERT_TRUE(ExtTextOutW(dc_, 5, 5, ETO_CLIPPED, &rect, u"clip", 4, nullptr));
  const std::string call = Only();
  EXPECT_TRUE(Has(call, "clip=1 cbounds=0,0,40,40"));
  EXPECT_TRUE(Has(call, "extras=2 "));
}

TEST_F(TextDispatchTest, HandedBackTextIsFilledByTheEngine) {
  std::ofstream(root() / "testdriver.punt") << "";
  Use(u"Arial", -30);
  ASSERT_TRUE(TextOutW(dc_, 50, 50, u"I", 1)) << GetLastError();
  const std::vector<std::string> lines = Drawn();
  ASSERT_GE(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines[0], "TextOut n=1"));
  // The engine's own text: the glyph's ink filled into the pixels it reads back from the device
  // and writes again.
  EXPECT_TRUE(Has(lines[1], "CopyBits read rect=0,0,"));
  EXPECT_TRUE(Has(lines.back(), "CopyBits write"));
}

TEST_F(TextDispatchTest, ServicesRefuseForeignObjects) {
  FONTOBJ fake{};
  EXPECT_EQ(FONTOBJ_pifi(&fake), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ULONG size = 7;
  EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(&fake, &size), nullptr);
  EXPECT_EQ(size, 0u);
  STROBJ string{};
  ULONG count = 9;
  PGLYPHPOS batch = nullptr;
  EXPECT_FALSE(STROBJ_bEnum(&string, &count, &batch));
  EXPECT_EQ(count, 0u);
  HGLYPH glyph = 1;
  PVOID data = nullptr;
  EXPECT_EQ(FONTOBJ_cGetGlyphs(&fake, FO_GLYPHBITS, 1, &glyph, &data), 0u);
}

}  // namespace
