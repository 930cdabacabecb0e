// Document and page control on a bare device: sheets and sides, the per-sheet colour decision,
// copies, the job session and the clean-up of a job that ends badly. Every job is read back
// with the job-stream reader.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/ddi_functions.h"
#include "lumo/core/doc_monitor.h"
#include "lumo/core/model_db.h"
#include "sink/output_sink.h"
#include "page/page_control.h"
#include "device/pdev_access.h"
#include "render_fixture.h"
#include "win32/kernel.h"
#include "win32/registry.h"
#include "win32/spooler.h"
#include "win32/testing.h"
#include "xl_stream_reader.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

namespace fs = std::filesystem;
using xl::Attr;
using xl::Op;

// A readable token per operator: comments by their text (a time stamp prefix dropped), pages
// and sessions by name, EndPage with its copies.
std::string Token(const xl::Operation& op) {
  if (op.tag == static_cast<std::uint8_t>(Op::Comment)) {
    const xl::Attribute* data = op.find(Attr::CommentData);
    std::string text = data != nullptr ? data->value.text() : "";
    if (!text.empty() && text[0] == '[') {
      const auto close = text.find(']');
      text = close == std::string::npos ? text : text.substr(close + 1);
      if (text.empty()) text = "stamp";
    }
    return "#" + text;
  }
  if (op.tag == static_cast<std::uint8_t>(Op::EndPage)) {
    const xl::Attribute* copies = op.find(Attr::PageCopies);
    return "EndPage x" + std::to_string(copies != nullptr ? static_cast<int>(copies->value.at(0)) : -1);
  }
  return std::string(op.name());
}

std::vector<std::string> Tokens(const xl::Job& job, const std::vector<std::string>& keep) {
  std::vector<std::string> out;
  for (const auto& op : job.operations) {
    std::string token = Token(op);
    for (const auto& prefix : keep) {
      if (token.rfind(prefix, 0) == 0) {
        out.push_back(token);
        break;
      }
    }
  }
  return out;
}

std::vector<const xl::Operation*> Ops(const xl::Job& job, Op tag) {
  std::vector<const xl::Operation*> out;
  for (const auto& op : job.operations) {
    if (op.tag == static_cast<std::uint8_t>(tag)) out.push_back(&op);
  }
  return out;
}

// A value of an attribute of an operator, or -1 when the operator has no such attribute.
double AttrOf(const xl::Operation* op, Attr id, std::size_t element = 0) {
  const xl::Attribute* attribute = op->find(id);
  return attribute != nullptr ? attribute->value.at(element) : -1.0;
}

// The bare device of the renderer's unit tests, with the model database open, A4 as output
// paper and one page per sheet.
class PageControlTest : public testing::BarePdevTest {
 protected:
  void SetUp() override {
    BarePdevTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(OpenModel());
    ASSERT_NO_FATAL_FAILURE(UseOutputPaper(9));
    Set(263, 0);  // one page per sheet
    Set(478, 0);  // no colour judgment
    surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
  }

  void TearDown() override {
    LumoSpoolerFailWriteAfter(-1);
    LumoSpoolerShortWrite(0);
    if (pdev != nullptr) {
      SpoolEndJob(pdev);
      if (pdev->outputPaper.paperNode != nullptr) core::FreeModelDbNode(&pdev->outputPaper.paperNode, -1);
      if (pdev->bannerPaper.paperNode != nullptr) core::FreeModelDbNode(&pdev->bannerPaper.paperNode, -1);
      if (pdev->modelMain != nullptr) core::CloseModelDbFiles(pdev->modelMain, pdev->modelLinked);
    }
    BarePdevTest::TearDown();
  }

