// Installation of the sample printer through the spooler, as a driver's setup program does it:
// files staged in the printer driver directory, the driver added, the printer added, and the
// printer's default DEVMODE built by the driver core from the printer's own model database.
#include "sample_printer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>
#include <vector>

#include "lumo/core/devmode.h"
#include "lumo/core/model_db.h"
#include "lumo/core/printer_data.h"
#include "lumo/core/setting_table.h"
#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"
#include "install_record.h"
#include "lumo/sample_model.h"
#include "print_text.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"

namespace lumo::print {
namespace {

constexpr char16_t kDriverFileName[] = u"LUMORND.DLL";
constexpr char16_t kDataFileName[] = u"SAMPLE.DDD";
constexpr char16_t kLinkedFileName[] = u"SAMPLE_F.DDD";
// The interface library and its resource module, when this build made them.
constexpr char16_t kInterfaceFileName[] = u"LUMOUI.DLL";
constexpr char16_t kResourceFileName[] = u"LUMORES.DLL";
constexpr char kInterfaceLibrary[] = "liblumoui.so";
constexpr char kResourceLibrary[] = "liblumores.so";
// The common property sheet host the interface library's sheets open, from the system folder.
constexpr char16_t kSheetHostFileName[] = u"COMPSTUI.DLL";
constexpr char kSheetHostLibrary[] = "libcompstui.so";
// The device auto-configuration program and its plug-in, beside the resource module.
constexpr char16_t kProbeFileName[] = u"LUMOPROBE.EXE";
constexpr char16_t kPluginFileName[] = u"LUMOPLUG.DLL";
constexpr char kPluginLibrary[] = "liblumoplug.so";

bool Fail(std::string* error, const std::string& what) {
  if (error != nullptr) *error = what;
  return false;
}

bool FailWithLastError(std::string* error, const std::string& what) {
  return Fail(error, what + ": " + ErrorText(GetLastError()));
}

// Why a file of the machine root cannot be written, in the words of the root: a full disk or a
// read-only file system is the root's state, whatever file found it out.
std::string RootWriteFailure(int error, const std::string& what) {
  if (error == ENOSPC || error == EDQUOT) return "the machine root's disk is full (" + what + ")";
  if (error == EROFS) return "the machine root is on a read-only file system (" + what + ")";
  return what + ": " + std::generic_category().message(error);
}

std::filesystem::path HostPathOf(const std::u16string& windowsPath) {
  std::vector<char> host(4096);
  const DWORD length = LumoHostPath(windowsPath.c_str(), host.data(), static_cast<DWORD>(host.size()));
  if (length == 0 || length >= host.size()) return {};
  return std::filesystem::path(std::string(host.data(), length));
}

// Copies a host file into the machine root under its Windows name, whole or not at all.
bool StageFile(const std::filesystem::path& source, const std::u16string& target, std::string* error) {
  const std::filesystem::path host = HostPathOf(target);
  if (host.empty()) return Fail(error, "cannot place " + ToUtf8(target) + " in the machine root");
  std::error_code code;
  std::filesystem::create_directories(host.parent_path(), code);
  std::ifstream in(source, std::ios::binary);
  if (!in) return Fail(error, "cannot read " + source.string());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail(error, "cannot read " + source.string());
  // A program stays runnable where it is staged.
  const bool program = (std::filesystem::status(source, code).permissions() & std::filesystem::perms::owner_exec) !=
                       std::filesystem::perms::none;
  const int failure = WriteWholeFile(host, bytes, program ? 0755 : 0644);
  if (failure != 0) return Fail(error, RootWriteFailure(failure, "cannot copy " + source.string()));
  return true;
}

std::filesystem::path OrDefault(const std::filesystem::path& given, const char* fallback) {
  return given.empty() ? std::filesystem::path(fallback) : given;
}

// One file of the driver: where this build has it, and its Windows path in the machine root.
struct DriverFile {
  std::filesystem::path source;
  std::u16string target;
};

// The files of this build that the driver is installed from: a printer installed by an earlier
// build prints with the driver just built.
bool PlanDriverFiles(const SamplePrinterSetup& setup, std::vector<DriverFile>* files, std::string* error) {
  WCHAR directory[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                  &needed)) {
    return FailWithLastError(error, "cannot find the printer driver directory");
  }
  const std::u16string staged = std::u16string(directory) + u"\\";
  const std::filesystem::path libraryDir = OrDefault(setup.libraryDir, LUMO_PRINT_LIBRARY_DIR);
  // The interface library goes with its resource module or not at all: without it every text
  // and page of the library would be missing.
  if (std::filesystem::exists(libraryDir / kInterfaceLibrary) &&
      std::filesystem::exists(libraryDir / kResourceLibrary)) {
    files->push_back({libraryDir / kInterfaceLibrary, staged + kInterfaceFileName});
    files->push_back({libraryDir / kResourceLibrary, staged + kResourceFileName});
  }
#ifdef LUMO_PRINT_PROBE_PROGRAM
  // The probe program goes with the resource module, whose folder the launcher starts it from.
  if (std::filesystem::exists(libraryDir / kResourceLibrary) && std::filesystem::exists(LUMO_PRINT_PROBE_PROGRAM) &&
      std::filesystem::exists(libraryDir / kPluginLibrary)) {
    files->push_back({LUMO_PRINT_PROBE_PROGRAM, staged + kProbeFileName});
    files->push_back({libraryDir / kPluginLibrary, staged + kPluginFileName});
  }
#endif
  // The print system keeps the sheet host in the system folder; the interface library loads it
  // from there by full path.
  if (std::filesystem::exists(libraryDir / kSheetHostLibrary)) {
    WCHAR system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return FailWithLastError(error, "cannot find the system folder");
    files->push_back({libraryDir / kSheetHostLibrary, std::u16string(system, length) + u"\\" + kSheetHostFileName});
  }
  // The renderer's own dependencies stay where the build put them: its run path finds them.
  files->push_back({libraryDir / LUMO_PRINT_DRIVER_LIBRARY, staged + kDriverFileName});
  files->push_back({OrDefault(setup.modelMain, LUMO_SAMPLE_MODEL_MAIN), staged + kDataFileName});
  files->push_back({OrDefault(setup.modelLinked, LUMO_SAMPLE_MODEL_LINKED), staged + kLinkedFileName});
  return true;
}

bool StageDriverFiles(const std::vector<DriverFile>& files, std::string* error) {
  for (const DriverFile& file : files) {
    if (!StageFile(file.source, file.target, error)) return false;
  }
  return true;
}

// The driver's entries as the installation makes them: file names in the driver's folder.
struct DriverEntries {
  std::u16string driver = kDriverFileName, data = kDataFileName, config;
  std::vector<std::u16string> dependents{kLinkedFileName};
};

DriverEntries ExpectedEntries() {
  DriverEntries entries;
  // With the interface library staged it is the configuration file, and its resource module a
  // dependent file, installed beside it.
  WCHAR directory[MAX_PATH] = {};
  DWORD needed = 0;
  if (GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                 &needed) &&
      std::filesystem::exists(HostPathOf(std::u16string(directory) + u"\\" + kInterfaceFileName))) {
    entries.config = kInterfaceFileName;
    entries.dependents.push_back(kResourceFileName);
    if (std::filesystem::exists(HostPathOf(std::u16string(directory) + u"\\" + kProbeFileName))) {
      entries.dependents.push_back(kProbeFileName);
      entries.dependents.push_back(kPluginFileName);
    }
  }
  return entries;
}

