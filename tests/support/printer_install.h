// A printer driver and one printer of it added through the spooler, as an installer adds them,
// for tests that need a printer of their own beside the sample printer.
#pragma once

#include <string>

#include "win32/spooler.h"

namespace lumo::testing {

struct TestPrinterInstall {
  std::u16string driverName{};
  // The driver's files, by their names in the printer driver directory.
  std::u16string driverFile{};
  std::u16string dataFile{};
  std::u16string configFile{};
  // Each name ended by a null, the list by one more; empty for none.
  std::u16string dependents{};
  std::u16string printerName{};
  std::u16string port{};
  DWORD priority = 1;
};

// Adds the driver, then the printer: the printer's handle, which the caller closes; null, with
// the spooler's error left in GetLastError, when either is refused.
HANDLE AddTestPrinter(const TestPrinterInstall& install);

}  // namespace lumo::testing
