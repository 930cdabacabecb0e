// Drawing in the classic look: edges in their system colours and the rectangle left inside
// them, frame controls' glyphs, and the focus frame that a second drawing takes away.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/gdi.h"
#include "win32/user.h"

namespace {

// A white 32-bit picture with a memory device context on it.
class Canvas {
 public:
  // The bitmap has to be selected into the memory context before anything can be drawn on it. The
  // object it replaces is kept, because the destructor has to put it back.
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down, so row 0 in memory is y = 0 and the
    // readers can index with y * width + x. At 32 bits a pixel, rows need no padding either.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    // Sets all four bytes of each pixel, the unused top one included, so that comparisons of whole
    // pixels start from a known value.
    std::memset(bits_, 0xFF, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    hdc_ = CreateCompatibleDC(nullptr);
    previous_ = SelectObject(hdc_, bitmap_);
  }
  // The bitmap must leave the context before it is deleted, so the old object is selected back
  // first. Deleting the bitmap also frees the memory bits_ points to.
  ~Canvas() {
    SelectObject(hdc_, previous_);
    DeleteDC(hdc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return hdc_; }
  // As a COLORREF, to compare with GetSysColor.
  COLORREF at(int x, int y) const {
    // A pixel holds red in bits 16 to 23 and blue in the lowest byte, while a COLORREF has them
    // the other way round: 0x00FF8000 becomes RGB(255, 128, 0). There is no range check, so x and
    // y must lie inside the canvas.
    const std::uint32_t p = static_cast<const std::uint32_t*>(bits_)[y * width_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // Returns a copy, so a picture taken before a drawing stays as it was and can be compared with a
  // later one.
  std::vector<std::uint32_t> pixels() const {
    const auto* p = static_cast<const std::uint32_t*>(bits_);
    return {p, p + static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)};
  }
  // Right and bottom are exclusive, as in any RECT: {2, 2, 10, 10} covers 64 pixels.
  int count(COLORREF color, const RECT& area) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += at(x, y) == color ? 1 : 0;
    return n;
  }

 private:
  int width_, height_;
  void* bits_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HDC hdc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// The colour of a fresh Canvas, used to find the pixels a drawing left alone.
constexpr COLORREF kWhite = RGB(255, 255, 255);

using DrawClassicTest = lumo::testing::PlatformTest;

struct EdgeCase {
  // The members below hold COLOR_ indices, not colours; the test looks them up with GetSysColor
  // when it compares.
  UINT edge;
  // Outer top-left, outer bottom-right, inner top-left, inner bottom-right.
  int outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
};

TEST_F(DrawClassicTest, EdgesDrawTwoLinesInTheirColoursAndAdjustTheRectangle) {
  // Etched pairs the outer line of sunken with the inner line of raised, and bump does the
  // reverse. The light comes from the top left throughout.
  const EdgeCase cases[] = {
      {EDGE_RAISED, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
      {EDGE_SUNKEN, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
      {EDGE_ETCHED, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
      {EDGE_BUMP, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.edge);
    Canvas canvas(20, 20);
    // Left and top differ so that swapped axes would show. The last column is 11 and the last row
    // 12. Two lines on each side shrink the rectangle by 2 all round, to 4, 5, 10, 11, which
    // leaves 6 * 6 = 36 pixels in the middle.
    RECT rect{2, 3, 12, 13};
    ASSERT_TRUE(DrawEdge(canvas.dc(), &rect, c.edge, BF_RECT | BF_ADJUST));
    EXPECT_EQ(rect.left, 4);
    EXPECT_EQ(rect.top, 5);
    EXPECT_EQ(rect.right, 10);
    EXPECT_EQ(rect.bottom, 11);
    EXPECT_EQ(canvas.at(5, 3), GetSysColor(c.outerTopLeft));      // outer top
    EXPECT_EQ(canvas.at(2, 6), GetSysColor(c.outerTopLeft));      // outer left
    EXPECT_EQ(canvas.at(5, 12), GetSysColor(c.outerBottomRight)); // outer bottom
    EXPECT_EQ(canvas.at(11, 6), GetSysColor(c.outerBottomRight)); // outer right
    EXPECT_EQ(canvas.at(11, 3), GetSysColor(c.outerBottomRight)); // the right line owns the corner
    EXPECT_EQ(canvas.at(5, 4), GetSysColor(c.innerTopLeft));
    EXPECT_EQ(canvas.at(3, 6), GetSysColor(c.innerTopLeft));
    EXPECT_EQ(canvas.at(5, 11), GetSysColor(c.innerBottomRight));
    EXPECT_EQ(canvas.at(10, 6), GetSysColor(c.innerBottomRight));
    EXPECT_EQ(canvas.count(kWhite, rect), 36) << "the middle is left alone without BF_MIDDLE";
    // One pixel outside the rectangle on either end, to show that the drawing does not spill over.
    EXPECT_EQ(canvas.at(1, 3), kWhite);
    EXPECT_EQ(canvas.at(12, 13), kWhite);
  }
}

TEST_F(DrawClassicTest, OnlyTheSidesAskedForAreDrawnAndAdjusted) {
  Canvas canvas(20, 20);
  RECT rect{2, 2, 12, 12};
  // Only left and top move in by 2. The sides that are not drawn keep their coordinates.
  DrawEdge(canvas.dc(), &rect, EDGE_SUNKEN, BF_TOP | BF_LEFT | BF_ADJUST);
  EXPECT_EQ(rect.left, 4);
  EXPECT_EQ(rect.top, 4);
  EXPECT_EQ(rect.right, 12);
  EXPECT_EQ(rect.bottom, 12);
  // The last row is 10 pixels wide, and the two lines of the left side take 2 of them.
  EXPECT_EQ(canvas.count(kWhite, RECT{2, 11, 12, 12}), 8) << "no bottom line";
  // With no right side drawn, nothing else claims the top right corner, unlike in the full
  // rectangle.
  EXPECT_EQ(canvas.at(11, 2), GetSysColor(COLOR_BTNSHADOW)) << "the top line runs to the end";
}

TEST_F(DrawClassicTest, MiddleFillsWithTheFaceOrWindowColour) {
  const struct {
    UINT flags;
    COLORREF middle;
    COLORREF outer;
  } cases[] = {
      {BF_RECT | BF_MIDDLE, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_3DLIGHT)},
      {BF_RECT | BF_MIDDLE | BF_FLAT, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNSHADOW)},
      {BF_RECT | BF_MIDDLE | BF_MONO, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWFRAME)},
  };
  for (const auto& c : cases) {
    Canvas canvas(12, 12);
    RECT rect{0, 0, 12, 12};
    DrawEdge(canvas.dc(), &rect, EDGE_RAISED, c.flags);
    // The 12 by 12 rectangle less two lines on each side leaves 8 * 8 = 64 pixels, and each of
    // them must be filled.
    EXPECT_EQ(canvas.count(c.middle, RECT{2, 2, 10, 10}), 64) << c.flags;
    EXPECT_EQ(canvas.at(3, 0), c.outer) << c.flags;
    EXPECT_EQ(rect.left, 0) << "no BF_ADJUST, no change";
  }
}

TEST_F(DrawClassicTest, AFocusFrameDrawnTwiceLeavesNothing) {
  Canvas canvas(30, 20);
  RECT face{0, 0, 30, 20};
  // Starts from the button face instead of white, since the focus frame inverts what lies under it
  // and has to restore that colour too.
  FillRect(canvas.dc(), &face, GetSysColorBrush(COLOR_BTNFACE));
  const std::vector<std::uint32_t> before = canvas.pixels();
  const RECT focus{3, 3, 27, 17};
  ASSERT_TRUE(DrawFocusRect(canvas.dc(), &focus));
  int changed = 0;
  const std::vector<std::uint32_t> after = canvas.pixels();
  for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i] ? 1 : 0;
  // Every second pixel of the 24x14 frame's 72 pixels; nothing inside.
  EXPECT_EQ(changed, 36);
  EXPECT_EQ(canvas.count(GetSysColor(COLOR_BTNFACE), RECT{4, 4, 26, 16}), 22 * 12);
  EXPECT_NE(canvas.at(4, 3), canvas.at(5, 3)) << "dotted";
  DrawFocusRect(canvas.dc(), &focus);
  // The second drawing inverts the same pixels again. Whole pixels are compared, so the unused
  // byte has to come back as well.
  EXPECT_EQ(canvas.pixels(), before);
}

TEST_F(DrawClassicTest, CheckBoxesShowTheirMarkInTheStateAsked) {
  const struct {
    UINT state;
    COLORREF inside;  // a pixel of the box away from the mark
    int markPixels;   // pixels of the window text colour
    int greyMark;     // pixels of the shadow colour in the mark's place
  } cases[] = {
      {DFCS_BUTTONCHECK, GetSysColor(COLOR_WINDOW), 0, 0},
      {DFCS_BUTTONCHECK | DFCS_CHECKED, GetSysColor(COLOR_WINDOW), 21, 0},
      {DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE, GetSysColor(COLOR_BTNFACE), 0, 21},
      {DFCS_BUTTON3STATE | DFCS_CHECKED, 0, 0, 21},
      {DFCS_BUTTONCHECK | DFCS_PUSHED, GetSysColor(COLOR_BTNFACE), 0, 0},
  };
  // Each case gets a fresh canvas the exact size of the box, so the counts hold nothing but this
  // one drawing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    Canvas canvas(13, 13);
    RECT rect{0, 0, 13, 13};
    ASSERT_TRUE(DrawFrameControl(canvas.dc(), &rect, DFC_BUTTON, c.state));
    EXPECT_EQ(canvas.at(1, 0), GetSysColor(COLOR_BTNSHADOW)) << "sunken";
    EXPECT_EQ(canvas.at(0, 12), GetSysColor(COLOR_BTNHIGHLIGHT));
    // Leaves out the two-pixel sunken edge, whose top and left lines have the shadow colour and
    // would otherwise be counted as part of a grey mark.
    const RECT inside{2, 2, 11, 11};
    EXPECT_EQ(canvas.count(GetSysColor(COLOR_WINDOWTEXT), inside), c.markPixels);
    EXPECT_EQ(canvas.count(GetSysColor(COLOR_BTNSHADOW), inside), c.greyMark);
    // Zero in the table means that this pixel is not checked, as for the 3-state box.
    if (c.inside != 0) {
      EXPECT_EQ(canvas.at(9, 9), c.inside);
    }
  }
}

TEST_F(DrawClassicTest, ARadioButtonIsARingWithADotWhenChosen) {
  Canvas off(12, 12), on(12, 12);
  RECT rect{0, 0, 12, 12};
  DrawFrameControl(off.dc(), &rect, DFC_BUTTON, DFCS_BUTTONRADIO);
  DrawFrameControl(on.dc(), &rect, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
  EXPECT_EQ(off.at(0, 0), kWhite) << "corners stay as they were";
  // Shadow at the top and highlight at the bottom, the same lighting as the sunken square box.
  EXPECT_EQ(off.at(5, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(off.at(5, 11), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(off.count(GetSysColor(COLOR_WINDOWTEXT), rect), 0);
  // The dot fills a 4 by 4 square except for its four corners: 16 - 4 = 12.
  EXPECT_EQ(on.count(GetSysColor(COLOR_WINDOWTEXT), RECT{4, 4, 8, 8}), 12);
  EXPECT_EQ(on.at(4, 4), GetSysColor(COLOR_WINDOW)) << "the dot is round";
}

TEST_F(DrawClassicTest, ScrollArrowsPointTheirWay) {
  Canvas canvas(16, 16);
  RECT rect{0, 0, 16, 16};
  ASSERT_TRUE(DrawFrameControl(canvas.dc(), &rect, DFC_SCROLL, DFCS_SCROLLDOWN));
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  // A down arrow: rows of ink 7, 5, 3, 1 wide from the top, centred.
  std::vector<int> widths;
  for (int y = 0; y < 16; ++y) {
    // Counts one row at a time and skips columns 0, 1, 14 and 15, where the button's edges run.
    // Rows without ink are dropped, so the list gives the shape of the arrow but not its height on
    // the button.
    const int n = canvas.count(ink, RECT{2, y, 14, y + 1});
    if (n > 0) widths.push_back(n);
  }
  EXPECT_EQ(widths, (std::vector<int>{7, 5, 3, 1}));
  EXPECT_EQ(canvas.at(15, 15), GetSysColor(COLOR_3DDKSHADOW)) << "a raised button";

  Canvas up(16, 16);
  DrawFrameControl(up.dc(), &rect, DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE);
  EXPECT_EQ(up.count(ink, rect), 0) << "a disabled arrow is embossed grey";
  // The same 7 + 5 + 3 + 1 = 16 pixels as the enabled arrow, now in the shadow colour. The area
  // keeps the shadow line of the raised edge out of the count.
  EXPECT_EQ(up.count(GetSysColor(COLOR_BTNSHADOW), RECT{2, 2, 14, 14}), 16);
}

TEST_F(DrawClassicTest, UnknownKindsAndMissingArgumentsFail) {
  Canvas canvas(8, 8);
  RECT rect{0, 0, 8, 8};
  EXPECT_FALSE(DrawFrameControl(canvas.dc(), &rect, 99, 0));
  EXPECT_FALSE(DrawFrameControl(canvas.dc(), nullptr, DFC_BUTTON, 0));
  EXPECT_FALSE(DrawEdge(nullptr, &rect, EDGE_RAISED, BF_RECT));
  EXPECT_FALSE(DrawFocusRect(canvas.dc(), nullptr));
  EXPECT_FALSE(DrawEdge(canvas.dc(), &rect, EDGE_RAISED, BF_DIAGONAL | BF_TOP | BF_RIGHT)) << "no diagonals drawn as sides";
  // All 8 * 8 pixels are still white: a refused call fails before it draws anything, the diagonal
  // request with its two ordinary sides included.
  EXPECT_EQ(canvas.count(kWhite, rect), 64);
}

}  // namespace
