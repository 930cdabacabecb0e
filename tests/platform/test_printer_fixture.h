// A machine root with the recording test driver installed and one printer on it, "Test Printer"
// (port C:\out\job.prn): the fixture of the tests that watch what reaches the driver's calls.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform_fixture.h"
#include "win32/gdi.h"

namespace lumo::testing {

class TestPrinterTest : public PlatformTest {
 protected:
  void SetUp() override;     // a failed installation is fatal to the test
  void TearDown() override;  // deletes dc_ if the test made one

  // Host path of a Windows path in this test's machine root.
  std::filesystem::path Host(std::u16string_view windowsPath);

  // The calls the driver logged since the last look.
  std::vector<std::string> Drawn();

  HDC dc_ = nullptr;
};

}  // namespace lumo::testing
