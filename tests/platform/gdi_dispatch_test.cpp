// Drawing calls on a printer device context reach the test driver's hooked DDI calls with the
// path in 28.4 device units under each mapping mode, the clip's complexity, the brush, the line
// attributes and the mix; a driver that hands a call back gets the engine's own operation.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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

class GdiDispatchTest : public lumo::testing::TestPrinterTest {
 protected:
  void SetUp() override {
    TestPrinterTest::SetUp();
    if (HasFatalFailure()) return;
    dc_ = CreateDCW(u"WINSPOOL", u"Test Printer", nullptr, nullptr);
    ASSERT_NE(dc_, nullptr) << GetLastError();
    DOCINFOW doc{sizeof(DOCINFOW), u"Drawing", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc_, &doc), 0);
    ASSERT_GT(StartPage(dc_), 0);
    fs::remove(root() / "testdriver.log");
  }

  // The one logged call, checked to be one.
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

struct RectangleCase {
  const char* name;
  int mode;
  SIZE windowExt, viewportExt;
  RECT box;
  const char* path;  // in 28.4 device units
};

// The test driver prints at 300 dpi. A rectangle's right and bottom edges lie outside it, so
// its figure runs from the top-left corner to one pixel inside the bottom-right.
const RectangleCase kRectangles[] = {
    {"text", MM_TEXT, {}, {}, {10, 20, 110, 70}, "M(160,320) L(1744,320) L(1744,1104) L(160,1104) Z"},
    // 100 units per inch: 3 pixels a unit, y upwards.
    {"loenglish", MM_LOENGLISH, {}, {}, {10, -20, 110, -70}, "M(480,960) L(5264,960) L(5264,3344) L(480,3344) Z"},
    // 254 units per inch: 254 units are 300 pixels.
    {"lometric", MM_LOMETRIC, {}, {}, {0, 0, 254, -254}, "M(0,0) L(4784,0) L(4784,4784) L(0,4784) Z"},
    {"anisotropic", MM_ANISOTROPIC, {10, 10}, {40, 20}, {1, 1, 11, 11}, "M(64,32) L(688,32) L(688,336) L(64,336) Z"},
};

class DispatchRectangles : public GdiDispatchTest, public ::testing::WithParamInterface<RectangleCase> {};

TEST_P(DispatchRectangles, PathArrivesInDeviceUnits) {
  const RectangleCase& c = GetParam();
  SetMapMode(dc_, c.mode);
  if (c.windowExt.cx != 0) {
    SetWindowExtEx(dc_, c.windowExt.cx, c.windowExt.cy, nullptr);
    SetViewportExtEx(dc_, c.viewportExt.cx, c.viewportExt.cy, nullptr);
  }
  ASSERT_TRUE(Rectangle(dc_, c.box.left, c.box.top, c.box.right, c.box.bottom)) << GetLastError();
  const std::string call = Only();
  EXPECT_TRUE(Has(call, "StrokeAndFillPath " + std::string(c.path) + " |"));
  EXPECT_TRUE(Has(call, "clip=0 "));
  EXPECT_TRUE(Has(call, "mix=0xD0D mode=1"));
}

