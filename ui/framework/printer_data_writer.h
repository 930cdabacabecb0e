// The writing side of what the spooler keeps for a printer: chunked blobs, the PrinterData,
// the user-mode driver marker and the per-user account values.
#pragma once

#include "lumo/core/model_db.h"
#include "lumo/core/printer_data.h"
#include "win32/base.h"

namespace lumo::ui {

// 1 when the size value and every chunk were written.
int WritePrinterDataBlob(HANDLE printer, const BYTE* data, DWORD byteCount, int blobIndex);
int SavePrinterData(HANDLE printer, const core::PrinterData* printerData);
// A double-NUL-terminated multi-string as the font substitution blob.
int WriteMultiStringBlob(HANDLE printer, const WCHAR* multiString);
// A new GlobalAlloc copy of the name/value pair list with `name` set to `value` (removed
// when value is null); null on failure.
WCHAR* EditPairList(const WCHAR* list, const WCHAR* name, const WCHAR* value);

int RegisterUserModeDriver(HANDLE printer);
int RegisterUserModeDriverIf(HANDLE printer, DWORD flags);
// 8 when the marker is missing (after warning the user), else 0; only with flag 8.
int CheckUserModeDriver(HANDLE printer, HINSTANCE resources, DWORD flags);
inline constexpr DWORD kUserModeCheck = 8;

int IsUserAdministrator();

// ---- Account values, one registry key each per printer and user ----
// Writes the user name and the password (protected for the current user, never in clear).
int WriteAccountValues(const WCHAR* printerName, const core::PrinterData* printerData);
// What reading the account values found.
struct AccountValuesRead {
  bool userName = false;        // the user name value was there and taken
  bool password = false;        // a password was taken (protected or a clear older value)
  bool passwordLegacy = false;  // it was stored in clear: the next save protects it
  bool passwordRefused = false; // it could not be unprotected and reads as empty
};
// Reads both values into the PrinterData (settings 1027 and 1096); a value that is missing
// leaves its setting as it was.
AccountValuesRead ReadAccountValues(const WCHAR* printerName, core::PrinterData* printerData);

}  // namespace lumo::ui
