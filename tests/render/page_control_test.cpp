// Document and page control on a bare device: sheets and sides, the per-sheet colour decision,
// paper, trays and copies, and the job session. Every job is read back with the job-stream
// reader.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page/page_control.h"
#include "page_control_fixture.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

using testing::AttrOf;
using testing::Attr;
using testing::Op;
using testing::Ops;
using testing::PageControlTest;
using testing::Tokens;

// ---- Sheets and sides ----

TEST_F(PageControlTest, SecondStartPageWithoutSendPageSucceedsAndWritesNothing) {
  StartDoc();
  ASSERT_TRUE(DrvStartPage(&surface));
  const DWORD held = pdev->spoolBuffer.count;
  const LONG started = pdev->pagesStarted;
  EXPECT_TRUE(DrvStartPage(&surface));
  EXPECT_EQ(pdev->spoolBuffer.count, held);
  EXPECT_EQ(pdev->pagesStarted, started);
  ASSERT_TRUE(DrvSendPage(&surface));
  const xl::Job job = EndJob();
  EXPECT_EQ(Ops(job, Op::BeginPage).size(), 1u);
  EXPECT_EQ(Ops(job, Op::EndPage).size(), 1u);
}

TEST_F(PageControlTest, FourUpSheetsBeginAtPagesOneAndFiveAndEndDocEndsTheHalfSheet) {
  Set(263, 3);
  const xl::Job job = PrintPages(6);
  EXPECT_EQ(Tokens(job, {"BeginPage", "EndPage", "#EndPage(Log)"}),
            (std::vector<std::string>{"BeginPage", "#EndPage(Log)", "#EndPage(Log)", "#EndPage(Log)",
                                      "#EndPage(Log)", "EndPage x1", "BeginPage", "#EndPage(Log)", "#EndPage(Log)",
                                      "EndPage x1"}));
}

TEST_F(PageControlTest, JobSessionOpensWithItsUnitsAndDataSource) {
  Set(1031, 1);
  const xl::Job job = PrintPages(1);
  ASSERT_EQ(Ops(job, Op::BeginSession).size(), 1u);
  const xl::Operation* session = Ops(job, Op::BeginSession)[0];
  EXPECT_EQ(AttrOf(session, Attr::UnitsPerMeasure, 0), Get(20));
  EXPECT_EQ(AttrOf(session, Attr::UnitsPerMeasure, 1), Get(21));
  EXPECT_EQ(AttrOf(session, Attr::Measure), 0);
  EXPECT_EQ(AttrOf(session, Attr::ErrorReport), 3);
  const xl::Operation* source = Ops(job, Op::OpenDataSource).at(0);
  EXPECT_EQ(AttrOf(source, Attr::SourceType), 0);
  EXPECT_EQ(AttrOf(source, Attr::DataOrg), 1);
  EXPECT_EQ(Tokens(job, {"#", "BeginSession", "EndSession", "OpenDataSource", "CloseDataSource"}),
            (std::vector<std::string>{"BeginSession", "OpenDataSource", "#stamp", "#BeginPage", "#TKSR=00",
                                      "#EndPage(Log)", "#EndPage", "CloseDataSource", "#EndSession", "EndSession"}));
  EXPECT_TRUE(job.closed);
  ASSERT_FALSE(job.pjlTrailer.empty());
  EXPECT_EQ(job.pjlTrailer.back(), "@PJL EOJ");
}

struct SheetCase {
  WORD nupCode;
  WORD layout;
  WORD rows;
  WORD columns;
  std::vector<LONG> newSheets;  // pages 1-12 that begin a sheet
};

void PrintTo(const SheetCase& c, std::ostream* os) {
  *os << "code " << c.nupCode << " layout " << c.layout << " grid " << c.rows << "x" << c.columns;
}

