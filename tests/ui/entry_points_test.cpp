// The interface library's exports that need no window, called as the spooler and applications
// call them: through the platform, which loads the library from the driver folder.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver_message.h"
#include "lumo/core/devmode.h"
#include "lumo/core/settings.h"
#include "lumo/core/spooler_data.h"
#include "ui_fixture.h"
#include "ui_session.h"
#include "win32/kernel.h"
#include "win32/user.h"
#include "win32/spooler.h"
#include "win32/testing.h"

namespace lumo::ui::testing {
namespace {

class EntryPoints : public SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(InstallInterfaceLibrary());
    LumoSetCountry(49);  // a country whose default paper is A4
    ui = LoadLibraryW((InstalledDriverDirectory() + u"LUMOUI.DLL").c_str());
    ASSERT_NE(ui, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (ui != nullptr) FreeLibrary(ui);
    SamplePrinterTest::TearDown();
  }

  template <typename Fn>
  Fn Export(const char* name) {
    auto fn = reinterpret_cast<Fn>(GetProcAddress(ui, name));
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }

  HMODULE ui = nullptr;
};

std::vector<BYTE> DevmodeBuffer() { return std::vector<BYTE>(core::kDriverDevmodeSize + 16, 0xCD); }

TEST_F(EntryPoints, DocumentPropertiesAnswersItsSizeAndTouchesNothing) {
  std::vector<BYTE> out = DevmodeBuffer();
  const std::vector<BYTE> before = out;
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, printerName.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                nullptr, 0),
            2040);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, printerName.data(), nullptr, nullptr, DM_OUT_BUFFER), 2040);
  EXPECT_EQ(out, before);
  EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, printer, printerName.data(), nullptr, nullptr), 2040);
}

TEST_F(EntryPoints, DocumentPropertiesGivesTheDefaultsAndMergesTheApplicationsDevmode) {
  std::vector<BYTE> out = DevmodeBuffer();
  auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer, printerName.data(), dm, nullptr, DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(dm->dmSize, 220);
  EXPECT_EQ(dm->dmDriverExtra, 1820);
  EXPECT_EQ(dm->dmDriverVersion, 0x1102);
  // The printer's own default DEVMODE, stored when it was installed, is merged over the model's.
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
  const DEVMODEW* printerDefault = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode;
  ASSERT_NE(printerDefault, nullptr);
  const SHORT defaultPaper = printerDefault->dmPaperSize;
  EXPECT_EQ(dm->dmPaperSize, defaultPaper);
  EXPECT_EQ(out[2040], 0xCD) << "written past the DEVMODE";

  // An application's older, shorter DEVMODE asking for Letter, landscape and 3 copies.
  std::vector<BYTE> in(188, 0);
  auto* app = reinterpret_cast<DEVMODEW*>(in.data());
  app->dmSpecVersion = 0x320;
  app->dmSize = 188;
  app->dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES;
  app->dmPaperSize = 1;
  app->dmOrientation = 2;
  app->dmCopies = 3;
  std::vector<BYTE> merged = DevmodeBuffer();
  auto* result = reinterpret_cast<DEVMODEW*>(merged.data());
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer, printerName.data(), result, app, DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(result->dmSize, 220);
  EXPECT_EQ(result->dmPaperSize, 1);
  EXPECT_EQ(result->dmOrientation, 2);
  EXPECT_EQ(result->dmCopies, 3);
  // Validation: a paper the model does not have falls back to the default.
  app->dmPaperSize = 250;
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer, printerName.data(), result, app, DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(result->dmPaperSize, 9);  // the model's default for an A4 country
  // Advanced properties without a window copies the working DEVMODE when the host is missing:
  // with no common property sheet host installed it reports failure instead.
  EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, printer, printerName.data(), result, app), 0);
}

