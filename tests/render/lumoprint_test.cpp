// The main job: the sample printer's installation, and the lumoprint program run as a user runs
// it, in a machine root of its own, with its job checked by the job-stream reader.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/devmode.h"
#include "lumo/core/printer_data.h"
#include "lumo/core/setting_table.h"
#include "lumo/core/settings.h"
#include "lumo/core/spooler_data.h"
#include "platform_fixture.h"
#include "render_fixture.h"
#include "sample_printer.h"
#include "win32/spooler.h"
#include "win32/testing.h"
#include "xl_stream_reader.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  const std::string text = ReadText(path);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The built program: from the build, or LUMO_LUMOPRINT in the environment.
std::string LumoprintPath() {
#ifdef LUMO_LUMOPRINT
  return LUMO_LUMOPRINT;
#else
  const char* path = std::getenv("LUMO_LUMOPRINT");
  return path != nullptr ? path : "";
#endif
}

struct ProgramRun {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;

  std::string LastLine() const {
    std::string text = out;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const auto newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
  }
};

class LumoprintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = LumoprintPath();
    if (program_.empty()) GTEST_SKIP() << "lumoprint is not built (set LUMO_LUMOPRINT)";
    std::string pattern = (fs::temp_directory_path() / "lumoprint-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    root_ = dir_ / "root";
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // Runs lumoprint with --root and the arguments; stdout and stderr are captured.
  ProgramRun Lumoprint(std::vector<std::string> arguments, bool withRoot = true) {
    if (withRoot) arguments.insert(arguments.begin(), {"--root", root_.string()});
    arguments.insert(arguments.begin(), program_);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const fs::path outPath = dir_ / "stdout.txt", errPath = dir_ / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << std::strerror(spawned);
    if (spawned != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    return run;
  }

  // The host path of the sample printer's port in the test's root.
  fs::path PortFile() const { return root_ / "drive_c" / "lumo" / "Lumo Sample Printer.pxl"; }

  std::string program_;
  fs::path dir_;
  fs::path root_;
};

std::size_t Count(const lumo::xl::Job& job, lumo::xl::Op op) {
  std::size_t n = 0;
  for (const auto& operation : job.operations) n += operation.tag == static_cast<std::uint8_t>(op) ? 1 : 0;
  return n;
}

// A number that follows `key` in one of the PJL header lines; `otherwise` when none does.
long PjlNumber(const lumo::xl::Job& job, const std::string& key, long otherwise) {
  for (const auto& line : job.pjlHeader) {
    const auto at = line.find(key);
    if (at != std::string::npos) return std::strtol(line.c_str() + at + key.size(), nullptr, 10);
  }
  return otherwise;
}

// The sheets the printer puts out: each EndPage's PageCopies, times the copies asked of the
// printer in the job header.
long SheetsPrinted(const lumo::xl::Job& job) {
  long sheets = 0;
  for (const auto& operation : job.operations) {
    if (operation.tag != static_cast<std::uint8_t>(lumo::xl::Op::EndPage)) continue;
    const lumo::xl::Attribute* copies = operation.find(lumo::xl::PageCopies);
    sheets += copies != nullptr ? static_cast<long>(copies->value.at(0)) : 1;
  }
  return sheets * PjlNumber(job, "@PJL SET QTY=", 1) * PjlNumber(job, "@PJL SET COPIES=", 1);
}

TEST_F(LumoprintTest, HelpNamesTheTestPageAndExitsZero) {
  const ProgramRun run = Lumoprint({"--help"}, false);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("--set ID=VALUE"), std::string::npos);
  EXPECT_NE(run.out.find("Each page is the test page"), std::string::npos) << run.out;
}

