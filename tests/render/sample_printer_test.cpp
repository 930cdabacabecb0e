// Installing the sample printer on a root where it is installed: an installation that is still
// as recorded is left alone (nothing rewritten), and one damaged since, in a file or in the
// registry, is repaired by the next install.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/sample_model.h"
#include "platform_fixture.h"
#include "print_job_fixture.h"
#include "sample_printer.h"
#include "win32/registry.h"
#include "win32/spooler.h"

namespace {

namespace fs = std::filesystem;
using lumo::testing::RootHostPath;

constexpr char16_t kStaged[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\";
constexpr char16_t kInstalled[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";
constexpr char16_t kDriverKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\Version-3\\Lumo Sample Driver";
constexpr char16_t kMark[] = u"SPLUserModePrinterDriver";

// A file that cannot be opened gives an empty string rather than an error, so callers that compare
// contents have to rule out emptiness themselves.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The inode and change time of a file: both change when it is written or replaced.
std::pair<ino_t, long long> Identity(const fs::path& path) {
  struct stat info {};
  // A path that cannot be read gives {0, 0}, so a file that disappears between two calls shows up
  // as a changed identity.
  if (::stat(path.c_str(), &info) != 0) return {0, 0};
  // Seconds and nanoseconds become one count, so 2 s and 5 ns give 2000000005. The cast comes
  // before the product to keep it in 64 bits.
  return {info.st_ino, static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec};
}

bool DriverValuePresent(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDriverKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  // With no data buffer the query only asks for the size, so a value of any type or length counts
  // as present.
  const bool present = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return present;
}

bool MarkPresent() {
  // The calls below take non-const pointers, hence the local copies of both names.
  std::u16string printer = lumo::print::kSamplePrinterName, name = kMark;
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.data(), &handle, nullptr)) return false;
  DWORD type = 0, needed = 0;
  BYTE data[64] = {};
  // Only full success counts as present: data that did not fit the 64 bytes would be reported as
  // an error, and so as absent.
  const bool present = GetPrinterDataW(handle, name.data(), &type, data, sizeof data, &needed) == ERROR_SUCCESS;
  ClosePrinter(handle);
  return present;
}

class SamplePrinterInstallTest : public lumo::testing::PlatformTest {
 protected:
  // A fatal assertion in here only leaves this helper, so tests call it through
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void Install() {
    std::string error;
    ASSERT_TRUE(lumo::print::InstallSamplePrinter({}, &error)) << error;
  }
};

TEST_F(SamplePrinterInstallTest, AnInstallationStillAsRecordedIsLeftAlone) {
  ASSERT_NO_FATAL_FAILURE(Install());
  std::vector<fs::path> files;
  for (const char16_t* folder : {kStaged, kInstalled}) {
    for (const char16_t* name : {u"LUMORND.DLL", u"SAMPLE.DDD", u"SAMPLE_F.DDD"}) {
      files.push_back(RootHostPath(std::u16string(folder) + name));
    }
  }
  // The identities are taken between the two installs, so they show only what the second one
  // touched: six files, three names in each of the two folders.
  std::vector<std::pair<ino_t, long long>> before;
  for (const fs::path& file : files) before.push_back(Identity(file));
  ASSERT_NO_FATAL_FAILURE(Install());
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(Identity(files[i]), before[i]) << files[i];
}

// The repaired check is used three times per case: it has to hold before the damage, fail after
// it, and hold again after the next install.
struct Damage {
  const char* name;
  std::function<void()> damage;
  std::function<bool()> repaired;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// The staged or installed copy of a driver file holds what the build's file holds.
bool SameAsBuilt(const std::u16string& windowsPath, const char* built) {
  const std::string bytes = ReadBytes(RootHostPath(windowsPath));
  // Without the emptiness test two unreadable files would compare as equal.
  return !bytes.empty() && bytes == ReadBytes(built);
}

void Overwrite(const std::u16string& windowsPath) {
  const fs::path host = RootHostPath(windowsPath);
  std::string bytes = ReadBytes(host);
  // The XOR flips four bits of the middle byte, 0x00 becoming 0x55 for example, so the content
  // surely differs while the length stays the same. The file must not be empty.
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the caller goes on.
  std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
}

const Damage kDamages[] = {
    {"StagedModelChanged", [] { Overwrite(std::u16string(kStaged) + u"SAMPLE.DDD"); },
     [] { return SameAsBuilt(std::u16string(kStaged) + u"SAMPLE.DDD", LUMO_SAMPLE_MODEL_MAIN); }},
    {"InstalledModelChanged", [] { Overwrite(std::u16string(kInstalled) + u"SAMPLE.DDD"); },
     [] { return SameAsBuilt(std::u16string(kInstalled) + u"SAMPLE.DDD", LUMO_SAMPLE_MODEL_MAIN); }},
    {"InstalledLinkedModelRemoved",
     [] { fs::remove(RootHostPath(std::u16string(kInstalled) + u"SAMPLE_F.DDD")); },
     [] { return SameAsBuilt(std::u16string(kInstalled) + u"SAMPLE_F.DDD", LUMO_SAMPLE_MODEL_LINKED); }},
    {"DriverDataFileValueRemoved",
     [] {
       HKEY key = nullptr;
       // A failed assertion returns from the lambda only; the test's wrapper around damage() turns
       // that into a stop.
       ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDriverKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
       EXPECT_EQ(RegDeleteValueW(key, u"Data File"), ERROR_SUCCESS);
       RegCloseKey(key);
     },
     [] { return DriverValuePresent(u"Data File"); }},
    {"UserModeMarkRemoved",
     [] {
       std::u16string printer = lumo::print::kSamplePrinterName, name = kMark;
       HANDLE handle = nullptr;
       // Deleting printer data changes the printer, so full access is asked for here, while
       // MarkPresent only reads and passes no defaults.
       PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
       ASSERT_TRUE(OpenPrinterW(printer.data(), &handle, &defaults));
       EXPECT_EQ(DeletePrinterDataW(handle, name.data()), static_cast<DWORD>(ERROR_SUCCESS));
       ClosePrinter(handle);
     },
     MarkPresent},
    {"RecordCutOff",
     [] {
       const fs::path record = RootHostPath(u"C:\\WINDOWS\\lumoprint-install.record");
       const std::string bytes = ReadBytes(record);
       // Cutting the record alone would leave nothing for the repaired check to see, so a staged
       // model is damaged along with it and its content is what gets compared.
       std::ofstream(record, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 3);
       Overwrite(std::u16string(kStaged) + u"SAMPLE_F.DDD");
     },
     [] { return SameAsBuilt(std::u16string(kStaged) + u"SAMPLE_F.DDD", LUMO_SAMPLE_MODEL_LINKED); }},
};

class DamagedInstallTest : public SamplePrinterInstallTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedInstallTest, IsRepairedByTheNextInstall) {
  ASSERT_NO_FATAL_FAILURE(Install());
  // Proves that the check can hold on a fresh installation, so its failure after the damage is due
  // to the damage.
  ASSERT_TRUE(GetParam().repaired());
  ASSERT_NO_FATAL_FAILURE(GetParam().damage());
  // Proves that the damage took effect; otherwise the last expectation would pass even if the next
  // install did nothing.
  ASSERT_FALSE(GetParam().repaired());
  ASSERT_NO_FATAL_FAILURE(Install());
  EXPECT_TRUE(GetParam().repaired());
  // And the repaired installation is taken as it is by the install after.
  const fs::path driver = RootHostPath(std::u16string(kInstalled) + u"LUMORND.DLL");
  // Taken after the repairing install, so a rewrite of the driver during the repair does not count
  // against the third install.
  const auto identity = Identity(driver);
  ASSERT_NO_FATAL_FAILURE(Install());
  EXPECT_EQ(Identity(driver), identity);
}

// The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedInstallTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Once the files have stood still for a while a check keeps their stamps and reads only changed
// files after; a write that puts the old modification time back still counts as a change.
TEST_F(SamplePrinterInstallTest, AFileChangedUnderItsOldTimeIsRepairedAfterTheStampsAreKept) {
  ASSERT_NO_FATAL_FAILURE(Install());
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  ASSERT_NO_FATAL_FAILURE(Install());
  // Checks the premise of the test: the stamps have to be there before the file is changed.
  ASSERT_TRUE(fs::exists(RootHostPath(u"C:\\WINDOWS\\lumoprint-install.stamps")));
  const std::u16string model = std::u16string(kInstalled) + u"SAMPLE.DDD";
  const fs::path host = RootHostPath(model);
  // The times are read before the overwrite, since afterwards the old ones are gone.
  struct stat before {};
  ASSERT_EQ(::stat(host.c_str(), &before), 0);
  Overwrite(model);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  // Access and modification times go back to their old values, and Overwrite kept the size. The
  // change time cannot be set this way and moves to now, so it still tells of the write.
  ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
  ASSERT_FALSE(SameAsBuilt(model, LUMO_SAMPLE_MODEL_MAIN));
  ASSERT_NO_FATAL_FAILURE(Install());
  EXPECT_TRUE(SameAsBuilt(model, LUMO_SAMPLE_MODEL_MAIN));
}

}  // namespace
