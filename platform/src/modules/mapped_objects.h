// The objects the dynamic linker has mapped into the process, named by their base address:
// the base address of a module is its HMODULE, whoever loaded it.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "win32/base.h"

struct link_map;

namespace lumo::platform::detail {

struct MappedObject {
  HMODULE base = nullptr;      // address of the object's ELF header
  std::filesystem::path path;  // host file of the object
  bool main = false;           // the program itself
};

// Every object with a file, the main program first.
std::vector<MappedObject> ListMappedObjects();

// Whether [address, address + size) lies inside one loaded segment of the module at `base`.
bool RangeInsideModule(HMODULE base, const void* address, std::size_t size);

// The base address of the object that contains `address`; null when none does.
HMODULE BaseOfAddress(const void* address);

// A module held open for a lookup: its dynamic-linker handle, released on destruction so
// that the module cannot be unmapped while the lookup reads it.
class ModuleHold {
 public:
  ModuleHold(void* handle, link_map* map, HMODULE base, std::filesystem::path path);
  ~ModuleHold();
  ModuleHold(ModuleHold&& other) noexcept;
  ModuleHold& operator=(ModuleHold&& other) noexcept;
  ModuleHold(const ModuleHold&) = delete;
  ModuleHold& operator=(const ModuleHold&) = delete;

  HMODULE base() const { return base_; }
  const std::filesystem::path& path() const { return path_; }
  // A symbol that this module defines itself. The dynamic linker would also answer with a
  // definition from one of the module's dependencies, which Windows never does.
  void* OwnSymbol(const char* name) const;

 private:
  void* handle_;
  link_map* map_;
  HMODULE base_;
  std::filesystem::path path_;
};

// Opens the module whose base address is `module`; null means the main program.
// Empty when no mapped object has that base.
std::optional<ModuleHold> HoldModule(HMODULE module);

// The module that defines the symbol at `address`, checked against `map`.
bool SymbolBelongsTo(const void* address, const link_map* map);

}  // namespace lumo::platform::detail
