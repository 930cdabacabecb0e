// Whole jobs through the engine host: the sample printer with the real driver, driven by the
// printer device context calls an application makes, each job read back with the job-stream
// reader.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/devmode.h"
#include "lumo/core/settings.h"
#include "platform_fixture.h"
#include "sample_printer.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"
#include "xl_stream_reader.h"

namespace {

namespace fs = std::filesystem;
using lumo::xl::Attr;
using lumo::xl::Op;

constexpr char16_t kPort[] = u"C:\\out\\job.pxl";

// A setting of a job's DEVMODE by id.
struct SettingValue {
  WORD id;
  DWORD value;
};

class PrintJobTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    lumo::print::SamplePrinterSetup setup;
    setup.port = kPort;
    std::string error;
    ASSERT_TRUE(lumo::print::InstallSamplePrinter(setup, &error)) << error;
    ASSERT_NO_FATAL_FAILURE(LoadDefaultDevmode());
    // One page per sheet unless a test asks for more.
    Set(263, 0);
  }

  void TearDown() override {
    LumoSpoolerFailWriteAfter(-1);
    PlatformTest::TearDown();
  }

  void LoadDefaultDevmode() {
    std::u16string name = lumo::print::kSamplePrinterName;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    ClosePrinter(printer);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    ASSERT_NE(info->pDevMode, nullptr);
    const std::size_t size = info->pDevMode->dmSize + info->pDevMode->dmDriverExtra;
    ASSERT_EQ(size, lumo::core::kDriverDevmodeSize);
    devmode.assign(reinterpret_cast<const BYTE*>(info->pDevMode), reinterpret_cast<const BYTE*>(info->pDevMode) + size);
  }

  DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode.data()); }

  void Set(WORD id, DWORD value) {
    WORD type = 0;
    LONG size = 0;
    ULONG_PTR current = 0;
    ASSERT_EQ(lumo::core::GetSetting(id, Devmode(), nullptr, &type, &size, &current), 0) << id;
    ASSERT_EQ(lumo::core::SetSetting(id, Devmode(), nullptr, type, size, &value), 0) << id;
  }

  void SetAll(const std::vector<SettingValue>& values) {
    for (const auto& v : values) Set(v.id, v.value);
  }

  HDC CreateDc() { return CreateDCW(u"WINSPOOL", lumo::print::kSamplePrinterName, nullptr, Devmode()); }

  static int StartDocument(HDC dc, const char16_t* name = u"Job test") {
    DOCINFOW info{sizeof(DOCINFOW), name, nullptr, nullptr, 0};
    return StartDocW(dc, &info);
  }

  // Prints blank pages; true when every call succeeded.
  bool PrintBlankPages(int pages) {
    HDC dc = CreateDc();
    if (dc == nullptr) return false;
    bool ok = StartDocument(dc) > 0;
    for (int page = 0; ok && page < pages; ++page) ok = StartPage(dc) > 0 && EndPage(dc) > 0;
    ok = EndDoc(dc) > 0 && ok;
    DeleteDC(dc);
    return ok;
  }

  fs::path Host(const std::u16string& windowsPath) {
    char host[4096] = {};
    const DWORD length = LumoHostPath(windowsPath.c_str(), host, sizeof host);
    EXPECT_GT(length, 0u);
    return fs::path(std::string(host, length < sizeof host ? length : 0));
  }

  std::vector<std::uint8_t> PortBytes() {
    std::ifstream in(Host(kPort), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  lumo::xl::Job ReadPort() {
    const std::vector<std::uint8_t> bytes = PortBytes();
    lumo::xl::ReadResult result = lumo::xl::ReadAndCheckJob(bytes);
    EXPECT_FALSE(result.error.has_value()) << "offset " << result.error->offset << ": " << result.error->reason
                                           << "\n"
                                           << lumo::xl::FormatJob(result.job);
    return result.job;
  }

  // The temporary files of the driver's job spool and page capture.
  int TempFileCount() {
    int count = 0;
    for (const std::u16string& directory : {TempDirectory(), std::u16string(u"C:\\WINDOWS")}) {
      const fs::path host = Host(directory);
      if (!fs::exists(host)) continue;
      for (const auto& entry : fs::directory_iterator(host)) {
        if (entry.path().filename().string().rfind("~TK", 0) == 0) ++count;
      }
    }
    return count;
  }

  static std::u16string TempDirectory() {
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return temp;
  }

  std::vector<BYTE> devmode;
};

std::vector<const lumo::xl::Operation*> Ops(const lumo::xl::Job& job, Op tag) {
  std::vector<const lumo::xl::Operation*> out;
  for (const auto& op : job.operations) {
    if (op.tag == static_cast<std::uint8_t>(tag)) out.push_back(&op);
  }
  return out;
}

// One attribute of every operator of a kind, -1 where it is missing.
std::vector<int> AttributeOfEach(const lumo::xl::Job& job, Op tag, Attr id) {
  std::vector<int> out;
  for (const auto* op : Ops(job, tag)) {
    const lumo::xl::Attribute* attribute = op->find(id);
    out.push_back(attribute != nullptr ? static_cast<int>(attribute->value.at(0)) : -1);
  }
  return out;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines) {
    if (l == line) return true;
  }
  return false;
}

