// Registration of the reset functions that LumoResetPlatform runs, one per platform area.
#pragma once

namespace lumo::platform::detail {

using ResetFn = void (*)();

// Called from a static initialiser of each area; the functions run in registration order.
void RegisterReset(ResetFn fn);

struct ResetRegistrar {
  explicit ResetRegistrar(ResetFn fn) { RegisterReset(fn); }
};

}  // namespace lumo::platform::detail