  static std::u16string DriverDirectory() {
    WCHAR directory[MAX_PATH] = {};
    DWORD needed = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed);
    return directory;
  }

  void OpenModel() {
    pdev->modelMain =
        static_cast<core::ModelDbReader*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof(core::ModelDbReader)));
    pdev->modelLinked =
        static_cast<core::ModelDbReader*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof(core::ModelDbReader)));
    ASSERT_NE(pdev->modelMain, nullptr);
    ASSERT_NE(pdev->modelLinked, nullptr);
    const std::u16string path = DriverDirectory() + u"\\SAMPLE.DDD";
    ASSERT_EQ(core::OpenModelDbFiles(path.c_str(), pdev->modelMain, pdev->modelLinked), core::kModelDbOk);
  }

  // The output paper: the model's paper `id` at its minimum size.
  void UseOutputPaper(WORD id) {
    if (pdev->outputPaper.paperNode != nullptr) core::FreeModelDbNode(&pdev->outputPaper.paperNode, -1);
    WORD kind = 0;
    core::ModelDbNode* node = nullptr;
    ASSERT_EQ(core::ReadSettingItem(1, pdev->modelMain, pdev->modelLinked, core::kListPapers, &id, &kind, &node),
              core::kModelDbOk);
    auto* paper = core::NodeAs<core::PaperNode>(node, core::kNodePaper);
    ASSERT_NE(paper, nullptr);
    pdev->outputPaper.paperWidth = MicronsToUnits(paper->sizeMin.first * 100u);
    pdev->outputPaper.paperLength = MicronsToUnits(paper->sizeMin.second * 100u);
    pdev->outputPaper.paperNode = node;
  }

  void StartDoc() { ASSERT_TRUE(DrvStartDoc(&surface, document.data(), 7)); }

  void Page(const std::function<void()>& draw = {}) {
    ASSERT_TRUE(DrvStartPage(&surface));
    if (draw) draw();
    ASSERT_TRUE(DrvSendPage(&surface));
  }

  // Ends the document and reads the job that reached the port.
  xl::Job EndJob(FLONG flags = 0) {
    EXPECT_TRUE(DrvEndDoc(&surface, flags));
    return Read(Finish());
  }

  static xl::Job Read(const std::vector<std::uint8_t>& bytes) {
    xl::ReadResult result = xl::ReadAndCheckJob(bytes);
    EXPECT_FALSE(result.error.has_value()) << "offset " << result.error->offset << ": " << result.error->reason
                                           << "\n"
                                           << xl::FormatJob(result.job);
    return result.job;
  }

  xl::Job PrintPages(int pages) {
    StartDoc();
    for (int page = 0; page < pages; ++page) Page();
    return EndJob();
  }

  // The temporary files of the job spool and the page capture in the temp directory.
  static int TempFileCount() {
    WCHAR temp[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    EXPECT_GT(length, 0u);
    char host[4096] = {};
    const DWORD hostLength = LumoHostPath(temp, host, sizeof host);
    if (hostLength == 0 || !fs::exists(host)) return 0;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(host)) {
      if (entry.path().filename().string().rfind("~TK", 0) == 0) ++count;
    }
    return count;
  }

  SURFOBJ surface{};
  std::u16string document = u"Quarterly report";
};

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

