// Process-wide state of the spooler: open printer handles, jobs, and the write-fault controls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "spooler/job_files.h"
#include "win32/spooler.h"

namespace lumo::platform::detail {

struct JobRecord {
  DWORD id = 0;
  std::u16string printer;
  std::u16string document;
  std::u16string datatype;
  std::u16string userName;
  std::u16string machineName;
  // Where the job's bytes are: its private file while the document is open, then the file
  // they were put in place as (empty when the job failed or was aborted).
  std::filesystem::path output;
  JobFile file;          // open (fd >= 0) while the document is
  DWORD numberFrom = 0;  // a numbered spool file takes the first free number from here
  DWORD size = 0;        // bytes taken
  DWORD writeError = ERROR_SUCCESS;  // the first failed write: the job cannot be printed whole
  DWORD status = JOB_STATUS_SPOOLING;
  DWORD totalPages = 0;
  DWORD pagesPrinted = 0;
  SYSTEMTIME submitted{};
};

struct PrinterHandle {
  bool server = false;   // opened without a printer name: the local print server
  std::u16string printer;  // the printer's name as installed
  ACCESS_MASK access = 0;
  std::u16string datatype;  // from PRINTER_DEFAULTSW, empty for the printer's own
  DWORD activeJob = 0;      // job of an open document, 0 when none
  bool pageOpen = false;
};

struct SpoolerState {
  std::mutex mutex;
  std::map<std::uintptr_t, PrinterHandle> handles;
  std::map<DWORD, JobRecord> jobs;
  std::uintptr_t nextHandle = 1;
  DWORD nextJobId = 1;
  DWORD lastJobId = 0;
  int writesBeforeFailure = -1;  // negative: no injected failure
  DWORD shortWriteLimit = 0;     // 0: writes are complete
};

SpoolerState& Spooler();

// The open handle `handle`, or null with ERROR_INVALID_HANDLE set. The caller holds the mutex.
PrinterHandle* FindPrinterHandle(HANDLE handle);
// Registers a new handle; the caller holds the mutex.
HANDLE AddPrinterHandle(PrinterHandle handle);

// Ends the open document of a handle: its bytes are put in place, or with `abort`, or after a
// failed write, thrown away. The Win32 error of a job that could not be put in place, else
// ERROR_SUCCESS. The caller holds the mutex.
DWORD EndJobOutput(PrinterHandle& handle, bool abort);

// A printer as the registry keeps it.
struct PrinterRecord {
  std::u16string name;
  std::optional<std::u16string> shareName, portName, driverName, comment, location, sepFile, printProcessor,
      datatype, parameters;
  std::optional<std::vector<BYTE>> devMode;
  DWORD attributes = 0, priority = 1, defaultPriority = 0, startTime = 0, untilTime = 0, status = 0;
};

// The printer installed under `name` (case-insensitive); nullopt when there is none.
std::optional<PrinterRecord> LoadPrinter(std::u16string_view name);
// Writes every field of `record` under its name's key (creating it); the Win32 error.
LONG StorePrinter(const PrinterRecord& record);
// Registry path of a printer's key below HKLM.
std::u16string PrinterKeyPath(std::u16string_view name);

// A DEVMODE from outside: checks its sizes before any byte past the header is read.
// The whole block (public part and private bytes) on success; nullopt when it is malformed.
std::optional<std::vector<BYTE>> CopyDevMode(const DEVMODEW* devMode);

// Sets the last error to `error` and returns FALSE.
BOOL Fail(DWORD error);

}  // namespace lumo::platform::detail
