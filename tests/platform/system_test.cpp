#include <string>
#include <vector>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

using SystemTest = lumo::testing::PlatformTest;

std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  return out;
}

std::string ToBytes(UINT cp, const std::u16string& text, BOOL* usedDefault = nullptr) {
  int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, usedDefault);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, usedDefault);
  return out;
}

TEST_F(SystemTest, CodePage1252RoundTripsEveryByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::u16string wide = ToWide(1252, all);
  ASSERT_EQ(wide.size(), all.size());
  EXPECT_EQ(wide[0x80 - 1], u'\u20AC');
  EXPECT_EQ(wide[0x9F - 1], u'\u0178');
  EXPECT_EQ(ToBytes(1252, wide), all);
}

TEST_F(SystemTest, CodePage932RoundTripsAndKnowsLeadBytes) {
  const std::u16string text = u"A\u3042\u6F22\uFF71z";  // hiragana, kanji, half-width katakana
  const std::string sjis = "A\x82\xA0\x8A\xBF\xB1z";
  EXPECT_EQ(ToBytes(932, text), sjis);
  EXPECT_EQ(ToWide(932, sjis), text);
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x82));
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0xE0));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xB1));  // half-width katakana is one byte
  EXPECT_FALSE(IsDBCSLeadByte(0x82));         // the default code page is 1252
  LumoSetAnsiCodePage(932);
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_TRUE(IsDBCSLeadByte(0x82));
  EXPECT_EQ(ToWide(CP_ACP, sjis), text);
}

TEST_F(SystemTest, ConversionSizesAndFailures) {
  // -1 counts the terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  WCHAR small[2];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, small, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "\x82\x20", 2, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  BOOL usedDefault = FALSE;
  EXPECT_EQ(ToBytes(1252, u"a\u3042b", &usedDefault), "a?b");
  EXPECT_TRUE(usedDefault);
}

TEST_F(SystemTest, CountryDecidesTheLocaleAnswer) {
  WCHAR buffer[8];
  ASSERT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buffer, 8), 2);
  EXPECT_EQ(std::u16string(buffer), u"1");
  LumoSetCountry(81);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0), 3);
  ASSERT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buffer, 8), 3);
  EXPECT_EQ(std::u16string(buffer), u"81");
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buffer, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetUserDefaultLCID(), 0x0411u);
}

struct VersionCase {
  LumoOsVersion os;
  DWORD major, minor, platform;
  BOOL atLeast2000;
};

class OsVersionTest : public SystemTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(OsVersionTest, ReportsAndVerifies) {
  const auto& c = GetParam();
  LumoSetOsVersion(c.os);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, c.major);
  EXPECT_EQ(info.dwMinorVersion, c.minor);
  EXPECT_EQ(info.dwPlatformId, c.platform);

  OSVERSIONINFOEXW want{};
  want.dwOSVersionInfoSize = sizeof want;
  want.dwMajorVersion = 5;
  want.dwMinorVersion = 0;
  want.dwPlatformId = VER_PLATFORM_WIN32_NT;
  ULONGLONG mask = 0;
  mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_PLATFORMID, VER_EQUAL);
  EXPECT_EQ(VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION | VER_PLATFORMID, mask), c.atLeast2000);
}

INSTANTIATE_TEST_SUITE_P(Versions, OsVersionTest,
                         ::testing::Values(VersionCase{LUMO_OS_WINXP, 5, 1, VER_PLATFORM_WIN32_NT, TRUE},
                                           VersionCase{LUMO_OS_WIN2000, 5, 0, VER_PLATFORM_WIN32_NT, TRUE},
                                           VersionCase{LUMO_OS_NT4, 4, 0, VER_PLATFORM_WIN32_NT, FALSE},
                                           VersionCase{LUMO_OS_WIN98, 4, 10, VER_PLATFORM_WIN32_WINDOWS, FALSE},
                                           VersionCase{LUMO_OS_WIN95, 4, 0, VER_PLATFORM_WIN32_WINDOWS, FALSE}));

TEST_F(SystemTest, VersionQueryChecksTheStructureSize) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info - 1;
  EXPECT_FALSE(GetVersionExW(&info));
}

TEST_F(SystemTest, FixedClockDrivesTimeAndSleep) {
  LumoSetTimeZoneBias(60);
  LumoFixClock(1700000000000LL + 1234);  // 2023-11-14 22:13:21.234 UTC, a Tuesday
  SYSTEMTIME utc{}, local{};
  GetSystemTime(&utc);
  GetLocalTime(&local);
  EXPECT_EQ(utc.wYear, 2023);
  EXPECT_EQ(utc.wMonth, 11);
  EXPECT_EQ(utc.wDay, 14);
  EXPECT_EQ(utc.wDayOfWeek, 2);
  EXPECT_EQ(utc.wHour, 22);
  EXPECT_EQ(utc.wMinute, 13);
  EXPECT_EQ(utc.wSecond, 21);
  EXPECT_EQ(utc.wMilliseconds, 234);
  EXPECT_EQ(local.wHour, 23);
  DWORD before = GetTickCount();
  Sleep(5000);  // returns at once on a fixed clock
  EXPECT_EQ(GetTickCount() - before, 5000u);
  EXPECT_EQ(LumoTime(nullptr), 1700000006LL);
  LumoAdvanceClock(3600000);
  GetLocalTime(&local);
  EXPECT_EQ(local.wDay, 15);
  EXPECT_EQ(local.wHour, 0);
}

TEST_F(SystemTest, NamesAreSettableAndReportNeededSizes) {
  LumoSetUserName("alice");
  LumoSetComputerName("PRINTHOST");
  char user[16];
  DWORD size = sizeof user;
  ASSERT_TRUE(GetUserNameA(user, &size));
  EXPECT_STREQ(user, "alice");
  EXPECT_EQ(size, 6u);  // with the terminator
  WCHAR computer[4];
  size = 4;
  EXPECT_FALSE(GetComputerNameW(computer, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, 10u);
  WCHAR big[16];
  size = 16;
  ASSERT_TRUE(GetComputerNameW(big, &size));
  EXPECT_EQ(size, 9u);  // without the terminator
  EXPECT_EQ(std::u16string(big), u"PRINTHOST");
}

}  // namespace
