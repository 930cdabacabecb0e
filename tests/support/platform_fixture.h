// A fresh machine root and default platform values for every test.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

namespace lumo::testing {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Host directory of this test's machine root.
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace lumo::testing
