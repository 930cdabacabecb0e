// The machine root: every Windows path resolves inside one host directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace lumo::platform::detail {

// Host directory of the machine root (LUMO_ROOT, or ~/.local/share/lumo, or as set by LumoSetRoot).
std::filesystem::path RootDir();

// Maps a Windows path ("C:\\WINDOWS\\system32\\x.dll", "\\\\?\\C:\\...", "c:/temp/a") to a host path
// inside the root. Existing components are matched case-insensitively; missing ones keep the
// given spelling. A relative path resolves against the current directory of the process
// (C:\\ at start). Fails for a path that would leave the root or has no drive.
std::optional<std::filesystem::path> MapWindowsPath(std::u16string_view windowsPath);

// The Windows spelling of a host path inside the root ("C:\\WINDOWS\\..."); empty if outside.
std::u16string ToWindowsPath(const std::filesystem::path& hostPath);

}  // namespace lumo::platform::detail
