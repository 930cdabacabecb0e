/*
 * Checks that the test root exists as a directory and that the platform reports that path.
 */
#include <filesystem>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

using RootTest = lumo::testing::PlatformTest;

TEST_F(RootTest, EachTestGetsItsOwnRoot) {
  EXPECT_EQ(std::filesystem::path(LumoGetRoot()), root());
  EXPECT_TRUE(std::filesystem::is_directory(root()));
}

}  // namespace