TEST_F(PrintJobTest, BlankPagesMakeACompleteJob) {
  Set(8, 9);  // A4
  ASSERT_TRUE(PrintBlankPages(3));
  const lumo::xl::Job job = ReadPort();
  ASSERT_FALSE(job.pjlHeader.empty());
  EXPECT_TRUE(HasLine(job.pjlHeader, "@PJL JOB MODE=PRINTER"));
  EXPECT_EQ(job.streamHeader.rfind(") ", 0), 0u) << job.streamHeader;
  EXPECT_EQ(Ops(job, Op::BeginSession).size(), 1u);
  EXPECT_EQ(Ops(job, Op::OpenDataSource).size(), 1u);
  EXPECT_EQ(Ops(job, Op::BeginPage).size(), 3u);
  EXPECT_EQ(AttributeOfEach(job, Op::EndPage, Attr::PageCopies), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(AttributeOfEach(job, Op::BeginPage, Attr::MediaSize), (std::vector<int>{26, 26, 26}));  // A4
  EXPECT_EQ(Ops(job, Op::EndSession).size(), 1u);
  EXPECT_TRUE(job.closed);
  ASSERT_FALSE(job.pjlTrailer.empty());
  EXPECT_EQ(job.pjlTrailer.back(), "@PJL EOJ");
  EXPECT_EQ(TempFileCount(), 0);
}

TEST_F(PrintJobTest, TwoUpPutsTwoPagesOnASheet) {
  Set(263, 1);
  ASSERT_TRUE(PrintBlankPages(3));
  const lumo::xl::Job job = ReadPort();
  EXPECT_EQ(Ops(job, Op::BeginPage).size(), 2u);
  EXPECT_EQ(Ops(job, Op::EndPage).size(), 2u);
}

// Pages that differ: each takes its paper from another source (dmDefaultSource through ResetDC
// between pages), so that the order of the pages in the job shows in their MediaSource.
struct OrderCase {
  const char* name;
  std::vector<SettingValue> settings;
  std::vector<int> sources;      // the sources of the pages, in the order printed
  std::vector<int> mediaSources;  // MediaSource of the BeginPages in the job
  std::vector<int> pageCopies;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class PageOrderTest : public PrintJobTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(PageOrderTest, PagesComeInTheOrderTheDriverWrites) {
  const OrderCase& c = GetParam();
  SetAll(c.settings);
  Set(13, static_cast<DWORD>(c.sources[0]));
  HDC dc = CreateDc();
  ASSERT_NE(dc, nullptr) << GetLastError();
  ASSERT_GT(StartDocument(dc), 0);
  for (std::size_t page = 0; page < c.sources.size(); ++page) {
    if (page > 0) {
      Set(13, static_cast<DWORD>(c.sources[page]));
      ASSERT_EQ(ResetDCW(dc, Devmode()), dc) << GetLastError();
    }
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  const lumo::xl::Job job = ReadPort();
  EXPECT_EQ(AttributeOfEach(job, Op::BeginPage, Attr::MediaSource), c.mediaSources);
  EXPECT_EQ(AttributeOfEach(job, Op::EndPage, Attr::PageCopies), c.pageCopies);
  EXPECT_EQ(Ops(job, Op::BeginSession).size(), 1u);
  EXPECT_EQ(TempFileCount(), 0);
}

// Sources 1, 2 and 4 are the trays with device codes 3, 4 and 2.
INSTANTIATE_TEST_SUITE_P(
    Spool, PageOrderTest,
    ::testing::Values(OrderCase{"Forward", {}, {1, 2, 4}, {3, 4, 2}, {1, 1, 1}},
                      // The face-up tray: the driver reverses the pages itself.
                      OrderCase{"Reversed", {{265, 15}}, {1, 2, 4}, {2, 4, 3}, {1, 1, 1}},
                      // Uncollated copies are the printer's; collated ones are repeated by the driver.
                      OrderCase{"Copies", {{12, 2}, {18, 0}, {334, 0}}, {1, 2}, {3, 4}, {2, 2}},
                      OrderCase{"CollatedCopies", {{12, 2}, {18, 1}, {334, 1}}, {1, 2}, {3, 4, 3, 4}, {1, 1, 1, 1}},
                      OrderCase{"ReversedCollatedCopies", {{12, 2}, {18, 1}, {334, 1}, {265, 15}}, {1, 2, 4},
                                {2, 4, 3, 2, 4, 3}, {1, 1, 1, 1, 1, 1}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

struct DuplexCase {
  const char* name;
  DWORD tray;
  std::vector<int> sides;
};

void PrintTo(const DuplexCase& c, std::ostream* os) { *os << c.name; }

class DuplexOrderTest : public PrintJobTest, public ::testing::WithParamInterface<DuplexCase> {};

// Three pages in duplex: a full sheet and a front-only sheet. Reversed, the sheets swap and each
// keeps its front before its back.
TEST_P(DuplexOrderTest, SheetsKeepFrontBeforeBack) {
  Set(16, 2);
  Set(265, GetParam().tray);
  ASSERT_TRUE(PrintBlankPages(3));
  const lumo::xl::Job job = ReadPort();
  EXPECT_EQ(AttributeOfEach(job, Op::BeginPage, Attr::DuplexPageSide), GetParam().sides);
  EXPECT_EQ(AttributeOfEach(job, Op::BeginPage, Attr::DuplexPageMode), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(AttributeOfEach(job, Op::BeginPage, Attr::SimplexPageMode), (std::vector<int>{-1, -1, -1}));
}

INSTANTIATE_TEST_SUITE_P(Duplex, DuplexOrderTest,
                         ::testing::Values(DuplexCase{"FaceDown", 1, {0, 1, 0}}, DuplexCase{"FaceUp", 15, {0, 0, 1}}),
                         [](const ::testing::TestParamInfo<DuplexCase>& info) { return info.param.name; });

// A front cover: the sides of the first sheet take their paper from the cover tray (tray 2,
// device code 4), the rest from the job's source (tray 1, device code 3), whether the sheet's
// BeginPage is written at once or after the sheet was captured for its colour.
struct CoverCase {
  const char* name;
  std::vector<SettingValue> settings;
  std::vector<int> mediaSources;
};

void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class FrontCoverTest : public PrintJobTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(FrontCoverTest, OnlyTheFirstSheetComesFromTheCoverTray) {
  SetAll({{408, 1}, {409, 2}, {13, 1}});
  SetAll(GetParam().settings);
  ASSERT_TRUE(PrintBlankPages(3));
  EXPECT_EQ(AttributeOfEach(ReadPort(), Op::BeginPage, Attr::MediaSource), GetParam().mediaSources);
}

INSTANTIATE_TEST_SUITE_P(
    Cover, FrontCoverTest,
    ::testing::Values(CoverCase{"Grayscale", {{275, 1}, {478, 0}}, {4, 3, 3}},
                      CoverCase{"Colour", {{275, 2}, {478, 0}}, {4, 3, 3}},
                      CoverCase{"ColourCaptured", {{275, 2}, {478, 1}}, {4, 3, 3}},
                      CoverCase{"Duplex", {{16, 2}, {275, 1}}, {4, 4, 3}},
                      CoverCase{"DuplexCaptured", {{16, 2}, {275, 2}, {478, 1}}, {4, 4, 3}},
                      CoverCase{"TwoUp", {{263, 1}, {275, 2}}, {4, 3}}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return info.param.name; });

TEST_F(PrintJobTest, ResetDcInTheMiddleOfAJobContinuesIt) {
  HDC dc = CreateDc();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartDocument(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  Set(7, 2);  // landscape
  ASSERT_EQ(ResetDCW(dc, Devmode()), dc) << GetLastError();
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  const lumo::xl::Job job = ReadPort();
  EXPECT_EQ(Ops(job, Op::BeginSession).size(), 1u);
  EXPECT_EQ(Ops(job, Op::BeginPage).size(), 2u);
  EXPECT_EQ(Ops(job, Op::EndSession).size(), 1u);
  EXPECT_TRUE(job.closed);
}

TEST_F(PrintJobTest, AbortDocEndsTheDocumentAndTheDeviceTakesTheNextOne) {
  Set(265, 15);  // with a spool file that must not be left behind
  HDC dc = CreateDc();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartDocument(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_EQ(TempFileCount(), 0);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  // The next document on the same device is a complete job of its own.
  ASSERT_GT(StartDocument(dc, u"After the abort"), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  const lumo::xl::Job job = ReadPort();
  EXPECT_EQ(Ops(job, Op::BeginSession).size(), 1u);
  EXPECT_EQ(Ops(job, Op::BeginPage).size(), 1u);
  EXPECT_TRUE(job.closed);
  EXPECT_EQ(TempFileCount(), 0);
}

struct FaultCase {
  const char* name;
  std::vector<SettingValue> settings;
  int pages;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class WriteFaultTest : public PrintJobTest, public ::testing::WithParamInterface<FaultCase> {};

// WritePrinter fails halfway through the job: EndDoc reports the failure and no temporary file
// is left behind.
TEST_P(WriteFaultTest, EndDocFailsAndLeavesNoTemporaryFile) {
  SetAll(GetParam().settings);
  LumoSpoolerFailWriteAfter(1);
  EXPECT_FALSE(PrintBlankPages(GetParam().pages));
  LumoSpoolerFailWriteAfter(-1);
  EXPECT_EQ(TempFileCount(), 0);
  // The printer is not stuck: the next job, with the default settings, prints.
  ASSERT_NO_FATAL_FAILURE(LoadDefaultDevmode());
  Set(263, 0);
  ASSERT_TRUE(PrintBlankPages(1));
  EXPECT_EQ(Ops(ReadPort(), Op::BeginPage).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaultTest,
                         ::testing::Values(FaultCase{"Direct", {}, 200},
                                           FaultCase{"Reversed", {{265, 15}}, 200},
                                           FaultCase{"Collated", {{12, 3}, {18, 1}, {334, 1}}, 60},
                                           FaultCase{"ColourCapture", {{478, 1}, {275, 2}}, 200}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

}  // namespace
