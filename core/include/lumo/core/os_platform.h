// The running platform as the driver classifies it, to choose the DEVMODE fields it offers.
#pragma once

#include "win32/base.h"

namespace lumo::core {

// Codes: 1 Windows 95, 2 Windows 98/Me, 255 other 9x, 257 NT 4, 258 Windows 2000/XP, 511 other NT.
// Returns 0 with the code, 1 when the version cannot be read or the platform is neither.
int GetOsPlatformCode(WORD* code);

}  // namespace lumo::core
