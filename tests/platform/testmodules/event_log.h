// A log shared by the test program and the test modules, so that entry-point calls made
// inside a module can be checked after the module is gone.
#pragma once

#include "win32/base.h"

LUMO_API void ModTestRecord(const char* text);
LUMO_API const char* ModTestLog(void);
LUMO_API void ModTestClearLog(void);
