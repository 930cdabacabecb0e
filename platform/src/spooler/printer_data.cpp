// Printer data: named values kept under the printer's key, "PrinterDriverData" by default.
#include <cstring>

#include "internal/text.h"
#include "spooler/spooler_registry.h"
#include "spooler/spooler_state.h"

using namespace lumo::platform::detail;

namespace {

// The printer behind a handle, or the Win32 error.
DWORD PrinterOfHandle(HANDLE hPrinter, bool write, std::u16string* printer) {
  std::lock_guard lock(Spooler().mutex);
  const auto& handles = Spooler().handles;
  auto it = handles.find(reinterpret_cast<std::uintptr_t>(hPrinter));
  if (it == handles.end()) return ERROR_INVALID_HANDLE;
  if (it->second.server) return ERROR_NOT_SUPPORTED;
  if (write && (it->second.access & PRINTER_ACCESS_ADMINISTER) == 0) return ERROR_ACCESS_DENIED;
  *printer = it->second.printer;
  return ERROR_SUCCESS;
}

// Key names address a subkey of the printer's key; one that climbs out or is empty is refused.
bool ValidKeyName(const WCHAR* keyName) {
  if (keyName == nullptr || keyName[0] == u'\0') return false;
  const std::u16string_view name(keyName, Length16(keyName));
  return name.front() != u'\\' && name.back() != u'\\' && name.find(u"\\\\") == std::u16string_view::npos;
}

std::u16string DataKeyPath(const std::u16string& printer, const WCHAR* keyName) {
  return PrinterKeyPath(printer) + u'\\' + std::u16string(keyName);
}

}  // namespace

LUMO_API DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                        LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  std::u16string printer;
  DWORD status = PrinterOfHandle(hPrinter, false, &printer);
  if (status != ERROR_SUCCESS) return status;
  if (pValueName == nullptr || pcbNeeded == nullptr || !ValidKeyName(pKeyName)) return ERROR_INVALID_PARAMETER;
  if (pData == nullptr && nSize != 0) return ERROR_INVALID_PARAMETER;
  if (!OpenMachineKey(PrinterKeyPath(printer), false, nullptr)) return ERROR_INVALID_PRINTER_NAME;
  LONG error = ERROR_SUCCESS;
  RegKey key = OpenMachineKey(DataKeyPath(printer, pKeyName), false, &error);
  if (!key) return error == ERROR_FILE_NOT_FOUND ? ERROR_FILE_NOT_FOUND : static_cast<DWORD>(error);
  DWORD type = REG_NONE;
  auto value = ReadValue(key.get(), std::u16string_view(pValueName, Length16(pValueName)), &type, &error);
  if (!value) return static_cast<DWORD>(error);
  *pcbNeeded = static_cast<DWORD>(value->size());
  if (pType != nullptr) *pType = type;
  if (value->size() > nSize) return ERROR_MORE_DATA;
  if (!value->empty()) std::memcpy(pData, value->data(), value->size());
  return ERROR_SUCCESS;
}

LUMO_API DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                      LPDWORD pcbNeeded) {
  const std::u16string key(kPrinterDataKey);
  return GetPrinterDataExW(hPrinter, key.c_str(), pValueName, pType, pData, nSize, pcbNeeded);
}

LUMO_API DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                        LPBYTE pData, DWORD cbData) {
  std::u16string printer;
  DWORD status = PrinterOfHandle(hPrinter, true, &printer);
  if (status != ERROR_SUCCESS) return status;
  if (pValueName == nullptr || !ValidKeyName(pKeyName)) return ERROR_INVALID_PARAMETER;
  if (pData == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
  // Writing under a removed printer would bring back a key without the printer.
  if (!OpenMachineKey(PrinterKeyPath(printer), false, nullptr)) return ERROR_INVALID_PRINTER_NAME;
  LONG error = ERROR_SUCCESS;
  RegKey key = OpenMachineKey(DataKeyPath(printer, pKeyName), true, &error);
  if (!key) return static_cast<DWORD>(error);
  return static_cast<DWORD>(RegSetValueExW(key.get(), pValueName, 0, Type, pData, cbData));
}

LUMO_API DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  const std::u16string key(kPrinterDataKey);
  return SetPrinterDataExW(hPrinter, key.c_str(), pValueName, Type, pData, cbData);
}

LUMO_API DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
  std::u16string printer;
  DWORD status = PrinterOfHandle(hPrinter, true, &printer);
  if (status != ERROR_SUCCESS) return status;
  if (pValueName == nullptr) return ERROR_INVALID_PARAMETER;
  LONG error = ERROR_SUCCESS;
  RegKey key = OpenMachineKey(DataKeyPath(printer, u"PrinterDriverData"), false, &error);
  if (!key) return error == ERROR_FILE_NOT_FOUND ? ERROR_FILE_NOT_FOUND : static_cast<DWORD>(error);
  // Reopened with write rights: a user without them is told so.
  key = OpenMachineKey(DataKeyPath(printer, u"PrinterDriverData"), true, &error);
  if (!key) return static_cast<DWORD>(error);
  return static_cast<DWORD>(RegDeleteValueW(key.get(), pValueName));
}
