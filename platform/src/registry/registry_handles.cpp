// Key handles, predefined keys, key paths and the registry's test switches.
#include "registry/registry_handles.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "internal/reset.h"
#include "internal/text.h"
#include "registry/registry_sql.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace lumo::platform::detail::registry {
namespace {

struct HandleRecord {
  KeyId id;
  bool machine;
  REGSAM access;
  std::uint64_t generation;  // of the connection the key id belongs to
};

struct Switches {
  std::mutex mutex;
  std::unordered_map<HKEY, std::unique_ptr<HandleRecord>> handles;
  std::u16string user;  // empty: follow GetUserNameW
  std::atomic<bool> denyMachineWrites{false};
};

Switches& State() {
  static Switches s;
  return s;
}

// Where a predefined key lives: a stored root and the path below it.
struct Predefined {
  KeyId root;
  std::vector<std::u16string> prefix;
};

bool PredefinedOf(HKEY key, Predefined* out) {
  if (key == HKEY_LOCAL_MACHINE) {
    *out = {kMachineRoot, {}};
  } else if (key == HKEY_USERS) {
    *out = {kUsersRoot, {}};
  } else if (key == HKEY_CURRENT_USER) {
    *out = {kUsersRoot, {CurrentRegistryUser()}};
  } else if (key == HKEY_CLASSES_ROOT) {
    *out = {kMachineRoot, {u"SOFTWARE", u"Classes"}};
  } else {
    return false;
  }
  return true;
}

LONG Resolve(const Session& session, HKEY key, bool create, KeyRef* ref) {
  Predefined p;
  if (PredefinedOf(key, &p)) {
    std::vector<Name> components;
    for (const auto& part : p.prefix) {
      Name n;
      if (LONG status = MakeName(part, kMaxKeyNameChars, &n); status != ERROR_SUCCESS) return status;
      components.push_back(std::move(n));
    }
    ref->machine = p.root == kMachineRoot;
    ref->access = KEY_ALL_ACCESS;
    if (create && ref->machine && !components.empty() && MachineWritesDenied()) create = false;
    bool created = false;
    LONG status = WalkPath(session.db(), p.root, components, create, &ref->id, &created);
    if (status == ERROR_FILE_NOT_FOUND) {
      ref->id = 0;  // the tree is made by the first write into it
      return ERROR_SUCCESS;
    }
    return status;
  }
  HandleRecord record{};
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.handles.find(key);
    if (it == s.handles.end()) return ERROR_INVALID_HANDLE;
    record = *it->second;
  }
  if (record.generation != session.generation()) return ERROR_INVALID_HANDLE;
  LONG status = KeyExists(session.db(), record.id);
  if (status != ERROR_SUCCESS) return status;
  *ref = {record.id, record.machine, record.access};
  return ERROR_SUCCESS;
}

}  // namespace

std::u16string CurrentRegistryUser() {
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.user.empty()) return s.user;
  }
  WCHAR buffer[UNLEN + 1] = {};
  DWORD size = UNLEN + 1;
  if (GetUserNameW(buffer, &size) && buffer[0] != 0) return std::u16string(buffer);
  return u"User";
}

REGSAM NormaliseAccess(REGSAM sam) {
  REGSAM out = sam & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
  if ((sam & (GENERIC_READ | GENERIC_EXECUTE)) != 0) out |= KEY_READ;
  if ((sam & GENERIC_WRITE) != 0) out |= KEY_WRITE;
  if ((sam & (GENERIC_ALL | MAXIMUM_ALLOWED)) != 0) out |= KEY_ALL_ACCESS;
  return out;
}

LONG SplitPath(const char16_t* path, std::vector<Name>* components) {
  components->clear();
  if (path == nullptr) return ERROR_SUCCESS;
  std::u16string_view rest(path);
  if (!rest.empty() && rest.front() == u'\\') return ERROR_BAD_PATHNAME;
  while (!rest.empty()) {
    std::size_t cut = rest.find(u'\\');
    std::u16string_view part = rest.substr(0, cut);
    rest = cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
    if (part.empty()) continue;
    Name n;
    if (LONG status = MakeName(part, kMaxKeyNameChars, &n); status != ERROR_SUCCESS) return status;
    components->push_back(std::move(n));
  }
  return ERROR_SUCCESS;
}

LONG WalkPath(sqlite3* db, KeyId start, const std::vector<Name>& components, bool create, KeyId* result,
              bool* created) {
  KeyId current = start;
  *created = false;
  for (const auto& part : components) {
    KeyId child = 0;
    LONG status = FindChild(db, current, part, &child);
    if (status == ERROR_FILE_NOT_FOUND && create) {
      status = CreateChild(db, current, part, &child);
      if (status == ERROR_SUCCESS) status = TouchKey(db, current);
      if (status == ERROR_SUCCESS) *created = true;
    }
    if (status != ERROR_SUCCESS) return status;
    current = child;
  }
  *result = current;
  return ERROR_SUCCESS;
}

LONG ResolveForRead(const Session& session, HKEY key, KeyRef* ref) { return Resolve(session, key, false, ref); }

LONG ResolveForWrite(const Session& session, HKEY key, KeyRef* ref) {
  LONG status = Resolve(session, key, true, ref);
  if (status == ERROR_SUCCESS && ref->id == 0) return ERROR_ACCESS_DENIED;  // a denied machine tree
  return status;
}

HKEY NewHandle(const Session& session, const KeyRef& ref) {
  auto record = std::make_unique<HandleRecord>(HandleRecord{ref.id, ref.machine, ref.access, session.generation()});
  // The record's own address is the handle: unique while it lives, checked against the table.
  auto handle = reinterpret_cast<HKEY>(record.get());
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.handles.emplace(handle, std::move(record));
  return handle;
}

LONG ReleaseHandle(HKEY key) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.handles.erase(key) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

bool IsPredefined(HKEY key) {
  Predefined p;
  return PredefinedOf(key, &p);
}

bool MachineWritesDenied() { return State().denyMachineWrites.load(); }

LONG CheckWrite(const KeyRef& ref, REGSAM right) {
  if (ref.machine && MachineWritesDenied()) return ERROR_ACCESS_DENIED;
  if ((ref.access & right) != right) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

namespace {

void ResetRegistry() {
  CloseDatabase();
  SetBusyTimeout(DefaultBusyTimeout());
  InjectWriteFailure(LUMO_REGISTRY_NO_FAILURE, ERROR_SUCCESS);
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.handles.clear();
  s.user.clear();
  s.denyMachineWrites = false;
}

const ResetRegistrar g_reset(ResetRegistry);

}  // namespace
}  // namespace lumo::platform::detail::registry

using namespace lumo::platform::detail::registry;

LUMO_API void LumoDenyMachineRegistryWrites(BOOL deny) { State().denyMachineWrites = deny != FALSE; }

LUMO_API void LumoSetRegistryUser(LPCWSTR userName) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.user = userName != nullptr ? std::u16string(userName) : std::u16string();
}

LUMO_API void LumoSetRegistryBusyTimeout(DWORD milliseconds) { SetBusyTimeout(milliseconds); }

LUMO_API void LumoFailRegistryWrites(DWORD allowedWrites, LONG error) { InjectWriteFailure(allowedWrites, error); }

LUMO_API void LumoCloseRegistry(void) {
  CloseDatabase();
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.handles.clear();
}
