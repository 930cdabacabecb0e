// The device settings page's own dialogs: user-defined paper (its units, typed texts and
// up-down steps, sizes refused and stored, a failed store told) and font substitution (the
// installed faces beside their printer fonts, a pairing stored, a failed store told), with the
// help file found beside the resource module.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colour_pages.h"
#include "feature_stubs.h"
#include "forms.h"
#include "framework_fixture.h"
#include "lumo/core/model_db.h"
#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"
#include "lumores_ids.h"
#include "model_readers.h"
#include "operator_steps.h"
#include "page_ids.h"
#include "user_paper.h"
#include "win32/comctl.h"
#include "win32/kernel.h"
#include "win32/registry.h"
#include "win32/testing.h"
#include "win32/testing/registry.h"
#include "win32/testing/security.h"
#include "win32/testing/shell.h"
#include "win32/user.h"

namespace lumo::ui::testing {
namespace {

struct ParseCase {
  const char16_t* text;
  int decimals;
  bool parsed;
  DWORD value;
};

class TypedSizes : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TypedSizes, AreDigitsWithAtMostOnePointAndTheUnitsDecimals) {
  const ParseCase c = GetParam();
  DWORD value = 12345;
  EXPECT_EQ(ParseDecimalText(c.text, c.decimals, &value), c.parsed);
  if (c.parsed) {
    EXPECT_EQ(value, c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedSizes,
    ::testing::Values(ParseCase{u"210", 1, true, 2100}, ParseCase{u"210.", 1, true, 2100},
                      ParseCase{u"3.9", 2, true, 390}, ParseCase{u"", 1, true, 0}, ParseCase{u"12.345", 2, false, 0},
                      ParseCase{u"1.2.3", 1, false, 0}, ParseCase{u"1,2", 1, false, 0},
                      ParseCase{u"8a", 1, false, 0}, ParseCase{u"4294967296", 0, false, 0},
                      ParseCase{u"429496729.5", 1, true, 4294967295u}, ParseCase{u"429496729.6", 1, false, 0}));

TEST(UserPaperUnits, ConvertAndShowAsTheDialogDoes) {
  EXPECT_EQ(MicronsToDisplay(kUnitMillimetres, 107950), 1079u) << "an exact half rounds down";
  EXPECT_EQ(MicronsToDisplay(kUnitInches, 210000), 827u);
  EXPECT_EQ(TenthMmToDisplay(kUnitInches, 1000), 394u);
  EXPECT_EQ(DisplayToMicrons(kUnitInches, 394), 100076u);
  EXPECT_EQ(DisplayToMicrons(kUnitMillimetres, 2100), 210000u);
  EXPECT_EQ(FormatDecimal(2100, 1), u"210.0");
  EXPECT_EQ(FormatDecimal(827, 2), u"8.27");
  EXPECT_EQ(FormatDecimal(805, 2), u"8.05");
}

struct StepCase {
  DWORD typed;
  LONG position;
  DWORD shown;
  DWORD expected;
};

class UpDownSteps : public ::testing::TestWithParam<StepCase> {};

// Limits 1000..3050: a step below zero stays at the minimum rather than wrapping round to the
// top of 16 bits (and so to the maximum).
TEST_P(UpDownSteps, StayWithinTheLimits) {
  const StepCase c = GetParam();
  EXPECT_EQ(StepDisplayValue(c.typed, c.position, c.shown, 1000, 3050), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, UpDownSteps,
                         ::testing::Values(StepCase{2000, 2001, 2000, 2001}, StepCase{2000, 1999, 2000, 1999},
                                           StepCase{5, 0, 10, 1000}, StepCase{1000, 999, 1000, 1000},
                                           StepCase{3050, 10000, 0, 3050}, StepCase{65535, 1, 0, 3050}));

class DeviceDialogs : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    LumoSetUserIsAdmin(TRUE);
    const int ok[] = {IDOK, IDOK, IDOK};
    LumoSetMessageBoxAnswers(ok, 3);
  }
  void TearDown() override {
    LumoFailRegistryWrites(LUMO_REGISTRY_NO_FAILURE, 0);
    FrameworkTest::TearDown();
  }
  INT_PTR Run(int templateId, DLGPROC procedure, std::vector<Step> steps) {
    OperatorSteps person(std::move(steps));
    const INT_PTR answer = DialogBoxParamW(module, MAKEINTRESOURCEW(templateId), nullptr, procedure,
                                           reinterpret_cast<LPARAM>(session));
    EXPECT_TRUE(person.done());
    return answer;
  }
  std::u16string MessageText(int index) {
    WCHAR text[512] = {};
    EXPECT_TRUE(LumoGetMessageBox(index, nullptr, 0, text, 512, nullptr, nullptr));
    return text;
  }
  void InstallFonts(const std::vector<std::string>& files) {
    const std::filesystem::path dir = root() / "fonts";
    std::filesystem::create_directories(dir);
    for (const std::string& file : files) {
      std::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/" + file, dir / file);
    }
    ASSERT_TRUE(LumoSetFontDirectory(dir.c_str()));
  }
};

// The first size: a width below the minimum is refused with the range message and the stored
// width shown again; a width of 100.0 mm is taken, and OK writes it as the slot's form and
// hands it to the working PrinterData.
TEST_F(DeviceDialogs, APaperWidthIsRefusedOutOfRangeAndStoredWithinIt) {
  const INT_PTR answer = Run(IDD_USER_PAPER, CustomPaperDialogProc,
                             {Look([](HWND dialog) { EXPECT_EQ(WindowText(GetDlgItem(dialog, 1010)), u"210.0"); }),
                              TypeInto(1010, u"99.9"), Click(1204), Look([](HWND dialog) {
                                EXPECT_EQ(LumoMessageBoxCount(), 1);
                                EXPECT_EQ(WindowText(GetDlgItem(dialog, 1010)), u"210.0");
                              }),
                              TypeInto(1010, u"100.0"), Click(1204), Click(1306)});
  EXPECT_EQ(answer, 1306);
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  const std::u16string range = MessageText(0);
  EXPECT_NE(range.find(u"width"), std::u16string::npos) << std::string(range.begin(), range.end());
  EXPECT_NE(range.find(u"100.0"), std::u16string::npos);
  EXPECT_NE(range.find(u"305.0"), std::u16string::npos);
  EXPECT_EQ(Get(1082), 100000);
  LONG width = 0;
  LONG length = 0;
  ASSERT_TRUE(ReadCustomFormSize(printer, session->state->modelDatabase, 1, &width, &length));
  EXPECT_EQ(width, 1000);
  EXPECT_EQ(length, 2970);
}

// Inches: an A4 width shows as 8.27 and the list's size text cuts to one decimal.
TEST_F(DeviceDialogs, InchesShowTheSizesInHundredths) {
  Run(IDD_USER_PAPER, CustomPaperDialogProc,
      {Click(1612), Look([](HWND dialog) {
         EXPECT_EQ(WindowText(GetDlgItem(dialog, 1010)), u"8.27");
         WCHAR row[128] = {};
         SendDlgItemMessageW(dialog, 1286, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(row));
         EXPECT_NE(std::u16string(row).find(u"\t 8.2x11.6 "), std::u16string::npos);
       }),
       Click(1305)});
  EXPECT_EQ(Get(1092), 0) << "Cancel stores nothing";
}

// Stores that fail are told once at OK; the dialog still closes and the working data has the sizes.
TEST_F(DeviceDialogs, AFailedPaperStoreIsTold) {
  LumoFailRegistryWrites(0, ERROR_CANTWRITE);
  EXPECT_EQ(Run(IDD_USER_PAPER, CustomPaperDialogProc, {Click(1306)}), 1306);
  LumoFailRegistryWrites(LUMO_REGISTRY_NO_FAILURE, 0);
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  EXPECT_NE(MessageText(0).find(u"could not"), std::u16string::npos);
}

// At OK the printer's stored settings cannot be read (their blob is damaged) nor the model's
// defaults built in their place: the names are not stored in a block that was never loaded,
// which would replace every stored setting by zeros (custom size 1 0 mm wide), and the failed
// store is told.
TEST_F(DeviceDialogs, NamesAreStoredOnlyInSettingsThatCouldBeRead) {
  DWORD none = 0;
  std::u16string sizeValue = u"PrinterDataSize";
  ASSERT_EQ(SetPrinterDataW(printer, sizeValue.data(), REG_BINARY, reinterpret_cast<BYTE*>(&none), sizeof none),
            static_cast<DWORD>(ERROR_SUCCESS));
  core::ModelDatabase* database = session->state->modelDatabase;
  EXPECT_EQ(Run(IDD_USER_PAPER, CustomPaperDialogProc,
                {Look([this](HWND) { session->state->modelDatabase = nullptr; }), Click(1306)}),
            1306);
  session->state->modelDatabase = database;
  EXPECT_EQ(LumoMessageBoxCount(), 1);
  core::PrinterData stored{};
  ASSERT_TRUE(core::LoadPrinterData(printer, &stored, database));
  WORD type = 0;
  LONG size = 0;
  ULONG_PTR width = 0;
  ASSERT_EQ(core::GetSetting(1033, nullptr, &stored, &type, &size, &width), core::kSettingOk);
  EXPECT_EQ(width, 2159u) << "the model's default, as for a printer without stored settings";
}

std::u16string ListRow(HWND dialog, int row) {
  WCHAR text[128] = {};
  SendDlgItemMessageW(dialog, 1223, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
  return text;
}

int FaceRow(HWND dialog, const std::u16string& face) {
  return static_cast<int>(SendDlgItemMessageW(dialog, 1223, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>((face + u"\t").c_str())));
}

// The installed faces (with the names the desktop also answers for them) beside their printer
// fonts; a printer font chosen for a face is stored as its pair at OK, and entry 0 removes the
// pair again.
TEST_F(DeviceDialogs, AFontPairingChosenInTheDialogIsStored) {
  ASSERT_NO_FATAL_FAILURE(InstallFonts({"LiberationSans-Regular.ttf", "LiberationSerif-Regular.ttf"}));
  core::ModelDatabase* db = session->state->modelDatabase;
  const WORD fonts = CountModelDbNodes(&db->main, core::kNodeDeviceFont);
  ASSERT_GE(fonts, 2);
  std::u16string chosen;
  int row = -1;
  auto chooseFace = [&](HWND dialog) {
    row = FaceRow(dialog, u"Liberation Sans");
    EXPECT_EQ(ListRow(dialog, row), u"Liberation Sans\tDo not substitute");
    return LumoChooseRow(GetDlgItem(dialog, 1223), row);
  };
  Run(IDD_FONT_SUBSTITUTION, FontSubstDialogProc,
      {Look([&](HWND dialog) {
         EXPECT_EQ(ListRow(dialog, FaceRow(dialog, u"Arial")), u"Arial\tUnivers") << "the model's pairing";
         EXPECT_EQ(SendDlgItemMessageW(dialog, 1268, CB_GETCOUNT, 0, 0), fonts + 1);
         WCHAR text[64] = {};
         SendDlgItemMessageW(dialog, 1268, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
         chosen = text;
       }),
       chooseFace, ChooseRow(1268, 2),
       Look([&](HWND dialog) { EXPECT_EQ(ListRow(dialog, row), u"Liberation Sans\t" + chosen); }), Click(1307)});
  WCHAR* table = core::LoadFontSubstitutionTable(printer, 0);
  ASSERT_NE(table, nullptr);
  const WCHAR* pair = core::FindSubstituteFont(table, u"Liberation Sans");
  EXPECT_EQ(pair != nullptr ? std::u16string(pair) : u"", chosen);
  EXPECT_NE(core::FindSubstituteFont(table, u"Arial"), nullptr) << "the other pairs stay";
  core::TrackedFree(table);

  Run(IDD_FONT_SUBSTITUTION, FontSubstDialogProc,
      {[&](HWND dialog) { return LumoChooseRow(GetDlgItem(dialog, 1223), FaceRow(dialog, u"Liberation Sans")); },
       ChooseRow(1268, 0), Click(1307)});
  table = core::LoadFontSubstitutionTable(printer, 0);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(core::FindSubstituteFont(table, u"Liberation Sans"), nullptr);
  core::TrackedFree(table);
  EXPECT_EQ(LumoMessageBoxCount(), 0);
}

TEST_F(DeviceDialogs, AFailedFontTableStoreIsTold) {
  ASSERT_NO_FATAL_FAILURE(InstallFonts({"LiberationSans-Regular.ttf"}));
  LumoFailRegistryWrites(0, ERROR_CANTWRITE);
  EXPECT_EQ(Run(IDD_FONT_SUBSTITUTION, FontSubstDialogProc, {ChooseRow(1268, 1), Click(1307)}), 1307);
  LumoFailRegistryWrites(LUMO_REGISTRY_NO_FAILURE, 0);
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  EXPECT_NE(MessageText(0).find(u"font substitution"), std::u16string::npos);
}

// Help opens the configured help file's name beside the resource module; a name that would make
// the path longer than a path buffer opens no help.
TEST_F(DeviceDialogs, HelpIsTheConfiguredFileBesideTheResourceModule) {
  SetDriverKeyText(u"Help File", u"LUMO.HLP");
  Run(IDD_USER_PAPER, CustomPaperDialogProc, {Click(1332), Click(1305)});
  ASSERT_EQ(LumoHelpCallCount(), 1);
  LumoHelpCall call{};
  ASSERT_TRUE(LumoGetHelpCall(0, &call));
  const std::u16string file = call.helpFile;
  EXPECT_TRUE(file.ends_with(u"\\LUMO.HLP")) << std::string(file.begin(), file.end());
  EXPECT_EQ(call.data, 17800u);

  LumoClearHelpCalls();
  SetDriverKeyText(u"Help File", std::u16string(250, u'H') + u".HLP");
  Run(IDD_USER_PAPER, CustomPaperDialogProc, {Click(1332), Click(1305)});
  EXPECT_EQ(LumoHelpCallCount(), 0);
}

}  // namespace
}  // namespace lumo::ui::testing
