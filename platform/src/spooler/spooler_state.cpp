// The spooler's process-wide state, printer records in the registry, and DEVMODE intake.
#include "spooler/spooler_state.h"

#include <unistd.h>

#include <cstring>
#include <system_error>

#include "internal/reset.h"
#include "spooler/spooler_registry.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// Handle values are spaced and offset so that a stray small integer is never a handle.
constexpr std::uintptr_t kHandleBase = 0x5B000000u;
constexpr std::uintptr_t kHandleStep = 8;

void ResetSpooler() {
  SpoolerState& state = Spooler();
  std::lock_guard lock(state.mutex);
  for (auto& [id, job] : state.jobs) DiscardJobFile(job.file);
  state.handles.clear();
  state.jobs.clear();
  state.nextHandle = 1;
  state.nextJobId = 1;
  state.lastJobId = 0;
  state.writesBeforeFailure = -1;
  state.shortWriteLimit = 0;
}

const ResetRegistrar kResetSpooler(ResetSpooler);

constexpr char16_t kName[] = u"Name";
constexpr char16_t kShareName[] = u"Share Name";
constexpr char16_t kPort[] = u"Port";
constexpr char16_t kDriver[] = u"Printer Driver";
constexpr char16_t kComment[] = u"Description";
constexpr char16_t kLocation[] = u"Location";
constexpr char16_t kDevMode[] = u"Default DevMode";
constexpr char16_t kSepFile[] = u"Separator File";
constexpr char16_t kPrintProcessor[] = u"Print Processor";
constexpr char16_t kDatatype[] = u"Datatype";
constexpr char16_t kParameters[] = u"Parameters";
constexpr char16_t kAttributes[] = u"Attributes";
constexpr char16_t kPriority[] = u"Priority";
constexpr char16_t kDefaultPriority[] = u"Default Priority";
constexpr char16_t kStartTime[] = u"StartTime";
constexpr char16_t kUntilTime[] = u"UntilTime";
constexpr char16_t kStatus[] = u"Status";

}  // namespace

SpoolerState& Spooler() {
  static SpoolerState state;
  return state;
}

