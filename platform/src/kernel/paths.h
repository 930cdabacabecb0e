// Path services shared by the kernel's files, temporary files, modules and processes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "win32/base.h"

namespace lumo::platform::detail {

struct PathResult {
  DWORD error = ERROR_SUCCESS;  // ERROR_SUCCESS, ERROR_ACCESS_DENIED (leaves the root), ERROR_INVALID_NAME ...
  std::filesystem::path host;   // inside the root
  std::u16string windows;       // the full Windows spelling, with the case of existing components
};

// MapWindowsPath with the reason of a failure and the absolute Windows spelling.
PathResult MapWindowsPathEx(std::u16string_view windowsPath);

// The process's current directory ("C:\\" at start and after a reset).
std::u16string CurrentDirectory();
// Changes the current directory; the Win32 error on failure.
DWORD SetCurrentDirectoryPath(std::u16string_view windowsPath);

}  // namespace lumo::platform::detail
