// Setting ids and the one road by which both driver libraries read and write a setting:
// get and set by id over a DEVMODE and a PrinterData.
#pragma once

#include <cstddef>

#include "lumo/core/devmode.h"
#include "lumo/core/printer_data.h"
#include "win32/base.h"

namespace lumo::core {

using SettingId = WORD;

// The types a setting value can have (the model database also knows 30, a float).
enum SettingValueType : WORD {
  kSettingFlag32 = 1,
  kSettingInt16 = 5,
  kSettingUInt16 = 6,
  kSettingInt32 = 10,
  kSettingUInt32 = 11,
  kSettingText = 20,
  kSettingFloat = 30,
};

// Result of get and set by id.
enum SettingStatus : WORD {
  kSettingOk = 0,
  kSettingUnknownId = 1,
  kSettingTypeMismatch = 2,
  kSettingTextTooLong = 4,
  kSettingSizeMismatch = 8,
  kSettingMissingArgument = 16,
};

// Where a setting lives.
enum class SettingStore : BYTE { kNone, kDevmode, kPrinterData };
enum class SettingAccess : BYTE {
  kNone,          // not an id
  kField,         // 2 or 4 bytes read and written whole
  kBit,           // one bit of a 32-bit word
  kText,          // a UTF-16 text field of a fixed capacity
  kAnsiText,      // setting 357: a NUL-terminated byte string
  kResolutionPair,// setting 14
  kCollate,       // setting 18
  kBalanceLevel,  // settings 296-307: one byte of a colour balance word
  kPassword,      // setting 1096: clear to callers, protected in the store
};

// The place and type of one id, as the layouts of devmode.h and printer_data.h fix them.
struct SettingPlace {
  SettingStore store;
  SettingAccess access;
  WORD type;        // SettingValueType
  WORD offset;      // from the start of the store
  WORD width;       // field bytes, or text capacity in bytes
  BYTE bit;         // for kBit and kBalanceLevel (bit of the first byte)
};

inline constexpr SettingId kMaxSettingId = 1119;
inline constexpr std::size_t kKnownSettingCount = 372;

// The place of an id; access kNone for a number that is not an id.
const SettingPlace& GetSettingPlace(SettingId id);
bool IsKnownSetting(SettingId id);

// 1 when the store that holds the id was given, else 0.
int HasSettingStore(SettingId id, const DEVMODEW* devmode, const PrinterData* printerData);

// Reads a setting. value must hold at least 4 bytes (a text get writes a pointer there, so
// pointer size); on success type and size are filled. Nothing is written on failure.
WORD GetSetting(SettingId id, DEVMODEW* devmode, PrinterData* printerData, WORD* type, LONG* size, void* value);

// Writes a setting. For a text, value points to a variable holding the text's address.
WORD SetSetting(SettingId id, DEVMODEW* devmode, PrinterData* printerData, WORD type, LONG size, const void* value);

// 1 when SetSetting succeeded; size -1 computes the size from the type and value first.
int SetSettingChecked(SettingId id, DEVMODEW* devmode, PrinterData* printerData, LONG size, WORD type,
                      const void* value);

}  // namespace lumo::core
