// LumoResetPlatform: runs the reset function of every platform area.
#include <mutex>
#include <vector>

#include "internal/reset.h"
#include "win32/testing.h"

namespace lumo::platform::detail {
namespace {

std::vector<ResetFn>& Resets() {
  static std::vector<ResetFn> resets;  // filled by static initialisers, before main
  return resets;
}

}  // namespace

void RegisterReset(ResetFn fn) { Resets().push_back(fn); }

}  // namespace lumo::platform::detail

LUMO_API void LumoResetPlatform(void) {
  for (auto fn : lumo::platform::detail::Resets()) fn();
}
