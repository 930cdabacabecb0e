// The modules loaded through LoadLibrary, with their reference counts, under the loader lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "win32/base.h"

struct link_map;

namespace lumo::platform::detail {

// BOOL DllMain(HINSTANCE, DWORD reason, LPVOID reserved), or DllInitialize of the same form.
using DllEntry = BOOL (*)(HINSTANCE, DWORD, LPVOID);

struct LoadedModule {
  void* handle = nullptr;  // one dynamic-linker reference, whatever the count
  link_map* map = nullptr;
  std::filesystem::path path;
  DWORD count = 0;
  DllEntry entry = nullptr;
  std::uint64_t order = 0;  // load sequence, for the search of bare names
};

// Recursive: an entry point may load or free modules while it runs, as on Windows.
std::recursive_mutex& LoaderLock();

// Keyed by HMODULE; guarded by LoaderLock.
std::map<HMODULE, LoadedModule>& LoadedModules();

// The loaded modules in load order; guarded by LoaderLock.
std::vector<const LoadedModule*> LoadedModulesInOrder();

}  // namespace lumo::platform::detail
