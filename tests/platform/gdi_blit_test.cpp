// Application blits on memory device contexts: ROP3s over source, pattern and destination,
// stretches under each stretch mode, mirroring, masks, and the colours of monochrome sources.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// A memory device context over a 24-bit top-down DIB section.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ original = nullptr;
  Canvas(int width, int height) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    original = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, original);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Fill(COLORREF color, int x = 0, int y = 0, int w = 64, int h = 64) {
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, x, y, w, h, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(brush);
  }
  std::vector<COLORREF> Row(int y, int from, int to) const {
    std::vector<COLORREF> colors;
    for (int x = from; x < to; ++x) colors.push_back(GetPixel(dc, x, y));
    return colors;
  }
};

class GdiBlitTest : public lumo::testing::PlatformTest {};

struct RopCase {
  const char* name;
  DWORD rop;
  COLORREF expected;  // destination 0xF0F0F0 (as RGB), source 0x3366CC, brush 0x0F0FAA, by hand
};

// Each operand's bits meet bit by bit in the 24-bit pixel (blue, green, red bytes): D = F0 F0 F0,
// S = CC 66 33, P = AA 0F 0F (blue first).
const RopCase kRops[] = {
    {"srccopy", SRCCOPY, RGB(0x33, 0x66, 0xCC)},
    {"srcand", SRCAND, RGB(0x30, 0x60, 0xC0)},        // S & D
    {"srcpaint", SRCPAINT, RGB(0xF3, 0xF6, 0xFC)},    // S | D
    {"srcinvert", SRCINVERT, RGB(0xC3, 0x96, 0x3C)},  // S ^ D
    {"srcerase", SRCERASE, RGB(0x03, 0x06, 0x0C)},    // S & ~D
    {"notsrccopy", NOTSRCCOPY, RGB(0xCC, 0x99, 0x33)},
    {"mergecopy", MERGECOPY, RGB(0x03, 0x06, 0x88)},  // S & P
    {"mergepaint", MERGEPAINT, RGB(0xFC, 0xF9, 0xF3)},  // ~S | D
    {"patinvert", PATINVERT, RGB(0xFF, 0xFF, 0x5A)},  // P ^ D
    {"dstinvert", DSTINVERT, RGB(0x0F, 0x0F, 0x0F)},
    // 0xB8: where a source bit is 1 the destination's bit stays, where it is 0 the pattern's.
    {"pattern_where_source", 0x00B8074A, RGB(0x3C, 0x69, 0xE2)},
};

class BlitRops : public GdiBlitTest, public ::testing::WithParamInterface<RopCase> {};

TEST_P(BlitRops, CombineSourcePatternAndDestination) {
  const RopCase& c = GetParam();
  Canvas dst(4, 4), src(4, 4);
  dst.Fill(RGB(0xF0, 0xF0, 0xF0));
  src.Fill(RGB(0x33, 0x66, 0xCC));
  HBRUSH brush = CreateSolidBrush(RGB(0x0F, 0x0F, 0xAA));
  SelectObject(dst.dc, brush);
  ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, c.rop));
  EXPECT_EQ(dst.Row(1, 0, 4), (std::vector<COLORREF>{RGB(0xF0, 0xF0, 0xF0), c.expected, c.expected,
                                                     RGB(0xF0, 0xF0, 0xF0)}));
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

INSTANTIATE_TEST_SUITE_P(Rops, BlitRops, ::testing::ValuesIn(kRops),
                         [](const auto& info) { return std::string(info.param.name); });

struct StretchCase {
  const char* name;
  int mode;
  std::vector<COLORREF> expected;  // a row of white, black, white, white shrunk to two pixels
};

const StretchCase kModes[] = {
    {"blackonwhite", BLACKONWHITE, {kBlack, kWhite}},  // dropped pixels ANDed: black wins
    {"whiteonblack", WHITEONBLACK, {kWhite, kWhite}},  // ORed: white wins
    {"coloroncolor", COLORONCOLOR, {kBlack, kWhite}},  // the pixel under each centre
    {"halftone", HALFTONE, {RGB(0x80, 0x80, 0x80), kWhite}},  // averaged
};

