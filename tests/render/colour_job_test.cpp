// Colour tables in whole jobs through the engine host: the sample printer with the real driver,
// jobs with colour matching by preset and by profile, and the question a damaged profile raises,
// answered through the message box operator.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "icc_fixture.h"
#include "lumo/core/devmode.h"
#include "lumo/core/settings.h"
#include "platform_fixture.h"
#include "render_fixture.h"
#include "sample_printer.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"
#include "win32/user.h"
#include "xl_stream_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kPort[] = u"C:\\out\\colour.pxl";
constexpr char16_t kGood[] = u"C:\\colour\\monitor.icc";
constexpr char16_t kBad[] = u"C:\\colour\\cut.icc";
constexpr char16_t kScanner[] = u"C:\\colour\\scanner.icc";

class ColourJobTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    lumo::print::SamplePrinterSetup setup;
    setup.port = kPort;
    std::string error;
    ASSERT_TRUE(lumo::print::InstallSamplePrinter(setup, &error)) << error;
    ASSERT_NO_FATAL_FAILURE(LoadDefaultDevmode());
    Set(263, 0);
    lumo::render::testing::WriteRootFile(kGood, lumo::render::testing::MonitorProfile().Build());
    lumo::render::testing::WriteRootFile(kScanner, lumo::render::testing::InputLut16Profile(false).Build());
    const lumo::render::testing::Bytes whole = lumo::render::testing::InputLut16Profile(true).Build();
    // The output tables of the A2B0 table are cut short.
    const lumo::render::testing::Bytes cut(whole.begin(), whole.end() - 40);
    lumo::render::testing::WriteRootFile(kBad, cut);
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

  void SetText(WORD id, const std::u16string& text) {
    const WCHAR* pointer = text.c_str();
    ASSERT_EQ(lumo::core::SetSetting(id, Devmode(), nullptr, lumo::core::kSettingText,
                                     static_cast<LONG>(2 * text.size() + 2), &pointer),
              0)
        << id;
  }

  void UseProfiles(const std::u16string& first, const std::u16string& second) {
    Set(308, 2);
    Set(311, 1);
    Set(312, 1);
    Set(313, 0);
    SetText(315, first);
    SetText(314, second);
  }

  // Two pages; true when every call succeeded.
  bool PrintPages() {
    HDC dc = CreateDCW(u"WINSPOOL", lumo::print::kSamplePrinterName, nullptr, Devmode());
    if (dc == nullptr) return false;
    DOCINFOW info{sizeof(DOCINFOW), u"Colour job", nullptr, nullptr, 0};
    bool ok = StartDocW(dc, &info) > 0;
    for (int page = 0; ok && page < 2; ++page) ok = StartPage(dc) > 0 && EndPage(dc) > 0;
    ok = EndDoc(dc) > 0 && ok;
    DeleteDC(dc);
    return ok;
  }

  lumo::xl::Job ReadPort() {
    char host[4096] = {};
    const DWORD length = LumoHostPath(kPort, host, sizeof host);
    std::ifstream in(fs::path(std::string(host, length)), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    lumo::xl::ReadResult result = lumo::xl::ReadAndCheckJob(bytes);
    EXPECT_FALSE(result.error.has_value()) << result.error->reason;
    return result.job;
  }

  static std::u16string Question(int index) {
    WCHAR text[512] = {};
    EXPECT_TRUE(LumoGetMessageBox(index, nullptr, 0, text, 512, nullptr, nullptr));
    return text;
  }

  std::vector<BYTE> devmode;
};

int CountPages(const lumo::xl::Job& job) {
  int pages = 0;
  for (const auto& op : job.operations) pages += op.tag == static_cast<std::uint8_t>(lumo::xl::Op::BeginPage);
  return pages;
}

TEST_F(ColourJobTest, AJobMatchedByPresetPrints) {
  Set(308, 1);
  Set(309, 2);
  Set(310, 4);
  ASSERT_TRUE(PrintPages());
  EXPECT_EQ(CountPages(ReadPort()), 2);
  EXPECT_EQ(LumoMessageBoxCount(), 0);
}

TEST_F(ColourJobTest, AJobMatchedByGoodProfilesAsksNothing) {
  UseProfiles(kGood, kGood);
  ASSERT_TRUE(PrintPages());
  EXPECT_EQ(CountPages(ReadPort()), 2);
  EXPECT_EQ(LumoMessageBoxCount(), 0);
}

// A one-page job: the global blocks that the first page added, and whether the job left as many
// blocks as it found.
struct BlockCount {
  LONG atFirstPage = -1;
  bool allFreed = false;
};

// Each grid transform holds one global block from the first page to the end of the job.
TEST_F(ColourJobTest, AJobWithGridProfilesHoldsTheirGridsUntilItEnds) {
  auto onePage = [&] {
    BlockCount count;
    const LONG before = LumoLiveGlobalBlocks();
    HDC dc = CreateDCW(u"WINSPOOL", lumo::print::kSamplePrinterName, nullptr, Devmode());
    if (dc == nullptr) return count;
    DOCINFOW info{sizeof(DOCINFOW), u"Colour job", nullptr, nullptr, 0};
    const LONG started = StartDocW(dc, &info) > 0 ? LumoLiveGlobalBlocks() : -1;
    if (StartPage(dc) > 0) count.atFirstPage = LumoLiveGlobalBlocks() - started;
    const bool ended = EndPage(dc) > 0 && EndDoc(dc) > 0;
    DeleteDC(dc);
    count.allFreed = ended && LumoLiveGlobalBlocks() == before;
    return count;
  };
  ASSERT_TRUE(PrintPages());  // whatever the driver keeps beyond a job is kept from here on
  const BlockCount plain = onePage();
  UseProfiles(kScanner, kScanner);
  const BlockCount matched = onePage();
  EXPECT_TRUE(plain.allFreed);
  EXPECT_TRUE(matched.allFreed);
  EXPECT_EQ(matched.atFirstPage - plain.atFirstPage, 2);
  EXPECT_EQ(LumoMessageBoxCount(), 0);
  EXPECT_EQ(CountPages(ReadPort()), 1);
}

TEST_F(ColourJobTest, ADamagedProfileIsNamedAndOkPrintsTheJob) {
  UseProfiles(kGood, kBad);
  const int answer = IDOK;
  LumoSetMessageBoxAnswers(&answer, 1);
  ASSERT_TRUE(PrintPages());
  ASSERT_EQ(LumoMessageBoxCount(), 1);  // asked once, at the first page
  EXPECT_NE(Question(0).find(kBad), std::u16string::npos) << std::string(Question(0).begin(), Question(0).end());
  EXPECT_EQ(Question(0).find(kGood), std::u16string::npos);
  EXPECT_EQ(CountPages(ReadPort()), 2);
}

TEST_F(ColourJobTest, CancelFailsTheFirstPage) {
  UseProfiles(kBad, kGood);
  const int answer = IDCANCEL;
  LumoSetMessageBoxAnswers(&answer, 1);
  HDC dc = CreateDCW(u"WINSPOOL", lumo::print::kSamplePrinterName, nullptr, Devmode());
  ASSERT_NE(dc, nullptr);
  DOCINFOW info{sizeof(DOCINFOW), u"Colour job", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  EXPECT_LE(StartPage(dc), 0);
  EXPECT_EQ(LumoMessageBoxCount(), 1);
  EXPECT_NE(Question(0).find(kBad), std::u16string::npos);
  AbortDoc(dc);
  DeleteDC(dc);
}

}  // namespace
