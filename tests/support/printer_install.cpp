// Adds a test's own printer driver and printer through the spooler.
#include "printer_install.h"

namespace lumo::testing {

HANDLE AddTestPrinter(const TestPrinterInstall& install) {
  std::u16string name = install.driverName, driver = install.driverFile, data = install.dataFile,
                 config = install.configFile, environment = u"Windows NT x86", datatype = u"RAW";
  std::u16string dependents = install.dependents.empty() ? std::u16string(1, u'\0') : install.dependents;
  DRIVER_INFO_3W info{3,       name.data(), environment.data(), driver.data(), data.data(), config.data(),
                      nullptr, dependents.data(), nullptr, datatype.data()};
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) return nullptr;
  std::u16string printerName = install.printerName, port = install.port, processor = u"WinPrint", empty;
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = printerName.data();
  printer.pShareName = empty.data();
  printer.pPortName = port.data();
  printer.pDriverName = name.data();
  printer.pComment = empty.data();
  printer.pLocation = empty.data();
  printer.pSepFile = empty.data();
  printer.pPrintProcessor = processor.data();
  printer.pDatatype = datatype.data();
  printer.pParameters = empty.data();
  printer.Priority = install.priority;
  return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
}

}  // namespace lumo::testing