bool InstallDriver(std::string* error) {
  const DriverEntries entries = ExpectedEntries();
  std::u16string name = kSampleDriverName, environment = u"Windows NT x86", driver = entries.driver,
                 data = entries.data, config = entries.config, datatype = u"RAW";
  std::u16string dependents;
  for (const std::u16string& file : entries.dependents) dependents += file + u'\0';
  dependents += u'\0';
  DRIVER_INFO_3W info{3,       name.data(), environment.data(), driver.data(), data.data(), config.data(),
                      nullptr, dependents.data(), nullptr, datatype.data()};
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) {
    return FailWithLastError(error, "cannot add the printer driver");
  }
  return true;
}

std::u16string BaseName(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::filesystem::path InstallRecordPath() { return HostPathOf(u"C:\\WINDOWS\\lumoprint-install.record"); }
// The stamps of the files the last check read, so that the next check reads only changed ones.
std::filesystem::path InstallStampsPath() { return HostPathOf(u"C:\\WINDOWS\\lumoprint-install.stamps"); }

// Whether the installed driver is the one recorded at its installation and this build's: the
// build's files, their staged copies and the driver's own copies all as recorded, and the
// printer's driver entries naming them. Writes nothing but the stamps of the files it read.
bool DriverIntact(const std::vector<DriverFile>& files, const std::u16string& printerName) {
  const InstallRecord record = ReadInstallRecord(InstallRecordPath());
  DigestCache digests(InstallStampsPath());
  std::map<std::u16string, FileDigest> byName;
  for (const DriverFile& file : files) {
    const auto kept = record.find(file.target);
    if (kept == record.end() || digests.Of(file.source) != kept->second ||
        digests.Of(HostPathOf(file.target)) != kept->second) {
      return false;
    }
    byName[BaseName(file.target)] = kept->second;
  }
  std::u16string name = printerName;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return false;
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed >= sizeof(DRIVER_INFO_3W) ? needed : 0);
  const bool read = !buffer.empty() && GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed);
  ClosePrinter(printer);
  if (!read) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  const auto text = [](const WCHAR* value) { return value == nullptr ? std::u16string() : std::u16string(value); };
  // Each entry names the expected file, whose installed copy is the recorded one.
  const auto installed = [&](const std::u16string& path, const std::u16string& expected) {
    if (expected.empty()) return path.empty();
    const auto digest = byName.find(expected);
    return BaseName(path) == expected && digest != byName.end() &&
           digests.Of(HostPathOf(path)) == digest->second;
  };
  const DriverEntries entries = ExpectedEntries();
  if (text(info->pName) != kSampleDriverName || !installed(text(info->pDriverPath), entries.driver) ||
      !installed(text(info->pDataFile), entries.data) || !installed(text(info->pConfigFile), entries.config)) {
    return false;
  }
  std::vector<std::u16string> dependents;
  for (const WCHAR* file = info->pDependentFiles; file != nullptr && *file != 0; file += dependents.back().size() + 1) {
    dependents.push_back(file);
  }
  if (dependents.size() != entries.dependents.size()) return false;
  for (std::size_t i = 0; i < dependents.size(); ++i) {
    if (!installed(dependents[i], entries.dependents[i])) return false;
  }
  // A stamp file that cannot be written costs the next check reading the files again.
  (void)digests.Save();
  return true;
}

