// The objects the dynamic linker has mapped, found by base address, and symbol lookups
// restricted to the module that defines them.
#include "modules/mapped_objects.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <system_error>
#include <utility>

namespace lumo::platform::detail {
namespace {

namespace fs = std::filesystem;

// Walks the dynamic linker's object list to find modules, test address ranges and take references
// on modules already mapped. Modules are identified by the page-aligned base computed from their
// program headers, and the callbacks pass results back through small state structs. HoldModule
// picks an object from such a listing, reopens it and confirms the base before handing the
// reference to a ModuleHold. Symbol lookups through that hold accept only addresses the module
// itself defines.
struct ListState {
  std::vector<MappedObject>* out;
  std::uintptr_t pageMask;
  // The dynamic linker reports the main program first, so the first callback identifies it.
  bool first = true;
};

// The mapping of an object starts at its lowest load segment, page aligned; its ELF header is there.
std::uintptr_t ObjectBase(const dl_phdr_info* info, std::uintptr_t pageMask) {
  bool found = false;
  std::uintptr_t lowest = 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    if (!found || ph.p_vaddr < lowest) lowest = ph.p_vaddr;
    found = true;
  }
  if (!found) return 0;
  // With a load address of 0x7f0000000000, a lowest segment at 0x1234 and a page mask of 0xFFF,
  // the base is 0x7f0000001000.
  return (info->dlpi_addr + lowest) & ~pageMask;
}

int CollectObject(dl_phdr_info* info, std::size_t, void* data) {
  auto* state = static_cast<ListState*>(data);
  const bool main = state->first;
  // Cleared before any early return, so a skipped main program does not pass its role to the next
  // object.
  state->first = false;
  MappedObject object;
  object.main = main;
  object.base = reinterpret_cast<HMODULE>(ObjectBase(info, state->pageMask));
  if (object.base == nullptr) return 0;
  if (main) {
    std::error_code ec;
    // The linker reports the main program with an empty name, so its path comes from /proc
    // instead.
    object.path = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return 0;
  } else {
    // The vDSO and similar objects have no file: they are not modules.
    const char* name = info->dlpi_name;
    if (name == nullptr || std::string_view(name).find('/') == std::string_view::npos) return 0;
    object.path = name;
  }
  state->out->push_back(std::move(object));
  return 0;
}

struct RangeState {
  std::uintptr_t base;
  std::uintptr_t pageMask;
  std::uintptr_t begin;
  std::uintptr_t end;
  bool inside = false;
};

int CheckRange(dl_phdr_info* info, std::size_t, void* data) {
  auto* state = static_cast<RangeState*>(data);
  if (ObjectBase(info, state->pageMask) != state->base) return 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_R) == 0) continue;
    const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    // The whole range must lie in one readable segment. For a segment at 0x5000 of size 0x200, a
    // range ending at 0x5200 passes and one ending at 0x5201 fails; a range spanning two segments
    // fails even if they touch.
    if (state->begin >= start && state->end <= start + ph.p_memsz) state->inside = true;
  }
  // Nonzero ends the walk, as the module has been found.
  return 1;
}

std::uintptr_t PageMask() {
  const long page = sysconf(_SC_PAGESIZE);
  return static_cast<std::uintptr_t>(page > 0 ? page : 4096) - 1;
}

}  // namespace

bool RangeInsideModule(HMODULE base, const void* address, std::size_t size) {
  const auto begin = reinterpret_cast<std::uintptr_t>(address);
  // The size test keeps begin + size from wrapping round to a small end that would pass the range
  // check. A null base is refused because ObjectBase returns 0 for objects without load segments.
  if (base == nullptr || address == nullptr || size > UINTPTR_MAX - begin) return false;
  RangeState state{reinterpret_cast<std::uintptr_t>(base), PageMask(), begin, begin + size};
  dl_iterate_phdr(CheckRange, &state);
  return state.inside;
}

std::vector<MappedObject> ListMappedObjects() {
  std::vector<MappedObject> objects;
  ListState state{&objects, PageMask()};
  dl_iterate_phdr(CollectObject, &state);
  return objects;
}

HMODULE BaseOfAddress(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

// dlsym on a handle also searches the module's dependencies, so a found symbol may come from
// another library. Comparing link maps tells them apart.
bool SymbolBelongsTo(const void* address, const link_map* map) {
  Dl_info info{};
  link_map* owner = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0) return false;
  return owner == map;
}

ModuleHold::ModuleHold(void* handle, link_map* map, HMODULE base, fs::path path)
    : handle_(handle), map_(map), base_(base), path_(std::move(path)) {}

ModuleHold::~ModuleHold() {
  if (handle_ != nullptr) dlclose(handle_);
}

ModuleHold::ModuleHold(ModuleHold&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      map_(other.map_),
      base_(other.base_),
      path_(std::move(other.path_)) {}

ModuleHold& ModuleHold::operator=(ModuleHold&& other) noexcept {
  // Without this test, self-assignment would close the handle and leave the hold empty.
  if (this != &other) {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    map_ = other.map_;
    base_ = other.base_;
    path_ = std::move(other.path_);
  }
  return *this;
}

void* ModuleHold::OwnSymbol(const char* name) const {
  if (handle_ == nullptr || name == nullptr) return nullptr;
  void* address = dlsym(handle_, name);
  if (address == nullptr || !SymbolBelongsTo(address, map_)) return nullptr;
  return address;
}

std::optional<ModuleHold> HoldModule(HMODULE module) {
  for (auto& object : ListMappedObjects()) {
    // A null module means the main program, as with GetModuleHandle.
    if (module == nullptr ? !object.main : object.base != module) continue;
    // RTLD_NOLOAD: only a reference to what is already mapped, never a new load.
    void* handle = object.main ? dlopen(nullptr, RTLD_LAZY) : dlopen(object.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) return std::nullopt;
    link_map* map = nullptr;
    // The path could resolve to a different object from the one listed, so the reopened handle
    // must lead back to the same base. The dynamic section, l_ld, serves as an address known to
    // lie inside it.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || BaseOfAddress(map->l_ld) != object.base) {
      dlclose(handle);
      return std::nullopt;
    }
    // From here the hold owns the reference and closes it on destruction.
    return ModuleHold(handle, map, object.base, std::move(object.path));
  }
  return std::nullopt;
}

}  // namespace lumo::platform::detail
