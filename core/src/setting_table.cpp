// The SettingTable in its fixed order, and the lookup of a setting's default: the model
// database for a record without descriptor, else its constant or its handler.
#include "lumo/core/setting_table.h"

#include <array>
#include <cstring>

#include "lumo/core/tracked_memory.h"
#include "setting_handlers.h"

namespace lumo::core {
namespace {

// The order BuildDefaultSettings and the option lists follow; ranges written out.
constexpr std::array<WORD, kSettingTableSize> BuildOrder() {
  // Filled during constant evaluation: n is the next free slot, advanced by both lambdas, so the
  // order of the add and range calls is the order of the table.
  std::array<WORD, kSettingTableSize> order{};
  std::size_t n = 0;
  auto add = [&](std::initializer_list<WORD> ids) {
    for (WORD id : ids) order[n++] = id;
  };
  // Both ends are included, so range(512, 543) appends 32 ids.
  auto range = [&](WORD first, WORD last) {
    for (WORD id = first; id <= last; ++id) order[n++] = id;
  };
  add({1, 2, 3, 4, 5, 6, 7, 8, 19, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 22, 23, 24, 25, 257, 258, 336, 260, 259,
       261, 262, 332, 334, 263, 264, 265, 266, 267, 268, 269, 270, 398, 399, 382, 271, 273, 396, 274, 275, 276, 277,
       333, 335, 341, 342, 343, 344, 345, 352, 416, 417, 418, 419, 420, 421, 422, 423, 397, 366, 358, 359, 367, 355,
       360, 361, 362, 400, 363, 364, 365, 371, 404, 369, 370, 403, 372, 373, 383, 356, 374, 375, 376, 401, 377, 378,
       379, 381, 405, 380, 402, 278, 279, 330, 281, 282, 283, 284, 285, 286, 287, 288, 289, 290, 291, 292, 353, 354,
       384, 385, 386, 387, 388, 389, 390, 391, 392, 393, 394, 395, 294, 295, 296, 297, 298, 299, 300, 301, 302, 303,
       304, 305, 306, 307, 308, 309, 310, 311, 315, 312, 313, 314, 316, 317, 318, 319, 320, 321, 323, 324, 325, 327,
       329, 331});
  range(512, 543);
  add({544, 322, 337, 1048, 1049, 1059});
  range(769, 798);
  add({801, 800, 1027, 1068, 1051, 1067, 1028, 1029, 1030, 1031, 1032, 1061, 1063, 1065, 1066, 1069, 1070, 1025});
  range(1033, 1047);
  range(1082, 1092);
  add({406, 407, 408, 409, 410, 411, 412, 413, 1093, 1094, 414, 415, 426, 427, 428, 429, 430, 431, 432, 1095, 1096,
       433, 434, 435, 436, 437, 1097, 1118, 1119});
  // Reaching this throw while kOrder is evaluated is a compile error, so a list that is too short
  // does not build. One that is too long already fails when it indexes past the array. An id added
  // or removed above therefore needs kSettingTableSize changed with it.
  if (n != kSettingTableSize) throw "the setting table has 303 records";
  return order;
}

constexpr std::array<WORD, kSettingTableSize> kOrder = BuildOrder();

// Being a 16-bit type, this constant is handed out by GetSettingDefault with size 2; the length of
// a constant is read for text only.
constexpr ConstantDefault kFormatWord{1, kSettingUInt16, 0xFFFFFFFF, 0x301};
constexpr SettingDescriptor kFormatDescriptor{&kFormatWord, nullptr};
constexpr SettingDescriptor kHeader{nullptr, detail::HeaderHandler};
constexpr SettingDescriptor kPaper{nullptr, detail::PaperHandler};
constexpr SettingDescriptor kModelValue{nullptr, detail::ModelValueHandler};
constexpr SettingDescriptor kFixedValue{nullptr, detail::FixedValueHandler};
constexpr SettingDescriptor kEmptyText{nullptr, detail::EmptyTextHandler};
constexpr SettingDescriptor kModelText{nullptr, detail::ModelTextHandler};
constexpr SettingDescriptor kCustomSize{nullptr, detail::CustomSizeHandler};

// A null result is meaningful: it sends GetSettingDefault to the model database for that id. The
// pointers refer to the shared constants above, so many records share one descriptor.
constexpr const SettingDescriptor* DescriptorOf(WORD id) {
  switch (id) {
    case 336:
    case 1059:
      return &kFormatDescriptor;
    case 1: case 2: case 3: case 4: case 5: case 6: case 257: case 1049: case 1048:
      return &kHeader;
    case 9: case 10: case 19:
      return &kPaper;
    case 12: case 15: case 17: case 22: case 258: case 360: case 374: case 369: case 380:
      return &kModelValue;
    case 11: case 24: case 25: case 278: case 279: case 311: case 312: case 313: case 330: case 366: case 370:
    case 402: case 398: case 399: case 403: case 1092:
      return &kFixedValue;
    case 314: case 315: case 358: case 372: case 415: case 430: case 1094: case 428: case 431: case 1065:
    case 1096: case 1118: case 1119:
      return &kEmptyText;
    case 1027: case 1095: case 1068:
      return &kModelText;
    default:
      break;
  }
  // The second range stops at 1091 although the table runs on to 1092, which the switch has
  // already given to kFixedValue.
  if ((id >= 1033 && id <= 1047) || (id >= 1082 && id <= 1091)) return &kCustomSize;
  return nullptr;
}

constexpr int CountWithoutDescriptor() {
  int n = 0;
  for (WORD id : kOrder) n += DescriptorOf(id) == nullptr ? 1 : 0;
  return n;
}
// Of the 303 records, 80 have a descriptor. Moving an id into or out of DescriptorOf changes this
// count and stops the build until it is adjusted.
static_assert(CountWithoutDescriptor() == 223, "223 records take their default from the model");

std::array<SettingTableEntry, kSettingTableSize> MakeTable() {
  std::array<SettingTableEntry, kSettingTableSize> table{};
  for (std::size_t i = 0; i < kSettingTableSize; ++i) table[i] = {kOrder[i], 0, 0, DescriptorOf(kOrder[i])};
  return table;
}

// The run-time words of the records are the user interface's, so the table is writable.
std::array<SettingTableEntry, kSettingTableSize> g_settingTable = MakeTable();

// Counts UTF-16 units without the terminator; the text must be non-null and terminated.
LONG TextChars(const WCHAR* text) {
  LONG n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace

// Points at the first of kSettingTableSize records in the shared, writable table. No end marker
// follows the last one, so a caller has to bound its walk by that count.
SettingTableEntry* GetSettingTable() { return g_settingTable.data(); }

// Linear search comparing the low 16 bits of the record's id; null when the table has no such id.
SettingTableEntry* FindSettingEntry(SettingId id) {
  for (SettingTableEntry& entry : g_settingTable) {
    if (static_cast<SettingId>(entry.id & 0xFFFF) == id) return &entry;
  }
  return nullptr;
}

// Null covers three cases: an unknown id, a record served by the model database, and a descriptor
// that holds just a constant.
SettingHandler FindSettingHandler(SettingId id) {
  const SettingTableEntry* entry = FindSettingEntry(id);
  return entry != nullptr && entry->descriptor != nullptr ? entry->descriptor->handler : nullptr;
}

// Tries the sources in a fixed order: the model database without a descriptor, then a usable
// constant, then the handler. Returns 1 with value, type and size set, or 0 with the reason in
// status. A text value belongs to the caller, who releases it through FreeSettingDefault with the
// same record, because the release depends on the source.
int GetSettingDefault(ModelDatabase* database, PrinterData* printerData, const WCHAR* deviceName,
                      const SettingTableEntry* record, SettingValue* value, WORD* type, LONG* size, int* status) {
  if (record == nullptr || value == nullptr || type == nullptr || size == nullptr || status == nullptr) {
    // The missing argument may be status itself, hence the second test.
    if (status != nullptr) *status = kDefaultFailed;
    return 0;
  }
  const SettingId id = static_cast<SettingId>(record->id & 0xFFFF);
  *status = kQueryNoError;
  if (record->descriptor == nullptr) {
    int error = kQueryNoError;
    // The query's own error is passed on unchanged, which lets GetSettingDefaultById tell
    // kDefaultNone from other failures.
    if (!QuerySettingDefault(database, id, value, type, &error)) {
      *status = error;
      return 0;
    }
    *size = SettingValueSize(*value, *type, -1);
    return 1;
  }
  const ConstantDefault* constant = record->descriptor->constant;
  // The constant counts only when the low bit of its flags is set; otherwise the handler is tried.
  if (constant != nullptr && (constant->flags & 1) != 0) {
    if (constant->type == kSettingText) {
      const auto* text = reinterpret_cast<const WCHAR*>(constant->value);
      const std::size_t chars = constant->length;
      // Room for the declared length and a terminator: a length of 5 gives 12 bytes, and that is
      // also the size reported when the text ends earlier.
      auto* copy = static_cast<WCHAR*>(TrackedAlloc(2 * chars + 2));
      if (copy == nullptr || text == nullptr) {
        TrackedFree(copy);
        *status = kDefaultFailed;
        return 0;
      }
      // The loop writes no terminator; the end of the copy comes from the zero fill of the
      // allocated block.
      for (std::size_t i = 0; i < chars && text[i] != 0; ++i) copy[i] = text[i];
      *value = reinterpret_cast<SettingValue>(copy);
      *size = static_cast<LONG>(2 * chars + 2);
    } else {
      *value = constant->value;
      *size = SettingValueSize(constant->value, constant->type, -1);
    }
    *type = constant->type;
    return 1;
  }
  if (record->descriptor->handler == nullptr) {
    *status = kDefaultFailed;
    return 0;
  }
  // The reply carries the caller's own pointers, so the handler delivers type, value and size
  // directly through them.
  DefaultReply reply{printerData, deviceName, type, value, size};
  if (!record->descriptor->handler(database, kRequestDefault, id, &reply)) {
    *status = kDefaultFailed;
    return 0;
  }
  return 1;
}

// Returns 1 on success, 2 when the model database answers kDefaultNone, and 0 for any other
// failure or an unknown id. Handlers reached this way get a null PrinterData and device name.
int GetSettingDefaultById(ModelDatabase* database, SettingId id, WORD* type, LONG* size, SettingValue* value) {
  const SettingTableEntry* record = FindSettingEntry(id);
  if (record == nullptr) return 0;
  int status = kDefaultFailed;
  if (GetSettingDefault(database, nullptr, nullptr, record, value, type, size, &status)) return 1;
  return status == kDefaultNone && record->descriptor == nullptr ? 2 : 0;
}

// Text from a constant or handler is released with TrackedFree, a value from the model database
// with FreeSettingValue. The record must be the one that supplied the value, or the wrong release
// is chosen.
int FreeSettingDefault(const SettingTableEntry* record, SettingValue value, WORD type) {
  if (record == nullptr) return 0;
  if (record->descriptor != nullptr) return FreeSettingText(value, type);
  return FreeSettingValue(value, type) ? 1 : 0;
}

int FreeSettingText(SettingValue value, WORD type) {
  // For text, value holds a pointer; other types own no memory and still report success.
  if (type == kSettingText) TrackedFree(reinterpret_cast<void*>(value));
  return 1;
}

int FreeSettingDefaultById(SettingId id, SettingValue value, WORD type) {
  return FreeSettingDefault(FindSettingEntry(id), value, type);
}

// A size of -1 asks for text to be measured in bytes with its terminator, so "abc" gives 8 and a
// null text 0. Any other size is returned as given for text. Unlisted types get the size argument
// back, even -1.
LONG SettingValueSize(SettingValue value, WORD type, LONG size) {
  switch (type) {
    case kSettingFlag32:
    case kSettingInt32:
    case kSettingUInt32:
      return 4;
    case kSettingInt16:
    case kSettingUInt16:
      return 2;
    case kSettingText: {
      if (size != -1) return size;
      const auto* text = reinterpret_cast<const WCHAR*>(value);
      return text == nullptr ? 0 : 2 * TextChars(text) + 2;
    }
    default:
      return size;
  }
}

// Copies bytes so that the pointer needs no alignment. Zero also stands for a null pointer or a
// type without a number, so it does not prove that a zero was stored.
LONG ReadSettingValue(WORD type, const void* pointer) {
  if (pointer == nullptr) return 0;
  switch (type) {
    case kSettingInt16: {
      SHORT v;
      std::memcpy(&v, pointer, 2);
      return v;
    }
    case kSettingUInt16: {
      WORD v;
      std::memcpy(&v, pointer, 2);
      return v;
    }
    case kSettingFlag32:
    case kSettingInt32:
    case kSettingUInt32: {
      // Unsigned 32-bit values come back as the same bits in a LONG: 0xFFFFFFFF reads as -1, and
      // the caller has to cast it back.
      LONG v;
      std::memcpy(&v, pointer, 4);
      return v;
    }
    default:
      return 0;
  }
}

// Gives -1, 0 or 1 for the order of first against second, and 2 when they cannot be compared: a
// null pointer or an unlisted type. Callers must not take 2 for "greater".
int CompareSettingValues(WORD type, const void* first, const void* second) {
  if (first == nullptr || second == nullptr) return 2;
  auto order = [](auto a, auto b) { return a == b ? 0 : (a > b ? 1 : -1); };
  switch (type) {
    case kSettingFlag32:
    case kSettingInt32:
      return order(ReadSettingValue(type, first), ReadSettingValue(type, second));
    case kSettingInt16:
      return order(ReadSettingValue(type, first), ReadSettingValue(type, second));
    case kSettingUInt16:
      return order(ReadSettingValue(type, first), ReadSettingValue(type, second));
    case kSettingUInt32:
      // Without the casts 0x80000000 would compare as negative and sort below 1.
      return order(static_cast<DWORD>(ReadSettingValue(type, first)),
                   static_cast<DWORD>(ReadSettingValue(type, second)));
    case kSettingText: {
      const auto* a = static_cast<const WCHAR*>(first);
      const auto* b = static_cast<const WCHAR*>(second);
      // Testing one terminator is enough, since the loop goes on only while both units are equal.
      // "ab" against "abc" stops at 0 against 'c' and gives -1; the order is by code unit, so case
      // matters.
      while (*a != 0 && *a == *b) {
        ++a;
        ++b;
      }
      return order(*a, *b);
    }
    default:
      return 2;
  }
}

}  // namespace lumo::core
