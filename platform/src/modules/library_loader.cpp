// LoadLibrary and FreeLibrary: ELF shared objects loaded by their Windows names, reference
// counted, with the process-attach and process-detach calls of their entry point.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>

#include "internal/text.h"
#include "modules/loaded_modules.h"
#include "modules/mapped_objects.h"
#include "modules/module_search.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

namespace fs = std::filesystem;

std::uint64_t g_loadSequence = 0;  // guarded by LoaderLock

// Anything but a 64-bit little-endian x86-64 shared object can never be loaded here: a copied
// Windows DLL, a text file, a library of another machine.
bool IsLoadableElf(const fs::path& path) {
  std::array<unsigned char, 20> header{};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return false;
  constexpr unsigned char kMagic[] = {0x7F, 'E', 'L', 'F'};
  if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) return false;
  const bool elf64 = header[4] == 2 && header[5] == 1;  // ELFCLASS64, ELFDATA2LSB
  const unsigned type = header[16] | (header[17] << 8);
  const unsigned machine = header[18] | (header[19] << 8);
  return elf64 && type == 3 /* ET_DYN */ && machine == 62 /* EM_X86_64 */;
}

DllEntry FindEntry(void* handle, link_map* map) {
  for (const char* name : {"DllMain", "DllInitialize"}) {
    void* address = dlsym(handle, name);
    if (address != nullptr && SymbolBelongsTo(address, map)) return reinterpret_cast<DllEntry>(address);
  }
  return nullptr;
}

// A module already in the process under this bare name: loaded here, or by the host linker.
std::optional<fs::path> AlreadyLoaded(std::u16string_view fullName) {
  for (const LoadedModule* module : LoadedModulesInOrder()) {
    if (ModuleNameMatches(fullName, module->path)) return module->path;
  }
  for (const auto& object : ListMappedObjects()) {
    if (!object.main && ModuleNameMatches(fullName, object.path)) return object.path;
  }
  return std::nullopt;
}

std::vector<fs::path> LoadedDirectories() {
  std::vector<fs::path> dirs;
  for (const LoadedModule* module : LoadedModulesInOrder()) {
    fs::path dir = module->path.parent_path();
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(std::move(dir));
  }
  return dirs;
}

HMODULE LoadHostFile(const fs::path& path) {
  if (!IsLoadableElf(path)) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // The file itself is a shared object, so a failure is a missing dependency or a bad one.
    const char* message = dlerror();
    const bool missing = message != nullptr && std::strstr(message, "cannot open shared object file") != nullptr;
    SetLastError(missing ? ERROR_MOD_NOT_FOUND : ERROR_BAD_FORMAT);
    return nullptr;
  }
  link_map* map = nullptr;
  HMODULE base = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) base = BaseOfAddress(map->l_ld);
  if (base == nullptr) {
    dlclose(handle);
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }

  auto& modules = LoadedModules();
  if (auto it = modules.find(base); it != modules.end()) {
    ++it->second.count;
    dlclose(handle);  // the module keeps the one reference it took first
    return base;
  }
  LoadedModule module;
  module.handle = handle;
  module.map = map;
  module.path = path;
  module.count = 1;
  module.entry = FindEntry(handle, map);
  module.order = ++g_loadSequence;
  const DllEntry entry = module.entry;
  modules.emplace(base, std::move(module));
  // Registered before the call: the entry may ask for its own file name or load other modules.
  if (entry != nullptr && !entry(base, DLL_PROCESS_ATTACH, nullptr)) {
    // As Windows does: a refused attach is followed by a detach and the unload.
    entry(base, DLL_PROCESS_DETACH, nullptr);
    if (auto it = modules.find(base); it != modules.end()) modules.erase(it);
    dlclose(handle);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  return base;
}

BOOL FreeLoaded(HMODULE hLibModule) {
  auto& modules = LoadedModules();
  auto it = modules.find(hLibModule);
  if (it == modules.end()) {
    // A module the host linker mapped stays for the life of the process, as statically
    // imported DLLs do; anything else is not a module.
    const auto objects = ListMappedObjects();
    const bool mapped = std::any_of(objects.begin(), objects.end(),
                                    [&](const MappedObject& object) { return object.base == hLibModule; });
    if (!mapped) SetLastError(ERROR_INVALID_HANDLE);
    return mapped ? TRUE : FALSE;
  }
  if (--it->second.count > 0) return TRUE;
  if (const DllEntry entry = it->second.entry; entry != nullptr) entry(hLibModule, DLL_PROCESS_DETACH, nullptr);
  // The detach call may have loaded the module again; it then stays.
  it = modules.find(hLibModule);
  if (it == modules.end() || it->second.count > 0) return TRUE;
  void* handle = it->second.handle;
  modules.erase(it);
  dlclose(handle);
  return TRUE;
}

}  // namespace

std::recursive_mutex& LoaderLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::map<HMODULE, LoadedModule>& LoadedModules() {
  static std::map<HMODULE, LoadedModule> modules;
  return modules;
}

std::vector<const LoadedModule*> LoadedModulesInOrder() {
  std::vector<const LoadedModule*> ordered;
  for (const auto& [base, module] : LoadedModules()) ordered.push_back(&module);
  std::sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->order < b->order; });
  return ordered;
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
  if (lpLibFileName == nullptr || *lpLibFileName == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    const std::u16string fullName = WithDefaultExtension(std::u16string_view(lpLibFileName, Length16(lpLibFileName)));
    std::lock_guard lock(LoaderLock());
    ModuleFile file;
    if (HasDirectory(fullName)) {
      file = FindModuleByPath(fullName);
    } else if (auto loaded = AlreadyLoaded(fullName)) {
      file.host = *loaded;
    } else {
      file = FindModuleByName(fullName, LoadedDirectories());
    }
    if (file.error != ERROR_SUCCESS) {
      SetLastError(file.error);
      return nullptr;
    }
    return LoadHostFile(file.host);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

LUMO_API HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
  if (lpLibFileName == nullptr || *lpLibFileName == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int length = MultiByteToWideChar(CP_ACP, 0, lpLibFileName, -1, nullptr, 0);
  if (length <= 0) return nullptr;  // the conversion set the error
  try {
    std::u16string wide(static_cast<std::size_t>(length), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, lpLibFileName, -1, wide.data(), length) != length) return nullptr;
    return LoadLibraryW(wide.c_str());
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

LUMO_API BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  if (hLibModule == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  try {
    std::lock_guard lock(LoaderLock());
    return FreeLoaded(hLibModule);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

