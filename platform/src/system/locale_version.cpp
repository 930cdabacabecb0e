// Locale (country, code page) and OS version answers.
#include <array>
#include <string>

#include "internal/text.h"
#include "system_state.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

struct CountryLocale {
  int country;
  LCID lcid;
};

// The user's default locale for the countries tests play; others fall back to US English.
constexpr std::array<CountryLocale, 12> kCountryLocales{{
    {1, 0x0409},   // United States
    {2, 0x0C0C},   // Canada (French)
    {33, 0x040C},  // France
    {34, 0x0C0A},  // Spain
    {39, 0x0410},  // Italy
    {44, 0x0809},  // United Kingdom
    {49, 0x0407},  // Germany
    {61, 0x0C09},  // Australia
    {81, 0x0411},  // Japan
    {82, 0x0412},  // Korea
    {86, 0x0804},  // China
    {886, 0x0404}, // Taiwan
}};

struct OsVersion {
  DWORD major, minor, build, platform;
  const char16_t* servicePack;
};

OsVersion VersionOf(LumoOsVersion os) {
  switch (os) {
    case LUMO_OS_WIN95: return {4, 0, 0x040003B6, VER_PLATFORM_WIN32_WINDOWS, u""};
    case LUMO_OS_WIN98: return {4, 10, 0x040A07CE, VER_PLATFORM_WIN32_WINDOWS, u""};
    case LUMO_OS_NT4: return {4, 0, 1381, VER_PLATFORM_WIN32_NT, u"Service Pack 6"};
    case LUMO_OS_WIN2000: return {5, 0, 2195, VER_PLATFORM_WIN32_NT, u"Service Pack 4"};
    case LUMO_OS_WINXP: break;
  }
  return {5, 1, 2600, VER_PLATFORM_WIN32_NT, u"Service Pack 3"};
}

WORD ServicePackMajor(const OsVersion& v) {
  std::u16string_view sp(v.servicePack);
  return sp.empty() ? 0 : static_cast<WORD>(sp.back() - u'0');
}

bool Compare(ULONGLONG actual, ULONGLONG wanted, BYTE condition) {
  switch (condition) {
    case VER_EQUAL: return actual == wanted;
    case VER_GREATER: return actual > wanted;
    case VER_GREATER_EQUAL: return actual >= wanted;
    case VER_LESS: return actual < wanted;
    case VER_LESS_EQUAL: return actual <= wanted;
    default: return false;
  }
}

