// Devices made the way the engine makes them: DrvEnablePDEV on the installed render test printer,
// with the GDIINFO and DEVINFO the call fills, and the application DEVMODEs the tests hand it.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/ddi_functions.h"
#include "lumo/core/devmode.h"
#include "lumo/core/setting_table.h"
#include "lumo/core/settings.h"
#include "lumo/core/spooler_data.h"
#include "device/pdev_access.h"
#include "render_fixture.h"
#include "win32/kernel.h"
#include "win32/spooler.h"

namespace lumo::render::testing {

// A public-only DEVMODE with the given fields.
inline DEVMODEW PublicDevmode(DWORD fields) {
  DEVMODEW devmode{};
  devmode.dmSpecVersion = 0x401;
  devmode.dmSize = sizeof(DEVMODEW);
  devmode.dmFields = fields;
  return devmode;
}

class EnabledPdevTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    InstallRenderTestPrinter();
    std::u16string name = kRenderTestPrinter;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &defaults)) << GetLastError();
  }

  void TearDown() override {
    for (RenderPdev* pdev : devices_) {
      if (pdev != nullptr && ValidatePdev(pdev)) DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
    }
    if (printer != nullptr) ClosePrinter(printer);
    PlatformTest::TearDown();
  }

  // A device of the test printer; disabled at the end of the test unless the test did it.
  RenderPdev* Enable(const DEVMODEW* devmode = nullptr) {
    gdiInfo = GDIINFO{};
    devInfo = DEVINFO{};
    std::fill(std::begin(patterns), std::end(patterns), reinterpret_cast<HSURF>(1));
    std::u16string name = kRenderTestPrinter;
    DHPDEV dhpdev = DrvEnablePDEV(const_cast<DEVMODEW*>(devmode), nullptr, kPatternCount, patterns, sizeof gdiInfo,
                                  reinterpret_cast<ULONG*>(&gdiInfo), sizeof devInfo, &devInfo, FakeHdev(),
                                  name.data(), printer);
    auto* pdev = PdevOf(dhpdev);
    if (pdev != nullptr) devices_.push_back(pdev);
    return pdev;
  }

  void Disable(RenderPdev* pdev) {
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
    for (RenderPdev*& known : devices_) {
      if (known == pdev) known = nullptr;
    }
  }

  // A whole driver DEVMODE: the model's defaults with the given settings changed.
  std::vector<BYTE> DriverDevmode(const std::vector<std::pair<WORD, DWORD>>& settings) {
    std::vector<BYTE> block(core::kDriverDevmodeSize);
    auto* devmode = reinterpret_cast<DEVMODEW*>(block.data());
    core::PrinterData printerData{};
    core::ModelDatabase* database = core::OpenModelDatabase(printer);
    EXPECT_NE(database, nullptr);
    std::u16string name = kRenderTestPrinter;
    EXPECT_NE(core::BuildDefaultSettings(database, devmode, &printerData, name.c_str()), 0);
    core::CloseAllocatedModelDatabase(database);
    for (const auto& [id, value] : settings) {
      WORD type = 0;
      LONG size = 0;
      ULONG_PTR current = 0;
      EXPECT_EQ(core::GetSetting(id, devmode, &printerData, &type, &size, &current), 0) << id;
      EXPECT_EQ(core::SetSetting(id, devmode, &printerData, type, size, &value), 0) << id;
    }
    return block;
  }

  static DWORD Setting(RenderPdev* pdev, WORD id) {
    DWORD value = GetPdevSetting(pdev, id);
    const auto& place = core::GetSettingPlace(id);
    return place.width == 2 ? static_cast<WORD>(value) : value;
  }

  static HDEV FakeHdev() { return reinterpret_cast<HDEV>(static_cast<ULONG_PTR>(0x5A5A0)); }

  static constexpr ULONG kPatternCount = 6;
  HANDLE printer = nullptr;
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  HSURF patterns[kPatternCount]{};

 private:
  std::vector<RenderPdev*> devices_;
};

}  // namespace lumo::render::testing
