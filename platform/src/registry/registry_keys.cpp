// Registry key functions: create, open, close, delete, enumerate, describe, flush.
#include "registry/registry_handles.h"
#include "registry/registry_store.h"
#include "win32/registry.h"

using namespace lumo::platform::detail::registry;

namespace {

void FillFileTime(std::int64_t value, PFILETIME out) {
  if (out == nullptr) return;
  out->dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu);
  out->dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(value) >> 32);
}

void Put(LPDWORD out, DWORD value) {
  if (out != nullptr) *out = value;
}

}  // namespace

LUMO_API LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                                     REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                     LPDWORD lpdwDisposition) {
  return Guarded([&]() -> LONG {
    (void)Reserved;
    (void)lpClass;
    (void)dwOptions;  // volatile keys are kept like the others: the machine never restarts
    (void)lpSecurityAttributes;
    if (phkResult == nullptr || lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::vector<Name> path;
    if (LONG status = SplitPath(lpSubKey, &path); status != ERROR_SUCCESS) return status;
    REGSAM access = NormaliseAccess(samDesired);

    Session session;
    KeyRef key;
    bool created = false;
    LONG status = session.Write([&]() -> LONG {
      KeyRef parent;
      LONG s = ResolveForRead(session, hKey, &parent);
      if (s != ERROR_SUCCESS) return s;
      KeyId existing = 0;
      bool unused = false;
      s = parent.id != 0 ? WalkPath(session.db(), parent.id, path, false, &existing, &unused) : ERROR_FILE_NOT_FOUND;
      if (s == ERROR_SUCCESS) {
        // Opening an existing key needs write rights only when they are asked for.
        if (parent.machine && MachineWritesDenied() && (access & kWriteRights) != 0) return ERROR_ACCESS_DENIED;
        key = {existing, parent.machine, access};
        return ERROR_SUCCESS;
      }
      if (s != ERROR_FILE_NOT_FOUND) return s;
      if (s = CheckWrite(parent, KEY_CREATE_SUB_KEY); s != ERROR_SUCCESS) return s;
      if (s = ResolveForWrite(session, hKey, &parent); s != ERROR_SUCCESS) return s;
      s = WalkPath(session.db(), parent.id, path, true, &key.id, &created);
      key.machine = parent.machine;
      key.access = access;
      return s;
    });
    if (status != ERROR_SUCCESS) return status;
    *phkResult = NewHandle(session, key);
    Put(lpdwDisposition, created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY);
    return ERROR_SUCCESS;
  });
}

LUMO_API LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  return Guarded([&]() -> LONG {
    (void)ulOptions;
    if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::vector<Name> path;
    if (LONG status = SplitPath(lpSubKey, &path); status != ERROR_SUCCESS) return status;
    REGSAM access = NormaliseAccess(samDesired);

    Session session;
    KeyRef key;
    auto open = [&]() -> LONG {
      KeyRef parent;
      LONG s = ResolveForRead(session, hKey, &parent);
      if (s != ERROR_SUCCESS) return s;
      if (parent.machine && MachineWritesDenied() && (access & kWriteRights) != 0) return ERROR_ACCESS_DENIED;
      if (parent.id == 0) return ERROR_FILE_NOT_FOUND;
      bool unused = false;
      s = WalkPath(session.db(), parent.id, path, false, &key.id, &unused);
      key.machine = parent.machine;
      key.access = access;
      return s;
    };
    LONG status = session.Read(open);
    // A predefined key whose tree is not made yet still opens (its first write makes it).
    if (status == ERROR_FILE_NOT_FOUND && path.empty() && IsPredefined(hKey)) {
      status = session.Write([&]() -> LONG {
        KeyRef parent;
        LONG s = ResolveForWrite(session, hKey, &parent);
        key = {parent.id, parent.machine, access};
        return s;
      });
    }
    if (status != ERROR_SUCCESS) return status;
    *phkResult = NewHandle(session, key);
    return ERROR_SUCCESS;
  });
}

