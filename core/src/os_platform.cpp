// Classification of the running platform from its version.
#include "lumo/core/os_platform.h"

#include "win32/kernel.h"

namespace lumo::core {

// Maps the version reported by GetVersionExW to a platform code, for example 1 for Windows 95
// (4.0) and 258 for NT 5.1; returns 0 on success, or 1 with the code untouched.
int GetOsPlatformCode(WORD* code) {
  if (code == nullptr) return 1;
  OSVERSIONINFOW info{};
  // GetVersionExW needs the structure size set beforehand.
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExW(&info)) return 1;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    if (info.dwMajorVersion != 4) {
      *code = 255;
    } else {
      *code = info.dwMinorVersion < 10 ? 1 : 2;
    }
    return 0;
  }
  if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    if (info.dwMajorVersion == 4) {
      *code = 257;
    } else if (info.dwMajorVersion == 5) {
      *code = 258;
    } else {
      *code = 511;
    }
    return 0;
  }
  return 1;
}

}  // namespace lumo::core