// Records the installed files for the next run's check; false (with *error) when the root
// cannot take the record.
bool RecordInstallation(const std::vector<DriverFile>& files, std::string* error) {
  InstallRecord record;
  for (const DriverFile& file : files) {
    const auto digest = DigestOf(HostPathOf(file.target));
    if (!digest) return Fail(error, "cannot read " + ToUtf8(file.target) + " back");
    record[file.target] = *digest;
  }
  const int failure = WriteInstallRecord(InstallRecordPath(), record);
  if (failure != 0) return Fail(error, RootWriteFailure(failure, "cannot record the installation"));
  return true;
}

// The printer's default DEVMODE, built by the driver core from the printer's model database
// and stored with the printer.
bool StoreDefaultDevmode(HANDLE printer, const std::u16string& printerName, std::string* error) {
  core::ModelDatabase* database = core::OpenModelDatabase(printer);
  if (database == nullptr) return FailWithLastError(error, "cannot open the printer's model database");
  alignas(8) std::array<BYTE, core::kDriverDevmodeSize> devmode{};
  alignas(8) std::array<BYTE, core::kPrinterDataSize> printerData{};
  const int built = core::BuildDefaultSettings(database, reinterpret_cast<DEVMODEW*>(devmode.data()),
                                               reinterpret_cast<core::PrinterData*>(printerData.data()),
                                               printerName.c_str());
  core::CloseAllocatedModelDatabase(database);
  if (built == 0) return Fail(error, "the driver could not build the printer's default settings");

  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return FailWithLastError(error, "cannot read the printer");
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
    return FailWithLastError(error, "cannot read the printer");
  }
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  info->pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  if (!SetPrinterW(printer, 2, buffer.data(), 0)) {
    return FailWithLastError(error, "cannot store the printer's default settings");
  }
  return true;
}