class NewSheetTest : public PageControlTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(NewSheetTest, IsNewPhysicalPageFollowsTheCellsOfASheet) {
  const SheetCase& c = GetParam();
  Set(263, c.nupCode);
  Set(341, c.layout);
  Set(343, c.rows);
  Set(342, c.columns);
  std::vector<LONG> starts;
  for (LONG n = 1; n <= 12; ++n) {
    if (IsNewPhysicalPage(pdev, n)) starts.push_back(n);
  }
  EXPECT_EQ(starts, c.newSheets);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, NewSheetTest,
    ::testing::Values(SheetCase{0, 0, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                      SheetCase{1, 0, 1, 1, {1, 3, 5, 7, 9, 11}}, SheetCase{2, 0, 1, 1, {1, 3, 5, 7, 9, 11}},
                      SheetCase{3, 0, 1, 1, {1, 5, 9}}, SheetCase{6, 0, 1, 1, {1, 5, 9}},
                      SheetCase{7, 0, 1, 1, {1, 9}}, SheetCase{10, 0, 1, 1, {1, 9}}, SheetCase{11, 0, 1, 1, {1}},
                      SheetCase{18, 0, 1, 1, {1}}, SheetCase{19, 0, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                      // Columns x rows: the grid decides when no N-up code does.
                      SheetCase{0, 1, 2, 3, {1, 7}}, SheetCase{0, 1, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                      SheetCase{0, 0, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                      SheetCase{3, 1, 3, 3, {1, 5, 9}}));

struct PerSheetCase {
  WORD nupCode;
  WORD duplex;
  DWORD pages;
};

void PrintTo(const PerSheetCase& c, std::ostream* os) { *os << "code " << c.nupCode << " duplex " << c.duplex; }

class PagesPerSheetTest : public PageControlTest, public ::testing::WithParamInterface<PerSheetCase> {};

TEST_P(PagesPerSheetTest, CountsBothSidesInDuplex) {
  Set(263, GetParam().nupCode);
  Set(16, GetParam().duplex);
  EXPECT_EQ(PagesPerSheet(pdev), GetParam().pages);
}

INSTANTIATE_TEST_SUITE_P(Codes, PagesPerSheetTest,
                         ::testing::Values(PerSheetCase{0, 1, 1}, PerSheetCase{1, 1, 2}, PerSheetCase{2, 1, 2},
                                           PerSheetCase{3, 1, 4}, PerSheetCase{6, 1, 4}, PerSheetCase{7, 1, 8},
                                           PerSheetCase{14, 1, 16}, PerSheetCase{15, 1, 32}, PerSheetCase{18, 1, 32},
                                           PerSheetCase{19, 1, 1}, PerSheetCase{0, 2, 2}, PerSheetCase{3, 3, 8},
                                           PerSheetCase{15, 2, 64}));

struct SideCase {
  WORD duplex;
  std::vector<DWORD> backFlags;  // page marks of four pages
  WORD sideAfter;                // the side counter after four pages
  double duplexMode;             // -1: none
  std::vector<double> sides;     // DuplexPageSide of each BeginPage
};

void PrintTo(const SideCase& c, std::ostream* os) { *os << "duplex " << c.duplex; }

class SideTest : public PageControlTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SideTest, SideCounterPageMarksAndBeginPageAttributes) {
  const SideCase& c = GetParam();
  Set(16, c.duplex);
  Set(265, 15);  // the face-up tray: the driver spools and reverses the pages, so pages are marked
  StartDoc();
  for (int page = 0; page < 4; ++page) Page();
  ASSERT_NE(pdev->jobSpool.spoolFile, nullptr);
  ASSERT_EQ(pdev->jobSpool.markCount, 4u);
  std::vector<DWORD> flags;
  for (DWORD i = 0; i < 4; ++i) flags.push_back(pdev->jobSpool.marks[i].second);
  EXPECT_EQ(flags, c.backFlags);
  EXPECT_EQ(pdev->physicalPage, c.sideAfter);
  const xl::Job job = EndJob();
  const auto pages = Ops(job, Op::BeginPage);
  ASSERT_EQ(pages.size(), 4u);
  std::vector<double> sides;
  for (const auto* page : pages) {
    EXPECT_EQ(AttrOf(page, Attr::DuplexPageMode), c.duplexMode);
    EXPECT_EQ(AttrOf(page, Attr::SimplexPageMode), c.duplexMode < 0 ? 0 : -1);
    sides.push_back(AttrOf(page, Attr::DuplexPageSide));
  }
  EXPECT_EQ(sides, c.sides);
  EXPECT_EQ(TempFileCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Duplex, SideTest,
                         ::testing::Values(SideCase{1, {0, 0, 0, 0}, 1, -1, {-1, -1, -1, -1}},
                                           // Replayed in reverse sheet order: sheets 2 then 1, front first.
                                           SideCase{2, {0, 1, 0, 1}, 5, 1, {0, 1, 0, 1}},
                                           SideCase{3, {0, 1, 0, 1}, 5, 0, {0, 1, 0, 1}}));

TEST_F(PageControlTest, ANewPaperSourceIsTakenAndStartsOnAFrontSide) {
  Set(16, 2);
  StartDoc();
  Page();
  EXPECT_EQ(Get(264), Get(13));
  EXPECT_EQ(pdev->physicalPage, 2);
  // The application picks tray 2 for the next page: it cannot go on the back of the first sheet.
  Set(13, 2);
  Page();
  EXPECT_EQ(Get(264), 2u);
  EXPECT_EQ(pdev->physicalPage, 4);
  const xl::Job job = EndJob();
  const auto pages = Ops(job, Op::BeginPage);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(AttrOf(pages[0], Attr::DuplexPageSide), 0);
  EXPECT_EQ(AttrOf(pages[1], Attr::DuplexPageSide), 0);
  EXPECT_EQ(AttrOf(pages[1], Attr::MediaSource), 4);  // the device code of tray 2
}

struct MediaCase {
  WORD paper;
  WORD source;
  WORD tray;
  double mediaSize;   // -1: custom
  double customWidth;  // millimetres, when custom
  double mediaSource;
  double destination;
};

void PrintTo(const MediaCase& c, std::ostream* os) {
  *os << "paper " << c.paper << " source " << c.source << " tray " << c.tray;
}

class MediaTest : public PageControlTest, public ::testing::WithParamInterface<MediaCase> {};

TEST_P(MediaTest, BeginPageCarriesTheModelsDeviceCodes) {
  const MediaCase& c = GetParam();
  UseOutputPaper(c.paper);
  Set(13, c.source);
  Set(264, c.source);
  Set(265, c.tray);
  const xl::Job job = PrintPages(1);
  const auto pages = Ops(job, Op::BeginPage);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(AttrOf(pages[0], Attr::Orientation), 0);
  EXPECT_EQ(AttrOf(pages[0], Attr::MediaSize), c.mediaSize);
  if (c.mediaSize < 0) {
    EXPECT_NEAR(AttrOf(pages[0], Attr::CustomMediaSize, 0), c.customWidth, 0.01);
    EXPECT_EQ(AttrOf(pages[0], Attr::CustomMediaSizeUnits), 1);
  } else {
    EXPECT_EQ(AttrOf(pages[0], Attr::CustomMediaSize), -1);
  }
  EXPECT_EQ(AttrOf(pages[0], Attr::MediaSource), c.mediaSource);
  EXPECT_EQ(AttrOf(pages[0], Attr::MediaDestination), c.destination);
  EXPECT_EQ(pages[0]->find(Attr::MediaType), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Papers, MediaTest,
                         ::testing::Values(MediaCase{9, 7, 1, 2, 0, 0, 1}, MediaCase{1, 1, 27, 0, 0, 3, 3},
                                           // No size code of its own: sent by its size.
                                           MediaCase{20, 4, 1, -1, 104.7, 2, 1},
                                           // A paper with a size range.
                                           MediaCase{262, 2, 15, -1, 76.2, 4, 2}));

// ---- Colour of a sheet ----

struct ColorCase {
  const char* name;
  DWORD judgment;
  WORD colorMode;
  DWORD overrideActive;
  DWORD overrideMode;
  bool colourDrawn;
  bool captured;              // the sheet is held back while it is drawn
  const char* classComment;   // the TKPC comment, or empty
};

void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }

class ColorTest : public PageControlTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(ColorTest, SheetClassAndItsCapture) {
  const ColorCase& c = GetParam();
  Set(478, c.judgment);
  Set(275, c.colorMode);
  pdev->escapeState.colorOverrideActive = c.overrideActive;
  pdev->escapeState.colorOverrideMode = c.overrideMode;
  StartDoc();
  Page([&] {
    EXPECT_EQ(pdev->segments.recording != 0, c.captured);
    ASSERT_EQ(XlComment(pdev, "black text"), 0);
    if (c.colourDrawn) {
      // What a drawing stage does when it meets colour on a sheet in detection.
      DecidePageColorMode(pdev, 0);
      if (pdev->pageColorState == kPageColorDetect && pdev->pageColorMet == 0) {
        pdev->pageColorMet = 1;
        ASSERT_EQ(CommitDeferredPage(pdev), 1);
      }
      ASSERT_EQ(XlComment(pdev, "red text"), 0);
    }
  });
  const xl::Job job = EndJob();
  std::vector<std::string> expected{"#BeginPage"};
  if (*c.classComment != 0) expected.push_back(std::string("#") + c.classComment);
  expected.insert(expected.end(), {"BeginPage", "#black text"});
  if (c.colourDrawn) expected.push_back("#red text");
  expected.insert(expected.end(), {"#EndPage(Log)", "#EndPage", "EndPage x1"});
  EXPECT_EQ(Tokens(job, {"#BeginPage", "#TKPC", "BeginPage", "#black", "#red", "#EndPage", "EndPage"}), expected);
  EXPECT_EQ(pdev->segments.segmentFile, nullptr);
  EXPECT_EQ(TempFileCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Judgment, ColorTest,
    ::testing::Values(ColorCase{"JudgmentOff", 0, 2, 0, 0, false, false, ""},
                      ColorCase{"JudgmentOffColour", 0, 2, 0, 0, true, false, ""},
                      ColorCase{"Grayscale", 1, 1, 0, 0, false, false, ""},
                      // Colour mode 2: BeginPage waits for the sheet's end, after TKPC=01.
                      ColorCase{"ColourNoneMet", 1, 2, 0, 0, false, true, "TKPC=01"},
                      ColorCase{"ColourMet", 1, 2, 0, 0, true, true, "TKPC=03"},
                      ColorCase{"OverrideColour", 1, 1, 1, 0, false, false, "TKPC=02"},
                      ColorCase{"OverrideMono", 1, 2, 1, 1, false, false, "TKPC=01"},
                      ColorCase{"OverrideDetect", 1, 1, 1, 5, false, true, "TKPC=01"}),
    [](const ::testing::TestParamInfo<ColorCase>& info) { return info.param.name; });

TEST_F(PageControlTest, ColourMetOnTheSecondPageOfATwoUpSheetCommitsOnce) {
  Set(263, 1);
  Set(478, 1);
  Set(275, 2);
  StartDoc();
  Page([&] { ASSERT_EQ(XlComment(pdev, "left"), 0); });
  Page([&] {
    pdev->pageColorMet = 1;
    ASSERT_EQ(CommitDeferredPage(pdev), 1);
    ASSERT_EQ(XlComment(pdev, "right"), 0);
  });
  const xl::Job job = EndJob();
  EXPECT_EQ(Tokens(job, {"#TKPC", "BeginPage", "#left", "#right", "EndPage"}),
            (std::vector<std::string>{"#TKPC=03", "BeginPage", "#left", "#right", "EndPage x1"}));
}

// ---- Copies ----

struct CopiesCase {
  DWORD collate;
  std::size_t sheets;
  int pageCopies;
};

void PrintTo(const CopiesCase& c, std::ostream* os) { *os << "collate " << c.collate; }

class CopiesTest : public PageControlTest, public ::testing::WithParamInterface<CopiesCase> {};

// The job's copies (setting 12) and the device's (changed by SETCOPYCOUNT) differ: the driver
// repeats the job by the first, the printer repeats each sheet by the second.
TEST_P(CopiesTest, CollatedCopiesAreRepeatedByTheDriver) {
  Set(334, GetParam().collate);
  Set(12, 3);
  pdev->copies = 2;
  const xl::Job job = PrintPages(2);
  const auto ends = Ops(job, Op::EndPage);
  EXPECT_EQ(ends.size(), GetParam().sheets);
  for (const auto* end : ends) EXPECT_EQ(AttrOf(end, Attr::PageCopies), GetParam().pageCopies);
  EXPECT_EQ(Ops(job, Op::BeginSession).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Collation, CopiesTest,
                         ::testing::Values(CopiesCase{0, 2, 2}, CopiesCase{1, 6, 1}));

// dmDuplex values other than simplex count sheet sides as duplex does, the way the replay of a
// reversed job reads the page marks.
TEST_F(PageControlTest, EveryDuplexValueButSimplexCountsSides) {
  Set(16, 0);
  Set(265, 15);  // spooled, so that the pages are marked
  StartDoc();
  Page();
  Page();
  EXPECT_EQ(pdev->physicalPage, 3);
  ASSERT_EQ(pdev->jobSpool.markCount, 2u);
  EXPECT_EQ(pdev->jobSpool.marks[0].second, 0u);
  EXPECT_EQ(pdev->jobSpool.marks[1].second, 1u);
  EXPECT_EQ(Ops(EndJob(), Op::BeginPage).size(), 2u);
}

// ---- Document start ----

TEST_F(PageControlTest, StartDocCopiesTheNameAndAContinuedJobKeepsItsCounters) {
  StartDoc();
  ASSERT_NE(pdev->documentName, nullptr);
  EXPECT_EQ(std::u16string(pdev->documentName), document);
  EXPECT_NE(pdev->documentName, document.data());
  EXPECT_EQ(pdev->jobId, 7u);
  Page();
  Page();
  pdev->flags |= kResetCarried;
  std::u16string other = u"Other";
  ASSERT_TRUE(DrvStartDoc(&surface, other.data(), 9));
  EXPECT_EQ(pdev->pagesStarted, 2);
  EXPECT_EQ(std::u16string(pdev->documentName), document);
  EXPECT_EQ(pdev->jobId, 9u);
  EXPECT_NE(pdev->flags & kSessionOpen, 0u);
  Page();
  EXPECT_EQ(pdev->flags & kResetCarried, 0u);
  const xl::Job job = EndJob();
  EXPECT_EQ(Ops(job, Op::BeginPage).size(), 3u);
  EXPECT_EQ(pdev->flags & (kStartDocSeen | kSessionOpen | kPageOpen), 0u);
}

TEST_F(PageControlTest, FirstPageFixesTheSheetOrientationAndGivesTheBannerItsOwnPaper) {
  Set(335, 2);
  Set(414, 1);
  StartDoc();
  Page();
  EXPECT_EQ(pdev->jobOrientation, 2);
  ASSERT_NE(pdev->bannerPaper.paperNode, nullptr);
  EXPECT_NE(pdev->bannerPaper.paperNode, pdev->outputPaper.paperNode);  // freed apart
  EXPECT_EQ(pdev->bannerPaper.paperNode->id, pdev->outputPaper.paperNode->id);
  EXPECT_EQ(pdev->bannerPaper.paperWidth, pdev->outputPaper.paperWidth);
  EndJob();
}

TEST_F(PageControlTest, NullSurfaceAndDamagedDeviceAreRefused) {
  EXPECT_FALSE(DrvStartDoc(nullptr, nullptr, 1));
  EXPECT_FALSE(DrvStartPage(nullptr));
  EXPECT_FALSE(DrvSendPage(nullptr));
  EXPECT_FALSE(DrvEndDoc(nullptr, 0));
  pdev->signatureEnd = 0;
  SetLastError(0);
  EXPECT_FALSE(DrvStartDoc(&surface, nullptr, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(DrvStartPage(&surface));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(DrvSendPage(&surface));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(DrvEndDoc(&surface, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  pdev->signatureEnd = kRenderPdevSignature;
  EXPECT_EQ(pdev->flags, 0u);
}

}  // namespace
}  // namespace lumo::render
