#include "test_printer_fixture.h"

#include <fstream>

#include "printer_install.h"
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
  HANDLE handle = AddTestPrinter({.driverName = u"Lumo Test Driver",
                                  .driverFile = u"testdrv.dll",
                                  .dataFile = u"testdrv.ddd",
                                  .printerName = u"Test Printer",
                                  .port = u"C:\\out\\job.prn"});
  ASSERT_NE(handle, nullptr) << GetLastError();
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
