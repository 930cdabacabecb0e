// Blits on a printer device context reach the test driver's hooked calls as the print system
// hands them over: the source as an engine bitmap surface of the DIB's own format and row order,
// the colour translation to the device's 24-bit format, the mask, the clip and the brush; and a
// driver that hands a blit back, or hooks none, gets the engine's own drawing through DrvCopyBits.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_printer_fixture.h"
#include "win32/ddi.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"

namespace {

namespace fs = std::filesystem;

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

class BlitDispatchTest : public lumo::testing::TestPrinterTest {
 protected:
  void SetUp() override {
    TestPrinterTest::SetUp();
    if (HasFatalFailure()) return;
  }

  void TearDown() override {
    fs::remove(root() / "testdriver.hooks");
    fs::remove(root() / "testdriver.punt");
    TestPrinterTest::TearDown();
  }

  // A printer device context on an open page; hooks, when given, narrow what the surface hooks.
  void Open(const char* hooks = nullptr) {
    if (hooks != nullptr) std::ofstream(root() / "testdriver.hooks") << hooks;
    dc_ = CreateDCW(u"WINSPOOL", u"Test Printer", nullptr, nullptr);
    ASSERT_NE(dc_, nullptr) << GetLastError();
    DOCINFOW doc{sizeof(DOCINFOW), u"Blits", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc_, &doc), 0);
    ASSERT_GT(StartPage(dc_), 0);
    fs::remove(root() / "testdriver.log");
  }

  std::string Only() {
    const std::vector<std::string> lines = Drawn();
    EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    return lines.empty() ? std::string() : lines.back();
  }

};

::testing::AssertionResult Has(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "'" << part << "' is not in: " << text;
}

// A 2 x 2 DIB whose top-left pixel is red, in any format.
struct Dib {
  struct {
    BITMAPINFOHEADER header;
    BYTE table[256 * 4];
  } info{};
  std::vector<BYTE> bits;
  const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
};

Dib MakeDib(WORD bpp, LONG height, DWORD compression, std::vector<BYTE> table, std::vector<BYTE> bits) {
  Dib dib;
  dib.info.header = {sizeof(BITMAPINFOHEADER), 2, height, 1, bpp, compression, 0, 0, 0, 0, 0};
  if (bpp <= 8) dib.info.header.biClrUsed = static_cast<DWORD>(table.size() / 4);
  if (!table.empty()) std::memcpy(dib.info.table, table.data(), table.size());
  dib.bits = std::move(bits);
  return dib;
}

struct FormatCase {
  const char* name;
  Dib dib;
  const char* source;  // what the driver sees of the source and its translation
};

std::vector<FormatCase> FormatCases() {
  const std::vector<BYTE> rgbTable = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};  // red, green, blue
  return {
      // Bottom-up: the top-left pixel is in the second row of memory.
      {"one_bit", MakeDib(1, 2, BI_RGB, {0xFF, 0, 0, 0, 0, 0, 0xFF, 0}, {0x00, 0, 0, 0, 0x80, 0, 0, 0}),
       "source=2x2 format=1 type=0 bottomup from=0,0 xlate=0x2 types=1,8 table=0xFF,0xFF0000 first=0xFF0000"},
      {"four_bits", MakeDib(4, -2, BI_RGB, rgbTable, {0x01, 0, 0, 0, 0x22, 0, 0, 0}),
       "source=2x2 format=2 type=0 topdown from=0,0 xlate=0x2 types=1,8 table=0xFF0000,0xFF00,0xFF,0x0 first=0xFF0000"},
      {"eight_bits", MakeDib(8, 2, BI_RGB, rgbTable, {2, 2, 0, 0, 0, 1, 0, 0}),
       "source=2x2 format=3 type=0 bottomup from=0,0 xlate=0x2 types=1,8 table=0xFF0000,0xFF00,0xFF,0x0 first=0xFF0000"},
      // 5-6-5 red is 0xF800: translated per pixel from bit fields.
      {"sixteen_bits_565", MakeDib(16, -2, BI_BITFIELDS, {0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0},
                                   {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x00, 0xF8}),
       "source=2x2 format=4 type=0 topdown from=0,0 xlate=0x0 types=2,8 first=0xFF0000"},
      // The device's own format: nothing to translate.
      {"twenty_four_bits", MakeDib(24, -2, BI_RGB, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0}),
       "source=2x2 format=5 type=0 topdown from=0,0 xlate=0x1 types=8,8 first=0xFF0000"},
      {"thirty_two_bits", MakeDib(32, 2, BI_RGB, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}),
       "source=2x2 format=6 type=0 bottomup from=0,0 xlate=0x0 types=8,8 first=0xFF0000"},
  };
}

