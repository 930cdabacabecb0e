// Device-independent bitmaps of every depth and row order drawn on a memory device context:
// each format's bytes written out by hand, and the colours they must show.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kYellow = RGB(255, 255, 0);

// A BITMAPINFO with room for a full colour table, or masks, after the header.
struct DibInfo {
  BITMAPINFOHEADER header;
  BYTE table[256 * 4];
};

// A 3 x 2 DIB: its header fields, colour table (or masks) bytes, bits in memory order, and the
// colours of its top and bottom rows as they must show.
struct DibCase {
  const char* name;
  WORD bpp;
  LONG height;  // 2: bottom-up, -2: top-down
  DWORD compression;
  DWORD clrUsed;
  std::vector<BYTE> table;
  UINT usage;
  std::vector<BYTE> bits;
  COLORREF top[3], bottom[3];
};

std::vector<BYTE> Quad(COLORREF c) { return {GetBValue(c), GetGValue(c), GetRValue(c), 0}; }
std::vector<BYTE> Quads(std::initializer_list<COLORREF> colors) {
  std::vector<BYTE> out;
  for (COLORREF c : colors) {
    const std::vector<BYTE> q = Quad(c);
    out.insert(out.end(), q.begin(), q.end());
  }
  return out;
}
std::vector<BYTE> Dwords(std::initializer_list<DWORD> values) {
  std::vector<BYTE> out;
  for (DWORD v : values) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
  }
  return out;
}

const DibCase kCases[] = {
    // Rows of 3 one-bit pixels pad to 4 bytes; the first row in memory is the bottom one.
    {"mono_bottom_up", 1, 2, BI_RGB, 0, Quads({kBlack, kYellow}), DIB_RGB_COLORS,
     {0x60, 0, 0, 0, /* top */ 0xA0, 0, 0, 0},
     {kYellow, kBlack, kYellow}, {kBlack, kYellow, kYellow}},
    {"mono_top_down", 1, -2, BI_RGB, 0, Quads({kBlack, kYellow}), DIB_RGB_COLORS,
     {0xA0, 0, 0, 0, /* bottom */ 0x60, 0, 0, 0},
     {kYellow, kBlack, kYellow}, {kBlack, kYellow, kYellow}},
    // Three entries of a short table; the high nibble is the left pixel.
    {"four_bits_short_table", 4, 2, BI_RGB, 3, Quads({kRed, kGreen, kBlue}), DIB_RGB_COLORS,
     {0x21, 0x00, 0, 0, /* top */ 0x01, 0x20, 0, 0},
     {kRed, kGreen, kBlue}, {kBlue, kGreen, kRed}},
    {"eight_bits_top_down", 8, -2, BI_RGB, 4, Quads({kRed, kGreen, kBlue, kWhite}), DIB_RGB_COLORS,
     {3, 2, 1, 0, /* bottom */ 0, 0, 3, 0},
     {kWhite, kBlue, kGreen}, {kRed, kRed, kWhite}},
    // Indexes 9, 10 and 12 of the default logical palette: red, green, blue.
    {"eight_bits_palette_indexes", 8, 2, BI_RGB, 3, {9, 0, 10, 0, 12, 0}, DIB_PAL_COLORS,
     {2, 2, 2, 0, /* top */ 0, 1, 2, 0},
     {kRed, kGreen, kBlue}, {kBlue, kBlue, kBlue}},
    // 5-5-5: red 0x7C00, green 0x03E0, blue 0x001F; rows of 6 bytes pad to 8.
    {"sixteen_bits_555", 16, 2, BI_RGB, 0, {}, DIB_RGB_COLORS,
     {0xFF, 0x7F, 0x00, 0x00, 0x1F, 0x00, 0, 0, /* top */ 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0},
     {kRed, kGreen, kBlue}, {kWhite, kBlack, kBlue}},
    // 5-6-5 masks; 0x8410 is 16/31, 32/63, 16/31, widened by repeating the top bits.
    {"sixteen_bits_565_top_down", 16, -2, BI_BITFIELDS, 0, Dwords({0xF800, 0x07E0, 0x001F}), DIB_RGB_COLORS,
     {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0, /* bottom */ 0x10, 0x84, 0x00, 0x00, 0xFF, 0xFF, 0, 0},
     {kRed, kGreen, kBlue}, {RGB(0x84, 0x82, 0x84), kBlack, kWhite}},
    // Blue, green, red bytes; rows of 9 bytes pad to 12.
    {"twenty_four_bits", 24, 2, BI_RGB, 0, {}, DIB_RGB_COLORS,
     {0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0,
      /* top */ 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0},
     {kRed, kGreen, kBlue}, {RGB(0x12, 0x34, 0x56), kWhite, kBlack}},
    {"thirty_two_bits_top_down", 32, -2, BI_RGB, 0, {}, DIB_RGB_COLORS,
     {0, 0, 0xFF, 0x77, 0, 0xFF, 0, 0x77, 0xFF, 0, 0, 0x77,
      /* bottom */ 0x56, 0x34, 0x12, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0},
     {kRed, kGreen, kBlue}, {RGB(0x12, 0x34, 0x56), kWhite, kBlack}},
    // Red in the low byte: the masks, not the default order, place each colour.
    {"thirty_two_bits_masks", 32, 2, BI_BITFIELDS, 0, Dwords({0x000000FF, 0x0000FF00, 0x00FF0000}), DIB_RGB_COLORS,
     {0x12, 0x34, 0x56, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0,
      /* top */ 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0},
     {kRed, kGreen, kBlue}, {RGB(0x12, 0x34, 0x56), kWhite, kBlack}},
};

