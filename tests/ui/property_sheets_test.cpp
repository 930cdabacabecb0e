// The common property sheet host is taken from the system folder only.
#include "property_sheets.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "ui_fixture.h"
#include "win32/kernel.h"
#include "win32/testing/kernel.h"

namespace lumo::ui::testing {
namespace {

class SheetHost : public SamplePrinterTest {
 protected:
  std::u16string SystemFolder() {
    WCHAR system[MAX_PATH] = {};
    EXPECT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    return std::u16string(system) + u"\\";
  }
  // The printer's installation put the real host there.
  void RemoveSystemHost() {
    char hostFile[4096] = {};
    const DWORD size = LumoHostPath((SystemFolder() + u"COMPSTUI.DLL").c_str(), hostFile, sizeof hostFile);
    ASSERT_GT(size, 0u);
    std::remove(std::string(hostFile, size).c_str());
  }
};

LONG CALLBACK NoSheet(PROPSHEETUI_INFO*, LPARAM) { return 0; }

TEST_F(SheetHost, ComesFromTheSystemFolder) {
  ASSERT_NO_FATAL_FAILURE(RemoveSystemHost());
  DWORD result = 0;
  EXPECT_EQ(CallCommonPropertySheetUi(nullptr, NoSheet, 0, &result), -1);
  ASSERT_NO_FATAL_FAILURE(StageHostFile(LUMO_FAKE_SHEET_HOST, SystemFolder() + u"COMPSTUI.DLL"));
  EXPECT_EQ(CallCommonPropertySheetUi(nullptr, NoSheet, 0, &result), 1);
  EXPECT_EQ(result, 77u);
}

// A file of the host's name in a folder the search visits first (one a loaded module came
// from) is never taken.
TEST_F(SheetHost, APlantedHostElsewhereIsNotTaken) {
  ASSERT_NO_FATAL_FAILURE(RemoveSystemHost());
  const std::u16string folder = InstalledDriverDirectory();
  ASSERT_NO_FATAL_FAILURE(StageHostFile(LUMO_FAKE_SHEET_HOST, folder + u"COMPSTUI.DLL"));
  ASSERT_NO_FATAL_FAILURE(StageHostFile(LUMO_UI_LIBRARY, folder + u"PLANTED.DLL"));
  HMODULE beside = LoadLibraryW((folder + u"PLANTED.DLL").c_str());
  ASSERT_NE(beside, nullptr);
  DWORD result = 0;
  EXPECT_EQ(CallCommonPropertySheetUi(nullptr, NoSheet, 0, &result), -1);
  EXPECT_EQ(result, 0u);
  FreeLibrary(beside);
}

}  // namespace
}  // namespace lumo::ui::testing
