// The machine key of data protection: 32 random bytes in ROOT/machine.key (mode 0600),
// made on first use, and the keys derived from it per scope.
#pragma once

#include <array>
#include <string_view>

#include "win32/base.h"

namespace lumo::platform::detail::security {

using Key = std::array<unsigned char, 32>;

// The key of the current machine root. ERROR_FILE_INVALID for a key file of the wrong size,
// ERROR_CANTWRITE or ERROR_ACCESS_DENIED when it cannot be made or read.
LONG LoadMachineKey(Key* key);
// Drops the cached key (reset): the next use reads the key file again.
void ForgetMachineKey();

// Scopes of a protected form: the marker's third byte.
inline constexpr unsigned char kScopeUser = 'U';
inline constexpr unsigned char kScopeMachine = 'M';

// The encryption key of a scope: the machine key's keyed hash of the scope and, for the user
// scope, the registry's current user name (case-folded).
LONG DeriveKey(unsigned char scope, Key* key);

}  // namespace lumo::platform::detail::security