LUMO_API LONG WINAPI RegCloseKey(HKEY hKey) {
  return Guarded([&]() -> LONG {
    if (IsPredefined(hKey)) return ERROR_SUCCESS;
    return ReleaseHandle(hKey);
  });
}

LUMO_API LONG WINAPI RegFlushKey(HKEY hKey) {
  return Guarded([&]() -> LONG {
    Session session;
    KeyRef key;
    LONG status = session.Read([&]() { return ResolveForRead(session, hKey, &key); });
    if (status != ERROR_SUCCESS) return status;
    return Flush(session.db());
  });
}

LUMO_API LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  return Guarded([&]() -> LONG {
    if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
    std::vector<Name> path;
    if (LONG status = SplitPath(lpSubKey, &path); status != ERROR_SUCCESS) return status;
    // The roots themselves are never deleted.
    if (path.empty() && IsPredefined(hKey)) return ERROR_ACCESS_DENIED;

    Session session;
    return session.Write([&]() -> LONG {
      KeyRef parent;
      LONG s = ResolveForRead(session, hKey, &parent);
      if (s != ERROR_SUCCESS) return s;
      if (parent.machine && MachineWritesDenied()) return ERROR_ACCESS_DENIED;
      if (parent.id == 0) return ERROR_FILE_NOT_FOUND;
      KeyId target = 0;
      bool unused = false;
      if (s = WalkPath(session.db(), parent.id, path, false, &target, &unused); s != ERROR_SUCCESS) return s;
      std::int64_t children = 0;
      if (s = CountChildren(session.db(), target, &children); s != ERROR_SUCCESS) return s;
      // As the system's RegDeleteKey: a key with subkeys is refused, not deleted with them.
      if (children != 0) return ERROR_ACCESS_DENIED;
      return DeleteKeyRecord(session.db(), target);
    });
  });
}

LUMO_API LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                                   LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  return Guarded([&]() -> LONG {
    (void)lpReserved;
    if (lpName == nullptr || lpcchName == nullptr) return ERROR_INVALID_PARAMETER;
    Session session;
    std::u16string name;
    std::int64_t written = 0;
    LONG status = session.Read([&]() -> LONG {
      KeyRef key;
      LONG s = ResolveForRead(session, hKey, &key);
      if (s != ERROR_SUCCESS) return s;
      if ((key.access & KEY_ENUMERATE_SUB_KEYS) == 0) return ERROR_ACCESS_DENIED;
      if (key.id == 0) return ERROR_NO_MORE_ITEMS;
      return ChildAt(session.db(), key.id, dwIndex, &name, &written);
    });
    if (status != ERROR_SUCCESS) return status;
    if (name.size() + 1 > *lpcchName) return ERROR_MORE_DATA;
    name.copy(lpName, name.size());
    lpName[name.size()] = 0;
    *lpcchName = static_cast<DWORD>(name.size());
    if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) {
      lpClass[0] = 0;
      *lpcchClass = 0;
    }
    FillFileTime(written, lpftLastWriteTime);
    return ERROR_SUCCESS;
  });
}

LUMO_API LONG WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                      LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                      LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                      LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
  return Guarded([&]() -> LONG {
    if (lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
    Session session;
    KeyInfo info;
    LONG status = session.Read([&]() -> LONG {
      KeyRef key;
      LONG s = ResolveForRead(session, hKey, &key);
      if (s != ERROR_SUCCESS) return s;
      if ((key.access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
      return key.id == 0 ? ERROR_SUCCESS : QueryKeyInfo(session.db(), key.id, &info);
    });
    if (status != ERROR_SUCCESS) return status;
    if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) lpClass[0] = 0;
    Put(lpcchClass, 0);
    Put(lpcSubKeys, info.subKeys);
    Put(lpcbMaxSubKeyLen, info.maxSubKeyChars);
    Put(lpcbMaxClassLen, 0);
    Put(lpcValues, info.values);
    Put(lpcbMaxValueNameLen, info.maxValueNameChars);
    Put(lpcbMaxValueLen, info.maxValueBytes);
    Put(lpcbSecurityDescriptor, 0);
    FillFileTime(info.writeTime, lpftLastWriteTime);
    return ERROR_SUCCESS;
  });
}
