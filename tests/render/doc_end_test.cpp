// The end of a document and the failures of page calls on a bare device: the last error of a
// failed page call, a document that ends with its page open, the monitor job and the clean-up
// of a job that ends badly. Every job is read back with the job-stream reader.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/doc_monitor.h"
#include "page_control_fixture.h"
#include "win32/registry.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

namespace fs = std::filesystem;
using testing::AttrOf;
using testing::Attr;
using testing::Op;
using testing::Ops;
using testing::PageControlTest;
using testing::Tokens;

// ---- Page calls that fail say why ----

enum class Fault { kNone, kLostOutput };

struct PageFailureCase {
  const char* name;
  std::vector<std::pair<WORD, DWORD>> settings;  // before the page
  Fault beforeStart;
  std::vector<std::pair<WORD, DWORD>> settingsWhileOpen;
  Fault beforeSend;
  bool startFails;  // else DrvSendPage fails
  DWORD error;
};

void PrintTo(const PageFailureCase& c, std::ostream* os) { *os << c.name; }

class PageFailureTest : public PageControlTest, public ::testing::WithParamInterface<PageFailureCase> {};

TEST_P(PageFailureTest, FailureSetsTheLastError) {
  const PageFailureCase& c = GetParam();
  for (const auto& [id, value] : c.settings) Set(id, value);
  StartDoc();
  if (c.beforeStart == Fault::kLostOutput) MarkPdevWriteFailed(pdev);
  SetLastError(0);
  if (c.startFails) {
    EXPECT_FALSE(DrvStartPage(&surface));
    EXPECT_EQ(GetLastError(), c.error);
  } else {
    ASSERT_TRUE(DrvStartPage(&surface));
    for (const auto& [id, value] : c.settingsWhileOpen) Set(id, value);
    if (c.beforeSend == Fault::kLostOutput) MarkPdevWriteFailed(pdev);
    SetLastError(0);
    EXPECT_FALSE(DrvSendPage(&surface));
    EXPECT_EQ(GetLastError(), c.error);
  }
  DrvEndDoc(&surface, ED_ABORTDOC);
  EXPECT_EQ(TempFileCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, PageFailureTest,
    ::testing::Values(
        PageFailureCase{"LostOutputBeforeStartPage", {}, Fault::kLostOutput, {}, Fault::kNone, true,
                        ERROR_WRITE_FAULT},
        // The front cover from a tray the model does not have (sources 7, 1, 2 and 4).
        PageFailureCase{"CoverTrayTheModelLacks", {{408, 1}, {409, 3}}, Fault::kNone, {}, Fault::kNone, true,
                        ERROR_INVALID_DATA},
        PageFailureCase{"PaperSourceTheModelLacks", {{13, 3}}, Fault::kNone, {}, Fault::kNone, true,
                        ERROR_INVALID_DATA},
        PageFailureCase{"OutputTrayTheModelLacks", {{265, 5}}, Fault::kNone, {}, Fault::kNone, true,
                        ERROR_INVALID_DATA},
        PageFailureCase{"LostOutputBeforeSendPage", {}, Fault::kNone, {}, Fault::kLostOutput, false,
                        ERROR_WRITE_FAULT},
        // A sheet captured for its colour writes its BeginPage at its end.
        PageFailureCase{"CapturedSheetEndsOnATrayTheModelLacks", {{478, 1}, {275, 2}}, Fault::kNone, {{265, 5}},
                        Fault::kNone, false, ERROR_INVALID_DATA}),
    [](const ::testing::TestParamInfo<PageFailureCase>& info) { return std::string(info.param.name); });

// ---- A document that ends with its page open ----

struct OpenPageCase {
  const char* name;
  std::vector<std::pair<WORD, DWORD>> settings;
};

void PrintTo(const OpenPageCase& c, std::ostream* os) { *os << c.name; }

class OpenPageAtEndDocTest : public PageControlTest, public ::testing::WithParamInterface<OpenPageCase> {};

// EndDoc without the last SendPage: the open page is ended first, so the session end reaches the
// printer after it and the job is whole.
TEST_P(OpenPageAtEndDocTest, EndDocEndsThePageFirst) {
  for (const auto& [id, value] : GetParam().settings) Set(id, value);
  StartDoc();
  Page([&] { ASSERT_EQ(XlComment(pdev, "first"), 0); });
  ASSERT_TRUE(DrvStartPage(&surface));
  ASSERT_EQ(XlComment(pdev, "open"), 0);
  const xl::Job job = EndJob();
  EXPECT_TRUE(job.closed);
  EXPECT_EQ(Ops(job, Op::EndSession).size(), 1u);
  EXPECT_EQ(Ops(job, Op::BeginPage).size(), Ops(job, Op::EndPage).size());
  const auto tokens = Tokens(job, {"#first", "#open", "EndPage", "EndSession"});
  ASSERT_FALSE(tokens.empty());
  EXPECT_EQ(tokens.back(), "EndSession");
  EXPECT_NE(std::find(tokens.begin(), tokens.end(), "#open"), tokens.end());
  EXPECT_EQ(pdev->flags & (kPageOpen | kSessionOpen), 0u);
  EXPECT_EQ(TempFileCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, OpenPageAtEndDocTest,
    ::testing::Values(OpenPageCase{"OneUp", {}},
                      // The sheet is held in the capture file until its colour is known.
                      OpenPageCase{"OneUpColourDetected", {{478, 1}, {275, 2}}},
                      OpenPageCase{"TwoUpHalfSheet", {{263, 1}}},
                      OpenPageCase{"TwoUpColourDetected", {{263, 1}, {478, 1}, {275, 2}}},
                      OpenPageCase{"Reversed", {{265, 15}, {478, 1}, {275, 2}}}),
    [](const ::testing::TestParamInfo<OpenPageCase>& info) { return std::string(info.param.name); });

TEST_F(PageControlTest, SendPageWithoutAnOpenPageIsRefused) {
  StartDoc();
  SetLastError(0);
  EXPECT_FALSE(DrvSendPage(&surface));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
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
