// The printer interface exports the spooler and applications call.
#include <cstring>
#include <memory>
#include <string>

#include "devmode_convert.h"
#include "device_caps.h"
#include "driver_message.h"
#include "forms.h"
#include "lumo/core/devmode_merge.h"
#include "lumo/core/setting_table.h"
#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"
#include "printer_data_writer.h"
#include "printer_upgrade.h"
#include "property_sheets.h"
#include "ui_module.h"
#include "ui_session.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/user.h"

namespace lumo::ui {
namespace {

constexpr LONG kDevmodeSize = static_cast<LONG>(core::kDriverDevmodeSize);
constexpr DWORD kMergeAll = 15;
constexpr DWORD kAdvancedMode = DM_COPY | DM_PROMPT | DM_ADVANCED;
constexpr DriverVersionRecord kDriverVersion{core::kDriverVersion, static_cast<WORD>(core::kPrivateDevmodeSize)};

struct TrackedBlock {
  void operator()(void* block) const { core::TrackedFree(block); }
};
struct DatabaseClose {
  void operator()(core::ModelDatabase* database) const { core::CloseAllocatedModelDatabase(database); }
};
struct PrinterClose {
  void operator()(HANDLE printer) const { ClosePrinter(printer); }
};
using Printer = std::unique_ptr<void, PrinterClose>;

Printer OpenByName(const WCHAR* name, DWORD access) {
  if (name == nullptr) return nullptr;
  std::u16string copy = name;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(copy.data(), &printer, access != 0 ? &defaults : nullptr)) return nullptr;
  return Printer(printer);
}

// The default DEVMODE and PrinterData of the printer's model.
bool BuildDefaults(HANDLE printer, core::ModelDatabase* database, DEVMODEW* devmode, core::PrinterData* data) {
  std::unique_ptr<void, TrackedBlock> info(core::GetPrinterDriverInfo(printer, 2));
  if (info == nullptr) return false;
  return core::BuildDefaultSettings(database, devmode, data, static_cast<DRIVER_INFO_2W*>(info.get())->pName) != 0;
}

// Once per process, as the document sheet does at its start.
void CheckUserModeDriverOnce(HANDLE printer) {
  static bool checked = false;
  if (checked) return;
  checked = true;
  if (CheckUserModeDriver(printer, ResourceModule(), kUserModeCheck) == kUserModeCheck) {
    RegisterUserModeDriver(printer);
  }
}

LONG SheetOutcomeToAnswer(LONG outcome) {
  if (outcome > 0) return IDOK;
  if (outcome == 0) return IDCANCEL;
  return outcome;
}

}  // namespace

LONG DocumentPropertiesNoUi(DOCUMENTPROPERTYHEADER* header) {
  header->cbOut = static_cast<DWORD>(kDevmodeSize);
  if (header->fMode == 0 || header->pdmOut == nullptr) return kDevmodeSize;
  UiSession* session = CreateUiSession(header->hPrinter, header->pdmIn);
  if (session == nullptr) return -1;
  session->state->deviceSheet = 0;
  if ((header->fMode & (DM_UPDATE | DM_COPY)) != 0) {
    std::memcpy(header->pdmOut, session->devmode, core::kDriverDevmodeSize);
  }
  CheckUserModeDriverOnce(header->hPrinter);
  DestroyUiSession(session);
  return 1;
}

LONG DocumentPropertiesCommon(HWND window, HANDLE printer, WCHAR* deviceName, DEVMODEW* out, DEVMODEW* in,
                              DWORD mode) {
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  header.pszPrinterName = deviceName;
  header.pdmIn = in;
  header.pdmOut = out;
  header.fMode = mode;
  if ((mode & DM_PROMPT) == 0) return DocumentPropertiesNoUi(&header);
  DWORD result = 0;
  const LONG called = CallCommonPropertySheetUi(window, DocumentPropertySheets, reinterpret_cast<LPARAM>(&header),
                                                &result);
  return called < 0 ? -1 : static_cast<LONG>(result);
}

}  // namespace lumo::ui

using namespace lumo;
using namespace lumo::ui;

extern "C" {

LUMO_API DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, PWSTR /*pDeviceName*/, WORD iDevCap, PVOID pvOutput,
                                            PDEVMODEW /*pDevMode*/) {
  if (hPrinter == nullptr) return static_cast<DWORD>(-1);
  return DeviceCapabilities(hPrinter, iDevCap, pvOutput);
}

