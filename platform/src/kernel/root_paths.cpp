// Windows paths to host paths inside the machine root and back, and the process's current directory.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "internal/reset.h"
#include "internal/root.h"
#include "internal/text.h"
#include "kernel/paths.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kDefaultCurrentDir = u"C:\\";

std::mutex g_pathMutex;
std::u16string g_currentDir{kDefaultCurrentDir};  // always absolute, "X:\\..." without a trailing separator beyond the root
std::string g_preparedRoot;                        // the root whose standard directories exist
std::map<char16_t, fs::path> g_mappedDrives;       // drives that stand for a host directory

// Directories every Windows installation has; made when a root is first used.
constexpr const char* kStandardDirs[] = {
    "drive_c/WINDOWS/system32/spool/drivers/w32x86/3",
    "drive_c/WINDOWS/Temp",
};

void PrepareRoot(const fs::path& root) {
  std::lock_guard lock(g_pathMutex);
  if (g_preparedRoot == root.native()) return;
  std::error_code ec;
  for (const char* dir : kStandardDirs) fs::create_directories(root / dir, ec);
  g_preparedRoot = root.native();
}

std::u16string CurrentDir() {
  std::lock_guard lock(g_pathMutex);
  return g_currentDir;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

char16_t UpperDrive(char16_t c) { return c >= u'a' ? static_cast<char16_t>(c - 0x20) : c; }

// Characters Windows refuses inside a file name.
bool IsBadNameChar(char16_t c) {
  return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

// Appends the components of `text` to `parts`, resolving "." and ".." lexically.
DWORD AppendComponents(std::u16string_view text, std::vector<std::u16string>& parts) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    std::u16string part(text.substr(start, i - start));
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      // Leaving the drive's top would leave the root: refused rather than clamped.
      if (parts.empty()) return ERROR_ACCESS_DENIED;
      parts.pop_back();
      continue;
    }
    if (std::any_of(part.begin(), part.end(), IsBadNameChar)) return ERROR_INVALID_NAME;
    // Windows drops trailing dots and spaces of a name.
    while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.pop_back();
    if (part.empty()) continue;
    parts.push_back(std::move(part));
  }
  return ERROR_SUCCESS;
}

// The entry of `dir` whose name folds to `name`: the exact spelling first, then the first
// case-insensitive match in sorted order so that the answer does not depend on the directory order.
std::optional<std::string> FindEntry(const fs::path& dir, const std::u16string& name) {
  std::string exact = ToUtf8(name);
  std::error_code ec;
  if (fs::symlink_status(dir / exact, ec).type() != fs::file_type::not_found && !ec) return exact;
  std::u16string folded = FoldCase(name);
  std::optional<std::string> best;
  // Incremented with an error code: a directory changing under us ends the search, never throws.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    if (FoldCase(FromUtf8(candidate)) != folded) continue;
    if (!best || candidate < *best) best = candidate;
  }
  return best;
}

}  // namespace

PathResult MapWindowsPathEx(std::u16string_view windowsPath) {
  PathResult result;
  if (windowsPath.empty()) {
    result.error = ERROR_PATH_NOT_FOUND;
    return result;
  }
  if (windowsPath.find(u'\0') != std::u16string_view::npos) {
    result.error = ERROR_INVALID_NAME;
    return result;
  }
  std::u16string_view path = windowsPath;
  // "\\?\C:\..." turns off Win32 name parsing on Windows; here it is the same path.
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == u'?' && IsSeparator(path[3])) {
    path.remove_prefix(4);
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    result.error = ERROR_BAD_PATHNAME;  // UNC names and devices have no place in the root
    return result;
  }
  if (path.empty()) {
    result.error = ERROR_PATH_NOT_FOUND;
    return result;
  }

  char16_t drive = 0;
  std::vector<std::u16string> parts;
  const std::u16string current = CurrentDir();
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':') {
    drive = UpperDrive(path[0]);
    path.remove_prefix(2);
    if (path.empty() || !IsSeparator(path[0])) {
      // "C:name" is relative to the current directory when it is on that drive.
      if (UpperDrive(current[0]) == drive) AppendComponents(std::u16string_view(current).substr(2), parts);
    }
  } else {
    drive = UpperDrive(current[0]);
    if (!IsSeparator(path[0])) AppendComponents(std::u16string_view(current).substr(2), parts);
  }
  if (!IsDriveLetter(drive)) {
    result.error = ERROR_BAD_PATHNAME;
    return result;
  }
  if (DWORD error = AppendComponents(path, parts); error != ERROR_SUCCESS) {
    result.error = error;
    return result;
  }

  const fs::path root = RootDir();
  PrepareRoot(root);
  std::string driveDir = "drive_";
  driveDir += static_cast<char>(drive - u'A' + 'a');
  fs::path host = root / driveDir;
  {
    std::lock_guard lock(g_pathMutex);
    if (auto it = g_mappedDrives.find(drive); it != g_mappedDrives.end()) host = it->second;
  }
  bool exists = true;  // once a component is missing, nothing below it can exist
  std::u16string windows;
  windows += drive;
  windows += u":";
  for (const auto& part : parts) {
    std::optional<std::string> found = exists ? FindEntry(host, part) : std::nullopt;
    if (!found) exists = false;
    host /= found ? *found : ToUtf8(part);
    windows += u'\\';
    windows += found ? FromUtf8(*found) : part;
  }
  if (parts.empty()) windows += u'\\';
  result.host = std::move(host);
  result.windows = std::move(windows);
  return result;
}