DibInfo InfoOf(const DibCase& c) {
  DibInfo info{};
  info.header = {sizeof(BITMAPINFOHEADER), 3, c.height, 1, c.bpp, c.compression, 0, 0, 0, c.clrUsed, 0};
  if (!c.table.empty()) std::memcpy(info.table, c.table.data(), c.table.size());
  return info;
}

class DibTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSize, -kSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    ASSERT_NE(bitmap_, nullptr);
    original_ = SelectObject(dc_, bitmap_);
    ASSERT_TRUE(PatBlt(dc_, 0, 0, kSize, kSize, WHITENESS));
  }
  void TearDown() override {
    SelectObject(dc_, original_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    PlatformTest::TearDown();
  }

  // The colours of a w x h block at (x, y), row by row.
  std::vector<COLORREF> Block(int x, int y, int w, int h) {
    std::vector<COLORREF> colors;
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) colors.push_back(GetPixel(dc_, x + i, y + j));
    }
    return colors;
  }

  static constexpr int kSize = 16;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ original_ = nullptr;
  void* bits_ = nullptr;
};

class DibFormats : public DibTest, public ::testing::WithParamInterface<DibCase> {};

TEST_P(DibFormats, ShowTheirHandComputedColours) {
  const DibCase& c = GetParam();
  const DibInfo info = InfoOf(c);
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
  const std::vector<COLORREF> expected = {c.top[0], c.top[1], c.top[2], c.bottom[0], c.bottom[1], c.bottom[2]};
  ASSERT_EQ(StretchDIBits(dc_, 1, 1, 3, 2, 0, 0, 3, 2, c.bits.data(), bmi, c.usage, SRCCOPY), 2) << GetLastError();
  EXPECT_EQ(Block(1, 1, 3, 2), expected);
  ASSERT_EQ(SetDIBitsToDevice(dc_, 6, 1, 3, 2, 0, 0, 0, 2, c.bits.data(), bmi, c.usage), 2) << GetLastError();
  EXPECT_EQ(Block(6, 1, 3, 2), expected);
  // Through a device-dependent bitmap and back out as a 32-bit top-down DIB.
  HBITMAP ddb = CreateDIBitmap(dc_, &info.header, CBM_INIT, c.bits.data(), bmi, c.usage);
  ASSERT_NE(ddb, nullptr) << GetLastError();
  BITMAPINFO out{};
  out.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  DWORD pixels[6] = {};
  ASSERT_EQ(GetDIBits(dc_, ddb, 0, 2, pixels, &out, DIB_RGB_COLORS), 2);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(pixels[i], static_cast<DWORD>(GetRValue(expected[i]) << 16 | GetGValue(expected[i]) << 8 |
                                             GetBValue(expected[i])))
        << "pixel " << i;
  }
  DeleteObject(ddb);
}