// Marks the printer's driver as a user-mode driver with the model's value for it, as an
// administrator's first visit to the printer's properties does: without the mark every
// application that asks for the printer's settings is warned twice.
bool MarkUserModeDriver(HANDLE printer, std::string* error) {
  core::ModelDatabase* database = core::OpenModelDatabase(printer);
  if (database == nullptr) return FailWithLastError(error, "cannot open the printer's model database");
  WCHAR* mark = nullptr;
  const bool read = core::GetModelString(&database->main, &database->linked, 3501, &mark) == core::kModelDbOk;
  core::CloseAllocatedModelDatabase(database);
  if (!read || mark == nullptr) return Fail(error, "the printer's model has no user-mode driver mark");
  std::u16string value = mark;
  core::TrackedFree(mark);
  std::u16string name = u"SPLUserModePrinterDriver";
  const DWORD status = SetPrinterDataW(printer, name.data(), REG_SZ, reinterpret_cast<LPBYTE>(value.data()),
                                       static_cast<DWORD>(value.size() * sizeof(WCHAR)));
  if (status != ERROR_SUCCESS) return Fail(error, "cannot mark the printer's driver: " + ErrorText(status));
  return true;
}

// Whether the printer holds a default DEVMODE of this driver.
bool HasDefaultDevmode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return false;
  const DEVMODEW* devmode = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode;
  return devmode != nullptr &&
         static_cast<std::size_t>(devmode->dmSize) + devmode->dmDriverExtra == core::kDriverDevmodeSize;
}

// Whether the printer's driver carries the user-mode mark.
bool HasUserModeMark(HANDLE printer) {
  std::u16string name = u"SPLUserModePrinterDriver";
  DWORD type = 0, needed = 0;
  BYTE probe[2] = {};
  const DWORD status = GetPrinterDataW(printer, name.data(), &type, probe, sizeof probe, &needed);
  return (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) && type == REG_SZ && needed >= sizeof(WCHAR);
}

// An installed printer is used as it is; one left without its defaults or its mark (by an
// installer that was stopped halfway, or a value removed since) gets them now. False (with
// *error) when it cannot be repaired.
bool ExistingPrinterReady(const std::u16string& printerName, bool* exists, std::string* error) {
  std::u16string name = printerName;
  HANDLE printer = nullptr;
  *exists = OpenPrinterW(name.data(), &printer, nullptr);
  if (!*exists) return true;
  const bool devmode = HasDefaultDevmode(printer), mark = HasUserModeMark(printer);
  ClosePrinter(printer);
  if (devmode && mark) return true;
  // The repairs write the printer's own values: the handle must allow them.
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name.data(), &printer, &defaults)) return FailWithLastError(error, "cannot open the printer");
  const bool ready = (devmode || StoreDefaultDevmode(printer, printerName, error)) &&
                     (mark || MarkUserModeDriver(printer, error));
  ClosePrinter(printer);
  return ready;
}

