// The sheet functions the common property sheet host calls, and the call into that host.
#pragma once

#include "win32/base.h"
#include "win32/shell.h"
#include "win32/spooler.h"

namespace lumo::ui {

// Loads the common property sheet host from the system folder, runs it with the sheet function
// and frees it again; -1 when the host or its entry is missing.
LONG CallCommonPropertySheetUi(HWND window, PFNPROPSHEETUI sheet, LPARAM lParam, DWORD* result);

// The document sheet: its header is the sheet info's lParamInit, or lParam without a sheet
// info, which runs the call without a sheet.
LONG CALLBACK DocumentPropertySheets(PROPSHEETUI_INFO* sheetInfo, LPARAM lParam);
// The device sheet: its header is the sheet info's lParamInit.
LONG CALLBACK DevicePropertySheets(PROPSHEETUI_INFO* sheetInfo, LPARAM lParam);

LONG DocumentPropertiesNoUi(DOCUMENTPROPERTYHEADER* header);

}  // namespace lumo::ui