INSTANTIATE_TEST_SUITE_P(Dibs, DibFormats, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DibTest, NegativeExtentsMirrorAndStretch) {
  const DibCase& c = kCases[7];  // 24 bits: red green blue over pale, white, black
  const DibInfo info = InfoOf(c);
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
  // Twice the size, mirrored left to right: the destination runs from x 7 back to x 1.
  ASSERT_NE(StretchDIBits(dc_, 7, 1, -6, 4, 0, 0, 3, 2, c.bits.data(), bmi, DIB_RGB_COLORS, SRCCOPY), 0);
  const COLORREF pale = RGB(0x12, 0x34, 0x56);
  const std::vector<COLORREF> expected = {
      kBlue,  kBlue,  kGreen, kGreen, kRed,  kRed,  kBlue,  kBlue,  kGreen, kGreen, kRed,  kRed,
      kBlack, kBlack, kWhite, kWhite, pale,  pale,  kBlack, kBlack, kWhite, kWhite, pale,  pale};
  EXPECT_EQ(Block(1, 1, 6, 4), expected);
  // Upside down through a negative source height.
  ASSERT_NE(StretchDIBits(dc_, 10, 1, 3, 2, 0, 2, 3, -2, c.bits.data(), bmi, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(Block(10, 1, 3, 2), (std::vector<COLORREF>{pale, kWhite, kBlack, kRed, kGreen, kBlue}));
}

TEST_F(DibTest, SourceRectangleOfABottomUpDibCountsFromItsBottom) {
  const DibCase& c = kCases[7];
  const DibInfo info = InfoOf(c);
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
  // (1, 0) over 2 x 1 is the bottom row's last two pixels.
  ASSERT_NE(StretchDIBits(dc_, 0, 0, 2, 1, 1, 0, 2, 1, c.bits.data(), bmi, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(Block(0, 0, 2, 1), (std::vector<COLORREF>{kWhite, kBlack}));
  ASSERT_EQ(SetDIBitsToDevice(dc_, 0, 4, 2, 1, 1, 1, 0, 2, c.bits.data(), bmi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(Block(0, 4, 2, 1), (std::vector<COLORREF>{kGreen, kBlue}));
}

TEST_F(DibTest, BandsOfScanLinesAddUpToTheWholeImage) {
  // A bottom-up 8-bit DIB of 2 x 4: scan lines 0..3 from the bottom hold indexes 0..3.
  DibInfo info{};
  info.header = {sizeof(BITMAPINFOHEADER), 2, 4, 1, 8, BI_RGB, 0, 0, 0, 4, 0};
  const std::vector<BYTE> table = Quads({kRed, kGreen, kBlue, kYellow});
  std::memcpy(info.table, table.data(), table.size());
  const BYTE bits[16] = {0, 0, 0, 0, 1, 1, 0, 0, 2, 2, 0, 0, 3, 3, 0, 0};
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
  // Scan lines 2 and 3 first (the top half), then 0 and 1; more lines than the DIB has are cut.
  EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 2, 4, 0, 0, 2, 5, bits + 8, bmi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(Block(0, 0, 1, 4), (std::vector<COLORREF>{kYellow, kBlue, kWhite, kWhite}));
  EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 2, 4, 0, 0, 0, 2, bits, bmi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(Block(0, 0, 1, 4), (std::vector<COLORREF>{kYellow, kBlue, kGreen, kRed}));
  // A band past the DIB's last scan line draws nothing.
  EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 2, 4, 0, 0, 4, 1, bits, bmi, DIB_RGB_COLORS), 0);
}

TEST_F(DibTest, ClipAndMappingApplyToTheDestination) {
  const DibCase& c = kCases[7];
  const DibInfo info = InfoOf(c);
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
  IntersectClipRect(dc_, 0, 0, 2, 16);
  SetViewportOrgEx(dc_, 1, 0, nullptr);
  ASSERT_NE(StretchDIBits(dc_, 0, 0, 3, 2, 0, 0, 3, 2, c.bits.data(), bmi, DIB_RGB_COLORS, SRCCOPY), 0);
  SetViewportOrgEx(dc_, 0, 0, nullptr);
  SelectClipRgn(dc_, nullptr);
  // The image starts at device x 1; the clip keeps x 0 and 1 only.
  EXPECT_EQ(Block(0, 0, 4, 1), (std::vector<COLORREF>{kWhite, kRed, kWhite, kWhite}));
}

TEST_F(DibTest, JpegBitsAndUnusableHeadersAreRefused) {
  DibInfo info{};
  info.header = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_JPEG, 100, 0, 0, 0, 0};
  const BYTE bits[128] = {0xFF, 0xD8};
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
  SetLastError(0);
  EXPECT_EQ(StretchDIBits(dc_, 0, 0, 3, 2, 0, 0, 3, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  const struct {
    WORD bpp;
    DWORD compression;
    DWORD clrUsed;
  } bad[] = {{2, BI_RGB, 0}, {8, BI_RGB, 257}, {24, BI_BITFIELDS, 0}, {8, BI_RLE8, 0}};
  for (const auto& b : bad) {
    info.header = {sizeof(BITMAPINFOHEADER), 3, 2, 1, b.bpp, b.compression, 0, 0, 0, b.clrUsed, 0};
    SetLastError(0);
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 3, 2, 0, 0, 3, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 0) << b.bpp;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << b.bpp;
  }
  EXPECT_EQ(Block(0, 0, 3, 2), std::vector<COLORREF>(6, kWhite));
}

TEST_F(DibTest, LongHeaderCarriesItsOwnMasks) {
  // A 108-byte header: the masks are its fields after the first 40 bytes, and the bits follow
  // the header directly. Red in the low byte, as in the masked case above.
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[4];
    BYTE rest[52];
  } info{};
  info.header = {108, 1, 1, 1, 32, BI_BITFIELDS, 0, 0, 0, 0, 0};
  info.masks[0] = 0x000000FF;
  info.masks[1] = 0x0000FF00;
  info.masks[2] = 0x00FF0000;
  const BYTE bits[4] = {0xFF, 0, 0, 0};
  ASSERT_NE(StretchDIBits(dc_, 0, 0, 1, 1, 0, 0, 1, 1, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                          DIB_RGB_COLORS, SRCCOPY),
            0);
  EXPECT_EQ(GetPixel(dc_, 0, 0), kRed);
}

TEST_F(DibTest, GetDIBitsDescribesAndReadsABitmap) {
  const BYTE rows[4] = {0xA0, 0x00, 0x40, 0x00};  // 3 x 2 monochrome, rows padded to 16 bits
  HBITMAP mono = CreateBitmap(3, 2, 1, 1, rows);
  BITMAPINFO query{};
  query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  ASSERT_NE(GetDIBits(dc_, mono, 0, 0, nullptr, &query, DIB_RGB_COLORS), 0);
  EXPECT_EQ(query.bmiHeader.biWidth, 3);
  EXPECT_EQ(query.bmiHeader.biHeight, 2);
  EXPECT_EQ(query.bmiHeader.biBitCount, 1);
  EXPECT_EQ(query.bmiHeader.biSizeImage, 8u);
  // Read out as a bottom-up one-bit DIB: rows in memory from the bottom, black and white table.
  DibInfo info{};
  info.header = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  BYTE bits[8];
  std::memset(bits, 0xEE, sizeof bits);
  ASSERT_EQ(GetDIBits(dc_, mono, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 2);
  EXPECT_EQ(bits[0] & 0xE0, 0x40);
  EXPECT_EQ(bits[4] & 0xE0, 0xA0);
  EXPECT_EQ(std::vector<BYTE>(info.table, info.table + 8), Quads({kBlack, kWhite}));
  // Palette indexes come only through a logical palette of the caller's.
  EXPECT_EQ(GetDIBits(dc_, mono, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS), 0);
  DeleteObject(mono);
}

}  // namespace
