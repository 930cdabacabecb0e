// Whole jobs with a stamp: the interface library draws the job's stamp at the end of every page
// through DrvDocumentEvent while the renderer's overlay flag is up. Each job is read back with
// the job-stream reader; the stamp's glyph outlines are held against FreeType's own reading of
// the font file.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include "font_file_fixture.h"
#include "painted_paths.h"
#include "printer_install.h"
#include "lumo/core/settings.h"
#include "print_job_fixture.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"

namespace lumo::render::testing {
namespace {

using lumo::testing::PrintJobTest;
using xl::Attr;
using xl::Op;

constexpr int kOverlayMode = 24579;
constexpr double kPi = 3.14159265358979323846;

using lumo::testing::Centroid;
using lumo::testing::PaintedPages;
using lumo::testing::PaintedPath;
using lumo::testing::Reach;
using Point = lumo::testing::PathPoint;

// FreeType's reading of the text in a font file: its contours, and its ink's width along the
// baseline at an em of `em` pixels.
struct TextFacts {
  int contours = 0;
  double inkWidth = 0;
};

TextFacts ReadText(const char* fontFile, const std::u16string& text, double em) {
  TextFacts facts;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return facts;
  if (FT_New_Face(library, fontFile, 0, &face) == 0) {
    const double scale = em / face->units_per_EM;
    double pen = 0, left = 1e18, right = -1e18;
    for (char16_t c : text) {
      if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE) != 0) continue;
      const FT_Outline& outline = face->glyph->outline;
      facts.contours += outline.n_contours;
      for (int i = 0; i < outline.n_points; ++i) {
        left = std::min(left, pen + outline.points[i].x * scale);
        right = std::max(right, pen + outline.points[i].x * scale);
      }
      pen += face->glyph->metrics.horiAdvance * scale;
    }
    facts.inkWidth = right - left;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return facts;
}

class StampJobTest : public PrintJobTest {
 protected:
  void SetText(WORD id, const std::u16string& text) {
    const WCHAR* address = text.c_str();
    ASSERT_EQ(core::SetSetting(id, Devmode(), nullptr, core::kSettingText, static_cast<LONG>(2 * text.size() + 2),
                               &address),
              0);
  }

  // A 48-point red stamp at 45 degrees in a square frame, centred.
  void SetStamp(const std::u16string& text) {
    ASSERT_NO_FATAL_FAILURE(SetText(358, text));
    ASSERT_NO_FATAL_FAILURE(SetText(360, u"Arial"));
    SetAll({{361, 480}, {362, 0}, {363, 45}, {369, 0x0000FF}, {355, 2}, {364, 0}, {365, 0}, {404, 0}, {367, 0},
            {359, 0}});
  }