TEST_F(EntryPoints, ConvertDevModeBuildsTheDriverDefault) {
  auto convert = Export<BOOL (*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD)>("DrvConvertDevMode");
  ASSERT_NE(convert, nullptr);
  std::vector<BYTE> out = DevmodeBuffer();
  LONG size = 2039;
  EXPECT_FALSE(convert(printerName.data(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size,
                       CDM_DRIVER_DEFAULT));
  EXPECT_EQ(size, 2040);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  for (DWORD mode : {DWORD{CDM_DRIVER_DEFAULT}, DWORD{CDM_CONVERT351}}) {
    size = 2040;
    ASSERT_TRUE(convert(printerName.data(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, mode));
    const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
    EXPECT_EQ(dm->dmSize, 220);
    EXPECT_EQ(dm->dmDriverExtra, 1820);
    EXPECT_EQ(dm->dmPaperSize, 9);
    EXPECT_EQ(out[2040], 0xCD);
  }
}

TEST_F(EntryPoints, DevQueryPrintExAcceptsWhatTheMergeAccepts) {
  auto query = Export<BOOL (*)(PDEVQUERYPRINT_INFO)>("DevQueryPrintEx");
  ASSERT_NE(query, nullptr);
  EXPECT_FALSE(query(nullptr));
  WCHAR text[64] = {};
  DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, printer, nullptr, text, 64, 0};
  EXPECT_TRUE(query(&info));
  std::vector<BYTE> good = DevmodeBuffer();
  LONG size = 2040;
  auto convert = Export<BOOL (*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD)>("DrvConvertDevMode");
  ASSERT_TRUE(convert(printerName.data(), nullptr, reinterpret_cast<DEVMODEW*>(good.data()), &size,
                      CDM_DRIVER_DEFAULT));
  info.pDevMode = reinterpret_cast<DEVMODEW*>(good.data());
  EXPECT_TRUE(query(&info));
  // Even a DEVMODE too short to name a field merges: its settings take their defaults.
  std::vector<BYTE> shortOne(220, 0);
  reinterpret_cast<DEVMODEW*>(shortOne.data())->dmSize = 12;
  info.pDevMode = reinterpret_cast<DEVMODEW*>(shortOne.data());
  EXPECT_TRUE(query(&info));
  EXPECT_EQ(std::u16string(text), u"");
}

TEST_F(EntryPoints, UpgradePrinterRefusesWhatItCannotOpen) {
  auto upgrade = Export<BOOL (*)(DWORD, LPBYTE)>("DrvUpgradePrinter");
  ASSERT_NE(upgrade, nullptr);
  DRIVER_UPGRADE_INFO_1W info{printerName.data(), nullptr};
  SetLastError(0);
  EXPECT_FALSE(upgrade(2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(upgrade(1, nullptr));
  std::u16string missing = u"No Such Printer";
  DRIVER_UPGRADE_INFO_1W other{missing.data(), nullptr};
  EXPECT_FALSE(upgrade(1, reinterpret_cast<LPBYTE>(&other)));
  EXPECT_TRUE(upgrade(1, reinterpret_cast<LPBYTE>(&info)));
  auto event = Export<BOOL (*)(LPWSTR, INT, DWORD, LPARAM)>("DrvPrinterEvent");
  ASSERT_NE(event, nullptr);
  EXPECT_TRUE(event(printerName.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_TRUE(event(missing.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_TRUE(event(printerName.data(), 1, 0, 0));
}

// A custom size whose form is missing (deleted, and the user may not add it again) is the
// A4 default.
TEST_F(EntryPoints, SessionOfAPrinterWithoutCustomFormsTakesTheDefaultSizes) {
  UiSession* session = CreateUiSession(printer, nullptr);
  ASSERT_NE(session, nullptr);
  DestroyUiSession(session);
  for (int k = 1; k <= 5; ++k) {
    std::u16string name = u"LUMO Custom " + std::u16string(1, char16_t(u'0' + k));
    ASSERT_TRUE(DeleteFormW(printer, name.data())) << k;
  }
  LumoDenyMachineRegistryWrites(TRUE);
  session = CreateUiSession(printer, nullptr);
  LumoDenyMachineRegistryWrites(FALSE);
  ASSERT_NE(session, nullptr) << "a missing custom form ended the session";
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(session->printerData->customSizeWidth[k], 2100) << k;
    EXPECT_EQ(session->printerData->customSizeLength[k], 2970) << k;
  }
  for (SettingsSnapshot* snapshot : session->snapshots) {
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(std::memcmp(snapshot->devmode, session->devmode, core::kDriverDevmodeSize), 0);
  }
  EXPECT_EQ(std::u16string(session->printerName), printerName);
  DestroyUiSession(session);
}

TEST(DriverMessage, ZeroSizedBufferGetsNothing) {
  WCHAR buffer[4] = {u'#', u'#', u'#', u'#'};
  DWORD needed = 0;
  EXPECT_EQ(FormatDriverMessage(nullptr, buffer, 0, &needed, u"abc%d", 42), 0);
  EXPECT_EQ(needed, 6u);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(FormatDriverMessage(nullptr, buffer, 0, nullptr, u"abc"), 0);
  EXPECT_EQ(buffer[0], u'#');
}

TEST(DriverMessage, DirectivesAndBounds) {
  struct Case {
    DWORD chars;
    bool wantNeeded;
    std::u16string expected;
    int written;
  };
  for (const Case& c : {Case{64, true, u"x=-5 h=FF h=ff u=7 s=ab n=  c=Q %!", 34},
                        Case{8, true, u"x=-5 h=", 7}, Case{8, false, u"x=-5 h=", 7}, Case{1, true, u"", 0}}) {
    std::vector<WCHAR> buffer(c.chars + 1, u'#');
    DWORD needed = 0;
    const int written = FormatDriverMessage(nullptr, buffer.data(), c.chars, c.wantNeeded ? &needed : nullptr,
                                            u"x=%d h=%X h=%x u=%u s=%s n=%s c=%c %%!", -5, 255u, 255u, 7u, u"ab",
                                            static_cast<const WCHAR*>(nullptr), u'Q');
    EXPECT_EQ(written, c.written) << c.chars;
    EXPECT_EQ(std::u16string(buffer.data()), c.expected) << c.chars;
    EXPECT_EQ(buffer[static_cast<std::size_t>(written)], 0) << "the text ends inside the buffer";
    EXPECT_EQ(buffer[c.chars], u'#');
    if (c.wantNeeded) {
      EXPECT_EQ(needed, 34u) << c.chars;  // the blank for null is not counted
    }
  }
}

}  // namespace
}  // namespace lumo::ui::testing
