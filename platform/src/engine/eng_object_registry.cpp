// The engine objects alive now, so that a service handed a pointer it did not make refuses it
// without reading past the public structure the pointer may be.
#include <mutex>
#include <unordered_map>

#include "engine/eng_objects.h"

namespace lumo::platform::detail {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<const void*, ULONG> objects;  // address -> kind
};

Registry& Objects() {
  static Registry* registry = new Registry;  // outlives objects destroyed by static destructors
  return *registry;
}

}  // namespace

void RegisterEngineObject(const void* object, ULONG kind) {
  Registry& registry = Objects();
  std::lock_guard lock(registry.mutex);
  registry.objects[object] = kind;
}

void UnregisterEngineObject(const void* object) {
  Registry& registry = Objects();
  std::lock_guard lock(registry.mutex);
  registry.objects.erase(object);
}

bool IsEngineObject(const void* object, ULONG kind) {
  if (object == nullptr) return false;
  Registry& registry = Objects();
  std::lock_guard lock(registry.mutex);
  auto it = registry.objects.find(object);
  return it != registry.objects.end() && it->second == kind;
}

}  // namespace lumo::platform::detail
