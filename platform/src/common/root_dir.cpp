// Where the machine root lives on the host.
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include "internal/root.h"
#include "win32/testing.h"

namespace lumo::platform::detail {
namespace {

std::mutex g_rootMutex;
std::string g_root;  // empty until first use or LumoSetRoot

std::string DefaultRoot() {
  if (const char* env = std::getenv("LUMO_ROOT"); env != nullptr && *env != '\0') return env;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && *home != '\0' ? home : "/tmp") + "/.local/share/lumo";
}

const std::string& RootLocked() {
  if (g_root.empty()) {
    g_root = DefaultRoot();
    std::error_code ec;
    std::filesystem::create_directories(g_root, ec);
  }
  return g_root;
}

}  // namespace

std::filesystem::path RootDir() {
  std::lock_guard lock(g_rootMutex);
  return RootLocked();
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API void LumoSetRoot(const char* hostDir) {
  std::lock_guard lock(g_rootMutex);
  g_root = (hostDir != nullptr && *hostDir != '\0') ? std::string(hostDir) : DefaultRoot();
  std::error_code ec;
  std::filesystem::create_directories(g_root, ec);
}

LUMO_API const char* LumoGetRoot(void) {
  std::lock_guard lock(g_rootMutex);
  return RootLocked().c_str();
}
