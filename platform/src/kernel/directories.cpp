// The standard directories: Windows, system, temporary and current.
#include <string>
#include <system_error>

#include "internal/root.h"
#include "internal/text.h"
#include "kernel/paths.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

constexpr std::u16string_view kWindowsDir = u"C:\\WINDOWS";
constexpr std::u16string_view kSystemDir = u"C:\\WINDOWS\\system32";
constexpr std::u16string_view kTempDir = u"C:\\WINDOWS\\Temp\\";

// Copies `text` with its terminator when it fits; returns the length copied, or the size needed
// (terminator included) when the buffer is too small, as the directory queries do.
UINT CopyOut(std::u16string_view text, LPWSTR buffer, UINT size) {
  if (buffer == nullptr || size <= text.size()) return static_cast<UINT>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return static_cast<UINT>(text.size());
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyOut(kWindowsDir, lpBuffer, uSize); }

LUMO_API UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyOut(kSystemDir, lpBuffer, uSize); }

LUMO_API DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  // The folder is made on demand so that a path handed out is always usable.
  if (auto host = MapWindowsPath(kTempDir)) {
    std::error_code ec;
    std::filesystem::create_directories(*host, ec);
  }
  return CopyOut(kTempDir, lpBuffer, nBufferLength);
}

LUMO_API DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  return CopyOut(CurrentDirectory(), lpBuffer, nBufferLength);
}

LUMO_API BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName) {
  if (lpPathName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD error = SetCurrentDirectoryPath(std::u16string_view(lpPathName, Length16(lpPathName)));
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}