BYTE ConditionOf(ULONGLONG mask, DWORD typeBit) {
  int index = 0;
  while (typeBit > 1) {
    typeBit >>= 1;
    ++index;
  }
  return static_cast<BYTE>((mask >> (index * 3)) & 7);
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API void LumoSetCountry(int countryCode) {
  auto& s = System();
  std::lock_guard lock(s.mutex);
  s.country = countryCode;
}

LUMO_API void LumoSetOsVersion(enum LumoOsVersion version) {
  auto& s = System();
  std::lock_guard lock(s.mutex);
  s.os = version;
}

LUMO_API LCID WINAPI GetUserDefaultLCID(void) {
  auto& s = System();
  std::lock_guard lock(s.mutex);
  for (const auto& c : kCountryLocales) {
    if (c.country == s.country) return c.lcid;
  }
  return 0x0409;
}

LUMO_API LCID WINAPI GetSystemDefaultLCID(void) { return GetUserDefaultLCID(); }

LUMO_API LANGID WINAPI GetUserDefaultLangID(void) { return static_cast<LANGID>(GetUserDefaultLCID() & 0xFFFF); }

LUMO_API int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
  (void)Locale;  // one user locale: the settable country decides
  DWORD value;
  {
    auto& s = System();
    std::lock_guard lock(s.mutex);
    switch (LCType & ~LOCALE_RETURN_NUMBER) {
      case LOCALE_ICOUNTRY: value = static_cast<DWORD>(s.country); break;
      case LOCALE_IDEFAULTANSICODEPAGE: value = s.ansiCodePage; break;
      default: SetLastError(ERROR_INVALID_FLAGS); return 0;
    }
  }
  if (cchData < 0 || (cchData > 0 && lpLCData == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (LCType & LOCALE_RETURN_NUMBER) {
    // The number comes back as a DWORD in the first two characters of the buffer.
    if (cchData == 0) return 2;
    if (cchData < 2) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    lpLCData[0] = static_cast<WCHAR>(value & 0xFFFF);
    lpLCData[1] = static_cast<WCHAR>(value >> 16);
    return 2;
  }
  std::u16string text = FromUtf8(std::to_string(value));
  if (cchData == 0) return static_cast<int>(text.size() + 1);
  if (CopyOut16(text, lpLCData, static_cast<std::size_t>(cchData)) < 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return static_cast<int>(text.size() + 1);
}

LUMO_API BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
  if (info == nullptr || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                          info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  LumoOsVersion os;
  {
    auto& s = System();
    std::lock_guard lock(s.mutex);
    os = s.os;
  }
  OsVersion v = VersionOf(os);
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  info->dwBuildNumber = v.build;
  info->dwPlatformId = v.platform;
  std::u16string sp(v.servicePack);
  CopyOut16(sp, info->szCSDVersion, 128);
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
    auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
    ex->wServicePackMajor = ServicePackMajor(v);
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0;
    ex->wProductType = 1;  // workstation
    ex->wReserved = 0;
  }
  return TRUE;
}

LUMO_API ULONGLONG WINAPI VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition) {
  Condition &= 7;
  for (int index = 0; index < 8; ++index) {
    if (TypeMask & (1u << index)) {
      ConditionMask &= ~(static_cast<ULONGLONG>(7) << (index * 3));
      ConditionMask |= static_cast<ULONGLONG>(Condition) << (index * 3);
    }
  }
  return ConditionMask;
}

LUMO_API BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW want, DWORD dwTypeMask, ULONGLONG mask) {
  if (want == nullptr || dwTypeMask == 0 || mask == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  OSVERSIONINFOEXW have{};
  have.dwOSVersionInfoSize = sizeof(have);
  GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&have));

  // Major, minor and service pack compare as one number, under the condition of the
  // most significant of them that was asked for, as the system does.
  constexpr DWORD kVersionBits = VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR;
  bool ok = true;
  if (dwTypeMask & kVersionBits) {
    ULONGLONG a = 0, w = 0;
    BYTE condition = 0;
    const std::array<std::pair<DWORD, std::pair<ULONGLONG, ULONGLONG>>, 4> parts{{
        {VER_MAJORVERSION, {have.dwMajorVersion, want->dwMajorVersion}},
        {VER_MINORVERSION, {have.dwMinorVersion, want->dwMinorVersion}},
        {VER_SERVICEPACKMAJOR, {have.wServicePackMajor, want->wServicePackMajor}},
        {VER_SERVICEPACKMINOR, {have.wServicePackMinor, want->wServicePackMinor}},
    }};
    for (const auto& [bit, values] : parts) {
      a <<= 16;
      w <<= 16;
      if (dwTypeMask & bit) {
        a |= values.first & 0xFFFF;
        w |= values.second & 0xFFFF;
        if (condition == 0) condition = ConditionOf(mask, bit);
      }
    }
    ok = Compare(a, w, condition);
  }
  if (ok && (dwTypeMask & VER_BUILDNUMBER)) {
    ok = Compare(have.dwBuildNumber, want->dwBuildNumber, ConditionOf(mask, VER_BUILDNUMBER));
  }
  if (ok && (dwTypeMask & VER_PLATFORMID)) {
    ok = Compare(have.dwPlatformId, want->dwPlatformId, ConditionOf(mask, VER_PLATFORMID));
  }
  if (!ok) {
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
  }
  return TRUE;
}