class BlitFormats : public BlitDispatchTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(BlitFormats, SourceReachesCopyBitsInItsOwnFormat) {
  const FormatCase c = FormatCases()[GetParam()];
  Open();
  ASSERT_EQ(StretchDIBits(dc_, 10, 20, 2, 2, 0, 0, 2, 2, c.dib.bits.data(), c.dib.bmi(), DIB_RGB_COLORS, SRCCOPY), 2)
      << GetLastError();
  const std::string call = Only();
  EXPECT_TRUE(Has(call, "CopyBits blit rect=10,20,12,22 "));
  EXPECT_TRUE(Has(call, c.source));
  EXPECT_TRUE(Has(call, "| clip=0 "));
}

INSTANTIATE_TEST_SUITE_P(Formats, BlitFormats, ::testing::Range<std::size_t>(0, 6),
                         [](const auto& info) { return std::string(FormatCases()[info.param].name); });

TEST_F(BlitDispatchTest, MonochromeBitmapTranslatesToTheTextAndBackgroundColours) {
  Open();
  HDC memory = CreateCompatibleDC(dc_);
  const BYTE rows[2] = {0x40, 0x00};
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, rows);
  HGDIOBJ old = SelectObject(memory, mono);
  SetTextColor(dc_, kGreen);
  SetBkColor(dc_, kBlue);
  ASSERT_TRUE(BitBlt(dc_, 0, 0, 2, 1, memory, 0, 0, SRCCOPY));
  // A 0 bit in the text colour, a 1 bit in the background colour, as the device stores them.
  EXPECT_TRUE(Has(Only(), "source=2x1 format=1 type=0 topdown from=0,0 xlate=0x2 types=1,8 table=0xFF00,0xFF "
                          "first=0xFF00"));
  SelectObject(memory, old);
  DeleteObject(mono);
  DeleteDC(memory);
}

