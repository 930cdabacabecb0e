// Bringing a printer's stored data up to this driver's version.
#include "printer_upgrade.h"

#include <algorithm>
#include <cstring>

#include "lumo/core/setting_table.h"
#include "lumo/core/settings.h"
#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"
#include "printer_data_writer.h"
#include "win32/security.h"

namespace lumo::ui {
namespace {

constexpr WORD kLastOldVersion = 0x1101;
constexpr WORD kSettingPassword = 1096;
constexpr DWORD kPasswordFieldChars = sizeof(core::PrinterData::accountPassword) / sizeof(WCHAR);

// An older block may carry the password in clear; it leaves here only in protected form.
bool ProtectClearPassword(core::PrinterData* block) {
  const WCHAR* field = block->accountPassword;
  if (field[0] == 0 || LumoIsProtectedText(field, kPasswordFieldChars)) return true;
  WCHAR* clear = nullptr;
  WORD type = 0;
  LONG size = 0;
  if (core::GetSetting(kSettingPassword, nullptr, block, &type, &size, &clear) == core::kSettingOk &&
      clear != nullptr) {
    const WCHAR* text = clear;
    if (core::SetSetting(kSettingPassword, nullptr, block, core::kSettingText, size, &text) == core::kSettingOk) {
      return true;
    }
  }
  // One that cannot be protected (longer than a password may be) is dropped, never kept.
  std::memset(block->accountPassword, 0, sizeof block->accountPassword);
  return false;
}

}  // namespace

int WriteFontSubstitutionTable(HANDLE printer, core::ModelDatabase* database) {
  if (printer == nullptr || database == nullptr) return 0;
  WCHAR* table = core::BuildFontSubstitutionTable(database);
  if (table == nullptr) return 0;
  const int result = WriteMultiStringBlob(printer, table);
  core::TrackedFree(table);
  return result;
}

int UpgradePrinterData(HANDLE printer, core::ModelDatabase* database) {
  if (printer == nullptr) return 0;
  core::PrinterData block{};
  DWORD count = 0;
  BYTE* stored = nullptr;
  // Read as stored, without the model: the version and size fields say what the block holds.
  if (core::ReadPrinterDataBlob(printer, &count, core::kBlobPrinterData, 0, &stored, 0)) {
    std::memcpy(&block, stored, std::min<std::size_t>(count, core::kPrinterDataSize));
    core::TrackedFree(stored);
  } else {
    if (database == nullptr) return 0;
    alignas(8) BYTE scratch[core::kDriverDevmodeSize];
    if (!core::BuildDefaultSettings(database, reinterpret_cast<DEVMODEW*>(scratch), &block, u"dummy")) return 0;
    WriteFontSubstitutionTable(printer, database);
  }
  if (block.version <= kLastOldVersion) {
    core::PrinterData upgraded{};
    std::memcpy(&upgraded, &block, std::min<std::size_t>(block.size, core::kPrinterDataSize));
    upgraded.version = core::kPrinterDataVersion;
    upgraded.size = static_cast<WORD>(core::kPrinterDataSize);
    block = upgraded;
  }
  ProtectClearPassword(&block);
  return SavePrinterData(printer, &block);
}

}  // namespace lumo::ui
