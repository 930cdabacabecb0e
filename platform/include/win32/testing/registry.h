// Test controls of the registry: rights of the user, the current user, the database lock wait.
#pragma once

#include "win32/base.h"

// Makes every write under HKEY_LOCAL_MACHINE (create, set, delete, and opening with write
// rights) answer ERROR_ACCESS_DENIED, as for a user without administrator rights.
LUMO_API void LumoDenyMachineRegistryWrites(BOOL deny);
// Names the user whose tree HKEY_CURRENT_USER shows (HKEY_USERS\<name>); null or empty
// follows GetUserNameW.
LUMO_API void LumoSetRegistryUser(LPCWSTR userName);
// How long a call waits for another process's write lock before giving up (default 5,000 ms).
LUMO_API void LumoSetRegistryBusyTimeout(DWORD milliseconds);
// Lets the next `allowedWrites` registry writes (each create, set or delete that would change
// the database) succeed and makes every later one fail with `error` (ERROR_CANTWRITE, say),
// writing nothing. LUMO_REGISTRY_NO_FAILURE turns the injection off.
#define LUMO_REGISTRY_NO_FAILURE 0xFFFFFFFFu
LUMO_API void LumoFailRegistryWrites(DWORD allowedWrites, LONG error);
// Closes this process's database connection (the next call opens it again); open key
// handles become invalid.
LUMO_API void LumoCloseRegistry(void);
