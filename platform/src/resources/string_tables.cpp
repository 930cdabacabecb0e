// LoadStringW and LoadStringA: string tables of 16 counted UTF-16 strings per RT_STRING block,
// block id (string id / 16) + 1.
#include <algorithm>
#include <cstring>
#include <string>

#include "resources/module_resources.h"
#include "win32/kernel.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

constexpr WORD kRtString = 6;
constexpr UINT kStringsPerBlock = 16;

struct TableString {
  DWORD error = ERROR_SUCCESS;
  std::optional<ModuleResources> resources;  // keeps the module held while the text is read
  std::span<const BYTE> text;                // UTF-16 units, not terminated
};

TableString FindString(HINSTANCE instance, UINT id) {
  TableString found;
  OpenedResources opened = OpenResources(instance);
  if (!opened.resources) {
    found.error = opened.error;
    return found;
  }
  ResKey type;
  type.id = kRtString;
  ResKey name;
  name.id = static_cast<WORD>((id / kStringsPerBlock + 1) & 0xFFFF);
  FoundEntry entry = FindEntry(*opened.resources, type, name);
  if (entry.entry == nullptr) {
    found.error = entry.error;
    return found;
  }
  std::span<const BYTE> block = EntryData(*opened.resources, *entry.entry);
  std::size_t offset = 0;
  for (UINT index = 0; index <= id % kStringsPerBlock; ++index) {
    if (block.size() - offset < 2) {
      found.error = ERROR_INVALID_DATA;  // a block shorter than its strings
      return found;
    }
    const std::size_t length = ReadWord(block, offset);
    offset += 2;
    if ((block.size() - offset) / 2 < length) {
      found.error = ERROR_INVALID_DATA;
      return found;
    }
    if (index == id % kStringsPerBlock) found.text = block.subspan(offset, length * 2);
    offset += length * 2;
  }
  if (found.text.empty()) {
    found.error = ERROR_RESOURCE_NAME_NOT_FOUND;  // an empty slot is a missing string
    return found;
  }
  found.resources = std::move(opened.resources);
  return found;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    TableString found = FindString(hInstance, uID);
    if (found.text.empty()) {
      // A caller that ignores the result still finds an empty string.
      if (cchBufferMax > 0) lpBuffer[0] = 0;
      SetLastError(found.error);
      return 0;
    }
    const auto length = static_cast<int>(found.text.size() / 2);
    if (cchBufferMax == 0) {
      // The text itself, read-only and not terminated, as the system hands it out.
      if (reinterpret_cast<std::uintptr_t>(found.text.data()) % alignof(WCHAR) != 0) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
      }
      const auto* text = reinterpret_cast<const WCHAR*>(found.text.data());
      std::memcpy(lpBuffer, &text, sizeof text);
      return length;
    }
    const int copied = std::min(length, cchBufferMax - 1);
    std::memcpy(lpBuffer, found.text.data(), static_cast<std::size_t>(copied) * sizeof(WCHAR));
    lpBuffer[copied] = 0;
    return copied;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

LUMO_API int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    TableString found = FindString(hInstance, uID);
    if (found.text.empty()) {
      lpBuffer[0] = '\0';
      SetLastError(found.error);
      return 0;
    }
    std::u16string wide(found.text.size() / 2, u'\0');
    std::memcpy(wide.data(), found.text.data(), found.text.size());
    const int needed = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (needed <= 0) {
      lpBuffer[0] = '\0';
      return 0;  // the conversion set the error
    }
    std::string ansi(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), needed, nullptr, nullptr);
    // Cut at a character boundary: half a double-byte character would change the next one.
    std::size_t copied = 0;
    while (copied < ansi.size()) {
      const std::size_t step = IsDBCSLeadByte(static_cast<BYTE>(ansi[copied])) && copied + 1 < ansi.size() ? 2 : 1;
      if (copied + step > static_cast<std::size_t>(cchBufferMax - 1)) break;
      copied += step;
    }
    std::memcpy(lpBuffer, ansi.data(), copied);
    lpBuffer[copied] = '\0';
    return static_cast<int>(copied);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}
