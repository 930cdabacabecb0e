// Bringing a printer's stored data up to this driver's version.
#pragma once

#include "lumo/core/model_db.h"
#include "win32/base.h"

namespace lumo::ui {

// Writes the model's default font substitution table; 1 or 0.
int WriteFontSubstitutionTable(HANDLE printer, core::ModelDatabase* database);
// Enlarges an older stored PrinterData to this version's size (or builds one when there is
// none) and writes it back; 1 when the write succeeded.
int UpgradePrinterData(HANDLE printer, core::ModelDatabase* database);

}  // namespace lumo::ui
