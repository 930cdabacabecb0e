#include "ui_fixture.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "lumo/core/spooler_data.h"
#include "sample_printer.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"

namespace lumo::ui::testing {

void StageHostFile(const char* hostFile, const std::u16string& windowsPath) {
  char host[4096] = {};
  const DWORD length = LumoHostPath(windowsPath.c_str(), host, sizeof host);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, sizeof host);
  const std::filesystem::path target(std::string(host, length));
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(hostFile, target, std::filesystem::copy_options::overwrite_existing);
}

std::u16string DriverDirectory() {
  WCHAR directory[MAX_PATH] = {};
  DWORD needed = 0;
  EXPECT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                         &needed));
  return std::u16string(directory) + u"\\";
}

std::u16string InstalledDriverDirectory() { return DriverDirectory() + u"3\\"; }

void InstallInterfaceLibrary() {
  ASSERT_NO_FATAL_FAILURE(StageHostFile(LUMO_UI_LIBRARY, DriverDirectory() + u"LUMOUI.DLL"));
  // The resource module is no driver file of the spooler's: it goes beside the installed library.
  ASSERT_NO_FATAL_FAILURE(StageHostFile(LUMO_RES_LIBRARY, InstalledDriverDirectory() + u"LUMORES.DLL"));
  std::u16string name = print::kSampleDriverName, environment = u"Windows NT x86", driver = u"LUMORND.DLL",
                 data = u"SAMPLE.DDD", config = u"LUMOUI.DLL", datatype = u"RAW";
  std::u16string dependents = std::u16string(u"SAMPLE_F.DDD") + u'\0' + u'\0';
  DRIVER_INFO_3W info{3,       name.data(), environment.data(), driver.data(), data.data(), config.data(),
                      nullptr, dependents.data(), nullptr, datatype.data()};
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
}

void SamplePrinterTest::SetUp() {
  PlatformTest::SetUp();
  print::SamplePrinterSetup setup;
  setup.printerName = printerName;
  std::string error;
  ASSERT_TRUE(print::InstallSamplePrinter(setup, &error)) << error;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(printerName.data(), &printer, &defaults)) << GetLastError();
  database = core::OpenModelDatabase(printer);
  ASSERT_NE(database, nullptr);
}

void SamplePrinterTest::TearDown() {
  if (database != nullptr) core::CloseAllocatedModelDatabase(database);
  if (printer != nullptr) ClosePrinter(printer);
  PlatformTest::TearDown();
}

}  // namespace lumo::ui::testing