  // Prints `pages` pages, each with a small blue square of the application's own, and asks the
  // renderer for its overlay flag after every page.
  std::vector<DWORD> PrintPagesAskingOverlay(int pages, const char16_t* printer = nullptr) {
    std::vector<DWORD> flags;
    HDC dc = printer == nullptr ? CreateDc() : CreateDCW(u"WINSPOOL", printer, nullptr, Devmode());
    EXPECT_NE(dc, nullptr);
    if (dc == nullptr) return flags;
    EXPECT_GT(StartDocument(dc), 0);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    for (int page = 0; page < pages; ++page) {
      EXPECT_GT(StartPage(dc), 0);
      HGDIOBJ old = SelectObject(dc, blue);
      Rectangle(dc, 100, 100, 300, 300);
      SelectObject(dc, old);
      EXPECT_GT(EndPage(dc), 0);
      DWORD flag = 0xFFFF;
      ExtEscape(dc, kOverlayMode, 0, nullptr, sizeof flag, reinterpret_cast<LPSTR>(&flag));
      flags.push_back(flag);
    }
    DeleteObject(blue);
    EXPECT_GT(EndDoc(dc), 0);
    pageSize_ = {GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    DeleteDC(dc);
    return flags;
  }

  // The paths a page painted after the application's own square.
  static std::vector<PaintedPath> StampPaths(const std::vector<PaintedPath>& page) {
    return page.size() <= 1 ? std::vector<PaintedPath>{} : std::vector<PaintedPath>(page.begin() + 1, page.end());
  }

  // The job at a port, page by page.
  std::vector<std::vector<PaintedPath>> Pages(const char16_t* port = lumo::testing::kJobPort) {
    const xl::Job job = lumo::testing::ReadCheckedJob(lumo::testing::ReadRootFile(port));
    jobText_ = xl::FormatJob(job);
    return PaintedPages(job);
  }

  SIZE pageSize_{0, 0};
  std::string jobText_;  // the decoded job, for failure messages
};

TEST_F(StampJobTest, TheStampIsTheTextsOutlinesTurnedAndFramedOnEveryPage) {
  ASSERT_NO_FATAL_FAILURE(SetStamp(u"CONFIDENTIAL"));
  EXPECT_EQ(PrintPagesAskingOverlay(3), (std::vector<DWORD>{0, 0, 0}));
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 3u);
  // 48 points at 600 dpi: an em of 400 pixels; the frame's pen is 6 % of it.
  const TextFacts facts = ReadText(kLiberationSans, u"CONFIDENTIAL", 400);
  ASSERT_GT(facts.contours, 0);
  for (const auto& page : pages) {
    const auto stamp = StampPaths(page);
    ASSERT_EQ(stamp.size(), 2u) << "the text, then its frame\n" << jobText_;
    const PaintedPath& text = stamp[0];
    EXPECT_EQ(text.brushRgb, (std::vector<double>{255, 0, 0}));
    EXPECT_EQ(static_cast<int>(text.figures.size()), facts.contours);
    // Along the baseline, turned 45 degrees counter-clockwise (device y grows downward), the ink
    // is as wide as FreeType's; across it, less than an em.
    const double c = std::cos(kPi / 4), s = std::sin(kPi / 4);
    const auto along = Reach(text.AllPoints(), c, -s);
    const auto across = Reach(text.AllPoints(), s, c);
    EXPECT_NEAR(along.second - along.first, facts.inkWidth, 0.02 * facts.inkWidth);
    EXPECT_LT(across.second - across.first, 400);
    const PaintedPath& frame = stamp[1];
    EXPECT_TRUE(frame.brushNull);
    EXPECT_EQ(frame.penRgb, (std::vector<double>{255, 0, 0}));
    EXPECT_EQ(frame.penWidth, 24);
    const std::vector<Point> corners = frame.AllPoints();
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_NEAR(std::atan2(-(corners[1].y - corners[0].y), corners[1].x - corners[0].x), kPi / 4, 0.01);
    const Point centre = Centroid(corners);
    EXPECT_NEAR(centre.x, pageSize_.cx / 2, 1.5);
    EXPECT_NEAR(centre.y, pageSize_.cy / 2, 1.5);
  }
}

TEST_F(StampJobTest, OffsetsMoveTheStampInTenthsOfAMillimetre) {
  ASSERT_NO_FATAL_FAILURE(SetStamp(u"MOVED"));
  Set(364, 10);
  Set(365, 10);
  PrintPagesAskingOverlay(1);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const auto stamp = StampPaths(pages[0]);
  ASSERT_EQ(stamp.size(), 2u) << jobText_;
  // 1 mm at 600 dpi: (600 x 10 + 127) / 254 = 24 to the right, (127 - 6000) / 254 = -23 up.
  const Point centre = Centroid(stamp[1].AllPoints());
  EXPECT_NEAR(centre.x, pageSize_.cx / 2 + 24, 1.5);
  EXPECT_NEAR(centre.y, pageSize_.cy / 2 - 23, 1.5);
}

TEST_F(StampJobTest, FirstPageOnlyStampsTheFirstPage) {
  ASSERT_NO_FATAL_FAILURE(SetStamp(u"FIRST"));
  Set(359, 1);
  PrintPagesAskingOverlay(3);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(StampPaths(pages[0]).size(), 2u);
  EXPECT_TRUE(StampPaths(pages[1]).empty());
  EXPECT_TRUE(StampPaths(pages[2]).empty());
}

TEST_F(StampJobTest, AnEmptyTextDrawsNothingAndStillLowersTheFlag) {
  ASSERT_NO_FATAL_FAILURE(SetStamp(u""));
  EXPECT_EQ(PrintPagesAskingOverlay(2), (std::vector<DWORD>{0, 0}));
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& page : pages) EXPECT_EQ(page.size(), 1u) << "only the application's square\n" << jobText_;
}

TEST_F(StampJobTest, FourCornersPutAStampAgainstEachCorner) {
  ASSERT_NO_FATAL_FAILURE(SetStamp(u"CORNER"));
  Set(404, 1);
  PrintPagesAskingOverlay(1);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const auto stamp = StampPaths(pages[0]);
  ASSERT_EQ(stamp.size(), 8u) << "four texts, each with its frame\n" << jobText_;
  std::vector<Point> frames;
  for (std::size_t i = 1; i < stamp.size(); i += 2) {
    const auto corners = stamp[i].AllPoints();
    frames.insert(frames.end(), corners.begin(), corners.end());
  }
  // Each turned box, frame and pen included, reaches two edges of the printable page; the
  // frame's corners stop short of the box by less than a pen's width.
  const double pen = 24;
  const auto across = Reach(frames, 1, 0);
  const auto down = Reach(frames, 0, 1);
  EXPECT_GE(across.first, 0);
  EXPECT_LE(across.first, pen);
  EXPECT_LE(across.second, pageSize_.cx);
  EXPECT_GE(across.second, pageSize_.cx - pen);
  EXPECT_GE(down.first, 0);
  EXPECT_LE(down.first, pen);
  EXPECT_LE(down.second, pageSize_.cy);
  EXPECT_GE(down.second, pageSize_.cy - pen);
}

