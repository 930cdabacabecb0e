// Test controls of the system values: clock, country, code page, OS version, names.
#pragma once

#include <cstdint>

#include "win32/base.h"

// Fixes the platform clock at a UTC time in milliseconds since 1970. While fixed, Sleep
// advances the clock instead of waiting, and GetTickCount moves with it.
LUMO_API void LumoFixClock(std::int64_t unixMillis);
LUMO_API void LumoAdvanceClock(DWORD milliseconds);
// Back to the host clock.
LUMO_API void LumoUnfixClock(void);
// Local time = UTC + this many minutes (default: the host's offset).
LUMO_API void LumoSetTimeZoneBias(int minutesEastOfUtc);

// The user's country code as LOCALE_ICOUNTRY reports it (default 1, United States).
LUMO_API void LumoSetCountry(int countryCode);
// The ANSI code page (default 1252).
LUMO_API void LumoSetAnsiCodePage(UINT codePage);

enum LumoOsVersion {
  LUMO_OS_WIN95 = 1,
  LUMO_OS_WIN98 = 2,
  LUMO_OS_NT4 = 3,
  LUMO_OS_WIN2000 = 4,
  LUMO_OS_WINXP = 5,  // default
};
LUMO_API void LumoSetOsVersion(enum LumoOsVersion version);

// Names reported by GetComputerName and GetUserName (defaults "LUMOHOST" and "User").
LUMO_API void LumoSetComputerName(const char* name);
LUMO_API void LumoSetUserName(const char* name);
