#include "test_printer_fixture.h"

#include <fstream>

#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"

namespace lumo::testing {

namespace fs = std::filesystem;

void TestPrinterTest::SetUp() {
  PlatformTest::SetUp();
  WCHAR directory[MAX_PATH];
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory),
                                         sizeof(directory), &needed));
  const fs::path staged = Host(directory);
  fs::copy_file(LUMO_TESTDRIVER, staged / "testdrv.dll");
  std::ofstream(staged / "testdrv.ddd") << "model";
  fs::create_directories(Host(u"C:\\out"));
  std::u16string name = u"Lumo Test Driver", environment = u"Windows NT x86", driver = u"testdrv.dll",
                 data = u"testdrv.ddd", config = u"", datatype = u"RAW";
  std::u16string dependents(u"\0", 1);
  DRIVER_INFO_3W info{3,       name.data(), environment.data(), driver.data(), data.data(), config.data(),
                      nullptr, dependents.data(), nullptr, datatype.data()};
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
  std::u16string printerName = u"Test Printer", port = u"C:\\out\\job.prn", empty = u"", processor = u"WinPrint";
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
  printer.Priority = 1;
  HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
  ASSERT_NE(handle, nullptr);
  ClosePrinter(handle);
}

void TestPrinterTest::TearDown() {
  if (dc_ != nullptr) DeleteDC(dc_);
  dc_ = nullptr;
  PlatformTest::TearDown();
}

fs::path TestPrinterTest::Host(std::u16string_view windowsPath) {
  const std::u16string path(windowsPath);
  char host[4096];
  const DWORD length = LumoHostPath(path.c_str(), host, sizeof(host));
  return fs::path(std::string(host, length < sizeof(host) ? length : 0));
}

std::vector<std::string> TestPrinterTest::Drawn() {
  std::ifstream in(root() / "testdriver.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  fs::remove(root() / "testdriver.log");
  return lines;
}

}  // namespace lumo::testing
