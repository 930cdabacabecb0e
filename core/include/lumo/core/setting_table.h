// The SettingTable: where each setting's default comes from (a constant, a handler, or the
// model database), the handlers that also judge values and describe choices, and the
// building of a default DEVMODE and PrinterData for one printer model.
#pragma once

#include <cstddef>

#include "lumo/core/model_db.h"
#include "lumo/core/settings.h"
#include "win32/base.h"

namespace lumo::core {

// Requests a handler answers.
enum SettingRequest : WORD {
  kRequestDefault = 1,
  kRequestValidate = 2,
  kRequestChoiceKind = 4,
  kRequestChoice = 8,
};

// Kinds of choices the user interface's option lists show.
enum ChoiceKind : WORD {
  kChoicePair = 1,
  kChoiceEnumeration = 2,
  kChoiceSingle = 3,
  kChoiceRange = 4,
  kChoiceText = 6,
};

// A default travels as a pointer-sized word: the value itself (types 1, 5, 6, 10, 11) or
// the address of a TrackedAlloc text block (type 20).
using SettingValue = ULONG_PTR;

struct DefaultReply {  // request 1
  PrinterData* printerData;
  const WCHAR* deviceName;
  WORD* type;
  SettingValue* value;
  LONG* size;
};

struct ValidityReply {  // request 2
  const void* value;
  DEVMODEW* devmode;
  PrinterData* printerData;
};

struct ChoiceListHeader {
  WORD kind;   // ChoiceKind
  WORD count;
};

struct ChoiceKindReply {  // request 4
  ChoiceListHeader* header;
};

struct ChoiceReply {  // request 8
  HMODULE module;       // of the string resources
  const WCHAR** text;   // out
  const void** value;   // out: valid until the next request 8 on this thread
  WORD type;            // out
  WORD n;               // the entry asked for
};

// Returns 1 when it answered (request 2: the value is valid), else 0.
using SettingHandler = int (*)(ModelDatabase* database, WORD request, SettingId id, void* reply);

struct ConstantDefault {
  WORD flags;      // bit 0: holds a constant default
  WORD type;
  DWORD length;    // characters of a text; 0xFFFFFFFF otherwise
  SettingValue value;
};

struct SettingDescriptor {
  const ConstantDefault* constant;
  SettingHandler handler;
};

struct SettingTableEntry {
  DWORD id;                    // SettingId in the low 16 bits
  ULONG_PTR optionListHandle;  // run-time word of the user interface
  ULONG_PTR optionList;        // run-time word of the user interface
  const SettingDescriptor* descriptor;  // null: the default comes from the model database
};

inline constexpr std::size_t kSettingTableSize = 303;

// The table in its fixed order (its run-time words belong to the user interface).
SettingTableEntry* GetSettingTable();
// The record of an id, or null.
SettingTableEntry* FindSettingEntry(SettingId id);

// Status out-values of GetSettingDefault besides the model's: 0 a handler or constant failed.
inline constexpr int kDefaultFailed = 0;
inline constexpr int kDefaultNone = 2;

// 1 with a default in value, type and size; 0 without (status 2: the setting has none).
int GetSettingDefault(ModelDatabase* database, PrinterData* printerData, const WCHAR* deviceName,
                      const SettingTableEntry* record, SettingValue* value, WORD* type, LONG* size, int* status);
// 1 with a default, 2 when the setting has none, 0 on failure or without a record.
int GetSettingDefaultById(ModelDatabase* database, SettingId id, WORD* type, LONG* size, SettingValue* value);
int FreeSettingDefault(const SettingTableEntry* record, SettingValue value, WORD type);
int FreeSettingText(SettingValue value, WORD type);
int FreeSettingDefaultById(SettingId id, SettingValue value, WORD type);
// Writes the id's default; 1 also when the id has none or it cannot be got.
int ApplySettingDefault(ModelDatabase* database, DEVMODEW* devmode, SettingId id, PrinterData* printerData);

LONG SettingValueSize(SettingValue value, WORD type, LONG size);
LONG ReadSettingValue(WORD type, const void* pointer);
// 0 equal, 1 first greater, -1 first smaller, 2 not comparable.
int CompareSettingValues(WORD type, const void* first, const void* second);

// Replies of the handlers.
int ReplySettingDefault(SettingValue value, WORD type, LONG size, void* reply);
int ReplyChoiceKind(WORD kind, WORD count, void* reply);
int ReplyChoiceText(UINT stringBase, const WCHAR* text, const void* value, WORD type, void* reply);
int ReplyRangeEntry(LONG minimum, LONG maximum, LONG step, WORD type, void* reply);
int ReplyPairEntry(LONG first, LONG second, void* reply);
int ReplyTextEntry(DWORD minimumLength, DWORD maximumLength, const WCHAR* text, void* reply);

// The handler of an id's record, for the validity and choice requests of other parts.
SettingHandler FindSettingHandler(SettingId id);

int BuildDefaultSettings(ModelDatabase* database, DEVMODEW* devmode, PrinterData* printerData,
                         const WCHAR* deviceName);
DEVMODEW* SetDefaultFlagBits(DEVMODEW* devmode);

inline constexpr DWORD kDefaultDebugFlags0 = 0x71035033;
inline constexpr DWORD kDefaultDebugFlags1 = 3;

}  // namespace lumo::core
