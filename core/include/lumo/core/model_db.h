// lumo/core/model_db.h: the model database of one printer model, asked by setting id.
// Opening the file pair, model-wide values, defaults, choices, names, papers, input
// sources, output bins and model strings. Values and texts handed out are TrackedAlloc
// blocks; nodes are freed with FreeModelDbNode (or FreeQueriedNode).
#pragma once

#include "lumo/core/model_db_nodes.h"
#include "lumo/core/model_db_reader.h"

namespace lumo::core {

// The open pair of a model: the main (.DDD) file and its linked file.
struct ModelDatabase {
  ModelDbReader main;
  ModelDbReader linked;
};

// Error out-value of the query layer (whose functions return 1 success, 0 failure).
inline constexpr int kQueryNoError = 0;
inline constexpr int kQueryFailure = 1;
inline constexpr int kQueryNotFound = 2;
inline constexpr int kQueryNoMemory = 3;
int MapModelDbStatus(ModelDbStatus status);

// Model lists that are not settings.
inline constexpr WORD kListPapers = 0x8001;
inline constexpr WORD kListInputSources = 0x8002;
inline constexpr WORD kListOutputBins = 0x8003;
inline constexpr WORD kListDeviceFonts = 0x8004;

// The item kind that describes a setting (0 when it has none) and the item's id.
WORD GetSettingItemKind(WORD settingId, WORD* itemId);

// The user's country code for the paper rule of setting 8. Read from the user locale
// on first use; the driver's DLLs reload it when they are loaded, tests set it.
DWORD GetModelDbCountryCode();
void SetModelDbCountryCode(DWORD country);
DWORD LoadModelDbCountryCode();
// Letter (1) or A4 (9) by the country code.
WORD CountryDefaultPaper(DWORD country);

// ---- Opening and model-wide values (main file) ----
// `path` must end in ".DDD"; the linked file is looked up in the same directory.
ModelDbStatus OpenModelDbFiles(const WCHAR* path, ModelDbReader* main, ModelDbReader* linked);
void CloseModelDbFiles(ModelDbReader* main, ModelDbReader* linked);
ModelDbStatus OpenModelDatabase(ModelDatabase* database, const WCHAR* path);
void CloseModelDatabase(ModelDatabase* database);

WORD GetModelMaxCopies(ModelDbReader* main);
BYTE GetModelColorClass(ModelDbReader* main);
DWORD GetModelJobMemoryLimit(ModelDbReader* main);
ModelDbStatus GetModelExtendedFieldsFlag(ModelDbReader* main, BYTE* flag);
ModelDbStatus ReadModelFormPrefix(ModelDbReader* main, char prefix[10]);
ModelDbStatus GetModelBannerFontName(ModelDbReader* main, char name[17]);
// The two print rates of the information block.
ModelDbStatus GetModelPrintRates(ModelDbReader* main, WORD* first, WORD* second);

// ---- Node-level queries ----
ModelDbStatus ReadModelDbNode(int full, ModelDbReader* main, ModelDbReader* linked, WORD kind, WORD id,
                              WORD choiceNumber, ModelDbNode** node);
ModelDbStatus ReadModelDbNodeByIndex(int full, ModelDbReader* main, ModelDbReader* linked, WORD kind, WORD position,
                                     ModelDbNode** node);
// `value` points at the value (a WCHAR text for type 20; a WORD for 0x8001-0x8003), or null.
ModelDbStatus ReadSettingItem(int full, ModelDbReader* main, ModelDbReader* linked, WORD settingId, const void* value,
                              WORD* kind, ModelDbNode** node);
ModelDbStatus ReadSettingChoiceByIndex(int full, ModelDbReader* main, ModelDbReader* linked, WORD settingId, WORD n,
                                       WORD* kind, ModelDbNode** node);
ModelDbStatus ReadListChoice(int full, int useDefault, ModelDbReader* main, ModelDbReader* linked,
                             const ModelDbNode* list, WORD n, WORD* kind, ModelDbNode** node);
ModelDbStatus FindChoiceByValue(int full, ModelDbReader* main, ModelDbReader* linked, const ModelDbNode* list,
                                const void* value, ModelDbNode** node);
ModelDbStatus ReadChoiceTarget(int full, ModelDbReader* main, ModelDbReader* linked, const ModelDbNode* choice,
                               WORD* kind, ModelDbNode** node);
// Copies of the n-th choice's name (UTF-16) and value (4 bytes for types 1, 10, 11, 30;
// 2 for 5, 6; UTF-16 text for 20).
ModelDbStatus ReadSettingChoice(ModelDbReader* main, ModelDbReader* linked, WORD settingId, WORD n, WCHAR** name,
                                void** value, WORD* type);
ModelDbStatus GetSettingItemName(ModelDbReader* main, ModelDbReader* linked, WORD settingId, const void* value,
                                 WCHAR** name);
// The default choice's value in a new block of at least four bytes (UTF-16 for type 20);
// *length is the value's own byte length.
ModelDbStatus ReadSettingDefault(ModelDbReader* main, ModelDbReader* linked, WORD settingId, BYTE** value, WORD* type,
                                 WORD* length);

// Accessors; each fails (1) for a node of another kind.
ModelDbStatus GetModelDbNodeName(const ModelDbNode* node, const WCHAR** name);
ModelDbStatus GetRecordDeviceCode(const ModelDbNode* node, WORD* code);
ModelDbStatus GetPaperSizeMin(const ModelDbNode* node, WORD* width, WORD* length);
ModelDbStatus GetPaperSizeMax(const ModelDbNode* node, WORD* width, WORD* length);
// left, bottom, right, top in 0.1 mm
ModelDbStatus GetPaperMargins(const ModelDbNode* node, WORD* left, WORD* bottom, WORD* right, WORD* top);
ModelDbStatus GetPaperDeviceCode(const ModelDbNode* node, WORD* code);
ModelDbStatus GetDeviceFontFamily(const ModelDbNode* node, WORD n, const WCHAR** family);
ModelDbStatus GetDeviceFontDataSize(const ModelDbNode* node, DWORD* size);
ModelDbStatus GetDeviceFontData(const ModelDbNode* node, const BYTE** data);

// A new UTF-16 copy of model string `id`; 2 when missing or empty.
ModelDbStatus GetModelString(ModelDbReader* main, ModelDbReader* linked, WORD id, WCHAR** text);
// The decimal value of model string `id`; fails for anything but the digits 0-9.
ModelDbStatus GetModelNumber(ModelDbReader* main, ModelDbReader* linked, WORD id, WORD* number);
void FreeGlobalIfSet(void* block);

// ---- Query layer ----
// The model default: a new UTF-16 block for a text, else the value as a 32-bit integer
// (a two-byte value zero-extended).
BOOL QuerySettingDefault(ModelDatabase* database, WORD settingId, ULONG_PTR* value, WORD* type, int* error);
// Frees a text value; FALSE when it is no block the library handed out.
BOOL FreeSettingValue(ULONG_PTR value, WORD type);
BOOL OpenChoiceList(ModelDatabase* database, WORD settingId, BYTE* listKind, WORD* count, WCHAR** name,
                    ModelDbNode** list, int* error);
void CloseChoiceList(ModelDbNode* list);
// The n-th (1-based) choice: its type, a copy of its value (as ReadSettingChoice) and name.
BOOL QuerySettingChoice(ModelDatabase* database, WORD settingId, WORD n, WORD* type, void** value, WCHAR** name,
                        int* error);
void FreeSettingChoice(WCHAR* name, void* value);
BOOL IsSettingValueListed(ModelDatabase* database, WORD settingId, const void* value);
ModelDbNode* QueryChoiceTarget(ModelDatabase* database, WORD settingId, const void* value, WORD* kind, int* error);
void FreeQueriedNode(ModelDbNode* node);
BOOL QueryPaperSize(ModelDatabase* database, WORD settingId, const void* value, WORD* minWidth, WORD* minLength,
                    WORD* maxWidth, WORD* maxLength, int* error);
BOOL QuerySettingDefaultBlock(ModelDatabase* database, WORD settingId, void** block, int* error);
void FreeQueriedBlock(void* block);
BOOL QueryDefaultPaperSize(ModelDatabase* database, WORD settingId, WORD* width, WORD* length, int* error);
WCHAR* QueryDefaultPaperName(ModelDatabase* database, WORD settingId, int* error);

struct PaperChoice {
  WORD paperId;
  WORD width;   // 0.1 mm
  WORD length;  // 0.1 mm
  WCHAR* name;  // owned
};
inline constexpr int kPaperById = 1;
inline constexpr int kPaperBySize = 2;
inline constexpr int kPaperByName = 3;
BOOL FindPaperChoice(ModelDatabase* database, WORD settingId, int mode, const PaperChoice* match, PaperChoice* found,
                     int* error);
void FreePaperChoice(PaperChoice* choice);

WORD QueryModelMaxCopies(ModelDatabase* database);
WCHAR* QueryModelName(ModelDatabase* database, int* error);
// 2 colour, 1 other, -1 when the byte is 0 or cannot be read.
int QueryModelColorClass(ModelDatabase* database);
int QueryModelExtendedFieldsFlag(ModelDatabase* database);

}  // namespace lumo::core