class StretchModes : public GdiBlitTest, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(StretchModes, DecideWhatAShrinkKeeps) {
  const StretchCase& c = GetParam();
  Canvas dst(4, 1), src(4, 1);
  src.Fill(kWhite);
  src.Fill(kBlack, 1, 0, 1, 1);
  EXPECT_EQ(SetStretchBltMode(dst.dc, c.mode), BLACKONWHITE);
  EXPECT_EQ(GetStretchBltMode(dst.dc), c.mode);
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(dst.Row(0, 0, 2), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, StretchModes, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GdiBlitTest, StretchModeIsCheckedAndSavedWithTheState) {
  Canvas dst(1, 1);
  SetLastError(0);
  EXPECT_EQ(SetStretchBltMode(dst.dc, 5), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  const int saved = SaveDC(dst.dc);
  SetStretchBltMode(dst.dc, HALFTONE);
  RestoreDC(dst.dc, saved);
  EXPECT_EQ(GetStretchBltMode(dst.dc), BLACKONWHITE);
}

TEST_F(GdiBlitTest, NegativeExtentsMirrorAndEnlarge) {
  Canvas dst(8, 2), src(2, 1);
  src.Fill(kRed, 0, 0, 1, 1);
  src.Fill(kBlue, 1, 0, 1, 1);
  // Destination width -4 from x 5: pixels 1..4, mirrored, each source pixel twice.
  ASSERT_TRUE(StretchBlt(dst.dc, 5, 0, -4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(dst.Row(0, 0, 6), (std::vector<COLORREF>{kBlack, kBlue, kBlue, kRed, kRed, kBlack}));
  EXPECT_EQ(dst.Row(1, 1, 5), (std::vector<COLORREF>{kBlue, kBlue, kRed, kRed}));
}

TEST_F(GdiBlitTest, MonochromeBitmapTakesTheTextAndBackgroundColours) {
  Canvas dst(4, 1);
  HDC monoDc = CreateCompatibleDC(nullptr);
  const BYTE row[2] = {0x50, 0x00};  // 0 1 0 1
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, row);
  HGDIOBJ old = SelectObject(monoDc, mono);
  SetTextColor(dst.dc, kRed);
  SetBkColor(dst.dc, kBlue);
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY));
  // 0 bits in the text colour, 1 bits in the background colour.
  EXPECT_EQ(dst.Row(0, 0, 4), (std::vector<COLORREF>{kRed, kBlue, kRed, kBlue}));
  SelectObject(monoDc, old);
  DeleteObject(mono);
  DeleteDC(monoDc);
}

// A colour source turns monochrome by its own background colour: its pixels of that colour
// become 1, all others 0, whatever the target's background colour is.
TEST_F(GdiBlitTest, AColourSourceTurnsMonochromeByItsOwnBackgroundColour) {
  Canvas src(4, 1);
  src.Fill(kRed);
  src.Fill(kBlue, 1, 0, 1, 1);
  src.Fill(kWhite, 3, 0, 1, 1);
  HDC monoDc = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(monoDc, mono);
  SetBkColor(src.dc, kRed);
  SetBkColor(monoDc, kBlue);
  ASSERT_TRUE(BitBlt(monoDc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY));
  // Read back through a colour target: 1 bits in its background colour, 0 bits in its text colour.
  Canvas shown(4, 1);
  SetTextColor(shown.dc, kBlack);
  SetBkColor(shown.dc, kWhite);
  ASSERT_TRUE(BitBlt(shown.dc, 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY));
  EXPECT_EQ(shown.Row(0, 0, 4), (std::vector<COLORREF>{kWhite, kBlack, kWhite, kBlack}));
  SelectObject(monoDc, old);
  DeleteObject(mono);
  DeleteDC(monoDc);
}

TEST_F(GdiBlitTest, MonochromeDibSectionKeepsItsColourTable) {
  Canvas dst(4, 1);
  HDC monoDc = CreateCompatibleDC(nullptr);
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{{sizeof(BITMAPINFOHEADER), 4, 1, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, {{0, 0xFF, 0, 0}, {0, 0xFF, 0xFF, 0}}};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(monoDc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  static_cast<BYTE*>(bits)[0] = 0x50;
  HGDIOBJ old = SelectObject(monoDc, dib);
  SetTextColor(dst.dc, kRed);
  SetBkColor(dst.dc, kBlue);
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY));
  const COLORREF green = RGB(0, 0xFF, 0), yellow = RGB(0xFF, 0xFF, 0);
  EXPECT_EQ(dst.Row(0, 0, 4), (std::vector<COLORREF>{green, yellow, green, yellow}));
  SelectObject(monoDc, old);
  DeleteObject(dib);
  DeleteDC(monoDc);
}

TEST_F(GdiBlitTest, MaskBltChoosesTheRopPixelByPixel) {
  Canvas dst(4, 1), src(4, 1);
  dst.Fill(kWhite);
  src.Fill(kRed);
  const BYTE row[2] = {0xA0, 0x00};  // 1 0 1 0
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, row);
  // Source where the mask is 1, the destination kept where it is 0.
  ASSERT_TRUE(MaskBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
  EXPECT_EQ(dst.Row(0, 0, 4), (std::vector<COLORREF>{kRed, kWhite, kRed, kWhite}));
  // A colour bitmap is no mask.
  HBITMAP colour = CreateBitmap(4, 1, 1, 24, nullptr);
  SetLastError(0);
  EXPECT_FALSE(MaskBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, colour, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DeleteObject(colour);
  DeleteObject(mask);
}

TEST_F(GdiBlitTest, SourceMappingAndClipAreApplied) {
  Canvas dst(8, 1), src(8, 1);
  src.Fill(kRed, 0, 0, 2, 1);
  src.Fill(kBlue, 2, 0, 6, 1);
  SetViewportOrgEx(src.dc, -2, 0, nullptr);  // logical 2 is device 0 in the source
  IntersectClipRect(dst.dc, 0, 0, 3, 1);
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 8, 1, src.dc, 2, 0, SRCCOPY));
  SelectClipRgn(dst.dc, nullptr);
  EXPECT_EQ(dst.Row(0, 0, 4), (std::vector<COLORREF>{kRed, kRed, kBlue, kBlack}));
}

TEST_F(GdiBlitTest, StretchKeepsOnlyTheSourcePixelsThatExist) {
  Canvas dst(8, 1), src(2, 1);
  dst.Fill(kWhite);
  src.Fill(kRed, 0, 0, 1, 1);
  src.Fill(kBlue, 1, 0, 1, 1);
  // Source x -1 to 3 over destination 0 to 8: the two real pixels land at 2..5, at scale 2.
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 8, 1, src.dc, -1, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(dst.Row(0, 0, 8),
            (std::vector<COLORREF>{kWhite, kWhite, kRed, kRed, kBlue, kBlue, kWhite, kWhite}));
}

TEST_F(GdiBlitTest, BadSourcesAreRefused) {
  Canvas dst(4, 4);
  SetLastError(0);
  EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // A zero-sized source cannot be stretched over a destination.
  Canvas src(4, 4);
  SetLastError(0);
  EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 0, 2, SRCCOPY));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A ROP that reads no source needs none.
  EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, nullptr, 0, 0, WHITENESS));
  EXPECT_EQ(GetPixel(dst.dc, 1, 1), kWhite);
}

}  // namespace
