// Tests of the platform code that chooses the supported DEVMODE fields.
#include "lumo/core/os_platform.h"

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/testing.h"

namespace lumo::core {
namespace {

struct OsCase {
  LumoOsVersion version;
  WORD code;
};

class OsPlatformTest : public lumo::testing::PlatformTest, public ::testing::WithParamInterface<OsCase> {};

TEST_P(OsPlatformTest, ClassifiesTheRunningVersion) {
  LumoSetOsVersion(GetParam().version);
  WORD code = 0;
  ASSERT_EQ(GetOsPlatformCode(&code), 0);
  EXPECT_EQ(code, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Versions, OsPlatformTest,
                         ::testing::Values(OsCase{LUMO_OS_WIN95, 1}, OsCase{LUMO_OS_WIN98, 2}, OsCase{LUMO_OS_NT4, 257},
                                           OsCase{LUMO_OS_WIN2000, 258}, OsCase{LUMO_OS_WINXP, 258}));

TEST(OsPlatformArguments, NullOutIsAFailure) { EXPECT_EQ(GetOsPlatformCode(nullptr), 1); }

}  // namespace
}  // namespace lumo::core