LUMO_API BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo) {
  if (pDQPInfo == nullptr) return FALSE;
  if (pDQPInfo->pDevMode == nullptr) return TRUE;
  std::unique_ptr<core::ModelDatabase, DatabaseClose> database(core::OpenModelDatabase(pDQPInfo->hPrinter));
  if (database == nullptr) return FALSE;
  alignas(8) BYTE devmode[core::kDriverDevmodeSize] = {};
  core::PrinterData data{};
  auto* target = reinterpret_cast<DEVMODEW*>(devmode);
  if (!BuildDefaults(pDQPInfo->hPrinter, database.get(), target, &data)) return FALSE;
  if (core::MergeDevmode(database.get(), target, pDQPInfo->pDevMode, &data, pDQPInfo->hPrinter, kMergeAll)) {
    return TRUE;
  }
  FormatDriverMessage(ResourceModule(), pDQPInfo->pszErrorStr, pDQPInfo->cchErrorStr, &pDQPInfo->cchNeeded,
                      u"Invalid DEVMODE structure.");
  return FALSE;
}

LUMO_API BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded,
                                       DWORD fMode) {
  const DWORD mode = fMode == CDM_CONVERT351 ? CDM_DRIVER_DEFAULT : fMode;
  int result = ConvertDevmodeVersion(pPrinterName, pdmIn, pdmOut, pcbNeeded, mode, kDriverVersion);
  if (result == 2 && mode == CDM_DRIVER_DEFAULT) {
    result = 0;
    if (Printer printer = OpenByName(pPrinterName, 0)) {
      std::unique_ptr<core::ModelDatabase, DatabaseClose> database(core::OpenModelDatabase(printer.get()));
      core::PrinterData scratch{};
      if (database != nullptr && BuildDefaults(printer.get(), database.get(), pdmOut, &scratch)) result = 1;
    }
  }
  return result == 1 ? TRUE : FALSE;
}

LUMO_API LONG WINAPI DrvDocumentProperties(HWND hwnd, HANDLE hPrinter, PWSTR pDeviceName, PDEVMODEW pdmOutput,
                                           PDEVMODEW pdmInput, DWORD fMode) {
  if (fMode == 0 || pdmOutput == nullptr) return kDevmodeSize;
  const LONG outcome = DocumentPropertiesCommon(hwnd, hPrinter, pDeviceName, pdmOutput, pdmInput, fMode);
  return SheetOutcomeToAnswer(outcome);
}

LUMO_API LONG WINAPI DrvAdvancedDocumentProperties(HWND hwnd, HANDLE hPrinter, PWSTR pDeviceName, PDEVMODEW pdmOutput,
                                                   PDEVMODEW pdmInput) {
  if (pdmOutput == nullptr) return kDevmodeSize;
  return DocumentPropertiesCommon(hwnd, hPrinter, pDeviceName, pdmOutput, pdmInput, kAdvancedMode) > 0 ? 1 : 0;
}

LUMO_API BOOL WINAPI DrvUpgradePrinter(DWORD dwLevel, LPBYTE pDriverUpgradeInfo) {
  const auto* info = reinterpret_cast<const DRIVER_UPGRADE_INFO_1W*>(pDriverUpgradeInfo);
  Printer printer = dwLevel == 1 && info != nullptr ? OpenByName(info->pPrinterName, PRINTER_ALL_ACCESS) : nullptr;
  if (printer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::unique_ptr<core::ModelDatabase, DatabaseClose> database(core::OpenModelDatabase(printer.get()));
  if (database == nullptr) return FALSE;
  RegisterModelForms(printer.get(), database.get());
  return UpgradePrinterData(printer.get(), database.get()) ? TRUE : FALSE;
}

LUMO_API BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT iDriverEvent, DWORD /*dwFlags*/, LPARAM /*lParam*/) {
  if (iDriverEvent != PRINTER_EVENT_INITIALIZE) return TRUE;
  if (Printer printer = OpenByName(pPrinterName, PRINTER_ALL_ACCESS)) {
    std::unique_ptr<core::ModelDatabase, DatabaseClose> database(core::OpenModelDatabase(printer.get()));
    if (database != nullptr) {
      UpgradePrinterData(printer.get(), database.get());
      RegisterModelForms(printer.get(), database.get());
    }
  }
  return TRUE;
}

}  // extern "C"