// Holds the machine root's installation lock: processes that start at once on a fresh root
// install one after another, so none finds a printer another is still setting up.
class InstallLock {
 public:
  InstallLock() {
    const std::filesystem::path path = HostPathOf(u"C:\\WINDOWS\\lumoprint-install.lock");
    if (path.empty()) {
      error_ = ENAMETOOLONG;
      return;
    }
    std::error_code code;
    std::filesystem::create_directories(path.parent_path(), code);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A folder that could not be made is the reason, not the lock file it left missing.
    if (fd_ < 0) error_ = code ? code.value() : errno;
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~InstallLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;
  bool held() const { return fd_ >= 0; }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace

std::u16string DefaultPortFor(const std::u16string& printerName) { return u"C:\\lumo\\" + printerName + u".pxl"; }

bool InstallSamplePrinter(const SamplePrinterSetup& setup, std::string* error) {
  if (setup.printerName.empty()) return Fail(error, "the printer needs a name");
  const InstallLock lock;
  if (!lock.held()) return Fail(error, RootWriteFailure(lock.error(), "cannot take the machine root's installation lock"));
  std::vector<DriverFile> files;
  if (!PlanDriverFiles(setup, &files, error)) return false;
  // Adding the driver again brings the staged files into the installed driver's folder, which
  // also repairs an installed copy that is damaged; a driver that is still as installed is kept.
  if (!DriverIntact(files, setup.printerName) &&
      (!StageDriverFiles(files, error) || !InstallDriver(error) || !RecordInstallation(files, error))) {
    return false;
  }
  bool exists = false;
  if (!ExistingPrinterReady(setup.printerName, &exists, error)) return false;
  if (exists) return true;

  std::u16string port = setup.port.empty() ? DefaultPortFor(setup.printerName) : setup.port;
  // A file port's folder exists before the first job opens the file.
  const std::filesystem::path portHost = HostPathOf(port);
  if (portHost.empty()) return Fail(error, "the port " + ToUtf8(port) + " is not a path in the machine root");
  std::error_code code;
  std::filesystem::create_directories(portHost.parent_path(), code);
  if (code) return Fail(error, "cannot create the port's folder: " + code.message());

  std::u16string printerName = setup.printerName, driverName = kSampleDriverName, processor = u"WinPrint",
                 datatype = u"RAW", empty = u"";
  PRINTER_INFO_2W info{};
  info.pPrinterName = printerName.data();
  info.pShareName = empty.data();
  info.pPortName = port.data();
  info.pDriverName = driverName.data();
  info.pComment = empty.data();
  info.pLocation = empty.data();
  info.pSepFile = empty.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  info.pParameters = empty.data();
  info.Priority = 1;
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (printer == nullptr) return FailWithLastError(error, "cannot add the printer " + ToUtf8(printerName));
  const bool stored = StoreDefaultDevmode(printer, printerName, error) && MarkUserModeDriver(printer, error);
  if (!stored) {
    // A printer without its defaults would print with whatever the driver guesses: not kept.
    DeletePrinter(printer);
  }
  ClosePrinter(printer);
  return stored;
}

}  // namespace lumo::print

namespace lumo::print {

unsigned SampleModelMaxCopies() {
  std::ifstream in(LUMO_SAMPLE_MODEL_MAIN, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return 0;
  core::ModelDbReader reader{};
  if (core::OpenModelDbReaderFromBytes(&reader, reinterpret_cast<const BYTE*>(bytes.data()),
                                       static_cast<DWORD>(bytes.size())) != core::kModelDbOk) {
    return 0;
  }
  const unsigned copies = core::GetModelMaxCopies(&reader);
  core::CloseModelDbReader(&reader);
  return copies;
}

bool StorePrinterData(HANDLE printer, const core::PrinterData& printerData, std::string* error) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&printerData);
  DWORD count = static_cast<DWORD>(core::kPrinterDataSize);
  DWORD done = 0;
  for (DWORD chunk = 1; done < count; ++chunk) {
    const DWORD part = count - done < core::kBlobChunkSize ? count - done : core::kBlobChunkSize;
    std::u16string name = u"PrinterData" + FromUtf8(std::to_string(chunk));
    const DWORD status = SetPrinterDataW(printer, name.data(), REG_BINARY, const_cast<BYTE*>(bytes + done), part);
    if (status != ERROR_SUCCESS) return Fail(error, "cannot store the printer's settings: " + ErrorText(status));
    done += part;
  }
  // The size goes last, once every chunk is in place.
  std::u16string sizeName = u"PrinterDataSize";
  const DWORD status =
      SetPrinterDataW(printer, sizeName.data(), REG_DWORD, reinterpret_cast<BYTE*>(&count), sizeof count);
  if (status != ERROR_SUCCESS) return Fail(error, "cannot store the printer's settings: " + ErrorText(status));
  return true;
}

}  // namespace lumo::print
