// Controls and questions of the module loader for tests and host programs.
#pragma once

#include "win32/base.h"

// The HMODULE of the module that contains `address` (a function or data of that module),
// whether LoadLibrary or the host linker loaded it; null for an address outside any module.
// A library linked by the host linker finds its own handle with
// LumoModuleFromAddress(reinterpret_cast<const void*>(&SomeFunctionOfIt)).
LUMO_API HMODULE LumoModuleFromAddress(const void* address);

// The reference count LoadLibrary has given a module; 0 when it is not loaded through LoadLibrary.
LUMO_API DWORD LumoModuleLoadCount(HMODULE hModule);
