// DrawTextW and DrawTextA: measured rectangles against the font's own extents, line breaks and
// word wrapping, mnemonic underlines, alignment and end ellipses, seen in the pixels drawn.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/gdi.h"
#include "win32/user.h"

namespace {

// Draws text with DrawTextW and DrawTextA into a 200 x 60 bitmap whose memory the tests read
// directly. SetUp builds the bitmap, device context and font for each test. Measuring tests pass
// DT_CALCRECT through Measure and compare the rectangle with Extent; drawing tests look for
// non-white pixels with Ink and InkBounds. Expected positions come from the selected font's
// metrics and extents, not from fixed pixel counts. Ink stays in the bitmap from one draw to the
// next, so a test that draws again calls Clear first.
class DrawTextTest : public lumo::testing::PlatformTest {
 protected:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 60;

  void SetUp() override {
    PlatformTest::SetUp();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    // A negative height makes the rows run top-down, so row y starts at y * kWidth in bits_, as
    // Ink expects.
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    // Clear writes through bits_, so a failed creation has to stop here.
    ASSERT_NE(bitmap_, nullptr);
    Clear();
    hdc_ = CreateCompatibleDC(nullptr);
    SelectObject(hdc_, bitmap_);
    // The negative height asks for 11-pixel characters, not an 11-pixel line, so line heights must
    // come from tmHeight.
    font_ = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
    SelectObject(hdc_, font_);
    SetBkMode(hdc_, TRANSPARENT);
    SetTextColor(hdc_, RGB(0, 0, 0));
    GetTextMetricsW(hdc_, &metrics_);
  }
  void TearDown() override {
    // Deleting the DC first means the bitmap and font are no longer selected into it when they are
    // deleted.
    DeleteDC(hdc_);
    DeleteObject(bitmap_);
    DeleteObject(font_);
    PlatformTest::TearDown();
  }

  void Clear() { std::memset(bits_, 0xFF, kWidth * kHeight * 4); }
  // The mask drops the unused top byte. Any shade other than pure white counts, including the grey
  // edges of smoothed glyphs.
  bool Ink(int x, int y) const { return (static_cast<const std::uint32_t*>(bits_)[y * kWidth + x] & 0xFFFFFF) != 0xFFFFFF; }
  // The bounds of everything drawn; empty when nothing was.
  RECT InkBounds() const {
    // Starting inside out lets the first ink pixel set all four sides: one pixel at (3, 5) gives
    // {3, 5, 4, 6}. With no ink, right stays 0, which the tests check.
    RECT bounds{kWidth, kHeight, 0, 0};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (Ink(x, y)) {
          bounds.left = std::min<LONG>(bounds.left, x);
          bounds.top = std::min<LONG>(bounds.top, y);
          bounds.right = std::max<LONG>(bounds.right, x + 1);
          bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
        }
    return bounds;
  }
  int Extent(const std::u16string& text) const {
    SIZE size{};
    GetTextExtentPoint32W(hdc_, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  // The width passed in is the wrapping limit for DT_WORDBREAK; DT_CALCRECT then overwrites the
  // rectangle with the measured size.
  RECT Measure(const std::u16string& text, UINT format, int width = kWidth) const {
    RECT rect{0, 0, width, kHeight};
    EXPECT_GT(DrawTextW(hdc_, text.data(), static_cast<int>(text.size()), &rect, format | DT_CALCRECT), 0);
    return rect;
  }

  HDC hdc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HFONT font_ = nullptr;
  void* bits_ = nullptr;
  TEXTMETRICW metrics_{};
};

// The width is that of the widest line, after prefixes are resolved and breaks removed. "\r\n"
// counts as one break, while a lone "\r" or "\n" is also one, so "one\ntwo\rthree" has three
// lines.
TEST_F(DrawTextTest, MeasuresWhatTheFontMeasuresAndDrawsNothing) {
  const struct {
    const char16_t* text;
    UINT format;
    std::u16string widthOf;  // the text whose extent is the width
    int lines;
  } cases[] = {
      {u"Paper size", DT_SINGLELINE, u"Paper size", 1},
      {u"&File", DT_SINGLELINE, u"File", 1},
      {u"&File", DT_SINGLELINE | DT_NOPREFIX, u"&File", 1},
      {u"Fish && chips", DT_SINGLELINE, u"Fish & chips", 1},
      {u"one\r\ntwo words", 0, u"two words", 2},
      {u"one\ntwo\rthree", 0, u"three", 3},
      {u"one\ntwo", DT_SINGLELINE, u"onetwo", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.widthOf.begin(), c.widthOf.end()));
    const RECT rect = Measure(c.text, c.format);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, Extent(c.widthOf));
    EXPECT_EQ(rect.bottom, metrics_.tmHeight * c.lines);
  }
  EXPECT_EQ(InkBounds().right, 0) << "DT_CALCRECT draws nothing";
}

TEST_F(DrawTextTest, TabsExpandToStopsOfEightAverageCharactersOrTheSizeGiven) {
  // "a" is narrower than a stop, so "b" begins at the first one. The bounds below leave up to a
  // space's width for rounding.
  const int stop = metrics_.tmAveCharWidth * 8;
  const RECT eight = Measure(u"a\tb", DT_SINGLELINE | DT_EXPANDTABS);
  EXPECT_GE(eight.right, stop + Extent(u"b") - 1);
  EXPECT_LE(eight.right, stop + Extent(u"b") + Extent(u" "));
  // DT_TABSTOP: the second byte is the size, and its bits are not DT_CALCRECT (0x400) here.
  RECT rect{0, 0, kWidth, kHeight};
  EXPECT_GT(DrawTextW(hdc_, u"a\tb", -1, &rect, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4u << 8)), 0);
  const RECT ink = InkBounds();
  EXPECT_GT(ink.right, 0) << "drawn, not measured";
  EXPECT_GE(ink.right, metrics_.tmAveCharWidth * 4);
  EXPECT_LE(ink.right, metrics_.tmAveCharWidth * 4 + Extent(u"b") + Extent(u" "));
}

