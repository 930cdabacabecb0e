// Computer and user names, settable for tests.
#include <string>

#include "internal/text.h"
#include "system_state.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

std::string Value(std::string SystemState::*field) {
  auto& s = System();
  std::lock_guard lock(s.mutex);
  return s.*field;
}

void Set(std::string SystemState::*field, const char* value) {
  auto& s = System();
  std::lock_guard lock(s.mutex);
  s.*field = value != nullptr ? value : "";
}

// The two functions answer a short buffer differently: the computer name with
// ERROR_BUFFER_OVERFLOW, the user name with ERROR_INSUFFICIENT_BUFFER; both report
// the size needed with its terminator.
template <typename Char>
BOOL CopyName(const std::basic_string<Char>& name, Char* out, LPDWORD size, DWORD shortError, bool countTerminator) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto needed = static_cast<DWORD>(name.size() + 1);
  if (out == nullptr || *size < needed) {
    *size = needed;
    SetLastError(shortError);
    return FALSE;
  }
  name.copy(out, name.size());
  out[name.size()] = 0;
  *size = countTerminator ? needed : needed - 1;
  return TRUE;
}

std::string Ansi(const std::string& utf8) {
  std::u16string wide = FromUtf8(utf8);
  int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API void LumoSetComputerName(const char* name) { Set(&SystemState::computerName, name); }
LUMO_API void LumoSetUserName(const char* name) { Set(&SystemState::userName, name); }

LUMO_API BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
  return CopyName(Ansi(Value(&SystemState::computerName)), lpBuffer, nSize, ERROR_BUFFER_OVERFLOW, false);
}

LUMO_API BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  return CopyName(FromUtf8(Value(&SystemState::computerName)), lpBuffer, nSize, ERROR_BUFFER_OVERFLOW, false);
}

LUMO_API BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
  return CopyName(Ansi(Value(&SystemState::userName)), lpBuffer, pcbBuffer, ERROR_INSUFFICIENT_BUFFER, true);
}

LUMO_API BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  return CopyName(FromUtf8(Value(&SystemState::userName)), lpBuffer, pcbBuffer, ERROR_INSUFFICIENT_BUFFER, true);
}
