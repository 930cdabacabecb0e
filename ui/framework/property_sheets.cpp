// The sheet functions the common property sheet host calls, and the call into that host. The
// sheets themselves need the window system; until it is there they answer that they cannot run,
// and only the call without a sheet does its work.
#include "property_sheets.h"

#include <string>

#include "win32/kernel.h"
#include "win32/registry.h"

namespace lumo::ui {
namespace {

constexpr char16_t kHostFile[] = u"\\compstui.dll";
constexpr char kHostEntry[] = "CommonPropertySheetUIW";

using HostEntry = LONG (*)(HWND owner, PropSheetUiFunction sheet, LPARAM lParam, DWORD* result);

}  // namespace

LONG CallCommonPropertySheetUi(HWND window, PropSheetUiFunction sheet, LPARAM lParam, DWORD* result) {
  // By full path: a bare name would take the first file of that name on the search path,
  // the application's folder included.
  WCHAR system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return -1;
  const std::u16string path = std::u16string(system, length) + kHostFile;
  HMODULE host = LoadLibraryW(path.c_str());
  if (host == nullptr) return -1;
  auto entry = reinterpret_cast<HostEntry>(GetProcAddress(host, kHostEntry));
  const LONG answer = entry != nullptr ? entry(window, sheet, lParam, result) : -1;
  FreeLibrary(host);
  return answer;
}

LONG DocumentPropertySheets(void* sheetInfo, LPARAM lParam) {
  if (sheetInfo == nullptr) {
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    return header != nullptr ? DocumentPropertiesNoUi(header) : -1;
  }
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

LONG DevicePropertySheets(void* /*sheetInfo*/, LPARAM /*lParam*/) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

}  // namespace lumo::ui

using namespace lumo::ui;

extern "C" {

LUMO_API LONG WINAPI DrvDocumentPropertySheets(void* pPSUIInfo, LPARAM lParam) {
  return DocumentPropertySheets(pPSUIInfo, lParam);
}

LUMO_API LONG WINAPI DrvDevicePropertySheets(void* pPSUIInfo, LPARAM lParam) {
  return DevicePropertySheets(pPSUIInfo, lParam);
}

LUMO_API BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  if (hPrinter == nullptr) return FALSE;
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = hPrinter;
  // The write tests whether the user may change the printer: a refusal makes the sheet read-only.
  std::u16string permission = u"Permission";
  DWORD one = 1;
  if (SetPrinterDataW(hPrinter, permission.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&one), sizeof one) !=
      ERROR_SUCCESS) {
    header.Flags |= DPS_NOPERMISSION;
  }
  DWORD result = 0;
  const LONG called = CallCommonPropertySheetUi(hWnd, DevicePropertySheets, reinterpret_cast<LPARAM>(&header),
                                                &result);
  return called >= 0 && result != 0 ? TRUE : FALSE;
}

}  // extern "C"
