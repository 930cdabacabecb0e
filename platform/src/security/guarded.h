// Exported security functions report failure through SetLastError; no exception leaves them.
#pragma once

#include "win32/kernel.h"

namespace lumo::platform::detail::security {

template <typename Body>
BOOL GuardedBool(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

}  // namespace lumo::platform::detail::security
