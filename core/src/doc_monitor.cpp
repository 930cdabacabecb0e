// Document monitor client: the monitor library is found through its installation record,
// loaded by its full path, bound by name, and used for one job at a time.
#include "lumo/core/doc_monitor.h"

#include <cstring>
#include <string>

#include "win32/kernel.h"
#include "win32/registry.h"

namespace lumo::core {
namespace {

constexpr const char* kVigilKey = "SOFTWARE\\Korvanne\\Hollowmere\\Client\\Vigil";
constexpr DWORD kProgramPathMax = 260;
constexpr DWORD kLibraryNameMax = 128;
// The monitor fills id buffers without being told their size: give it far more room than
// any id may take, and then check the id within the part that counts.
constexpr std::size_t kIdBufferSize = 1024;
constexpr std::size_t kIdPartMax = 64;

using InitializeFn = HANDLE (*)(DWORD);
using HandleFn = int (*)(HANDLE);
using CreateIdFn = int (*)(HANDLE, char*);
using SetDataFn = int (*)(HANDLE, const void*);
using AnyFn = int (*)();

struct VigilApiTable {
  HMODULE module = nullptr;
  AnyFn setGroupStyle = nullptr;
  CreateIdFn createJobId = nullptr;
  AnyFn setJobId = nullptr;
  HandleFn unInitialize = nullptr;
  InitializeFn initialize = nullptr;
  AnyFn setDestinationCount = nullptr;
  AnyFn setPortName = nullptr;
  AnyFn setFriendlyName = nullptr;
  AnyFn setParamStyle = nullptr;
  CreateIdFn createClientId = nullptr;
  HandleFn exec = nullptr;
  AnyFn execPreferences = nullptr;
  AnyFn setJobDestinations = nullptr;
  SetDataFn setData = nullptr;
  AnyFn execWithStatus = nullptr;
  AnyFn execPreferencesWithStatus = nullptr;
  SetDataFn setDataEx = nullptr;
  bool hasSetDataEx = false;
  LONG loadCount = 0;
};

// Process-wide, as the monitor library is loaded once per process and job.
VigilApiTable g_vigil;

// Reads an ANSI text value of at most maxBytes bytes (terminator included).
bool ReadTextValue(HKEY key, const char* name, DWORD maxBytes, std::string& out) {
  std::string buffer(maxBytes + 1, '\0');
  DWORD type = 0;
  DWORD bytes = maxBytes;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) != ERROR_SUCCESS) {
    return false;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  buffer.resize(std::strlen(buffer.c_str()));
  if (buffer.empty()) return false;
  out = std::move(buffer);
  return true;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The program path and library file name of the installation record.
bool ReadInstallation(std::string& programPath, std::string& libraryName) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVigilKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool ok = ReadTextValue(key, nullptr, kProgramPathMax, programPath) && FileExists(programPath) &&
                  ReadTextValue(key, "VglApi", kLibraryNameMax, libraryName);
  RegCloseKey(key);
  return ok;
}

bool IsAbsoluteWindowsPath(const std::string& path) {
  if (path.rfind("\\\\", 0) == 0) return true;  // \\?\ and UNC forms
  return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// The library is loaded by a full path, never searched for by a bare name: a bare name is
// taken from the directory of the monitor's program.
bool LibraryPath(const std::string& programPath, const std::string& libraryName, std::u16string& out) {
  std::string full;
  if (libraryName.find_first_of("\\/:") != std::string::npos) {
    if (!IsAbsoluteWindowsPath(libraryName)) return false;
    full = libraryName;
  } else {
    const std::size_t cut = programPath.find_last_of("\\/");
    if (cut == std::string::npos || !IsAbsoluteWindowsPath(programPath)) return false;
    full = programPath.substr(0, cut + 1) + libraryName;
  }
  const int chars = MultiByteToWideChar(CP_ACP, 0, full.c_str(), -1, nullptr, 0);
  if (chars <= 0) return false;
  out.assign(static_cast<std::size_t>(chars), u'\0');
  if (MultiByteToWideChar(CP_ACP, 0, full.c_str(), -1, out.data(), chars) != chars) return false;
  out.pop_back();
  return true;
}

template <typename Fn>
bool Bind(HMODULE module, const char* name, Fn& slot) {
  // Through void (*)(), the generic function type, as the platform's FARPROC is not ours to type.
  slot = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  return slot != nullptr;
}

void ClearTable() {
  const LONG count = g_vigil.loadCount;
  g_vigil = VigilApiTable{};
  g_vigil.loadCount = count;
}

// Gives back one load of the library; the table is cleared with the last one.
void ReleaseLoad() {
  if (g_vigil.module != nullptr) FreeLibrary(g_vigil.module);
  if (g_vigil.loadCount > 0) --g_vigil.loadCount;
  if (g_vigil.loadCount == 0) ClearTable();
}

// Copies a text into a fixed field; the callers have checked the length.
template <std::size_t N>
void PutText(char (&field)[N], const char* text) {
  std::strncpy(field, text, N - 1);
  field[N - 1] = '\0';
}

bool ShorterThan(const char* text, std::size_t limit) { return ::strnlen(text, limit) < limit; }

// Asks the monitor for one id part; false unless it answered 1 with a text shorter than 64.
bool CreateIdPart(CreateIdFn fn, HANDLE handle, std::string& out) {
  if (fn == nullptr) return false;
  char buffer[kIdBufferSize] = {};
  if (fn(handle, buffer) != 1) return false;
  if (!ShorterThan(buffer, kIdPartMax)) return false;
  out.assign(buffer);
  return true;
}

}  // namespace

int GetVigilPlatform() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return 0;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) return 3;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return 2;
  return 0;
}

