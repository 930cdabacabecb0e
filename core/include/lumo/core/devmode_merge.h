// Bringing an application's DEVMODE into one of this driver's, and validating the result:
// invalid values fall back to defaults, paper and form agree with a spooler form, and the
// coupled settings are brought into line.
#pragma once

#include "lumo/core/model_db.h"
#include "lumo/core/settings.h"
#include "win32/base.h"

namespace lumo::core {

// Flags of MergeDevmode.
inline constexpr DWORD kMergePublic = 1;
inline constexpr DWORD kMergePrivate = 2;
inline constexpr DWORD kMergeValidate = 4;

// Masks of a platform word of the field map.
inline constexpr WORD kFieldsDefault = 1;
inline constexpr WORD kFieldsFromInput = 2;

int MergeDevmode(ModelDatabase* database, DEVMODEW* target, const DEVMODEW* input, PrinterData* printerData,
                 HANDLE printer, DWORD flags);
int CheckDevmodeHeader(ModelDatabase* database, DEVMODEW* devmode, PrinterData* printerData);
int ValidateSetting(ModelDatabase* database, SettingId id, DEVMODEW* devmode, PrinterData* printerData);
int ValidateMergedDevmode(ModelDatabase* database, DEVMODEW* devmode, PrinterData* printerData, HANDLE printer,
                          const void* inputFields, WORD type);
int ResolvePaperFromFields(ModelDatabase* database, DEVMODEW* devmode, PrinterData* printerData, HANDLE printer,
                           const void* inputFields, WORD type);
int ResolvePaperAndForm(ModelDatabase* database, DEVMODEW* devmode, PrinterData* printerData, HANDLE printer,
                        DWORD fieldBits);

// The paper a form match looks for, and the form it found.
struct PaperMatch {
  WORD paperSize;   // dmPaperSize; as an answer, the 1-based index of the form
  WORD width;       // 0.1 mm
  WORD length;      // 0.1 mm
  WORD zero;
  WCHAR* formName;  // as an answer, a TrackedAlloc copy the caller frees
};

inline constexpr int kMatchByName = 1;
inline constexpr int kMatchBySize = 2;
inline constexpr int kMatchByIndex = 4;

int MatchSpoolerForm(ModelDatabase* database, DEVMODEW* devmode, PrinterData* printerData, HANDLE printer, int mode,
                     const PaperMatch* match, PaperMatch* answer);
// forms: FORM_INFO_1W records; indexes: positions (0-based) into them.
int PickFormMatch(const void* forms, const DWORD* indexes, DWORD count, int mode, const PaperMatch* match,
                  PaperMatch* answer);

int GetSupportedDevmodeFields(ModelDatabase* database, DWORD* fields, WORD mask);

int TrueTypeOptionRule(DEVMODEW* devmode, PrinterData* printerData, SettingId changed);
int CollateRule(DEVMODEW* devmode, PrinterData* printerData, SettingId changed);
int IcmMethodRule(DEVMODEW* devmode, PrinterData* printerData);

}  // namespace lumo::core
