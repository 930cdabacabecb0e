// Fixtures of the interface library's tests: the sample printer installed in a fresh machine
// root, and the library files staged in the printer driver folder as the spooler keeps them.
#pragma once

#include <string>

#include "lumo/core/model_db.h"
#include "lumo/core/printer_data.h"
#include "platform_fixture.h"
#include "win32/base.h"

namespace lumo::ui::testing {

inline constexpr char16_t kUiTestPrinter[] = u"UI Test Printer";

// Copies a host file into the machine root under a Windows path.
void StageHostFile(const char* hostFile, const std::u16string& windowsPath);
// The printer driver folder, ending in a backslash.
std::u16string DriverDirectory();
// Its version-3 folder, where installed driver files live, ending in a backslash.
std::u16string InstalledDriverDirectory();

// The sample printer's driver with this build's interface library as its configuration file,
// and the resource module beside it, as the spooler keeps them.
void InstallInterfaceLibrary();

class SamplePrinterTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::u16string printerName = kUiTestPrinter;
  HANDLE printer = nullptr;
  core::ModelDatabase* database = nullptr;
};

}  // namespace lumo::ui::testing