int IsVigilInstalled(int platform) {
  if (platform != 2 && platform != 3) return 0;
  std::string programPath;
  std::string libraryName;
  return ReadInstallation(programPath, libraryName) ? 2 : 0;
}

int BindVglApi() {
  std::string programPath;
  std::string libraryName;
  std::u16string path;
  if (!ReadInstallation(programPath, libraryName) || !LibraryPath(programPath, libraryName, path)) return 0;
  HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) return 0;
  // Bound into a local table first, so that a refused library never disturbs a load that
  // another job still holds.
  VigilApiTable t;
  t.module = module;
  const bool required = Bind(module, "VglSetGroupStyle", t.setGroupStyle) &&
                        Bind(module, "VglCreateJobId", t.createJobId) && Bind(module, "VglSetJobId", t.setJobId) &&
                        Bind(module, "VglUnInitializeVigil", t.unInitialize) &&
                        Bind(module, "VglInitializeVigil", t.initialize) &&
                        Bind(module, "VglSetDestinationCount", t.setDestinationCount) &&
                        Bind(module, "VglSetPortName", t.setPortName) &&
                        Bind(module, "VglSetFriendlyName", t.setFriendlyName) &&
                        Bind(module, "VglSetParamStyle", t.setParamStyle) &&
                        Bind(module, "VglCreateClientId", t.createClientId) && Bind(module, "VglExecVigil", t.exec) &&
                        Bind(module, "VglExecVigilPreferences", t.execPreferences) &&
                        Bind(module, "VglSetJobDestinations", t.setJobDestinations) &&
                        Bind(module, "VglSetVglData", t.setData);
  if (!required) {
    FreeLibrary(module);
    return 0;
  }
  Bind(module, "VglExecVigilWithStatus", t.execWithStatus);
  Bind(module, "VglExecVigilPreferencesWithStatus", t.execPreferencesWithStatus);
  t.hasSetDataEx = Bind(module, "VglSetVglDataEx", t.setDataEx);
  t.loadCount = g_vigil.loadCount;
  g_vigil = t;
  return 1;
}

HANDLE InitializeVigil(DWORD reserved) {
  (void)reserved;
  const int platform = GetVigilPlatform();
  if (platform == 0 || IsVigilInstalled(platform) != 2) return nullptr;
  if (!BindVglApi()) return nullptr;
  ++g_vigil.loadCount;
  HANDLE handle = g_vigil.initialize(0);
  // A monitor that does not answer leaves nothing loaded behind.
  if (handle == nullptr) ReleaseLoad();
  return handle;
}

int TerminateVigil(HANDLE handle) {
  if (g_vigil.module == nullptr) return 0;
  const int result = g_vigil.unInitialize != nullptr ? g_vigil.unInitialize(handle) : 0;
  ReleaseLoad();
  return result;
}

int IsVigilAvailable() {
  HANDLE handle = InitializeVigil(0);
  if (handle == nullptr) return 0;
  TerminateVigil(handle);
  return 1;
}

