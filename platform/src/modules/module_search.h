// Where a module named by Windows code lives on the host: path mapping, the search of bare
// names, and the host file names (libX.so, X.so) that stand for "X.dll".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "win32/base.h"

namespace lumo::platform::detail {

// Windows spelling of a module path that lies outside the machine root: "\\?\host" + host path.
inline constexpr std::u16string_view kHostPathPrefix = u"\\\\?\\host";

// The name with ".dll" added when its last component has no extension ("x." keeps none).
std::u16string WithDefaultExtension(std::u16string_view name);

// Whether the name carries a directory (then only that directory is looked at).
bool HasDirectory(std::u16string_view name);

// Whether a host file answers to a bare module name: "lumocil.dll" is answered by
// lumocil.dll, liblumocil.so and lumocil.so; a program "probe" answers to "probe.exe".
bool ModuleNameMatches(std::u16string_view fullName, const std::filesystem::path& hostFile);

struct ModuleFile {
  DWORD error = ERROR_SUCCESS;
  std::filesystem::path host;
};

// A module path with a directory: inside the root, or outside it in the "\\?\host\..." form.
ModuleFile FindModuleByPath(std::u16string_view fullName);

// A bare name: in `loadedDirs` (directories of loaded modules), the system directory, the
// Windows directory, then the host directories of LUMO_DLL_PATH.
ModuleFile FindModuleByName(std::u16string_view fullName, const std::vector<std::filesystem::path>& loadedDirs);

// The Windows path reported for a module's host file.
std::u16string ModuleWindowsPath(const std::filesystem::path& hostFile);

}  // namespace lumo::platform::detail
