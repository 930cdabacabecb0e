// GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW: the version resource of a
// module file, read as data; the module's entry point never runs.
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "internal/text.h"
#include "kernel/paths.h"
#include "modules/mapped_objects.h"
#include "resources/module_resources.h"
#include "shell/version_block.h"
#include "win32/kernel.h"
#include "win32/shell.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

namespace fs = std::filesystem;

constexpr WORD kVersionName = 1;  // VS_VERSION_INFO
constexpr WORD kVersionType = 16;

struct VersionData {
  DWORD error = ERROR_SUCCESS;
  std::vector<BYTE> bytes;
};

bool IsSharedObject(const fs::path& path) {
  unsigned char magic[4] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(reinterpret_cast<char*>(magic), sizeof magic) && std::memcmp(magic, "\x7F" "ELF", 4) == 0;
}

// The module mapped for the read only; released when the read is done.
class DataMapping {
 public:
  explicit DataMapping(const fs::path& path) : handle_(dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL)) {}
  ~DataMapping() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  DataMapping(const DataMapping&) = delete;
  DataMapping& operator=(const DataMapping&) = delete;

  HMODULE base() const {
    link_map* map = nullptr;
    if (handle_ == nullptr || dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return nullptr;
    return BaseOfAddress(map->l_ld);
  }

 private:
  void* handle_;
};

VersionData ReadVersionResource(LPCWSTR fileName) {
  VersionData result;
  if (fileName == nullptr || *fileName == 0) {
    result.error = ERROR_FILE_NOT_FOUND;
    return result;
  }
  const PathResult path = MapWindowsPathEx(fileName);
  if (path.error != ERROR_SUCCESS) {
    result.error = path.error;
    return result;
  }
  std::error_code ec;
  if (!fs::is_regular_file(path.host, ec)) {
    result.error = ERROR_FILE_NOT_FOUND;
    return result;
  }
  // A data file (a profile, a help file) has no resources at all.
  if (!IsSharedObject(path.host)) {
    result.error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return result;
  }
  DataMapping mapping(path.host);
  const HMODULE base = mapping.base();
  if (base == nullptr) {
    result.error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return result;
  }
  OpenedResources opened = OpenResources(base);
  if (!opened.resources) {
    result.error = opened.error;
    return result;
  }
  ResKey type;
  type.id = kVersionType;
  ResKey name;
  name.id = kVersionName;
  FoundEntry found = FindEntry(*opened.resources, type, name);
  if (found.entry == nullptr) {
    result.error = found.error;
    return result;
  }
  const std::span<const BYTE> data = EntryData(*opened.resources, *found.entry);
  std::optional<VersionNode> root = ReadVersionRoot(data);
  if (!root) {
    result.error = ERROR_INVALID_DATA;
    return result;
  }
  // The block's own length bounds every later read; bytes past it are not part of it.
  result.bytes.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(root->end));
  return result;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle != nullptr) *lpdwHandle = 0;
  try {
    VersionData data = ReadVersionResource(lptstrFilename);
    if (data.error != ERROR_SUCCESS) {
      SetLastError(data.error);
      return 0;
    }
    return static_cast<DWORD>(data.bytes.size());
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

LUMO_API BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  if (lpData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    VersionData data = ReadVersionResource(lptstrFilename);
    if (data.error != ERROR_SUCCESS) {
      SetLastError(data.error);
      return FALSE;
    }
    // VerQueryValueW gets no buffer size and trusts the block's own length.
    if (dwLen < data.bytes.size()) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(lpData, data.bytes.data(), data.bytes.size());
    return TRUE;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

LUMO_API BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
  if (lplpBuffer != nullptr) *lplpBuffer = nullptr;
  if (puLen != nullptr) *puLen = 0;
  if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* bytes = static_cast<const BYTE*>(pBlock);
  const std::size_t length = static_cast<std::size_t>(bytes[0] | (bytes[1] << 8));
  const std::span<const BYTE> data(bytes, length);
  std::optional<VersionNode> node = FindVersionNode(data, std::u16string_view(lpSubBlock, Length16(lpSubBlock)));
  if (!node || node->valueBytes == 0) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *lplpBuffer = const_cast<BYTE*>(bytes + node->valueOffset);
  if (puLen != nullptr) *puLen = node->valueLength;
  return TRUE;
}
