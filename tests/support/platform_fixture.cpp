// A fresh machine root and default platform values for every test.
#include "platform_fixture.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "win32/testing.h"

namespace lumo::testing {

void PlatformTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumo-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a temporary machine root";
  root_ = pattern;
  LumoSetRoot(root_.c_str());
  LumoResetPlatform();
}

void PlatformTest::TearDown() {
  LumoResetPlatform();
  LumoSetRoot(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

}  // namespace lumo::testing
