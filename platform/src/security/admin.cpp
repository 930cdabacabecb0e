// The administrator check, settable for tests, and the reset of the security area.
#include <atomic>

#include "internal/reset.h"
#include "security/machine_key.h"
#include "win32/security.h"
#include "win32/testing.h"

namespace lumo::platform::detail::security {
namespace {

std::atomic<bool> g_isAdmin{true};

void ResetSecurity() {
  g_isAdmin = true;
  ForgetMachineKey();
}

const ResetRegistrar g_reset(ResetSecurity);

}  // namespace
}  // namespace lumo::platform::detail::security

using namespace lumo::platform::detail::security;

LUMO_API BOOL WINAPI IsUserAnAdmin(void) { return g_isAdmin.load() ? TRUE : FALSE; }

LUMO_API void LumoSetUserIsAdmin(BOOL isAdmin) { g_isAdmin = isAdmin != FALSE; }
