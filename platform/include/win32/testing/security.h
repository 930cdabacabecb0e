// Test controls of security: whether the user is an administrator.
#pragma once

#include "win32/base.h"

// What IsUserAnAdmin answers (default TRUE). Independent of the registry's switch that
// denies writes under HKEY_LOCAL_MACHINE; a test playing a restricted user sets both.
LUMO_API void LumoSetUserIsAdmin(BOOL isAdmin);