TEST_F(PageControlTest, LayoutsNotYetPrintableAreRefusedBeforeAnythingIsWritten) {
  // Repeat, poster and booklet pages would be captured and never played back.
  for (const WORD layout : {2, 3, 4}) {
    Set(341, layout);
    StartDoc();
    SetLastError(0);
    EXPECT_FALSE(DrvStartPage(&surface)) << layout;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED)) << layout;
    EXPECT_EQ(pdev->flags & kSessionOpen, 0u) << layout;
    EXPECT_EQ(pdev->spoolBuffer.count, 0u) << layout;
    EXPECT_EQ(pdev->segments.segmentFile, nullptr) << layout;
  }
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
                         ::testing::Values(MediaCase{9, 7, 1, 26, 0, 0, 1}, MediaCase{1, 1, 27, 2, 0, 3, 3},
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

TEST_P(CopiesTest, CollatedCopiesAreRepeatedByTheDriver) {
  Set(334, GetParam().collate);
  Set(12, 3);
  pdev->copies = 3;
  const xl::Job job = PrintPages(2);
  const auto ends = Ops(job, Op::EndPage);
  EXPECT_EQ(ends.size(), GetParam().sheets);
  for (const auto* end : ends) EXPECT_EQ(AttrOf(end, Attr::PageCopies), GetParam().pageCopies);
  EXPECT_EQ(Ops(job, Op::BeginSession).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Collation, CopiesTest,
                         ::testing::Values(CopiesCase{0, 2, 3}, CopiesCase{1, 6, 1}));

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

TEST_F(PageControlTest, SendPageWithoutAnOpenPageIsRefused) {
  StartDoc();
  EXPECT_FALSE(DrvSendPage(&surface));
  EXPECT_EQ(pdev->pagesStarted, 0);
  EXPECT_EQ(pdev->spoolBuffer.count, 0u);
  EXPECT_TRUE(DrvEndDoc(&surface, 0));
}

// ---- Document end and the monitor job ----

class MonitoredJobTest : public PageControlTest {
 protected:
  void SetUp() override {
    PageControlTest::SetUp();
    if (HasFatalFailure()) return;
    const fs::path program = root() / "drive_c" / "Program Files" / "Vigil";
    fs::create_directories(program);
    std::ofstream(program / "vigil.exe") << "monitor";
    const fs::path built =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib" / "libVglApi.so";
    ASSERT_TRUE(fs::exists(built)) << built << " (build the VglApi target)";
    fs::copy_file(built, program / "libVglApi.so");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvanne\\Hollowmere\\Client\\Vigil", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string exe = "C:\\Program Files\\Vigil\\vigil.exe", library = "VglApi.dll";
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(exe.c_str()),
                   static_cast<DWORD>(exe.size() + 1));
    RegSetValueExA(key, "VglApi", 0, REG_SZ, reinterpret_cast<const BYTE*>(library.c_str()),
                   static_cast<DWORD>(library.size() + 1));
    RegCloseKey(key);
  }

  // What the header of a monitored job does: a monitor job for the device (after the header,
  // which keeps no monitor job when the job asks for none).
  void AttachMonitorJob() {
    char id[core::kVigilJobIdSize] = {};
    HANDLE handle = nullptr;
    ASSERT_EQ(core::CreateVigilJobId(&handle, id, "IP_10.0.0.5", "Quarterly report", "Main tray", "Render Test",
                                     "alice"),
              core::kVigilOk);
    pdev->monitorJob = handle;
  }

  std::string Calls() {
    std::ifstream in(root() / "vigil" / "calls.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  int Count(const std::string& prefix) {
    std::ifstream in(root() / "vigil" / "calls.txt");
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }
};

TEST_F(MonitoredJobTest, APrintedJobRunsItsMonitorJob) {
  StartDoc();
  Page();
  AttachMonitorJob();
  EndJob();
  EXPECT_EQ(pdev->monitorJob, nullptr);
  EXPECT_EQ(Count("exec"), 1) << Calls();
  EXPECT_EQ(core::GetVigilLoadCount(), 0);
}

TEST_F(MonitoredJobTest, AbortDocAfterASuccessfulJobStillEndsTheJobAndReleasesTheMonitorJob) {
  StartDoc();
  Page();
  AttachMonitorJob();
  const xl::Job job = EndJob(ED_ABORTDOC);
  EXPECT_TRUE(job.closed);
  ASSERT_FALSE(job.pjlTrailer.empty());
  EXPECT_EQ(job.pjlTrailer.back(), "@PJL EOJ");
  EXPECT_EQ(Ops(job, Op::EndSession).size(), 1u);
  EXPECT_EQ(pdev->monitorJob, nullptr);
  EXPECT_EQ(Count("exec"), 0);
  EXPECT_EQ(core::GetVigilLoadCount(), 0);
}

// A job whose replay fails at the spooler: the end of the document still deletes the spool
// file, frees the tables and releases the monitor job, and reports the failure.
TEST_F(MonitoredJobTest, FailedEndOfSessionStillCleansUpAndFails) {
  Set(265, 15);  // reversed: the whole job waits in the spool file until the end
  StartDoc();
  // More than the sink holds, so that the replay must reach the spooler before the session ends.
  const std::string text(5000, 'x');
  Page([&] { ASSERT_EQ(XlComment(pdev, text.c_str()), 0); });
  AttachMonitorJob();
  Page();
  ASSERT_NE(pdev->jobSpool.spoolFile, nullptr);
  EXPECT_EQ(TempFileCount(), 1);
  LumoSpoolerFailWriteAfter(0);
  EXPECT_FALSE(DrvEndDoc(&surface, 0));
  EXPECT_TRUE(PdevWriteFailed(pdev));
  EXPECT_EQ(pdev->jobSpool.spoolFile, nullptr);
  EXPECT_EQ(pdev->jobSpool.marks, nullptr);
  EXPECT_EQ(pdev->segments.segmentFile, nullptr);
  EXPECT_EQ(pdev->colorTables.graphicsTransform, nullptr);
  EXPECT_EQ(pdev->colorTables.textMatrix, nullptr);
  EXPECT_EQ(TempFileCount(), 0);
  EXPECT_EQ(pdev->monitorJob, nullptr);
  EXPECT_EQ(Count("exec"), 0);
  EXPECT_EQ(core::GetVigilLoadCount(), 0);
  EXPECT_EQ(pdev->flags & (kStartDocSeen | kSessionOpen | kResetCarried), 0u);
}

// A sheet still held in the capture file when the write fails: that file goes too.
TEST_F(MonitoredJobTest, FailedLastSheetStillDeletesTheCaptureFile) {
  Set(478, 1);
  Set(275, 2);
  Set(263, 1);
  StartDoc();
  Page();
  AttachMonitorJob();
  ASSERT_NE(pdev->segments.segmentFile, nullptr);
  MarkPdevWriteFailed(pdev);
  EXPECT_FALSE(DrvEndDoc(&surface, 0));
  EXPECT_EQ(pdev->segments.segmentFile, nullptr);
  EXPECT_EQ(TempFileCount(), 0);
  EXPECT_EQ(pdev->monitorJob, nullptr);
  EXPECT_EQ(Count("exec"), 0);
  EXPECT_EQ(core::GetVigilLoadCount(), 0);
}

// The sticky write error: whatever step it came from, the job is not reported as printed.
TEST_F(MonitoredJobTest, WriteErrorBeforeTheSessionStillFailsEndDoc) {
  StartDoc();
  AttachMonitorJob();
  MarkPdevWriteFailed(pdev);
  EXPECT_FALSE(DrvStartPage(&surface));
  EXPECT_FALSE(DrvEndDoc(&surface, 0));
  EXPECT_EQ(pdev->monitorJob, nullptr);
  EXPECT_EQ(Count("exec"), 0);
  EXPECT_EQ(core::GetVigilLoadCount(), 0);
}

TEST_F(PageControlTest, AShortWriteDuringThePagesFailsEndDoc) {
  StartDoc();
  Page();
  LumoSpoolerShortWrite(10);
  // More than the buffer holds, so that it reaches the spooler before the end.
  std::vector<BYTE> block(6000, 0x20);
  ASSERT_TRUE(DrvStartPage(&surface));
  EXPECT_EQ(XlPutRaw(pdev, block.data(), static_cast<DWORD>(block.size())), -1);
  EXPECT_FALSE(DrvSendPage(&surface));
  LumoSpoolerShortWrite(0);
  EXPECT_FALSE(DrvEndDoc(&surface, 0));
  EXPECT_EQ(pdev->flags & (kStartDocSeen | kSessionOpen), 0u);
}

}  // namespace
}  // namespace lumo::render
