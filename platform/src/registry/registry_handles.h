// Key handles of the registry: the handle table, the predefined keys, key paths and the
// switches tests set (machine writes denied, current user).
#pragma once

#include <string>
#include <vector>

#include "registry/registry_store.h"
#include "win32/registry.h"

namespace lumo::platform::detail::registry {

// Runs an exported function's body; an exception (out of memory) becomes an error code.
template <typename Body>
LONG Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

// A key a call works on.
struct KeyRef {
  KeyId id = 0;          // 0: a predefined key whose tree does not exist yet (it reads as empty)
  bool machine = false;  // under HKEY_LOCAL_MACHINE, where writes can be denied
  REGSAM access = 0;
};

inline constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// Generic and maximum rights turned into key rights.
REGSAM NormaliseAccess(REGSAM sam);

// Splits "A\\B\\C" into its components; empty components (a trailing or doubled backslash)
// are skipped; a leading backslash is a bad path.
LONG SplitPath(const char16_t* path, std::vector<Name>* components);

// Finds a handle's key without creating anything (ERROR_INVALID_HANDLE, ERROR_KEY_DELETED).
LONG ResolveForRead(const Session& session, HKEY key, KeyRef* ref);
// Finds a handle's key, creating a predefined key's tree when missing; inside Session::Write.
LONG ResolveForWrite(const Session& session, HKEY key, KeyRef* ref);

// Walks components below a key; with create, missing keys are made (created tells whether any was).
LONG WalkPath(sqlite3* db, KeyId start, const std::vector<Name>& components, bool create, KeyId* result, bool* created);

HKEY NewHandle(const Session& session, const KeyRef& ref);
LONG ReleaseHandle(HKEY key);
bool IsPredefined(HKEY key);

// The user whose tree HKEY_CURRENT_USER shows (also the scope of per-user data protection).
std::u16string CurrentRegistryUser();

// True when writes under HKEY_LOCAL_MACHINE answer ERROR_ACCESS_DENIED.
bool MachineWritesDenied();

// A write to ref is refused: denied machine tree, or a handle without the right.
LONG CheckWrite(const KeyRef& ref, REGSAM right);

// One value read by name, and its hand-over to a caller's type, buffer and size (shared by
// the wide and ANSI forms).
LONG ReadValue(HKEY key, LPCWSTR valueName, StoredValue* value);
LONG ReturnValue(const StoredValue& value, LPDWORD type, LPBYTE data, LPDWORD size);

}  // namespace lumo::platform::detail::registry