TEST_F(LumoprintTest, PrintsAWholeJobIntoTheOutputFile) {
  const fs::path output = dir_ / "job.pxl";
  const ProgramRun run = Lumoprint({"--pages", "3", "--copies", "2", "-o", output.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  for (const char* progress : {"page 1 of 3\n", "page 2 of 3\n", "page 3 of 3\n"}) {
    EXPECT_NE(run.out.find(progress), std::string::npos) << run.out;
  }
  const std::vector<std::uint8_t> bytes = ReadBytes(output);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(run.LastLine(),
            "printed 3 pages, " + std::to_string(bytes.size()) + " bytes, to " + output.string());
  // The job was moved, not left at the port as well.
  EXPECT_FALSE(fs::exists(PortFile()));

  const lumo::xl::ReadResult read = lumo::xl::ReadAndCheckJob(bytes);
  ASSERT_FALSE(read.error) << read.error->offset << ": " << read.error->reason;
  ASSERT_FALSE(read.job.pjlHeader.empty());
  EXPECT_NE(read.job.pjlHeader.back().find("ENTER LANGUAGE"), std::string::npos) << read.job.pjlHeader.back();
  EXPECT_TRUE(read.job.closed);
  EXPECT_EQ(Count(read.job, lumo::xl::Op::BeginSession), 1u);
  EXPECT_EQ(Count(read.job, lumo::xl::Op::BeginPage), Count(read.job, lumo::xl::Op::EndPage));
  // Three pages, two copies: in sheets of as many pages as the printer's default N-up puts on one.
  const long perSheet = PjlNumber(read.job, "@NLPP=N", 1);
  ASSERT_GE(perSheet, 1);
  EXPECT_EQ(SheetsPrinted(read.job), 2 * ((3 + perSheet - 1) / perSheet));
}

TEST_F(LumoprintTest, WithoutAnOutputTheJobStaysAtThePrintersPort) {
  const ProgramRun run = Lumoprint({});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  ASSERT_TRUE(fs::exists(PortFile()));
  EXPECT_EQ(run.LastLine(), "printed 1 page, " + std::to_string(fs::file_size(PortFile())) + " bytes, to " +
                                PortFile().string());
  const lumo::xl::ReadResult read = lumo::xl::ReadAndCheckJob(ReadBytes(PortFile()));
  ASSERT_FALSE(read.error) << read.error->reason;
  EXPECT_EQ(Count(read.job, lumo::xl::Op::BeginPage), 1u);
  EXPECT_EQ(SheetsPrinted(read.job), 1);
}

TEST_F(LumoprintTest, AnotherPrinterNameInstallsAPrinterOfThatName) {
  const ProgramRun run = Lumoprint({"--printer", "Second Printer", "--pages", "2"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const fs::path port = root_ / "drive_c" / "lumo" / "Second Printer.pxl";
  ASSERT_TRUE(fs::exists(port));
  EXPECT_FALSE(fs::exists(PortFile()));
  EXPECT_EQ(run.LastLine(), "printed 2 pages, " + std::to_string(fs::file_size(port)) + " bytes, to " + port.string());
  EXPECT_FALSE(lumo::xl::ReadAndCheckJob(ReadBytes(port)).error);
}

TEST_F(LumoprintTest, AJobThatCannotReachThePortFailsWithTheSpoolersReason) {
  ASSERT_EQ(Lumoprint({}).status, 0);
  // The port's file cannot be opened for writing once a folder takes its name.
  fs::remove(PortFile());
  fs::create_directory(PortFile());
  const fs::path output = dir_ / "job.pxl";
  const ProgramRun run = Lumoprint({"-o", output.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the job failed: cannot start the document: access is denied (error 5)"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out.find("printed"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(output));
}

TEST_F(LumoprintTest, ASecondRunUsesTheInstalledPrinter) {
  ASSERT_EQ(Lumoprint({"-o", (dir_ / "first.pxl").string()}).status, 0);
  const ProgramRun second = Lumoprint({"-o", (dir_ / "second.pxl").string()});
  ASSERT_EQ(second.status, 0) << second.err;
  // The same printer with the same settings: the same operators in the same order.
  const auto first = lumo::xl::ReadAndCheckJob(ReadBytes(dir_ / "first.pxl"));
  const auto again = lumo::xl::ReadAndCheckJob(ReadBytes(dir_ / "second.pxl"));
  ASSERT_FALSE(first.error);
  ASSERT_FALSE(again.error);
  ASSERT_EQ(first.job.operations.size(), again.job.operations.size());
  for (std::size_t i = 0; i < first.job.operations.size(); ++i) {
    EXPECT_EQ(first.job.operations[i].tag, again.job.operations[i].tag) << i;
  }
}

bool HeaderHas(const lumo::xl::Job& job, const std::string& text) {
  for (const auto& line : job.pjlHeader) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(LumoprintTest, DocumentSettingsByIdReachTheJob) {
  const fs::path output = dir_ / "job.pxl";
  const ProgramRun run = Lumoprint({"--set", "357=CLIENT42", "--set", "263=4", "-o", output.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const lumo::xl::ReadResult read = lumo::xl::ReadAndCheckJob(ReadBytes(output));
  ASSERT_FALSE(read.error) << read.error->reason;
  EXPECT_TRUE(HeaderHas(read.job, "@PJL COMMENT JOBCLIENTID=CLIENT42"));
  EXPECT_TRUE(HeaderHas(read.job, "@NLPP=N4"));
}

TEST_F(LumoprintTest, APrinterSettingIsStoredWithThePrinter) {
  const ProgramRun run = Lumoprint({"--set", "1063=1", "-o", (dir_ / "job.pxl").string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("setting 1063 is a printer setting"), std::string::npos) << run.out;
  const lumo::xl::ReadResult read = lumo::xl::ReadAndCheckJob(ReadBytes(dir_ / "job.pxl"));
  ASSERT_FALSE(read.error) << read.error->reason;
  EXPECT_TRUE(HeaderHas(read.job, "@PJL SET RENDERMODE=GRAYSCALE"));
  // Read back the way the driver reads it.
  LumoSetRoot(root_.c_str());
  std::u16string name = lumo::print::kSamplePrinterName;
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  std::vector<BYTE> block(lumo::core::kPrinterDataSize);
  auto* data = reinterpret_cast<lumo::core::PrinterData*>(block.data());
  ASSERT_EQ(lumo::core::LoadPrinterData(printer, data, nullptr), 1);
  EXPECT_EQ(data->forceGrayscale, 1);
  ClosePrinter(printer);
  LumoResetPlatform();
  LumoSetRoot(nullptr);
}

struct BadCommand {
  std::vector<std::string> arguments;
  const char* message;  // part of what lumoprint says on stderr
};

class LumoprintRefusesTest : public LumoprintTest, public ::testing::WithParamInterface<BadCommand> {};

TEST_P(LumoprintRefusesTest, ExitsNonZeroWithTheReasonAndWritesNoJob) {
  std::vector<std::string> arguments = GetParam().arguments;
  const fs::path output = dir_ / "job.pxl";
  arguments.insert(arguments.end(), {"-o", output.string()});
  const ProgramRun run = Lumoprint(arguments);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("printed"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(output));
  EXPECT_FALSE(fs::exists(PortFile()));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LumoprintRefusesTest,
    ::testing::Values(BadCommand{{"--set", "9999=1"}, "setting 9999 is not a setting id"},
                      BadCommand{{"--set", "2000=1"}, "setting 2000 is not a setting id"},
                      BadCommand{{"--set", "0=1"}, "'0' is not a setting id"},
                      BadCommand{{"--set", "12"}, "--set wants ID=VALUE"},
                      BadCommand{{"--set", "abc=1"}, "is not a setting id"},
                      BadCommand{{"--set", "12=abc"}, "'abc' is not a value of setting 12: it wants a number"},
                      BadCommand{{"--set", "12=70000"}, "'70000' is not a value of setting 12: it holds"},
                      BadCommand{{"--set", "12=0"}, "'0' is not a value of setting 12: the printer's model"},
                      BadCommand{{"--copies", "0"}, "--copies wants a number"},
                      BadCommand{{"--pages", "x"}, "--pages wants a number"},
                      BadCommand{{"--frobnicate"}, "unknown option"}));

// ---- The sample printer's installation, in the test's own machine root ----

class SamplePrinterTest : public lumo::testing::PlatformTest {
 protected:
  std::vector<BYTE> PrinterInfo(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    return buffer;
  }
};

TEST_F(SamplePrinterTest, InstallsDriverModelAndPrinterWithTheDriversDefaults) {
  std::string error;
  ASSERT_TRUE(lumo::print::InstallSamplePrinter({}, &error)) << error;
  std::u16string name = lumo::print::kSamplePrinterName;
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));

  const std::vector<BYTE> info = PrinterInfo(printer);
  const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  EXPECT_EQ(std::u16string(printerInfo->pPortName), u"C:\\lumo\\Lumo Sample Printer.pxl");
  EXPECT_EQ(std::u16string(printerInfo->pDriverName), lumo::print::kSampleDriverName);
  EXPECT_TRUE(fs::is_directory(root() / "drive_c" / "lumo"));
  ASSERT_NE(printerInfo->pDevMode, nullptr);
  ASSERT_EQ(printerInfo->pDevMode->dmSize + printerInfo->pDevMode->dmDriverExtra, lumo::core::kDriverDevmodeSize);

  // The stored DEVMODE is the one the driver core builds for the printer's model.
  lumo::core::ModelDatabase* database = lumo::core::OpenModelDatabase(printer);
  ASSERT_NE(database, nullptr);
  std::vector<BYTE> expected(lumo::core::kDriverDevmodeSize);
  std::vector<BYTE> printerData(lumo::core::kPrinterDataSize);
  ASSERT_NE(lumo::core::BuildDefaultSettings(database, reinterpret_cast<DEVMODEW*>(expected.data()),
                                             reinterpret_cast<lumo::core::PrinterData*>(printerData.data()),
                                             name.c_str()),
            0);
  lumo::core::CloseAllocatedModelDatabase(database);
  EXPECT_EQ(std::memcmp(printerInfo->pDevMode, expected.data(), expected.size()), 0);

  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> driver(needed);
  ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 3, driver.data(), needed, &needed));
  const auto* driverInfo = reinterpret_cast<const DRIVER_INFO_3W*>(driver.data());
  const std::u16string directory = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";
  EXPECT_EQ(std::u16string(driverInfo->pDriverPath), directory + u"LUMORND.DLL");
  EXPECT_EQ(std::u16string(driverInfo->pDataFile), directory + u"SAMPLE.DDD");
  EXPECT_EQ(std::u16string(driverInfo->pDependentFiles), directory + u"SAMPLE_F.DDD");
  ClosePrinter(printer);
}

TEST_F(SamplePrinterTest, InstallingAgainLeavesAnInstalledPrinterAsItIsButRefreshesTheDriver) {
  std::string error;
  lumo::print::SamplePrinterSetup setup;
  setup.port = u"C:\\first\\job.pxl";
  ASSERT_TRUE(lumo::print::InstallSamplePrinter(setup, &error)) << error;
  // An older driver file in the root, as an earlier build left it.
  WCHAR directory[MAX_PATH] = {};
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                         &needed));
  const std::u16string driverFile = std::u16string(directory) + u"\\LUMORND.DLL";
  lumo::render::testing::WriteRootFile(driverFile, {'o', 'l', 'd'});
  setup.port = u"C:\\second\\job.pxl";
  ASSERT_TRUE(lumo::print::InstallSamplePrinter(setup, &error)) << error;
  std::u16string name = lumo::print::kSamplePrinterName;
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  const std::vector<BYTE> info = PrinterInfo(printer);
  EXPECT_EQ(std::u16string(reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPortName), u"C:\\first\\job.pxl");
  ClosePrinter(printer);
  EXPECT_FALSE(fs::exists(root() / "drive_c" / "second"));
  EXPECT_GT(lumo::render::testing::ReadRootFile(driverFile).size(), 3u);
}

TEST_F(SamplePrinterTest, AMissingModelFileFailsWithAReasonAndInstallsNoPrinter) {
  std::string error;
  lumo::print::SamplePrinterSetup setup;
  setup.modelMain = root() / "no-such-model.DDD";
  EXPECT_FALSE(lumo::print::InstallSamplePrinter(setup, &error));
  EXPECT_NE(error.find("no-such-model.DDD"), std::string::npos) << error;
  std::u16string name = lumo::print::kSamplePrinterName;
  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterW(name.data(), &printer, nullptr));
}

}  // namespace