int CreateVigilJobId(HANDLE* handle, char* jobId, const char* portName, const char* documentName,
                     const char* outputTrayName, const char* printerName, const char* userName) {
  if (handle == nullptr || jobId == nullptr || portName == nullptr || documentName == nullptr ||
      outputTrayName == nullptr || printerName == nullptr || userName == nullptr) {
    if (handle != nullptr) *handle = nullptr;
    if (jobId != nullptr) jobId[0] = '\0';
    return kVigilNullArgument;
  }
  *handle = nullptr;
  jobId[0] = '\0';
  if (!ShorterThan(portName, 260) || !ShorterThan(documentName, 260) || !ShorterThan(outputTrayName, 80) ||
      !ShorterThan(printerName, 256) || !ShorterThan(userName, 64)) {
    return kVigilTextTooLong;
  }
  HANDLE monitor = InitializeVigil(0);
  if (monitor == nullptr) return kVigilNotAvailable;
  std::string clientId;
  std::string jobPart;
  if (!CreateIdPart(g_vigil.createClientId, monitor, clientId) ||
      !CreateIdPart(g_vigil.createJobId, monitor, jobPart) ||
      clientId.size() + 1 + jobPart.size() >= kVigilJobIdSize) {
    TerminateVigil(monitor);
    return kVigilFailed;
  }

  VigilJobRecord record{};
  VigilDestination destination{};
  record.headSize = sizeof record;
  record.destinationCount = 1;
  record.word8 = 3;
  record.word12 = 11;
  PutText(record.portName, portName);
  PutText(record.printerName, printerName);
  PutText(record.userName, userName);
  record.firstDestination = &destination;
  destination.size = sizeof destination;
  destination.kind = 0;
  destination.time = static_cast<DWORD>(LumoTime(nullptr));
  PutText(destination.portName, portName);
  PutText(destination.jobId, jobPart.c_str());
  PutText(destination.documentName, documentName);
  PutText(destination.outputTrayName, outputTrayName);
  if (!SendVigilJobData(monitor, &record)) {
    TerminateVigil(monitor);
    return kVigilFailed;
  }
  const std::string id = clientId + "." + jobPart;
  std::memcpy(jobId, id.c_str(), id.size() + 1);
  *handle = monitor;
  return kVigilOk;
}

int SendVigilJobData(HANDLE handle, const VigilJobRecord* record) {
  if (record == nullptr) return 0;
  if (g_vigil.hasSetDataEx && g_vigil.setDataEx != nullptr) return g_vigil.setDataEx(handle, record);
  if (g_vigil.setData == nullptr) return 0;
  const DWORD count = record->destinationCount;
  // One legacy destination per destination; the count comes from our own record.
  const std::size_t bytes = sizeof(VigilJobRecordLegacy) + count * sizeof(VigilDestinationLegacy);
  HGLOBAL block = GlobalAlloc(GHND, bytes);
  if (block == nullptr) return 0;
  auto* legacy = static_cast<VigilJobRecordLegacy*>(GlobalLock(block));
  if (legacy == nullptr) {
    GlobalFree(block);
    return 0;
  }
  auto* destinations = reinterpret_cast<VigilDestinationLegacy*>(legacy + 1);
  legacy->destinationCount = count;
  legacy->kindWord = record->word8 == 3 ? 2 : 0;
  legacy->word8 = record->word12;
  std::memcpy(legacy->portName, record->portName, sizeof legacy->portName);
  std::memcpy(legacy->printerName, record->printerName, sizeof legacy->printerName);
  legacy->firstDestination = destinations;
  for (DWORD i = 0; i < count && record->firstDestination != nullptr; ++i) {
    const VigilDestination& from = record->firstDestination[i];
    VigilDestinationLegacy& to = destinations[i];
    to.size = sizeof to;
    to.kind = from.kind == 6 ? 1 : 0;
    to.time = from.time;
    std::memcpy(to.portName, from.portName, sizeof to.portName);
    std::memcpy(to.jobId, from.jobId, sizeof to.jobId);
    std::memcpy(to.documentName, from.documentName, sizeof to.documentName);
    std::memcpy(to.empty596, from.empty596, sizeof to.empty596);
    std::memcpy(to.empty628, from.empty628, sizeof to.empty628);
  }
  const int result = g_vigil.setData(handle, legacy);
  GlobalUnlock(block);
  GlobalFree(block);
  return result;
}

int RunVigilJob(HANDLE handle) {
  if (handle == nullptr) return kVigilNullArgument;
  const int ran = g_vigil.exec != nullptr ? g_vigil.exec(handle) : 0;
  const int released = TerminateVigil(handle);
  return ran != 0 && released != 0 ? kVigilOk : kVigilFailed;
}

int ReleaseVigil(HANDLE handle) {
  if (handle == nullptr) return kVigilNullArgument;
  return TerminateVigil(handle) != 0 ? kVigilOk : kVigilFailed;
}

LONG GetVigilLoadCount() { return g_vigil.loadCount; }

}  // namespace lumo::core
