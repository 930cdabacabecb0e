// ANSI forms of the registry functions: names and text values pass through the ANSI code page;
// values are stored as UTF-16 like those of the wide forms.
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "registry/registry_handles.h"
#include "win32/kernel.h"
#include "win32/registry.h"

using namespace lumo::platform::detail::registry;

namespace {

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Converts exactly size bytes (embedded NULs included); false when they cannot be converted.
bool WideFromAnsi(const char* text, std::size_t size, std::u16string* out) {
  out->clear();
  if (size == 0) return true;
  if (size > INT_MAX) return false;
  int n = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(size), nullptr, 0);
  if (n <= 0) return false;
  out->resize(static_cast<std::size_t>(n));
  return MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(size), out->data(), n) == n;
}

bool AnsiFromWide(const char16_t* text, std::size_t chars, std::string* out) {
  out->clear();
  if (chars == 0) return true;
  if (chars > INT_MAX) return false;
  int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(chars), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  out->resize(static_cast<std::size_t>(n));
  return WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(chars), out->data(), n, nullptr, nullptr) == n;
}

// A name argument: null stays null (the default value, or no subkey).
struct WideArg {
  std::optional<std::u16string> text;
  bool ok = true;
  LPCWSTR get() const { return text ? text->c_str() : nullptr; }
};

WideArg Convert(LPCSTR text) {
  WideArg arg;
  if (text == nullptr) return arg;
  arg.text.emplace();
  arg.ok = WideFromAnsi(text, std::char_traits<char>::length(text), &*arg.text);
  return arg;
}

}  // namespace

LUMO_API LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                                     REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                     LPDWORD lpdwDisposition) {
  return Guarded([&]() -> LONG {
    (void)lpClass;
    WideArg sub = Convert(lpSubKey);
    if (!sub.ok) return ERROR_INVALID_PARAMETER;
    return RegCreateKeyExW(hKey, sub.get(), Reserved, nullptr, dwOptions, samDesired, lpSecurityAttributes, phkResult,
                           lpdwDisposition);
  });
}

LUMO_API LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  return Guarded([&]() -> LONG {
    WideArg sub = Convert(lpSubKey);
    if (!sub.ok) return ERROR_INVALID_PARAMETER;
    return RegOpenKeyExW(hKey, sub.get(), ulOptions, samDesired, phkResult);
  });
}

LUMO_API LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  return Guarded([&]() -> LONG {
    WideArg sub = Convert(lpSubKey);
    if (!sub.ok) return ERROR_INVALID_PARAMETER;
    return RegDeleteKeyW(hKey, sub.get());
  });
}

LUMO_API LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  return Guarded([&]() -> LONG {
    WideArg name = Convert(lpValueName);
    if (!name.ok) return ERROR_INVALID_PARAMETER;
    return RegDeleteValueW(hKey, name.get());
  });
}

LUMO_API LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                                    DWORD cbData) {
  return Guarded([&]() -> LONG {
    if (lpData == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
    WideArg name = Convert(lpValueName);
    if (!name.ok) return ERROR_INVALID_PARAMETER;
    if (!IsText(dwType)) return RegSetValueExW(hKey, name.get(), Reserved, dwType, lpData, cbData);
    // The text is stored as given, terminator or not, only widened.
    std::u16string wide;
    if (!WideFromAnsi(reinterpret_cast<const char*>(lpData), cbData, &wide)) return ERROR_INVALID_PARAMETER;
    if (wide.size() > kMaxValueBytes / 2) return ERROR_INVALID_PARAMETER;
    return RegSetValueExW(hKey, name.get(), Reserved, dwType, reinterpret_cast<const BYTE*>(wide.data()),
                          static_cast<DWORD>(wide.size() * 2));
  });
}

LUMO_API LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                      LPDWORD lpcbData) {
  return Guarded([&]() -> LONG {
    if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) return ERROR_INVALID_PARAMETER;
    WideArg name = Convert(lpValueName);
    if (!name.ok) return ERROR_INVALID_PARAMETER;
    StoredValue value;
    LONG status = ReadValue(hKey, name.get(), &value);
    if (status != ERROR_SUCCESS) return status;
    if (IsText(value.type)) {
      // Stored UTF-16; an odd trailing byte has no character and is dropped.
      std::u16string wide(value.data.size() / 2, u'\0');
      if (!wide.empty()) std::memcpy(wide.data(), value.data.data(), wide.size() * 2);
      std::string ansi;
      if (!AnsiFromWide(wide.data(), wide.size(), &ansi)) return ERROR_NO_UNICODE_TRANSLATION;
      value.data.assign(ansi.begin(), ansi.end());
    }
    return ReturnValue(value, lpType, lpData, lpcbData);
  });
}
