// FindResource, LoadResource, LockResource, SizeofResource and FreeResource over the .res image
// a module embeds. An HRSRC is the address of the entry's header inside that image.
#include <string>

#include "internal/text.h"
#include "resources/module_resources.h"
#include "win32/kernel.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

ResKey KeyFromWide(LPCWSTR text) {
  if (IS_INTRESOURCE(text)) {
    ResKey key;
    key.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(text));
    return key;
  }
  return KeyFromText(std::u16string_view(text, Length16(text)));
}

// ANSI names go through the process code page, as the system converts them.
std::optional<ResKey> KeyFromAnsi(LPCSTR text) {
  if (IS_INTRESOURCE(text)) {
    ResKey key;
    key.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(text));
    return key;
  }
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::u16string wide(static_cast<std::size_t>(length), u'\0');
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length) != length) return std::nullopt;
  wide.pop_back();
  return KeyFromText(wide);
}

HRSRC Find(HMODULE module, const ResKey& name, const ResKey& type) {
  OpenedResources opened = OpenResources(module);
  if (!opened.resources) {
    SetLastError(opened.error);
    return nullptr;
  }
  FoundEntry found = FindEntry(*opened.resources, type, name);
  if (found.entry == nullptr) {
    SetLastError(found.error);
    return nullptr;
  }
  return const_cast<BYTE*>(opened.resources->image.data() + found.entry->headerOffset);
}

// The entry an HRSRC stands for, checked against the image of the module that holds it, so
// that a stray pointer is refused instead of read.
struct HandleEntry {
  std::optional<ModuleResources> resources;
  const ResEntry* entry = nullptr;
};
HandleEntry EntryOfHandle(HRSRC handle) {
  HandleEntry result;
  if (handle == nullptr) return result;
  HMODULE owner = BaseOfAddress(handle);
  if (owner == nullptr) return result;
  OpenedResources opened = OpenResources(owner);
  if (!opened.resources) return result;
  result.resources = std::move(opened.resources);
  const BYTE* start = result.resources->image.data();
  const auto* address = static_cast<const BYTE*>(handle);
  if (address < start || address >= start + result.resources->image.size()) return result;
  const auto offset = static_cast<std::size_t>(address - start);
  for (const ResEntry& entry : result.resources->entries) {
    if (entry.headerOffset == offset) {
      result.entry = &entry;
      break;
    }
  }
  return result;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  if (lpName == nullptr || lpType == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    return Find(hModule, KeyFromWide(lpName), KeyFromWide(lpType));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

LUMO_API HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  if (lpName == nullptr || lpType == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    std::optional<ResKey> name = KeyFromAnsi(lpName);
    std::optional<ResKey> type = KeyFromAnsi(lpType);
    if (!name || !type) return nullptr;  // the conversion set the error
    return Find(hModule, *name, *type);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

// The module argument is not needed: the handle itself says which module holds the resource.
LUMO_API HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo) {
  try {
    HandleEntry found = EntryOfHandle(hResInfo);
    if (found.entry == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    return const_cast<BYTE*>(EntryData(*found.resources, *found.entry).data());
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

// Resource data is read-only and stays where the module holds it: the handle is the address.
LUMO_API LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

LUMO_API DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo) {
  try {
    HandleEntry found = EntryOfHandle(hResInfo);
    if (found.entry == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    return found.entry->dataSize;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

// Obsolete on 32-bit Windows: nothing to free, and FALSE is its success.
LUMO_API BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }
