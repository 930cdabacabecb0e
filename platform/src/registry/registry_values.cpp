// Registry value functions: query, set, delete and enumerate, by case-insensitive name.
#include <cstring>

#include "registry/registry_handles.h"
#include "registry/registry_store.h"
#include "win32/registry.h"

using namespace lumo::platform::detail::registry;

namespace {

LONG ValueName(LPCWSTR name, Name* out) {
  return MakeName(name != nullptr ? std::u16string_view(name) : std::u16string_view(), kMaxValueNameChars, out);
}

// Hands stored data to a caller's buffer as the system does: a size query answers the size,
// a short buffer answers ERROR_MORE_DATA with the size needed and receives nothing.
LONG CopyOut(const std::vector<BYTE>& data, LPBYTE out, LPDWORD size) {
  if (size == nullptr) return ERROR_SUCCESS;
  auto needed = static_cast<DWORD>(data.size());
  if (out == nullptr) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (needed != 0) std::memcpy(out, data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace

namespace lumo::platform::detail::registry {

// Reads one value; shared with the ANSI form, which converts what it gets.
LONG ReadValue(HKEY hKey, LPCWSTR lpValueName, StoredValue* value) {
  Name name;
  if (LONG status = ValueName(lpValueName, &name); status != ERROR_SUCCESS) return status;
  Session session;
  return session.Read([&]() -> LONG {
    KeyRef key;
    LONG s = ResolveForRead(session, hKey, &key);
    if (s != ERROR_SUCCESS) return s;
    if ((key.access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
    if (key.id == 0) return ERROR_FILE_NOT_FOUND;
    return GetValue(session.db(), key.id, name, value);
  });
}

LONG ReturnValue(const StoredValue& value, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpType != nullptr) *lpType = value.type;
  return CopyOut(value.data, lpData, lpcbData);
}

}  // namespace lumo::platform::detail::registry

LUMO_API LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                      LPDWORD lpcbData) {
  return Guarded([&]() -> LONG {
    if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) return ERROR_INVALID_PARAMETER;
    StoredValue value;
    LONG status = ReadValue(hKey, lpValueName, &value);
    if (status != ERROR_SUCCESS) return status;
    return ReturnValue(value, lpType, lpData, lpcbData);
  });
}

LUMO_API LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                                    DWORD cbData) {
  return Guarded([&]() -> LONG {
    (void)Reserved;
    if ((lpData == nullptr && cbData != 0) || cbData > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
    Name name;
    if (LONG status = ValueName(lpValueName, &name); status != ERROR_SUCCESS) return status;
    Session session;
    return session.Write([&]() -> LONG {
      KeyRef key;
      LONG s = ResolveForRead(session, hKey, &key);
      if (s != ERROR_SUCCESS) return s;
      if (s = CheckWrite(key, KEY_SET_VALUE); s != ERROR_SUCCESS) return s;
      if (key.id == 0 && (s = ResolveForWrite(session, hKey, &key)) != ERROR_SUCCESS) return s;
      return PutValue(session.db(), key.id, name, dwType, lpData, cbData);
    });
  });
}

LUMO_API LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return Guarded([&]() -> LONG {
    Name name;
    if (LONG status = ValueName(lpValueName, &name); status != ERROR_SUCCESS) return status;
    Session session;
    return session.Write([&]() -> LONG {
      KeyRef key;
      LONG s = ResolveForRead(session, hKey, &key);
      if (s != ERROR_SUCCESS) return s;
      if (s = CheckWrite(key, KEY_SET_VALUE); s != ERROR_SUCCESS) return s;
      if (key.id == 0) return ERROR_FILE_NOT_FOUND;
      return RemoveValue(session.db(), key.id, name);
    });
  });
}

LUMO_API LONG WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return Guarded([&]() -> LONG {
    if (lpValueName == nullptr || lpcchValueName == nullptr || lpReserved != nullptr ||
        (lpData != nullptr && lpcbData == nullptr)) {
      return ERROR_INVALID_PARAMETER;
    }
    Session session;
    StoredValue value;
    LONG status = session.Read([&]() -> LONG {
      KeyRef key;
      LONG s = ResolveForRead(session, hKey, &key);
      if (s != ERROR_SUCCESS) return s;
      if ((key.access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
      if (key.id == 0) return ERROR_NO_MORE_ITEMS;
      return ValueAt(session.db(), key.id, dwIndex, &value);
    });
    if (status != ERROR_SUCCESS) return status;
    if (value.name.size() + 1 > *lpcchValueName) return ERROR_MORE_DATA;
    value.name.copy(lpValueName, value.name.size());
    lpValueName[value.name.size()] = 0;
    *lpcchValueName = static_cast<DWORD>(value.name.size());
    return ReturnValue(value, lpType, lpData, lpcbData);
  });
}