TEST_F(DrawTextTest, WordBreakWrapsAtSpacesWithinTheWidth) {
  // Two spare pixels fit the first three words but not "fox". The space at the break is left out
  // of the measured width.
  const int width = Extent(u"the quick brown") + 2;
  const RECT rect = Measure(u"the quick brown fox jumps", DT_WORDBREAK, width);
  EXPECT_EQ(rect.bottom, metrics_.tmHeight * 2);
  EXPECT_EQ(rect.right, Extent(u"the quick brown"));
  // A word wider than the line stands alone rather than being cut.
  const RECT narrow = Measure(u"a extraordinarily b", DT_WORDBREAK, Extent(u"extra"));
  EXPECT_EQ(narrow.bottom, metrics_.tmHeight * 3);
  EXPECT_EQ(narrow.right, Extent(u"extraordinarily"));
}

TEST_F(DrawTextTest, TheMnemonicIsUnderlinedBelowItsCharacterOnly) {
  RECT rect{0, 0, kWidth, kHeight};
  DrawTextW(hdc_, u"&File", -1, &rect, DT_SINGLELINE);
  // No letter of "File" descends below the baseline, so ink in this row can only be the underline.
  const int row = metrics_.tmAscent + 1;
  const int under = Extent(u"F");
  for (int x = 0; x < under; ++x) EXPECT_TRUE(Ink(x, row)) << x;
  for (int x = under + 1; x < kWidth; ++x) ASSERT_FALSE(Ink(x, row)) << x;

  Clear();
  DrawTextW(hdc_, u"&File", -1, &rect, DT_SINGLELINE | DT_HIDEPREFIX);
  for (int x = 0; x < kWidth; ++x) ASSERT_FALSE(Ink(x, row)) << "hidden prefix, no underline";
  EXPECT_GT(InkBounds().right, 0) << "the text itself is drawn";
}

TEST_F(DrawTextTest, AlignsInTheRectangle) {
  const RECT box{20, 10, 180, 50};
  // For a width of 16 and a height of 13, the centred cell would start at 20 + 144 / 2 = 92 across
  // and 10 + 27 / 2 = 23 down.
  const int width = Extent(u"OK");
  const struct {
    UINT format;
    int left;  // where the text's cell starts
    int top;
  } cases[] = {
      {DT_SINGLELINE, 20, 10},
      {DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, 180 - width, 50 - metrics_.tmHeight},
      {DT_SINGLELINE | DT_CENTER | DT_VCENTER, 20 + (160 - width) / 2, 10 + (40 - metrics_.tmHeight) / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    Clear();
    RECT rect = box;
    DrawTextW(hdc_, u"OK", -1, &rect, c.format);
    const RECT ink = InkBounds();
    EXPECT_GE(ink.left, c.left);
    EXPECT_LE(ink.left, c.left + 2);
    EXPECT_LE(ink.right, c.left + width);
    EXPECT_GE(ink.top, c.top);
    EXPECT_LE(ink.bottom, c.top + metrics_.tmAscent + 1);
  }
}

TEST_F(DrawTextTest, EndEllipsisKeepsALongLineInsideAndTextIsClippedToTheRectangle) {
  const int width = Extent(u"A long printer name");
  const RECT measured = Measure(u"A long printer name that goes on", DT_SINGLELINE | DT_END_ELLIPSIS, width);
  EXPECT_LE(measured.right, width);
  // The lower bound rejects a result cut much shorter than the width requires.
  EXPECT_GT(measured.right, width - Extent(u"WW..."));

  RECT rect{10, 10, 40, 30};
  DrawTextW(hdc_, u"A long printer name", -1, &rect, DT_SINGLELINE);
  const RECT ink = InkBounds();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 40) << "clipped without DT_NOCLIP";
}

TEST_F(DrawTextTest, TheAnsiFormDrawsTheSameAsTheWideForm) {
  RECT rect{0, 0, kWidth, kHeight};
  const int height = DrawTextW(hdc_, u"Caf\u00e9 &menu", -1, &rect, 0);
  // The pixels are copied because the ANSI draw reuses the same bitmap.
  std::vector<std::uint32_t> wide(static_cast<const std::uint32_t*>(bits_),
                                  static_cast<const std::uint32_t*>(bits_) + kWidth * kHeight);
  Clear();
  // The byte E9 is é in Windows code page 1252; the space after it ends the hex escape.
  EXPECT_EQ(DrawTextA(hdc_, "Caf\xe9 &menu", -1, &rect, 0), height);
  std::vector<std::uint32_t> ansi(static_cast<const std::uint32_t*>(bits_),
                                  static_cast<const std::uint32_t*>(bits_) + kWidth * kHeight);
  EXPECT_EQ(ansi, wide);
  EXPECT_EQ(height, metrics_.tmHeight);
}

TEST_F(DrawTextTest, MissingArgumentsFail) {
  RECT rect{0, 0, 10, 10};
  EXPECT_EQ(DrawTextW(nullptr, u"x", 1, &rect, 0), 0);
  EXPECT_EQ(DrawTextW(hdc_, u"x", 1, nullptr, 0), 0);
  EXPECT_EQ(DrawTextW(hdc_, nullptr, 3, &rect, 0), 0);
}

}  // namespace