INSTANTIATE_TEST_SUITE_P(Modes, DispatchRectangles, ::testing::ValuesIn(kRectangles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GdiDispatchTest, LinesKeepSixteenthsOfAPixel) {
  SetMapMode(dc_, MM_ANISOTROPIC);
  SetWindowExtEx(dc_, 2, 2, nullptr);
  SetViewportExtEx(dc_, 3, 3, nullptr);
  MoveToEx(dc_, 1, 1, nullptr);
  ASSERT_TRUE(LineTo(dc_, 3, 2));
  const std::string call = Only();
  // 1.5 and 4.5, 3 device pixels: in sixteenths.
  EXPECT_TRUE(Has(call, "StrokePath M(24,24) L(72,48) |"));
  EXPECT_TRUE(Has(call, "line=0x0 "));  // a cosmetic pen
}

TEST_F(GdiDispatchTest, ClipComplexityFollowsTheClip) {
  ASSERT_TRUE(Rectangle(dc_, 0, 0, 10, 10));
  EXPECT_TRUE(Has(Only(), "clip=0 bounds=0,0,2400,3150"));
  ASSERT_EQ(IntersectClipRect(dc_, 100, 100, 200, 150), SIMPLEREGION);
  ASSERT_TRUE(Rectangle(dc_, 0, 0, 10, 10));
  EXPECT_TRUE(Has(Only(), "clip=1 bounds=100,100,200,150"));
  ASSERT_EQ(ExcludeClipRect(dc_, 120, 110, 130, 120), COMPLEXREGION);
  ASSERT_TRUE(Rectangle(dc_, 0, 0, 10, 10));
  EXPECT_TRUE(Has(Only(), "clip=3 bounds=100,100,200,150 rects=[100,100,200,110][100,110,120,120]"
                          "[130,110,200,120][100,120,200,150]"));
  SelectClipRgn(dc_, nullptr);
  ASSERT_TRUE(Rectangle(dc_, 0, 0, 10, 10));
  EXPECT_TRUE(Has(Only(), "clip=0 "));
}

TEST_F(GdiDispatchTest, ShapesChooseStrokeFillOrBoth) {
  SelectObject(dc_, GetStockObject(NULL_PEN));
  ASSERT_TRUE(Ellipse(dc_, 0, 0, 33, 17));
  std::string call = Only();
  EXPECT_TRUE(Has(call, "FillPath M("));
  EXPECT_TRUE(Has(call, " B("));
  EXPECT_TRUE(Has(call, "ellipse |"));
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  SelectObject(dc_, GetStockObject(NULL_BRUSH));
  const POINT star[] = {{50, 0}, {80, 90}, {5, 35}, {95, 35}, {20, 90}};
  ASSERT_TRUE(Polygon(dc_, star, 5));
  EXPECT_TRUE(Has(Only(), "StrokePath M(800,0) L(1280,1440) L(80,560) L(1520,560) L(320,1440) Z |"));
  SelectObject(dc_, GetStockObject(GRAY_BRUSH));
  SetPolyFillMode(dc_, WINDING);
  ASSERT_TRUE(Polygon(dc_, star, 5));
  EXPECT_TRUE(Has(Only(), "mode=2"));
}

TEST_F(GdiDispatchTest, HatchBrushIsRealisedThroughTheDriver) {
  HBRUSH hatch = CreateHatchBrush(HS_FDIAGONAL, RGB(0, 0, 255));
  SelectObject(dc_, hatch);
  SelectObject(dc_, GetStockObject(NULL_PEN));
  SetBkMode(dc_, TRANSPARENT);
  ASSERT_TRUE(Rectangle(dc_, 0, 0, 50, 50));
  const std::vector<std::string> calls = Drawn();
  ASSERT_EQ(calls.size(), 2u) << ::testing::PrintToString(calls);
  EXPECT_TRUE(Has(calls[0], "RealizeBrush hatch=2"));
  EXPECT_TRUE(Has(calls[1], "FillPath "));
  EXPECT_TRUE(Has(calls[1], "brush=realized"));
  // A transparent background leaves the hatch's gaps alone: R2_NOP in the background half.
  EXPECT_TRUE(Has(calls[1], "mix=0xB0D"));
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  DeleteObject(hatch);
}

TEST_F(GdiDispatchTest, GeometricPenCarriesItsAttributesAndTransform) {
  SetMapMode(dc_, MM_LOENGLISH);
  LOGBRUSH brush{BS_SOLID, RGB(255, 0, 0), 0};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, 10, &brush, 0, nullptr);
  SelectObject(dc_, pen);
  SetROP2(dc_, R2_XORPEN);
  const POINT points[] = {{0, 0}, {100, -100}, {200, 0}};
  ASSERT_TRUE(Polyline(dc_, points, 3));
  const std::string call = Only();
  EXPECT_TRUE(Has(call, "StrokePath M(0,0) L(4800,4800) L(9600,0) |"));
  // The width stays in logical units; the transform takes it to the device.
  EXPECT_TRUE(Has(call, "line=0x1 join=2 cap=2 width=10 styles=0 xform=3,-3"));
  EXPECT_TRUE(Has(call, "mix=0x707"));
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST_F(GdiDispatchTest, PatBltBecomesABitBltWithThePatternRop) {
  SelectObject(dc_, GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(PatBlt(dc_, 10, 20, 30, 40, PATINVERT));
  const std::string call = Only();
  EXPECT_TRUE(Has(call, "BitBlt rect=10,20,40,60 | clip=0"));
  EXPECT_TRUE(Has(call, "rop=0x5A5A"));
}

TEST_F(GdiDispatchTest, PathBracketPaintsTheFiguresInOneCall) {
  ASSERT_TRUE(BeginPath(dc_));
  MoveToEx(dc_, 0, 0, nullptr);
  LineTo(dc_, 10, 0);
  LineTo(dc_, 10, 10);
  ASSERT_TRUE(CloseFigure(dc_));
  ASSERT_TRUE(Rectangle(dc_, 20, 20, 31, 31));
  ASSERT_TRUE(EndPath(dc_));
  EXPECT_TRUE(Drawn().empty());  // nothing reaches the driver inside the bracket
  ASSERT_TRUE(FillPath(dc_));
  EXPECT_TRUE(Has(Only(), "FillPath M(0,0) L(160,0) L(160,160) Z M(320,320) L(480,320) L(480,480) L(320,480) Z |"));
  EXPECT_FALSE(FillPath(dc_));  // the path was used up
}

TEST_F(GdiDispatchTest, DrawingOutsideAPageIsRefused) {
  ASSERT_GT(EndPage(dc_), 0);
  Drawn();
  SetLastError(0);
  EXPECT_FALSE(Rectangle(dc_, 0, 0, 10, 10));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(GdiDispatchTest, HandedBackCallIsDrawnByTheEngineThroughReadBack) {
  // The driver answers FALSE with nothing drawn: the engine reads the pixels back, fills them
  // in software and writes them back.
  std::ofstream(root() / "testdriver.punt") << "";
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc_, red);
  SelectObject(dc_, GetStockObject(NULL_PEN));
  ASSERT_TRUE(Rectangle(dc_, 0, 0, 10, 10)) << GetLastError();
  const std::vector<std::string> calls = Drawn();
  ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(calls);
  EXPECT_TRUE(Has(calls[0], "FillPath "));
  EXPECT_EQ(calls[1], "CopyBits read rect=0,0,11,11 from=0,0");
  EXPECT_EQ(calls[2], "CopyBits write rect=0,0,11,11 pixel=0xFF0000");
  fs::remove(root() / "testdriver.punt");
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST_F(GdiDispatchTest, PatternBrushReachesTheDriverAsASurface) {
  const BYTE rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH pattern = CreatePatternBrush(bits);
  DeleteObject(bits);  // the brush keeps its own copy
  SelectObject(dc_, pattern);
  SelectObject(dc_, GetStockObject(NULL_PEN));
  ASSERT_TRUE(Rectangle(dc_, 0, 0, 20, 20));
  const std::vector<std::string> calls = Drawn();
  ASSERT_EQ(calls.size(), 2u) << ::testing::PrintToString(calls);
  EXPECT_TRUE(Has(calls[0], "RealizeBrush hatch=7 pattern=8x8 format=1"));
  EXPECT_TRUE(Has(calls[1], "brush=realized"));
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  DeleteObject(pattern);
}

}  // namespace