TEST_F(StampJobTest, ACircleFrameGoesAroundTheText) {
  ASSERT_NO_FATAL_FAILURE(SetStamp(u"ROUND"));
  Set(355, 1);
  PrintPagesAskingOverlay(1);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const auto stamp = StampPaths(pages[0]);
  ASSERT_EQ(stamp.size(), 2u) << jobText_;
  const auto ring = stamp[1].AllPoints();
  ASSERT_FALSE(ring.empty());
  const auto across = Reach(ring, 1, 0);
  const auto down = Reach(ring, 0, 1);
  // A circle: as wide as it is high, around the page's centre, and wider than the text.
  EXPECT_NEAR(across.second - across.first, down.second - down.first, 2);
  EXPECT_NEAR((across.first + across.second) / 2, pageSize_.cx / 2, 2);
  EXPECT_NEAR((down.first + down.second) / 2, pageSize_.cy / 2, 2);
  const auto text = Reach(stamp[0].AllPoints(), 1, 0);
  EXPECT_GT(across.second - across.first, text.second - text.first);
}

// The job's own colour mode decides the grey, not a property sheet this process never showed:
// red in a grayscale job is ((255 + 0) x 85 + 0 x 86) >> 8 = 84.
TEST_F(StampJobTest, AGrayscaleJobPrintsTheStampInTheStampsOwnGray) {
  ASSERT_NO_FATAL_FAILURE(SetStamp(u"GRAY"));
  Set(275, 1);
  PrintPagesAskingOverlay(1);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const auto stamp = StampPaths(pages[0]);
  ASSERT_EQ(stamp.size(), 2u) << jobText_;
  EXPECT_EQ(stamp[0].brushGray, 84) << "red would have been sent as the renderer's gray of red";
}

// A see-through stamp left to the renderer (setting 479 off) is filled with the renderer's dot
// pattern, which it uses only while the overlay flag is up: the application's square on the next
// page is solid again.
TEST_F(StampJobTest, ASeeThroughStampIsPatternedOnlyInsideTheOverlay) {
  ASSERT_NO_FATAL_FAILURE(SetStamp(u"THROUGH"));
  Set(367, 1);
  EXPECT_EQ(PrintPagesAskingOverlay(2), (std::vector<DWORD>{0, 0}));
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& page : pages) {
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].brushRgb, (std::vector<double>{0, 0, 255})) << "the application's square";
    EXPECT_FALSE(page[0].brushPattern);
    EXPECT_TRUE(page[1].brushPattern) << "the stamp's text";
  }
}

// The escape shim: the renderer whose answer to GETJOBDEVMODE fails, as "fail" (no answer),
// "refused" (a whole DEVMODE written, but failure answered) or "damaged" (an answer whose header
// is not this driver's).
constexpr char16_t kShimPrinter[] = u"Escape Shim Printer";
constexpr char16_t kShimPort[] = u"C:\\out\\shim.pxl";

void InstallShimPrinter() {
  WCHAR directory[MAX_PATH] = {};
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                         &needed));
  const std::vector<std::uint8_t> shim = [] {
    std::ifstream in(LUMO_ESCAPE_SHIM, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  ASSERT_FALSE(shim.empty());
  lumo::testing::WriteRootFile(std::u16string(directory) + u"\\ESCSHIM.DLL", shim);
  HANDLE added = lumo::testing::AddTestPrinter(
      {.driverName = u"Lumo Escape Shim",
       .driverFile = u"ESCSHIM.DLL",
       .dataFile = u"SAMPLE.DDD",
       .configFile = u"LUMOUI.DLL",
       .dependents = std::u16string(u"SAMPLE_F.DDD") + u'\0' + u"LUMORES.DLL" + u'\0' + u'\0',
       .printerName = kShimPrinter,
       .port = kShimPort});
  ASSERT_NE(added, nullptr) << GetLastError();
  ClosePrinter(added);
}

struct ShimCase {
  const char* failure;
  std::size_t paths;  // what each page paints
};

void PrintTo(const ShimCase& c, std::ostream* os) { *os << c.failure; }

class FailingDevmodeTest : public StampJobTest, public ::testing::WithParamInterface<ShimCase> {};

// Without the job's DEVMODE there is no stamp to draw: nothing is drawn from a DEVMODE that did
// not come whole, and the flag still comes down after every page. Through the same shim with no
// failure, the stamp prints.
TEST_P(FailingDevmodeTest, NothingIsDrawnAndTheFlagComesDown) {
  ASSERT_NO_FATAL_FAILURE(InstallShimPrinter());
  std::ofstream(std::string(LumoGetRoot()) + "/escape_shim") << GetParam().failure;
  ASSERT_NO_FATAL_FAILURE(SetStamp(u"NOT DRAWN"));
  EXPECT_EQ(PrintPagesAskingOverlay(2, kShimPrinter), (std::vector<DWORD>{0, 0}));
  const auto pages = Pages(kShimPort);
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& page : pages) EXPECT_EQ(page.size(), GetParam().paths) << "the application's square first\n" << jobText_;
}

INSTANTIATE_TEST_SUITE_P(Answers, FailingDevmodeTest,
                         ::testing::Values(ShimCase{"none", 3}, ShimCase{"fail", 1}, ShimCase{"refused", 1},
                                           ShimCase{"damaged", 1}),
                         [](const auto& info) { return std::string(info.param.failure); });

}  // namespace
}  // namespace lumo::render::testing