std::optional<fs::path> MapWindowsPath(std::u16string_view windowsPath) {
  PathResult result = MapWindowsPathEx(windowsPath);
  if (result.error != ERROR_SUCCESS) return std::nullopt;
  return std::move(result.host);
}

std::u16string ToWindowsPath(const fs::path& hostPath) {
  const fs::path root = RootDir().lexically_normal();
  const fs::path relative = hostPath.lexically_normal().lexically_relative(root);
  auto it = relative.begin();
  if (relative.empty() || it == relative.end()) return {};
  const std::string first = it->string();
  if (first.size() != 7 || first.compare(0, 6, "drive_") != 0 || first[6] < 'a' || first[6] > 'z') return {};
  std::u16string windows;
  windows += static_cast<char16_t>(u'A' + (first[6] - 'a'));
  windows += u":";
  bool any = false;
  for (++it; it != relative.end(); ++it) {
    const std::string part = it->string();
    if (part.empty() || part == ".") continue;
    if (part == "..") return {};
    windows += u'\\';
    windows += FromUtf8(part);
    any = true;
  }
  if (!any) windows += u'\\';
  return windows;
}

std::u16string CurrentDirectory() { return CurrentDir(); }

DWORD SetCurrentDirectoryPath(std::u16string_view windowsPath) {
  PathResult result = MapWindowsPathEx(windowsPath);
  if (result.error != ERROR_SUCCESS) return result.error;
  std::error_code ec;
  if (!fs::is_directory(result.host, ec)) return ERROR_PATH_NOT_FOUND;
  std::lock_guard lock(g_pathMutex);
  g_currentDir = result.windows;
  return ERROR_SUCCESS;
}

namespace {

void ResetPaths() {
  std::lock_guard lock(g_pathMutex);
  g_currentDir = kDefaultCurrentDir;
  g_preparedRoot.clear();  // a test's new root gets its standard directories again
  g_mappedDrives.clear();
}

const ResetRegistrar g_resetPaths(ResetPaths);

}  // namespace

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API DWORD LumoHostPath(LPCWSTR windowsPath, char* buffer, DWORD size) {
  if (windowsPath == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  PathResult result = MapWindowsPathEx(std::u16string_view(windowsPath, Length16(windowsPath)));
  if (result.error != ERROR_SUCCESS) {
    SetLastError(result.error);
    return 0;
  }
  const std::string& text = result.host.native();
  if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = '\0';
  return static_cast<DWORD>(text.size());
}

LUMO_API DWORD LumoWindowsPath(const char* hostPath, LPWSTR buffer, DWORD size) {
  if (hostPath == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string text = ToWindowsPath(hostPath);
  if (text.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

LUMO_API BOOL LumoMapDrive(WCHAR drive, const char* hostDir) {
  const char16_t letter = IsDriveLetter(drive) ? UpperDrive(drive) : 0;
  // C: is the machine root's own drive.
  if (letter == 0 || letter == u'C') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(g_pathMutex);
  if (hostDir == nullptr || *hostDir == '\0') {
    g_mappedDrives.erase(letter);
    return TRUE;
  }
  std::error_code ec;
  const fs::path dir = fs::absolute(hostDir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  g_mappedDrives[letter] = dir.lexically_normal();
  return TRUE;
}
