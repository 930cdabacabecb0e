// Module names to host files: the Windows path inside the root, the "\\?\host" form for modules
// outside it, and the search of bare names.
#include "modules/module_search.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "internal/root.h"
#include "internal/text.h"

namespace lumo::platform::detail {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string_view LastComponent(std::u16string_view name) {
  std::size_t cut = name.find_last_of(u"\\/");
  if (cut == std::u16string_view::npos && name.size() >= 2 && name[1] == u':') cut = 1;
  return cut == std::u16string_view::npos ? name : name.substr(cut + 1);
}

// "x.dll" -> "x"; the stem of the file the module stands for.
std::u16string_view Stem(std::u16string_view fileName) {
  std::size_t dot = fileName.rfind(u'.');
  return dot == std::u16string_view::npos ? fileName : fileName.substr(0, dot);
}

// Names that may hold the module "x.ext", in the order they are tried.
std::vector<std::u16string> CandidateNames(std::u16string_view fileName) {
  const std::u16string stem(Stem(fileName));
  return {std::u16string(fileName), u"lib" + stem + u".so", stem + u".so"};
}

bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The first candidate present in `dir`, each matched case-insensitively (an exact spelling wins).
std::optional<fs::path> FindInDirectory(const fs::path& dir, const std::vector<std::u16string>& candidates) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return std::nullopt;
  for (const auto& candidate : candidates) {
    const fs::path exact = dir / ToUtf8(candidate);
    if (IsRegularFile(exact)) return exact;
    const std::u16string folded = FoldCase(candidate);
    std::optional<fs::path> best;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    for (const auto& entry : it) {
      const fs::path name = entry.path().filename();
      if (FoldCase(FromUtf8(name.string())) != folded || !IsRegularFile(entry.path())) continue;
      if (!best || name < best->filename()) best = entry.path();  // independent of directory order
    }
    if (best) return best;
  }
  return std::nullopt;
}

std::optional<fs::path> HostFormToPath(std::u16string_view fullName) {
  if (fullName.size() <= kHostPathPrefix.size() || !IsSeparator(fullName[kHostPathPrefix.size()])) return std::nullopt;
  if (FoldCase(fullName.substr(0, kHostPathPrefix.size())) != FoldCase(kHostPathPrefix)) return std::nullopt;
  std::u16string host(fullName.substr(kHostPathPrefix.size()));
  for (auto& c : host) {
    if (c == u'\\') c = u'/';
  }
  return fs::path(ToUtf8(host));
}

std::vector<fs::path> DllPathDirectories() {
  std::vector<fs::path> dirs;
  const char* env = std::getenv("LUMO_DLL_PATH");
  if (env == nullptr) return dirs;
  std::string_view list(env);
  while (!list.empty()) {
    std::size_t colon = list.find(':');
    std::string_view dir = list.substr(0, colon);
    if (!dir.empty()) dirs.emplace_back(std::string(dir));
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return dirs;
}

}  // namespace

std::u16string WithDefaultExtension(std::u16string_view name) {
  std::u16string full(name);
  const std::u16string_view last = LastComponent(name);
  if (!last.empty() && last.back() == u'.') {
    full.pop_back();  // a trailing dot asks for a name without extension
  } else if (last.find(u'.') == std::u16string_view::npos) {
    full += u".dll";
  }
  return full;
}

bool HasDirectory(std::u16string_view name) {
  return name.find_first_of(u"\\/") != std::u16string_view::npos || (name.size() >= 2 && name[1] == u':');
}

bool ModuleNameMatches(std::u16string_view fullName, const fs::path& hostFile) {
  const std::u16string file = FoldCase(FromUtf8(hostFile.filename().string()));
  const std::u16string_view name = LastComponent(fullName);
  for (const auto& candidate : CandidateNames(name)) {
    if (FoldCase(candidate) == file) return true;
  }
  // Programs carry no extension on the host.
  return file.find(u'.') == std::u16string::npos && FoldCase(Stem(name)) == file;
}

ModuleFile FindModuleByPath(std::u16string_view fullName) {
  std::optional<fs::path> host = HostFormToPath(fullName);
  if (!host) host = MapWindowsPath(fullName);
  if (!host) return {ERROR_MOD_NOT_FOUND, {}};
  if (IsRegularFile(*host)) return {ERROR_SUCCESS, *host};
  std::vector<std::u16string> candidates = CandidateNames(LastComponent(fullName));
  candidates.erase(candidates.begin());  // the name itself was looked up by the mapping
  if (auto found = FindInDirectory(host->parent_path(), candidates)) return {ERROR_SUCCESS, *found};
  return {ERROR_MOD_NOT_FOUND, {}};
}

ModuleFile FindModuleByName(std::u16string_view fullName, const std::vector<fs::path>& loadedDirs) {
  const std::vector<std::u16string> candidates = CandidateNames(fullName);
  std::vector<fs::path> dirs = loadedDirs;
  for (std::u16string_view windowsDir : {u"C:\\WINDOWS\\system32", u"C:\\WINDOWS"}) {
    if (auto dir = MapWindowsPath(windowsDir)) dirs.push_back(*dir);
  }
  for (auto& dir : DllPathDirectories()) dirs.push_back(std::move(dir));
  for (const auto& dir : dirs) {
    if (auto found = FindInDirectory(dir, candidates)) return {ERROR_SUCCESS, *found};
  }
  return {ERROR_MOD_NOT_FOUND, {}};
}

std::u16string ModuleWindowsPath(const fs::path& hostFile) {
  std::error_code ec;
  fs::path absolute = fs::absolute(hostFile, ec);
  if (ec) absolute = hostFile;
  absolute = absolute.lexically_normal();
  std::u16string windows = ToWindowsPath(absolute);
  if (!windows.empty()) return windows;
  windows = kHostPathPrefix;
  for (char16_t c : FromUtf8(absolute.string())) windows += c == u'/' ? u'\\' : c;
  return windows;
}

}  // namespace lumo::platform::detail
