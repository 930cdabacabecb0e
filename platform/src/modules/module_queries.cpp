// Questions about loaded modules: exported procedures, file names, handles by name or address.
#include <link.h>

#include <algorithm>
#include <string>

#include "internal/text.h"
#include "modules/loaded_modules.h"
#include "modules/mapped_objects.h"
#include "modules/module_search.h"
#include "win32/kernel.h"
#include "win32/testing/modules.h"

namespace lumo::platform::detail {
namespace {

namespace fs = std::filesystem;

constexpr std::uintptr_t kMaxOrdinal = 0xFFFF;

// The host file of a module: loaded here, mapped by the host linker, or the program (null).
std::optional<fs::path> ModuleHostPath(HMODULE module) {
  if (module != nullptr) {
    std::lock_guard lock(LoaderLock());
    const auto& modules = LoadedModules();
    if (auto it = modules.find(module); it != modules.end()) return it->second.path;
  }
  for (auto& object : ListMappedObjects()) {
    if (module == nullptr ? object.main : object.base == module) return std::move(object.path);
  }
  return std::nullopt;
}

// An ordinal is answered by the module's own naming function, then looked up by name.
const char* NameOfOrdinal(const ModuleHold& module, WORD ordinal) {
  void* function = module.OwnSymbol(LUMO_ORDINAL_NAME_EXPORT);
  if (function == nullptr) return nullptr;
  return reinterpret_cast<LUMO_ORDINAL_NAME_FN>(function)(ordinal);
}

FARPROC ProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  std::optional<ModuleHold> module = HoldModule(hModule);
  if (!module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const char* name = lpProcName;
  if (reinterpret_cast<std::uintptr_t>(lpProcName) <= kMaxOrdinal) {
    const auto ordinal = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(lpProcName));
    name = ordinal == 0 ? nullptr : NameOfOrdinal(*module, ordinal);
  }
  void* address = name == nullptr ? nullptr : module->OwnSymbol(name);
  if (address == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

HMODULE HandleByName(std::u16string_view fullName) {
  if (HasDirectory(fullName)) {
    ModuleFile file = FindModuleByPath(fullName);
    if (file.error != ERROR_SUCCESS) return nullptr;
    for (const auto& object : ListMappedObjects()) {
      std::error_code ec;
      if (fs::equivalent(object.path, file.host, ec)) return object.base;
    }
    return nullptr;
  }
  {
    std::lock_guard lock(LoaderLock());
    for (const LoadedModule* module : LoadedModulesInOrder()) {
      if (ModuleNameMatches(fullName, module->path)) return BaseOfAddress(module->map->l_ld);
    }
  }
  for (const auto& object : ListMappedObjects()) {
    if (ModuleNameMatches(fullName, object.path)) return object.base;
  }
  return nullptr;
}

}  // namespace

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  if (lpProcName == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  try {
    return ProcAddress(hModule, lpProcName);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

LUMO_API DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  try {
    std::optional<std::filesystem::path> path = ModuleHostPath(hModule);
    if (!path) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    if (lpFilename == nullptr && nSize > 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const std::u16string windows = ModuleWindowsPath(*path);
    if (nSize == 0) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    if (windows.size() < nSize) {
      std::copy(windows.begin(), windows.end(), lpFilename);
      lpFilename[windows.size()] = 0;
      return static_cast<DWORD>(windows.size());
    }
    // Cut and terminated, so that a caller who ignores the error still holds a string.
    std::copy_n(windows.begin(), nSize - 1, lpFilename);
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

LUMO_API HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  try {
    if (lpModuleName == nullptr) {
      for (const auto& object : ListMappedObjects()) {
        if (object.main) return object.base;
      }
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    const std::u16string fullName = WithDefaultExtension(std::u16string_view(lpModuleName, Length16(lpModuleName)));
    HMODULE module = fullName.empty() ? nullptr : HandleByName(fullName);
    if (module == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

LUMO_API HMODULE LumoModuleFromAddress(const void* address) { return BaseOfAddress(address); }

LUMO_API DWORD LumoModuleLoadCount(HMODULE hModule) {
  std::lock_guard lock(LoaderLock());
  const auto& modules = LoadedModules();
  auto it = modules.find(hModule);
  return it == modules.end() ? 0 : it->second.count;
}
