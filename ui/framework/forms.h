// Spooler forms of the model's papers and of the five custom sizes.
#pragma once

#include "lumo/core/model_db.h"
#include "win32/base.h"
#include "win32/spooler.h"

namespace lumo::ui {

// The size a custom paper takes when its form is missing or unreadable: A4, 0.1 mm.
inline constexpr LONG kCustomDefaultWidth = 2100;
inline constexpr LONG kCustomDefaultLength = 2970;

// A new TrackedAlloc copy of the name of spooler form `index` (1-based), or null.
WCHAR* GetFormNameByIndex(HANDLE printer, DWORD index, core::ModelDatabase* database);
// AddFormW and SetFormW with custom-size names given the model's form-name prefix.
BOOL AddCustomForm(HANDLE printer, DWORD level, const FORM_INFO_1W* form, core::ModelDatabase* database);
BOOL SetCustomForm(HANDLE printer, const WCHAR* formName, DWORD level, const FORM_INFO_1W* form,
                   core::ModelDatabase* database);
// Adds a form for each of the model's papers that Windows does not know; 1 or 0.
int RegisterModelForms(HANDLE printer, core::ModelDatabase* database);
// The size of custom size `slot` (1-5) in 0.1 mm from its spooler form; the A4 default when
// the form is missing or cannot be read. False only when the spooler could not be asked.
bool ReadCustomFormSize(HANDLE printer, core::ModelDatabase* database, int slot, LONG* width, LONG* length);

}  // namespace lumo::ui
