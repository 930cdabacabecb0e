// The printer's driver information and the model database it names, opened as an allocated
// pair of readers that both driver libraries keep for a session or device.
#include "lumo/core/spooler_data.h"

#include <cstring>

#include "lumo/core/tracked_memory.h"
#include "win32/kernel.h"

namespace lumo::core {
namespace {

// The spooler's two-call pattern: a size query that must fail with ERROR_INSUFFICIENT_BUFFER,
// then the real call into a block of that size.
template <typename Call>
void* QueryIntoBlock(Call call) {
  DWORD needed = 0;
  if (call(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return nullptr;
  void* block = TrackedAlloc(needed);
  if (block == nullptr) return nullptr;
  DWORD used = 0;
  if (!call(static_cast<BYTE*>(block), needed, &used)) {
    TrackedFree(block);
    return nullptr;
  }
  return block;
}

}  // namespace

void* GetPrinterInfo(HANDLE printer, DWORD level) {
  if (printer == nullptr) return nullptr;
  return QueryIntoBlock([&](BYTE* buffer, DWORD size, DWORD* needed) {
    return GetPrinterW(printer, level, buffer, size, needed) != 0;
  });
}

void* GetPrinterDriverInfo(HANDLE printer, DWORD level) {
  if (printer == nullptr) return nullptr;
  return QueryIntoBlock([&](BYTE* buffer, DWORD size, DWORD* needed) {
    return GetPrinterDriverW(printer, nullptr, level, buffer, size, needed) != 0;
  });
}

WCHAR* GetModelDbPath(HANDLE printer) {
  auto* info = static_cast<DRIVER_INFO_2W*>(GetPrinterDriverInfo(printer, 2));
  if (info == nullptr) return nullptr;
  WCHAR* copy = nullptr;
  if (info->pDataFile != nullptr) {
    const int chars = lstrlenW(info->pDataFile);
    copy = static_cast<WCHAR*>(TrackedAlloc(2 * static_cast<std::size_t>(chars) + 2));
    if (copy != nullptr) std::memcpy(copy, info->pDataFile, 2 * static_cast<std::size_t>(chars));
  }
  if (copy == nullptr) SetLastError(info->pDataFile == nullptr ? ERROR_FILE_NOT_FOUND : ERROR_NOT_ENOUGH_MEMORY);
  TrackedFree(info);
  return copy;
}

ModelDatabase* AllocModelDatabase() {
  auto* database = static_cast<ModelDatabase*>(TrackedAlloc(sizeof(ModelDatabase)));
  if (database == nullptr) return nullptr;
  database->main.selector = kSelectorMain;
  database->linked.selector = kSelectorLinked;
  return database;
}

ModelDatabase* OpenModelDatabase(HANDLE printer) {
  WCHAR* path = GetModelDbPath(printer);
  if (path == nullptr) return nullptr;
  ModelDatabase* database = AllocModelDatabase();
  if (database == nullptr) {
    TrackedFree(path);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  const ModelDbStatus status = OpenModelDbFiles(path, &database->main, &database->linked);
  const DWORD opening = GetLastError();
  TrackedFree(path);
  if (status != kModelDbOk) {
    // The caller tells the user why: a file that is missing or locked away keeps the error of
    // opening it; any other failure is a damaged or foreign file.
    DWORD error = ERROR_BAD_FORMAT;
    if (status == kModelDbNoMemory) {
      error = ERROR_NOT_ENOUGH_MEMORY;
    } else if (status != kModelDbBadVersion &&
               (opening == ERROR_FILE_NOT_FOUND || opening == ERROR_PATH_NOT_FOUND || opening == ERROR_ACCESS_DENIED ||
                opening == ERROR_SHARING_VIOLATION || opening == ERROR_NOT_ENOUGH_MEMORY)) {
      error = opening;
    }
    CloseModelDbFiles(&database->main, &database->linked);
    TrackedFree(database);
    SetLastError(error);
    return nullptr;
  }
  return database;
}

int CloseAllocatedModelDatabase(ModelDatabase* database) {
  if (database == nullptr) return 0;
  CloseModelDbFiles(&database->main, &database->linked);
  TrackedFree(database);
  return 1;
}

ModelDatabase* CopyModelDatabase(const ModelDbReader* main, const ModelDbReader* linked) {
  if (main == nullptr || linked == nullptr) return nullptr;
  ModelDatabase* database = AllocModelDatabase();
  if (database == nullptr) return nullptr;
  database->main = *main;
  database->linked = *linked;
  return database;
}

void FreeModelDatabase(ModelDatabase* database) { TrackedFree(database); }

}  // namespace lumo::core
