// The DEVMODE fields the driver supports on the running platform, the validity of single
// settings, and the rules that keep coupled settings in line.
#include <array>
#include <cstring>

#include "lumo/core/devmode_merge.h"
#include "lumo/core/os_platform.h"
#include "lumo/core/setting_table.h"

namespace lumo::core {
namespace {

// Ties DEVMODE field bits to one setting. Each column is a mask for one group of platforms, and 0
// there means the field is not supported on it. A nonzero needsExtendedFields also requires the
// model's flag.
struct DevmodeFieldEntry {
  DWORD fieldBits;
  SettingId id;
  WORD zero;
  DWORD needsExtendedFields;
  std::array<WORD, 4> columns;
};

// Length and width have one entry each, both carrying both bits, so that either bit makes the
// merge copy settings 9 and 10. The empty entry must stay last because the search for supported
// fields stops there.
constexpr std::array<DevmodeFieldEntry, 19> kDevmodeFieldMap = {{
    {DM_ORIENTATION, 7, 0, 0, {3, 3, 3, 3}},
    {DM_PAPERSIZE, 8, 0, 0, {3, 3, 3, 3}},
    {DM_PAPERLENGTH | DM_PAPERWIDTH, 9, 0, 0, {3, 3, 3, 3}},
    {DM_PAPERLENGTH | DM_PAPERWIDTH, 10, 0, 0, {3, 3, 3, 3}},
    {DM_SCALE, 11, 0, 0, {0, 0, 0, 0}},
    {DM_COPIES, 12, 0, 0, {3, 3, 3, 3}},
    {DM_DEFAULTSOURCE, 13, 0, 0, {3, 3, 3, 3}},
    {DM_PRINTQUALITY, 20, 0, 0, {3, 3, 3, 3}},
    {DM_COLOR, 15, 0, 0, {3, 3, 3, 3}},
    {DM_DUPLEX, 16, 0, 0, {3, 3, 3, 3}},
    {DM_YRESOLUTION, 21, 0, 0, {3, 3, 3, 3}},
    {DM_TTOPTION, 17, 0, 0, {3, 3, 3, 3}},
    {DM_COLLATE, 18, 0, 0, {3, 3, 3, 3}},
    {DM_FORMNAME, 19, 0, 0, {0, 0, 3, 3}},
    {DM_ICMMETHOD, 22, 0, 1, {0, 3, 0, 3}},
    {DM_ICMINTENT, 23, 0, 1, {0, 3, 0, 3}},
    {DM_MEDIATYPE, 24, 0, 1, {0, 3, 0, 3}},
    {DM_DITHERTYPE, 25, 0, 1, {0, 3, 0, 3}},
    {0, 0, 0, 0, {0, 0, 0, 0}},
}};
static_assert(kDevmodeFieldMap.back().fieldBits == 0, "the map ends with an empty entry");

// The column of a platform code, -1 for none.
int PlatformColumn(WORD code) {
  switch (code) {
    case 1:
    case 255:
      return 0;
    case 2:
      return 1;
    case 257:
    case 511:
      return 2;
    case 258:
      return 3;
    default:
      return -1;
  }
}

struct ReadValue {
  WORD type = 0;
  LONG size = 0;
  alignas(8) BYTE bytes[8] = {};
};

bool Read(SettingId id, DEVMODEW* devmode, PrinterData* printerData, ReadValue& out) {
  return GetSetting(id, devmode, printerData, &out.type, &out.size, out.bytes) == kSettingOk;
}

// Writes a number back with the type and size the setting was read with.
bool WriteLike(SettingId id, DEVMODEW* devmode, PrinterData* printerData, const ReadValue& like, DWORD value) {
  // The value is passed as the address of a DWORD, so a two-byte setting takes its low half on
  // little-endian Windows.
  return SetSettingChecked(id, devmode, printerData, like.size, like.type, &value) != 0;
}

}  // namespace

// Returns 0 and leaves *fields unchanged when the platform is unknown. Without a database the call
// still succeeds, but fields that need the extended flag are left out.
int GetSupportedDevmodeFields(ModelDatabase* database, DWORD* fields, WORD mask) {
  if (fields == nullptr) return 0;
  WORD code = 0;
  if (GetOsPlatformCode(&code) != 0) return 0;
  const int column = PlatformColumn(code);
  if (column < 0) return 0;
  const int flag = database != nullptr ? QueryModelExtendedFieldsFlag(database) : -1;
  const bool extended = flag != 0 && flag != -1;
  DWORD bits = 0;
  for (const DevmodeFieldEntry& entry : kDevmodeFieldMap) {
    if (entry.fieldBits == 0) break;
    // DM_SCALE has 0 in every column and so is never reported, which makes the merge skip it. With
    // platform code 257, column 2, DM_FORMNAME can pass while DM_ICMMETHOD cannot; with code 2,
    // column 1, it is the other way round.
    if ((entry.columns[static_cast<std::size_t>(column)] & mask) == 0) continue;
    if (entry.needsExtendedFields != 0 && !extended) continue;
    bits |= entry.fieldBits;
  }
  *fields = bits;
  return 1;
}

// The entries of the field map in order, for the merge.
namespace detail {
// Leaves out the closing empty entry: 19 entries give 18 usable ones.
std::size_t DevmodeFieldMapSize() { return kDevmodeFieldMap.size() - 1; }
DWORD DevmodeFieldBits(std::size_t i) { return kDevmodeFieldMap[i].fieldBits; }
SettingId DevmodeFieldSetting(std::size_t i) { return kDevmodeFieldMap[i].id; }
}  // namespace detail

// Stops at the first invalid setting and repairs nothing, so a caller can use it to test a DEVMODE
// before touching it.
int CheckDevmodeHeader(ModelDatabase* database, DEVMODEW* devmode, PrinterData* printerData) {
  if (devmode == nullptr) return 0;
  for (SettingId id : {2, 3, 4, 5, 257}) {
    if (!ValidateSetting(database, id, devmode, printerData)) return 0;
  }
  return 1;
}

int ValidateSetting(ModelDatabase* database, SettingId id, DEVMODEW* devmode, PrinterData* printerData) {
  ReadValue value;
  if (!Read(id, devmode, printerData, value)) return 0;
  const SettingTableEntry* record = FindSettingEntry(id);
  if (record == nullptr) return 0;
  // Settings without a descriptor are judged by the model's list of values, so without a database
  // they count as invalid.
  if (record->descriptor == nullptr) {
    if (database == nullptr) return 0;
    // A text is handed to the model by its address; a number by its bytes.
    const void* listed = value.bytes;
    if (value.type == kSettingText) std::memcpy(&listed, value.bytes, sizeof listed);
    return IsSettingValueListed(database, id, listed) ? 1 : 0;
  }
  if (record->descriptor->handler == nullptr) return 1;  // a constant: nothing to judge
  // The handler gets the address of the local value, which lasts only for this call, and its
  // answer is returned unchanged.
  ValidityReply reply{value.bytes, devmode, printerData};
  return record->descriptor->handler(database, kRequestValidate, id, &reply);
}

// The argument changed names the side that leads, and the other is rewritten to follow. Any id
// other than 17 makes setting 329 the leader.
int TrueTypeOptionRule(DEVMODEW* devmode, PrinterData* printerData, SettingId changed) {
  ReadValue option;
  ReadValue mode;
  if (!Read(17, devmode, printerData, option) || !Read(329, devmode, printerData, mode)) return 0;
  const LONG ttOption = ReadSettingValue(option.type, option.bytes);
  const LONG ttMode = ReadSettingValue(mode.type, mode.bytes);
  if (changed == 17) {
    // Option 1 gives mode 0. Any other option keeps a mode of 255 and turns the rest into 1:
    // option 3 with mode 0 gives 1, with mode 255 it stays 255.
    const DWORD next = ttOption == 1 ? 0 : (ttMode == 255 ? 255 : 1);
    return WriteLike(329, devmode, printerData, mode, next) ? 1 : 0;
  }
  return WriteLike(17, devmode, printerData, option, ttMode != 0 ? 3 : 1) ? 1 : 0;
}

// Works in both directions like the TrueType rule, but not evenly: any nonzero collate value turns
// setting 334 to 1, while in return only exactly 1 turns collate on, so a 2 there switches it off.
int CollateRule(DEVMODEW* devmode, PrinterData* printerData, SettingId changed) {
  ReadValue collate;
  ReadValue copies;
  if (!Read(18, devmode, printerData, collate) || !Read(334, devmode, printerData, copies)) return 0;
  if (changed == 18) {
    const bool on = ReadSettingValue(collate.type, collate.bytes) != 0;
    return WriteLike(334, devmode, printerData, copies, on ? 1 : 0) ? 1 : 0;
  }
  const bool on = ReadSettingValue(copies.type, copies.bytes) == 1;
  return WriteLike(18, devmode, printerData, collate, on ? 1 : 0) ? 1 : 0;
}

// Runs one way only, from setting 333 to 22: a mode of 3 gives method 2, which is
// DMICMMETHOD_SYSTEM, and any other mode gives 1, DMICMMETHOD_NONE.
int IcmMethodRule(DEVMODEW* devmode, PrinterData* printerData) {
  ReadValue method;
  ReadValue mode;
  if (!Read(22, devmode, printerData, method) || !Read(333, devmode, printerData, mode)) return 0;
  const DWORD three = 3;
  const bool systemMatching = CompareSettingValues(mode.type, mode.bytes, &three) == 0;
  return WriteLike(22, devmode, printerData, method, systemMatching ? 2 : 1) ? 1 : 0;
}

}  // namespace lumo::core
