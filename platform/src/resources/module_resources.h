// The resources embedded in a module: finding its .res image and looking entries up in it.
#pragma once

#include <optional>
#include <span>

#include "modules/mapped_objects.h"
#include "resources/res_format.h"
#include "win32/base.h"

namespace lumo::platform::detail {

// The function through which a module hands out its resource image (see lumo_add_resources):
// const unsigned char* lumo_resource_image(unsigned long long* size).
inline constexpr const char* kResourceImageSymbol = "lumo_resource_image";
using ResourceImageFn = const unsigned char* (*)(unsigned long long* size);

// A module's resource image, with the module held open while it is read.
struct ModuleResources {
  ModuleHold module;
  std::span<const BYTE> image;
  std::vector<ResEntry> entries;
};

// The parsed resources of a module (null: the program). The Win32 error when the module is
// unknown (ERROR_INVALID_HANDLE), has no resources (ERROR_RESOURCE_DATA_NOT_FOUND) or carries
// a damaged image (ERROR_INVALID_DATA).
struct OpenedResources {
  DWORD error = ERROR_SUCCESS;
  std::optional<ModuleResources> resources;
};
OpenedResources OpenResources(HMODULE module);

// The entry for a type and name, preferring the neutral language, then US English, then the
// first in the image. ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND on a miss.
struct FoundEntry {
  DWORD error = ERROR_SUCCESS;
  const ResEntry* entry = nullptr;
};
FoundEntry FindEntry(const ModuleResources& resources, const ResKey& type, const ResKey& name);

// The data of a resource (the span stays valid while the module is loaded).
std::span<const BYTE> EntryData(const ModuleResources& resources, const ResEntry& entry);

}  // namespace lumo::platform::detail
