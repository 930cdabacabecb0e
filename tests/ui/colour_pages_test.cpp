// The colour balance and colour correction pages of the nested colour sheet: the balance level
// arithmetic, and through the operator, a balance step that reaches the printed job and a
// stored profile that no longer exists, cleared with one warning.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colour_pages.h"
#include "lumo/core/settings.h"
#include "lumores_ids.h"
#include "print_job_fixture.h"
#include "sample_printer.h"
#include "sheet_person.h"
#include "win32/comctl.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing/user.h"
#include "win32/user.h"

namespace lumo::ui::testing {
namespace {

struct LevelCase {
  int level;
  int step;
  int expected;
};

class BalanceSteps : public ::testing::TestWithParam<LevelCase> {};

// A range without a level stepped down gives the lowest level, not one below it.
TEST_P(BalanceSteps, StayWithinOneToSeven) {
  const LevelCase c = GetParam();
  EXPECT_EQ(StepBalanceLevel(c.level, c.step), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, BalanceSteps,
                         ::testing::Values(LevelCase{0, -1, 1}, LevelCase{0, 1, 1}, LevelCase{1, -1, 1},
                                           LevelCase{4, 1, 5}, LevelCase{4, -1, 3}, LevelCase{7, 1, 7}));

TEST(BalanceWords, LevelsAreOneHotBitsOfEachRangesByte) {
  EXPECT_EQ(BalanceLevelBit(4, 0) | BalanceLevelBit(4, 1) | BalanceLevelBit(4, 2), 0x80808u);
  EXPECT_EQ(BalanceLevelBit(7, 2), 0x400000u);
  EXPECT_EQ(BalanceLevelBit(0, 0), 0u);
  EXPECT_EQ(BalanceLevelBit(8, 0), 0u);
  EXPECT_EQ(BalanceLevelBit(1, 3), 0u);
  EXPECT_EQ(GetBalanceLevel(0x80808, 1), 4);
  EXPECT_EQ(GetBalanceLevel(0x000C00, 1), 3) << "the lowest set bit counts";
  EXPECT_EQ(GetBalanceLevel(0x000080, 0), 0) << "bit 7 is no level";
}

constexpr int kColourTab = 2;
constexpr WORD kColorMode = 275;
constexpr WORD kBalanceOn = 295;
constexpr WORD kCyanLow = 296;
constexpr WORD kCyanMiddle = 297;
constexpr WORD kMatchingSource = 308;
constexpr WORD kFirstProfileUsed = 311;
constexpr WORD kFirstProfile = 315;

// A look at the current page of a sheet.
Step LookAtPage(std::function<void(HWND page)> look) {
  return Look([look](HWND sheet) { look(CurrentPage(sheet)); });
}

class ColourPages : public SheetJobTest {
 protected:
  std::string PrintedHeader() {
    EXPECT_TRUE(PrintBlankPages(1));
    const std::vector<std::uint8_t> bytes = PortBytes();
    const std::string text(bytes.begin(), bytes.end());
    return text.substr(0, text.find("ENTER LANGUAGE"));
  }
};

// Balance on, cyan shown, its low range a line up: the page's controls follow, the sheet hands
// back cyan's low level one higher and the job's header asks the printer for it.
TEST_F(ColourPages, ABalanceStepOnThePageReachesTheJob) {
  Set(kColorMode, 2);
  const std::string before = PrintedHeader();
  EXPECT_EQ(before.find("@AJCL="), std::string::npos) << "balance is off by default";
  const int low = GetBalanceLevel(Get(kCyanLow), 0);
  const int middle = GetBalanceLevel(Get(kCyanMiddle), 1);
  ASSERT_TRUE(low >= 1 && low < 7);

  OperatorSteps person({ChooseTab(kColourTab), Click(IDC_BALANCE_BUTTON), LookAtPage([](HWND page) {
                  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1257))) << "the bars wait for balance";
                }),
                Click(1227), LookAtPage([](HWND page) {
                  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1257)));
                  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1228)));
                }),
                ChooseRow(1228, 1),
                [](HWND sheet) {
                  return LumoDrag(Control(sheet, 1257), POINT{3, 3}, POINT{3, 3});  // the up arrow
                },
                PressOk(), PressOk()});
  ASSERT_EQ(DocumentSheet(), IDOK);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(Get(kBalanceOn), 1);
  EXPECT_EQ(static_cast<DWORD>(Get(kCyanLow)), BalanceLevelBit(low + 1, 0));
  EXPECT_EQ(static_cast<DWORD>(Get(kCyanMiddle)), BalanceLevelBit(middle, 1));

  // The header counts levels from 0.
  const std::string after = PrintedHeader();
  EXPECT_NE(after.find("@AJCL=" + std::to_string(low)), std::string::npos) << after;
  EXPECT_NE(after.find("@AJCM=" + std::to_string(middle - 1)), std::string::npos) << after;
}

// A stored first profile whose file is gone, shown while profiles are chosen: cleared, one
// warning naming its path, and the combo back at its first entry.
TEST_F(ColourPages, AFirstProfileThatIsGoneIsClearedWithOneWarning) {
  Set(kMatchingSource, 2);
  Set(kFirstProfileUsed, 1);
  const std::u16string gone = u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\gone.icm";
  const WCHAR* text = gone.c_str();
  ASSERT_EQ(core::SetSetting(kFirstProfile, Devmode(), nullptr, core::kSettingText,
                             static_cast<LONG>((gone.size() + 1) * sizeof(WCHAR)), &text),
            core::kSettingOk);
  const int answers[] = {IDOK};
  LumoSetMessageBoxAnswers(answers, 1);
  OperatorSteps person({ChooseTab(kColourTab), Click(IDC_MATCHING_BUTTON), LookAtPage([](HWND page) {
                  EXPECT_EQ(SendDlgItemMessageW(page, 1081, CB_GETCURSEL, 0, 0), 0);
                  EXPECT_EQ(SendDlgItemMessageW(page, 1081, CB_GETCOUNT, 0, 0), 1);
                  EXPECT_EQ(IsDlgButtonChecked(page, 1192), static_cast<UINT>(BST_CHECKED));
                }),
                PressOk(), PressOk()});
  ASSERT_EQ(DocumentSheet(), IDOK);
  EXPECT_TRUE(person.done());
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  WCHAR message[512] = {};
  UINT style = 0;
  ASSERT_TRUE(LumoGetMessageBox(0, nullptr, 0, message, 512, &style, nullptr));
  EXPECT_NE(std::u16string(message).find(gone), std::u16string::npos);
  EXPECT_EQ(style & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_EQ(Get(kFirstProfileUsed), 0);
}

}  // namespace
}  // namespace lumo::ui::testing
