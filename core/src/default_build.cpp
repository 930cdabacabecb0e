// Building the default DEVMODE and PrinterData of one printer model from the SettingTable.
#include <cstring>

#include "lumo/core/setting_table.h"

namespace lumo::core {
namespace {

// Writes a default through set by id; a text travels as the address of its block.
int WriteDefault(SettingId id, DEVMODEW* devmode, PrinterData* printerData, SettingValue value, WORD type,
                 LONG size) {
  // Set by id expects the address of a variable that holds the text's address, so the local
  // pointer is passed by address, not the block itself.
  if (type == kSettingText) {
    const WCHAR* text = reinterpret_cast<const WCHAR*>(value);
    return SetSettingChecked(id, devmode, printerData, size, type, &text);
  }
  // SettingValue is as wide as a pointer. Narrowing it first gives the setter a plain 32-bit word,
  // whose low half comes first in memory for the 16-bit types.
  const DWORD word = static_cast<DWORD>(value);
  return SetSettingChecked(id, devmode, printerData, size, type, &word);
}

}  // namespace

// Works on the private part of the DEVMODE and hands its argument back, null included.
DEVMODEW* SetDefaultFlagBits(DEVMODEW* devmode) {
  if (devmode == nullptr) return nullptr;
  PrivateDevmode* priv = GetPrivateDevmode(devmode);
  const DWORD words[2] = {kDefaultDebugFlags0, kDefaultDebugFlags1};
  std::memcpy(reinterpret_cast<BYTE*>(priv) + offsetof(PrivateDevmode, debugFlagWords), words, sizeof words);
  return devmode;
}

int ApplySettingDefault(ModelDatabase* database, DEVMODEW* devmode, SettingId id, PrinterData* printerData) {
  const SettingTableEntry* record = FindSettingEntry(id);
  if (record == nullptr) return 1;
  SettingValue value = 0;
  WORD type = 0;
  LONG size = 0;
  int status = 0;
  // No device name is at hand here, so a handler that answers this request finds a null deviceName
  // in its reply block.
  if (!GetSettingDefault(database, printerData, nullptr, record, &value, &type, &size, &status)) return 1;
  const int written = WriteDefault(id, devmode, printerData, value, type, size);
  // Released only after the write, because for a text the value is the address of the block the
  // setter reads from.
  FreeSettingDefault(record, value, type);
  return written;
}

int BuildDefaultSettings(ModelDatabase* database, DEVMODEW* devmode, PrinterData* printerData,
                         const WCHAR* deviceName) {
  // The DEVMODE is cleared even when the PrinterData is missing and the call fails, so its earlier
  // content is lost either way.
  if (devmode != nullptr) std::memset(devmode, 0, kDriverDevmodeSize);
  if (devmode == nullptr || printerData == nullptr) return 0;
  std::memset(printerData, 0, kPrinterDataSize);

  const SettingTableEntry* table = GetSettingTable();
  // Handlers receive the PrinterData while it is being filled, so the table order decides which
  // settings they can already find in it.
  for (std::size_t i = 0; i < kSettingTableSize; ++i) {
    const SettingTableEntry* record = &table[i];
    const SettingId id = static_cast<SettingId>(record->id & 0xFFFF);
    SettingValue value = 0;
    WORD type = 0;
    LONG size = 0;
    int status = kDefaultFailed;
    if (!GetSettingDefault(database, printerData, deviceName, record, &value, &type, &size, &status)) {
      // Only a setting without a default is passed over. Other failures end the build and leave
      // both blocks partly filled.
      if (status != kDefaultNone) return 0;
      // These two ids get their zero through the checked setter, so a refused write ends the
      // build. Other ids without a default just keep the zero from the clearing above.
      if (id == 1069 || id == 1070) {
        const WORD zero = 0;
        if (!SetSettingChecked(id, devmode, printerData, 2, kSettingUInt16, &zero)) return 0;
      }
      continue;
    }
    const int written = WriteDefault(id, devmode, printerData, value, type, size);
    // Freed before either result is tested, so a refused write does not leak the text block.
    const int freed = FreeSettingDefault(record, value, type);
    if (!written || !freed) return 0;
  }

  // Stored after the loop, so no default from the table can overwrite the size or the flag words
  // that follow.
  const WORD fullSize = static_cast<WORD>(kDriverDevmodeSize);
  std::memcpy(reinterpret_cast<BYTE*>(GetPrivateDevmode(devmode)) + offsetof(PrivateDevmode, devmodeSize), &fullSize,
              2);
  SetDefaultFlagBits(devmode);
  return 1;
}

}  // namespace lumo::core
