// Settable system values shared by the clock, locale, version and name services.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "win32/base.h"
#include "win32/testing/system.h"

namespace lumo::platform::detail {

struct SystemState {
  std::mutex mutex;
  std::optional<std::int64_t> fixedUnixMillis;
  std::optional<int> timeZoneBiasMinutes;
  int country = 1;
  UINT ansiCodePage = 1252;
  LumoOsVersion os = LUMO_OS_WINXP;
  std::string computerName = "LUMOHOST";
  std::string userName = "User";
};

SystemState& System();

// Copies text and its terminator into a caller's 16-bit buffer of cch characters;
// answers the characters copied without the terminator, or -1 when it does not fit.
int CopyOut16(const std::u16string& text, WCHAR* out, std::size_t cch);

}  // namespace lumo::platform::detail
