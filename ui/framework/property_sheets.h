// The sheet functions the common property sheet host calls, and the call into that host.
#pragma once

#include "win32/base.h"
#include "win32/spooler.h"

namespace lumo::ui {

// The host's sheet function: (sheet info or null, lParam) -> result.
using PropSheetUiFunction = LONG (*)(void* sheetInfo, LPARAM lParam);

// Loads the common property sheet host from the system folder, runs it with the sheet function
// and frees it again; -1 when the host or its entry is missing.
LONG CallCommonPropertySheetUi(HWND window, PropSheetUiFunction sheet, LPARAM lParam, DWORD* result);

LONG DocumentPropertySheets(void* sheetInfo, LPARAM lParam);
LONG DevicePropertySheets(void* sheetInfo, LPARAM lParam);

LONG DocumentPropertiesNoUi(DOCUMENTPROPERTYHEADER* header);

}  // namespace lumo::ui
