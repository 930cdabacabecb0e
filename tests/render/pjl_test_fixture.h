// A device for the PJL frame tests: a RenderPdev with the sample model's default settings on an
// installed printer whose port is a file, a fixed local clock and a fixed local address.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumoext.h"
#include "render_fixture.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"

namespace lumo::render::testing {

inline constexpr char16_t kPjlTestPrinter[] = u"PJL Test Printer";
// 2026-06-15 08:30:00 UTC; the tests run with local time = UTC.
inline constexpr std::int64_t kPjlTestClock = 1781512200000LL;

// UTC milliseconds of a calendar time (proleptic Gregorian).
inline std::int64_t UtcMillis(int year, int month, int day, int hour, int minute, int second) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  return ((days * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL;
}

class PjlPdevTest : public BarePdevTest {
 protected:
  PjlPdevTest() : BarePdevTest(kPjlTestPrinter) {}

  void SetUp() override {
    BarePdevTest::SetUp();
    LumoSetTimeZoneBias(0);
    LumoFixClock(kPjlTestClock);
    const BYTE address[4] = {10, 0, 0, 1};
    LumoExtSetLocalAddress(address);
  }

  void TearDown() override {
    LumoExtSetLocalAddress(nullptr);
    LumoUnfixClock();
    BarePdevTest::TearDown();
  }
};

}  // namespace lumo::render::testing