TEST_F(BlitDispatchTest, RopBlitGoesToBitBltWithClipAndBrush) {
  Open();
  const FormatCase c = FormatCases()[4];
  IntersectClipRect(dc_, 0, 0, 100, 100);
  HBRUSH brush = CreateSolidBrush(kRed);
  SelectObject(dc_, brush);
  ASSERT_NE(StretchDIBits(dc_, 10, 20, 2, 2, 0, 0, 2, 2, c.dib.bits.data(), c.dib.bmi(), DIB_RGB_COLORS, MERGECOPY), 0);
  const std::string call = Only();
  EXPECT_TRUE(Has(call, "BitBlt rect=10,20,12,22 source=2x2 format=5 "));
  EXPECT_TRUE(Has(call, "| clip=1 bounds=0,0,100,100 brush=0xFF0000 rop=0xC0C0"));
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

TEST_F(BlitDispatchTest, StretchesGoToStretchBltWithTheMirroredDestination) {
  Open();
  const FormatCase c = FormatCases()[4];
  SetStretchBltMode(dc_, HALFTONE);
  ASSERT_NE(StretchDIBits(dc_, 10, 20, 4, 4, 0, 0, 2, 2, c.dib.bits.data(), c.dib.bmi(), DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_TRUE(Has(Only(), "StretchBlt dest=10,20,14,24 src=0,0,2,2 source=2x2 format=5 type=0 topdown from=0,0 "
                          "xlate=0x1 types=8,8 first=0xFF0000 mode=4 | clip=0"));
  // A negative width mirrors: the destination's sides come reversed, the source's in order.
  ASSERT_NE(StretchDIBits(dc_, 14, 20, -4, 4, 0, 0, 2, 2, c.dib.bits.data(), c.dib.bmi(), DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_TRUE(Has(Only(), "StretchBlt dest=14,20,10,24 src=0,0,2,2 "));
  // A stretch with another ROP goes to DrvStretchBltROP.
  ASSERT_NE(StretchDIBits(dc_, 10, 20, 4, 4, 0, 0, 2, 2, c.dib.bits.data(), c.dib.bmi(), DIB_RGB_COLORS, SRCINVERT), 0);
  EXPECT_TRUE(Has(Only(), "StretchBltROP dest=10,20,14,24 src=0,0,2,2 "));
}

TEST_F(BlitDispatchTest, DriverSeesOnlySourcePixelsThatExist) {
  Open();
  HDC memory = CreateCompatibleDC(dc_);
  HBITMAP colour = CreateCompatibleBitmap(dc_, 2, 2);
  HGDIOBJ old = SelectObject(memory, colour);
  // From (-1, 0) over 5 x 5: only the bitmap's 2 x 2 pixels, drawn one pixel in.
  ASSERT_TRUE(BitBlt(dc_, 10, 20, 5, 5, memory, -1, 0, SRCCOPY));
  EXPECT_TRUE(Has(Only(), "CopyBits blit rect=11,20,13,22 source=2x2 format=5 type=0 topdown from=0,0 "));
  // A stretch of 4 x 4 source pixels to 8 x 8 keeps the half that exists, at the same scale;
  // mirrored, that half lands on the other side.
  const FormatCase c = FormatCases()[4];
  ASSERT_NE(StretchDIBits(dc_, 10, 20, 8, 8, 0, 0, 4, 4, c.dib.bits.data(), c.dib.bmi(), DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_TRUE(Has(Only(), "StretchBlt dest=10,20,14,24 src=0,0,2,2 "));
  ASSERT_NE(StretchDIBits(dc_, 18, 20, -8, 8, 0, 0, 4, 4, c.dib.bits.data(), c.dib.bmi(), DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_TRUE(Has(Only(), "StretchBlt dest=18,20,14,24 src=0,0,2,2 "));
  // Wholly outside the source: nothing reaches the driver.
  ASSERT_TRUE(BitBlt(dc_, 10, 20, 5, 5, memory, 7, 7, SRCCOPY));
  EXPECT_TRUE(Drawn().empty());
  SelectObject(memory, old);
  DeleteObject(colour);
  DeleteDC(memory);
}

TEST_F(BlitDispatchTest, MaskBltHandsTheMaskSurfaceToBitBlt) {
  Open();
  HDC memory = CreateCompatibleDC(dc_);
  HBITMAP colour = CreateCompatibleBitmap(dc_, 4, 4);
  HGDIOBJ old = SelectObject(memory, colour);
  const BYTE rows[8] = {0xA0, 0, 0x50, 0, 0xA0, 0, 0x50, 0};
  HBITMAP mask = CreateBitmap(4, 4, 1, 1, rows);
  ASSERT_TRUE(MaskBlt(dc_, 5, 6, 2, 2, memory, 1, 1, mask, 2, 1, MAKEROP4(SRCCOPY, 0x00AA0029)));
  const std::string call = Only();
  EXPECT_TRUE(Has(call, "BitBlt rect=5,6,7,8 source=4x4 format=5 type=0 topdown from=1,1 "));
  EXPECT_TRUE(Has(call, "mask=4x4 format=1 at=2,1 |"));
  EXPECT_TRUE(Has(call, "rop=0xAACC"));
  SelectObject(memory, old);
  DeleteObject(mask);
  DeleteObject(colour);
  DeleteDC(memory);
}

TEST_F(BlitDispatchTest, HandedBackBlitIsDrawnByTheEngineThroughReadBack) {
  Open();
  std::ofstream(root() / "testdriver.punt") << "";
  const FormatCase c = FormatCases()[2];  // 8 bits: the engine translates through the table
  ASSERT_NE(StretchDIBits(dc_, 10, 20, 2, 2, 0, 0, 2, 2, c.dib.bits.data(), c.dib.bmi(), DIB_RGB_COLORS, SRCCOPY), 0)
      << GetLastError();
  const std::vector<std::string> calls = Drawn();
  ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(calls);
  EXPECT_TRUE(Has(calls[0], "CopyBits blit rect=10,20,12,22 "));
  EXPECT_EQ(calls[1], "CopyBits read rect=0,0,2,2 from=10,20");
  EXPECT_EQ(calls[2], "CopyBits write rect=10,20,12,22 pixel=0xFF0000");
}

TEST_F(BlitDispatchTest, HandedBackMaskedAndStretchedBlitsKeepTheirMaskAndRop) {
  Open();
  std::ofstream(root() / "testdriver.punt") << "";
  HDC memory = CreateCompatibleDC(dc_);
  HBITMAP colour = CreateCompatibleBitmap(dc_, 2, 2);
  HGDIOBJ old = SelectObject(memory, colour);
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ oldBrush = SelectObject(memory, red);
  ASSERT_TRUE(PatBlt(memory, 0, 0, 2, 2, PATCOPY));
  // Mask 0 at the top-left: the destination (white paper) stays there.
  const BYTE rows[4] = {0x40, 0, 0xC0, 0};
  HBITMAP mask = CreateBitmap(2, 2, 1, 1, rows);
  ASSERT_TRUE(MaskBlt(dc_, 30, 40, 2, 2, memory, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029))) << GetLastError();
  std::vector<std::string> calls = Drawn();
  ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(calls);
  EXPECT_TRUE(Has(calls[0], "BitBlt rect=30,40,32,42 "));
  EXPECT_EQ(calls[2], "CopyBits write rect=30,40,32,42 pixel=0xFFFFFF");
  // SRCINVERT over white paper, doubled: the red source inverted is cyan.
  ASSERT_TRUE(StretchBlt(dc_, 50, 60, 4, 4, memory, 0, 0, 2, 2, SRCINVERT)) << GetLastError();
  calls = Drawn();
  ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(calls);
  EXPECT_TRUE(Has(calls[0], "StretchBltROP dest=50,60,54,64 src=0,0,2,2 "));
  EXPECT_TRUE(Has(calls[0], "rop=0x6666"));
  EXPECT_EQ(calls[1], "CopyBits read rect=0,0,4,4 from=50,60");
  EXPECT_EQ(calls[2], "CopyBits write rect=50,60,54,64 pixel=0xFFFF");
  SelectObject(memory, oldBrush);
  SelectObject(memory, old);
  DeleteObject(red);
  DeleteObject(mask);
  DeleteObject(colour);
  DeleteDC(memory);
}

TEST_F(BlitDispatchTest, UnhookedStretchIsDrawnByTheEngine) {
  // The surface hooks DrvCopyBits alone: the engine stretches in software and writes the result.
  Open("400");
  const FormatCase c = FormatCases()[4];
  ASSERT_NE(StretchDIBits(dc_, 10, 20, 4, 4, 0, 0, 2, 2, c.dib.bits.data(), c.dib.bmi(), DIB_RGB_COLORS, SRCCOPY), 0)
      << GetLastError();
  const std::vector<std::string> calls = Drawn();
  ASSERT_EQ(calls.size(), 2u) << ::testing::PrintToString(calls);
  EXPECT_EQ(calls[0], "CopyBits read rect=0,0,4,4 from=10,20");
  EXPECT_EQ(calls[1], "CopyBits write rect=10,20,14,24 pixel=0xFF0000");
}

TEST_F(BlitDispatchTest, SetDIBitsToDeviceBandsReachTheDriverOneByOne) {
  Open();
  // A 2 x 4 bottom-up 24-bit DIB sent in two bands of two scan lines: the top band first.
  const std::vector<BYTE> band(16, 0x40);
  Dib dib = MakeDib(24, 4, BI_RGB, {}, {});
  ASSERT_EQ(SetDIBitsToDevice(dc_, 100, 200, 2, 4, 0, 0, 2, 2, band.data(), dib.bmi(), DIB_RGB_COLORS), 2);
  EXPECT_TRUE(Has(Only(), "CopyBits blit rect=100,200,102,202 source=2x2 format=5 type=0 bottomup from=0,0 "));
  ASSERT_EQ(SetDIBitsToDevice(dc_, 100, 200, 2, 4, 0, 0, 0, 2, band.data(), dib.bmi(), DIB_RGB_COLORS), 2);
  EXPECT_TRUE(Has(Only(), "CopyBits blit rect=100,202,102,204 "));
}

TEST_F(BlitDispatchTest, BlitsOutsideAPageAreRefused) {
  Open();
  ASSERT_GT(EndPage(dc_), 0);
  Drawn();
  const FormatCase c = FormatCases()[4];
  SetLastError(0);
  EXPECT_EQ(StretchDIBits(dc_, 0, 0, 2, 2, 0, 0, 2, 2, c.dib.bits.data(), c.dib.bmi(), DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(Drawn().empty());
}

}  // namespace
