// Controls for tests and host programs: the machine root, settable platform values,
// fault injection and recorders. Each area of the platform adds its own controls
// in win32/testing/<area>.h.
#pragma once

#include "win32/base.h"

// Points the machine root at a host directory (created if missing) for this process.
LUMO_API void LumoSetRoot(const char* hostDir);
// The host directory of the machine root: LUMO_ROOT, else ~/.local/share/lumo.
LUMO_API const char* LumoGetRoot(void);
// Restores every settable platform value and fault injection to its default.
LUMO_API void LumoResetPlatform(void);
// EngAllocMem blocks not yet freed with EngFreeMem.
LUMO_API LONG LumoLiveEngineBlocks(void);

#if __has_include("win32/testing/kernel.h")
#include "win32/testing/kernel.h"
#endif
#if __has_include("win32/testing/system.h")
#include "win32/testing/system.h"
#endif
#if __has_include("win32/testing/modules.h")
#include "win32/testing/modules.h"
#endif
#if __has_include("win32/testing/registry.h")
#include "win32/testing/registry.h"
#endif
#if __has_include("win32/testing/security.h")
#include "win32/testing/security.h"
#endif
#if __has_include("win32/testing/spooler.h")
#include "win32/testing/spooler.h"
#endif
#if __has_include("win32/testing/user.h")
#include "win32/testing/user.h"
#endif
#if __has_include("win32/testing/common_controls.h")
#include "win32/testing/common_controls.h"
#endif
#if __has_include("win32/testing/gdi.h")
#include "win32/testing/gdi.h"
#endif
#if __has_include("win32/testing/engine.h")
#include "win32/testing/engine.h"
#endif