PrinterHandle* FindPrinterHandle(HANDLE handle) {
  auto& handles = Spooler().handles;
  auto it = handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

HANDLE AddPrinterHandle(PrinterHandle handle) {
  SpoolerState& state = Spooler();
  const std::uintptr_t value = kHandleBase + kHandleStep * state.nextHandle++;
  state.handles.emplace(value, std::move(handle));
  return reinterpret_cast<HANDLE>(value);
}

DWORD EndJobOutput(PrinterHandle& handle, bool abort) {
  auto& jobs = Spooler().jobs;
  auto it = jobs.find(handle.activeJob);
  handle.activeJob = 0;
  handle.pageOpen = false;
  if (it == jobs.end()) return ERROR_SUCCESS;
  JobRecord& job = it->second;
  if (abort || job.writeError != ERROR_SUCCESS) {
    DiscardJobFile(job.file);
    job.output.clear();
    job.status = (job.status & JOB_STATUS_ERROR) | JOB_STATUS_DELETED;
    return abort ? ERROR_SUCCESS : job.writeError;
  }
  std::filesystem::path placed;
  const DWORD error = CommitJobFile(job.file, job.numberFrom, &placed);
  if (error != ERROR_SUCCESS) {
    job.output.clear();
    job.status = JOB_STATUS_ERROR | JOB_STATUS_DELETED;
    return error;
  }
  job.output = placed;
  job.status = JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE;
  return ERROR_SUCCESS;
}

std::u16string PrinterKeyPath(std::u16string_view name) {
  std::u16string path(kPrintersKey);
  path += u'\\';
  path += name;
  return path;
}

std::optional<PrinterRecord> LoadPrinter(std::u16string_view name) {
  // A name with a separator would address another key than the printer's own.
  if (name.empty() || name.find_first_of(u"\\,") != std::u16string_view::npos) return std::nullopt;
  RegKey key = OpenMachineKey(PrinterKeyPath(name), false, nullptr);
  if (!key) return std::nullopt;
  PrinterRecord record;
  record.name = ReadString(key.get(), kName).value_or(std::u16string(name));
  record.shareName = ReadString(key.get(), kShareName);
  record.portName = ReadString(key.get(), kPort);
  record.driverName = ReadString(key.get(), kDriver);
  record.comment = ReadString(key.get(), kComment);
  record.location = ReadString(key.get(), kLocation);
  record.sepFile = ReadString(key.get(), kSepFile);
  record.printProcessor = ReadString(key.get(), kPrintProcessor);
  record.datatype = ReadString(key.get(), kDatatype);
  record.parameters = ReadString(key.get(), kParameters);
  // A stored DEVMODE that does not hold itself whole is treated as absent.
  if (auto devMode = ReadBinary(key.get(), kDevMode)) {
    if (devMode->size() >= offsetof(DEVMODEW, dmFields)) {
      DEVMODEW header{};
      std::memcpy(&header, devMode->data(), offsetof(DEVMODEW, dmFields));
      if (static_cast<std::size_t>(header.dmSize) + header.dmDriverExtra == devMode->size()) {
        record.devMode = std::move(devMode);
      }
    }
  }
  record.attributes = ReadDword(key.get(), kAttributes).value_or(0);
  record.priority = ReadDword(key.get(), kPriority).value_or(1);
  record.defaultPriority = ReadDword(key.get(), kDefaultPriority).value_or(0);
  record.startTime = ReadDword(key.get(), kStartTime).value_or(0);
  record.untilTime = ReadDword(key.get(), kUntilTime).value_or(0);
  record.status = ReadDword(key.get(), kStatus).value_or(0);
  return record;
}

LONG StorePrinter(const PrinterRecord& record) {
  LONG status = ERROR_SUCCESS;
  RegKey key = OpenMachineKey(PrinterKeyPath(record.name), true, &status);
  if (!key) return status;
  HKEY k = key.get();
  auto text = [](const std::optional<std::u16string>& value) { return value ? value->c_str() : nullptr; };
  const LONG results[] = {
      WriteString(k, kName, record.name),
      WriteOptionalString(k, kShareName, text(record.shareName)),
      WriteOptionalString(k, kPort, text(record.portName)),
      WriteOptionalString(k, kDriver, text(record.driverName)),
      WriteOptionalString(k, kComment, text(record.comment)),
      WriteOptionalString(k, kLocation, text(record.location)),
      WriteOptionalString(k, kSepFile, text(record.sepFile)),
      WriteOptionalString(k, kPrintProcessor, text(record.printProcessor)),
      WriteOptionalString(k, kDatatype, text(record.datatype)),
      WriteOptionalString(k, kParameters, text(record.parameters)),
      record.devMode ? WriteBinary(k, kDevMode, record.devMode->data(), record.devMode->size())
                     : WriteOptionalString(k, kDevMode, nullptr),
      WriteDword(k, kAttributes, record.attributes),
      WriteDword(k, kPriority, record.priority),
      WriteDword(k, kDefaultPriority, record.defaultPriority),
      WriteDword(k, kStartTime, record.startTime),
      WriteDword(k, kUntilTime, record.untilTime),
      WriteDword(k, kStatus, record.status),
  };
  for (LONG result : results) {
    if (result != ERROR_SUCCESS) return result;
  }
  return ERROR_SUCCESS;
}

std::optional<std::vector<BYTE>> CopyDevMode(const DEVMODEW* devMode) {
  if (devMode == nullptr) return std::nullopt;
  // Smallest public part that still carries dmFields; larger than ours is not a DEVMODEW.
  constexpr std::size_t kMinPublicSize = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);
  if (devMode->dmSize < kMinPublicSize || devMode->dmSize > sizeof(DEVMODEW)) return std::nullopt;
  const std::size_t total = static_cast<std::size_t>(devMode->dmSize) + devMode->dmDriverExtra;
  std::vector<BYTE> bytes(total);
  std::memcpy(bytes.data(), devMode, total);
  return bytes;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace lumo::platform::detail
