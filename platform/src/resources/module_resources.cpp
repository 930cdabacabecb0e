// Finding a module's embedded .res image through its own exported function, and entry lookup.
#include "resources/module_resources.h"

#include <cstdint>

namespace lumo::platform::detail {
namespace {

constexpr WORD kLangNeutral = 0x0000;
constexpr WORD kLangEnglishUs = 0x0409;

}  // namespace

OpenedResources OpenResources(HMODULE module) {
  OpenedResources opened;
  std::optional<ModuleHold> hold = HoldModule(module);
  if (!hold) {
    opened.error = ERROR_INVALID_HANDLE;
    return opened;
  }
  void* symbol = hold->OwnSymbol(kResourceImageSymbol);
  if (symbol == nullptr) {
    opened.error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return opened;
  }
  unsigned long long claimed = 0;
  const unsigned char* data = reinterpret_cast<ResourceImageFn>(symbol)(&claimed);
  // An image that is not wholly inside the module's own segments would send reads astray.
  if (data == nullptr || claimed > SIZE_MAX ||
      !RangeInsideModule(hold->base(), data, static_cast<std::size_t>(claimed))) {
    opened.error = ERROR_INVALID_DATA;
    return opened;
  }
  ModuleResources resources{std::move(*hold), {data, static_cast<std::size_t>(claimed)}, {}};
  if (ParseResources(resources.image, resources.entries)) {
    opened.error = ERROR_INVALID_DATA;
    return opened;
  }
  opened.resources.emplace(std::move(resources));
  return opened;
}

FoundEntry FindEntry(const ModuleResources& resources, const ResKey& type, const ResKey& name) {
  FoundEntry found;
  bool typeSeen = false;
  for (const ResEntry& entry : resources.entries) {
    if (!KeyMatches(resources.image, entry.type, type)) continue;
    typeSeen = true;
    if (!KeyMatches(resources.image, entry.name, name)) continue;
    const auto rank = [](WORD language) { return language == kLangNeutral ? 0 : language == kLangEnglishUs ? 1 : 2; };
    if (found.entry == nullptr || rank(entry.language) < rank(found.entry->language)) found.entry = &entry;
  }
  if (found.entry == nullptr) found.error = typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
  return found;
}

std::span<const BYTE> EntryData(const ModuleResources& resources, const ResEntry& entry) {
  return resources.image.subspan(entry.dataOffset, entry.dataSize);
}

}  // namespace lumo::platform::detail
