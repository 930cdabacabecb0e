// The document monitor client against the stand-in monitor library, installed in the
// machine root through its registry key.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/doc_monitor.h"
#include "platform_fixture.h"
#include "win32/registry.h"
#include "win32/testing.h"

namespace lumo::core {
namespace {

namespace fs = std::filesystem;

// The stand-in libraries are built next to this program, in ../lib.
fs::path BuiltLibrary(const std::string& name) {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib" / ("lib" + name + ".so");
}

class DocMonitor : public lumo::testing::PlatformTest {
 protected:
  fs::path ProgramDir() { return root() / "drive_c" / "Program Files" / "Vigil"; }

  // Writes the installation record; the program file is made unless told otherwise.
  void Register(const std::string& libraryValue, bool makeProgram = true) {
    fs::create_directories(ProgramDir());
    if (makeProgram) std::ofstream(ProgramDir() / "vigil.exe") << "monitor";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvanne\\Hollowmere\\Client\\Vigil", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string program = "C:\\Program Files\\Vigil\\vigil.exe";
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                             static_cast<DWORD>(program.size() + 1)),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "VglApi", 0, REG_SZ, reinterpret_cast<const BYTE*>(libraryValue.c_str()),
                             static_cast<DWORD>(libraryValue.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  void Install(const std::string& variant, const fs::path& dir) {
    fs::create_directories(dir);
    const fs::path built = BuiltLibrary(variant);
    ASSERT_TRUE(fs::exists(built)) << built << " (build the VglApi targets)";
    fs::copy_file(built, dir / "libVglApi.so", fs::copy_options::overwrite_existing);
  }

  void Configure(const std::string& text) {
    fs::create_directories(root() / "vigil");
    std::ofstream(root() / "vigil" / "config.txt") << text;
  }

  std::vector<std::string> Calls() {
    std::vector<std::string> lines;
    std::ifstream in(root() / "vigil" / "calls.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  long CountStartingWith(const std::string& prefix) {
    const auto lines = Calls();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }

  std::string Joined() {
    std::ostringstream out;
    for (const auto& line : Calls()) out << line << "\n";
    return out.str();
  }

  void ExpectBalanced() {
    EXPECT_EQ(GetVigilLoadCount(), 0);
    EXPECT_EQ(CountStartingWith("load"), CountStartingWith("unload")) << Joined();
    EXPECT_EQ(CountStartingWith("initialize"), CountStartingWith("uninitialize")) << Joined();
  }

  int Create(HANDLE* handle, char* id, const std::string& user = "alice") {
    return CreateVigilJobId(handle, id, "IP_10.0.0.5", "Quarterly report.doc", "Main Tray", "Office Laser",
                            user.c_str());
  }
};

TEST_F(DocMonitor, NotInstalledWithoutItsKey) {
  EXPECT_EQ(IsVigilInstalled(3), 0);
  EXPECT_EQ(IsVigilAvailable(), 0);
  HANDLE handle = reinterpret_cast<HANDLE>(1);
  char id[kVigilJobIdSize] = "x";
  EXPECT_EQ(Create(&handle, id), kVigilNotAvailable);
  EXPECT_EQ(handle, nullptr);
  EXPECT_STREQ(id, "");
}

TEST_F(DocMonitor, ProgramFileMissingMeansNotInstalled) {
  Register("VglApi.dll", /*makeProgram=*/false);
  Install("VglApi", ProgramDir());
  EXPECT_EQ(IsVigilInstalled(3), 0);
  EXPECT_EQ(IsVigilAvailable(), 0);
}

TEST_F(DocMonitor, InstalledOnNtAndNineXOnly) {
  Register("VglApi.dll");
  EXPECT_EQ(IsVigilInstalled(3), 2);
  EXPECT_EQ(IsVigilInstalled(2), 2);
  EXPECT_EQ(IsVigilInstalled(0), 0);
  EXPECT_EQ(GetVigilPlatform(), 3);
  LumoSetOsVersion(LUMO_OS_WIN98);
  EXPECT_EQ(GetVigilPlatform(), 2);
}

TEST_F(DocMonitor, LibraryIsLoadedFromTheProgramDirectoryNotSearched) {
  // A library of that name in the system directory must not be picked up by a search.
  Register("VglApi.dll");
  Install("VglApi", root() / "drive_c" / "WINDOWS" / "system32");
  EXPECT_EQ(IsVigilAvailable(), 0);
  EXPECT_TRUE(Calls().empty()) << Joined();
}

TEST_F(DocMonitor, RelativeLibraryPathIsRefused) {
  Register("..\\VglApi.dll");
  Install("VglApi", root() / "drive_c" / "Program Files");
  EXPECT_EQ(IsVigilAvailable(), 0);
}

TEST_F(DocMonitor, FullPathValueIsUsedAsIs) {
  Register("C:\\Monitor\\VglApi.dll");
  Install("VglApi", root() / "drive_c" / "Monitor");
  EXPECT_EQ(IsVigilAvailable(), 1);
  ExpectBalanced();
}

TEST_F(DocMonitor, JobIsCreatedHandedOverRunAndReleased) {
  Register("VglApi.dll");
  Install("VglApi", ProgramDir());
  LumoFixClock(1'100'000'000'000LL);
  HANDLE handle = nullptr;
  char id[kVigilJobIdSize] = {};
  ASSERT_EQ(Create(&handle, id), kVigilOk) << Joined();
  EXPECT_NE(handle, nullptr);
  EXPECT_STREQ(id, "WS01.J1");
  EXPECT_EQ(GetVigilLoadCount(), 1);
  const std::string calls = Joined();
  EXPECT_NE(calls.find("job ex head=" + std::to_string(sizeof(VigilJobRecord)) +
                       " count=1 words=3,11 port=IP_10.0.0.5 printer=Office Laser user=alice dsize=812"
                       " time=1100000000 jobid=J1 document=Quarterly report.doc tray=Main Tray"),
            std::string::npos)
      << calls;
  EXPECT_EQ(RunVigilJob(handle), kVigilOk);
  EXPECT_EQ(CountStartingWith("exec"), 1);
  EXPECT_EQ(CountStartingWith("uninitialize ok"), 1);
  ExpectBalanced();
}

TEST_F(DocMonitor, ReleaseWithoutRunning) {
  Register("VglApi.dll");
  Install("VglApi", ProgramDir());
  HANDLE handle = nullptr;
  char id[kVigilJobIdSize] = {};
  ASSERT_EQ(Create(&handle, id), kVigilOk);
  EXPECT_EQ(ReleaseVigil(handle), kVigilOk);
  EXPECT_EQ(CountStartingWith("exec"), 0);
  ExpectBalanced();
  EXPECT_EQ(ReleaseVigil(nullptr), kVigilNullArgument);
  EXPECT_EQ(RunVigilJob(nullptr), kVigilNullArgument);
}

TEST_F(DocMonitor, FailedRunStillReleases) {
  Register("VglApi.dll");
  Install("VglApi", ProgramDir());
  Configure("exec=0\n");
  HANDLE handle = nullptr;
  char id[kVigilJobIdSize] = {};
  ASSERT_EQ(Create(&handle, id), kVigilOk);
  EXPECT_EQ(RunVigilJob(handle), kVigilFailed);
  ExpectBalanced();
}

TEST_F(DocMonitor, LibraryWithoutDataExUsesTheOlderRecord) {
  Register("VglApi.dll");
  Install("VglApiLegacy", ProgramDir());
  LumoFixClock(1'200'000'000'000LL);
  HANDLE handle = nullptr;
  char id[kVigilJobIdSize] = {};
  ASSERT_EQ(Create(&handle, id), kVigilOk) << Joined();
  const std::string calls = Joined();
  EXPECT_NE(calls.find("job legacy count=1 words=2,11 port=IP_10.0.0.5 printer=Office Laser dsize=660"
                       " time=1200000000 jobid=J1 document=Quarterly report.doc"),
            std::string::npos)
      << calls;
  EXPECT_EQ(ReleaseVigil(handle), kVigilOk);
  ExpectBalanced();
}

TEST_F(DocMonitor, LibraryMissingARequiredEntryIsRefusedAndUnloaded) {
  Register("VglApi.dll");
  Install("VglApiIncomplete", ProgramDir());
  EXPECT_EQ(IsVigilAvailable(), 0);
  EXPECT_EQ(CountStartingWith("load"), 1) << Joined();
  EXPECT_EQ(CountStartingWith("initialize"), 0);
  ExpectBalanced();
}

TEST_F(DocMonitor, MonitorThatDoesNotInitializeIsReleased) {
  Register("VglApi.dll");
  Install("VglApi", ProgramDir());
  Configure("initialize=0\n");
  HANDLE handle = nullptr;
  char id[kVigilJobIdSize] = {};
  EXPECT_EQ(Create(&handle, id), kVigilNotAvailable);
  EXPECT_EQ(GetVigilLoadCount(), 0);
  EXPECT_EQ(CountStartingWith("load"), CountStartingWith("unload")) << Joined();
}

struct IdCase {
  const char* name;
  std::string clientId;
  std::string jobId;
  int expected;
};

class DocMonitorIds : public DocMonitor, public ::testing::WithParamInterface<IdCase> {};

TEST_P(DocMonitorIds, JoinedIdIsBoundedBeforeItIsMade) {
  const IdCase c = GetParam();
  Register("VglApi.dll");
  Install("VglApi", ProgramDir());
  Configure("clientid=" + c.clientId + "\njobid=" + c.jobId + "\n");
  HANDLE handle = nullptr;
  char id[kVigilJobIdSize + 16];
  std::fill(std::begin(id), std::end(id), '#');
  const int result = Create(&handle, id);
  EXPECT_EQ(result, c.expected);
  if (result == kVigilOk) {
    EXPECT_EQ(std::string(id), c.clientId + "." + c.jobId);
    EXPECT_EQ(ReleaseVigil(handle), kVigilOk);
  } else {
    EXPECT_EQ(handle, nullptr);
    EXPECT_STREQ(id, "");
    // Nothing is written past the 48-byte id.
    EXPECT_EQ(id[kVigilJobIdSize], '#');
  }
  ExpectBalanced();
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, DocMonitorIds,
    ::testing::Values(IdCase{"Fits47", std::string(30, 'c'), std::string(16, 'j'), kVigilOk},
                      IdCase{"Joined48", std::string(30, 'c'), std::string(17, 'j'), kVigilFailed},
                      IdCase{"Joined51", std::string(30, 'c'), std::string(20, 'j'), kVigilFailed},
                      IdCase{"ClientId64", std::string(64, 'c'), "j", kVigilFailed},
                      IdCase{"JobId300", "c", std::string(300, 'j'), kVigilFailed}),
    [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
  const char* name;
  std::size_t port;
  std::size_t document;
  std::size_t tray;
  std::size_t printer;
  std::size_t user;
};

class DocMonitorTexts : public DocMonitor, public ::testing::WithParamInterface<TextCase> {};

TEST_P(DocMonitorTexts, TooLongTextIsRefusedBeforeLoading) {
  const TextCase c = GetParam();
  Register("VglApi.dll");
  Install("VglApi", ProgramDir());
  const std::string port(c.port, 'p'), document(c.document, 'd'), tray(c.tray, 't'), printer(c.printer, 'n'),
      user(c.user, 'u');
  HANDLE handle = nullptr;
  char id[kVigilJobIdSize] = {};
  EXPECT_EQ(CreateVigilJobId(&handle, id, port.c_str(), document.c_str(), tray.c_str(), printer.c_str(), user.c_str()),
            kVigilTextTooLong);
  EXPECT_TRUE(Calls().empty()) << Joined();
}

INSTANTIATE_TEST_SUITE_P(Limits, DocMonitorTexts,
                         ::testing::Values(TextCase{"Port260", 260, 1, 1, 1, 1},
                                           TextCase{"Document260", 1, 260, 1, 1, 1},
                                           TextCase{"Tray80", 1, 1, 80, 1, 1},
                                           TextCase{"Printer256", 1, 1, 1, 256, 1},
                                           TextCase{"User64", 1, 1, 1, 1, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocMonitor, LongestTextsAreAccepted) {
  Register("VglApi.dll");
  Install("VglApi", ProgramDir());
  const std::string port(259, 'p'), document(259, 'd'), tray(79, 't'), printer(255, 'n'), user(63, 'u');
  HANDLE handle = nullptr;
  char id[kVigilJobIdSize] = {};
  ASSERT_EQ(CreateVigilJobId(&handle, id, port.c_str(), document.c_str(), tray.c_str(), printer.c_str(), user.c_str()),
            kVigilOk);
  EXPECT_NE(Joined().find("user=" + user + " "), std::string::npos);
  EXPECT_EQ(ReleaseVigil(handle), kVigilOk);
  ExpectBalanced();
}

TEST_F(DocMonitor, NullArgumentsAreRefused) {
  HANDLE handle = reinterpret_cast<HANDLE>(1);
  char id[kVigilJobIdSize] = "x";
  EXPECT_EQ(CreateVigilJobId(&handle, id, nullptr, "d", "t", "p", "u"), kVigilNullArgument);
  EXPECT_EQ(handle, nullptr);
  EXPECT_STREQ(id, "");
  EXPECT_EQ(CreateVigilJobId(nullptr, id, "p", "d", "t", "p", "u"), kVigilNullArgument);
  EXPECT_EQ(CreateVigilJobId(&handle, nullptr, "p", "d", "t", "p", "u"), kVigilNullArgument);
}

}  // namespace
}  // namespace lumo::core
