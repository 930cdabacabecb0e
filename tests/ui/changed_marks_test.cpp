// Changed-from-default marks on the real sheets, through the operator: the ring round a button
// appears when a setting behind it differs from the model's default and goes when it is set
// back, and the button's tooltip, shown by the pointer resting on it, lists what changed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "changed_marks.h"
#include "forms.h"
#include "lumo/core/model_db.h"
#include "lumo/core/setting_table.h"
#include "lumo/core/spooler_data.h"
#include "lumores_ids.h"
#include "page_framework.h"
#include "page_ids.h"
#include "sheet_person.h"
#include "win32/comctl.h"
#include "win32/spooler.h"
#include "win32/testing.h"
#include "win32/testing/common_controls.h"
#include "win32/testing/pictures.h"
#include "win32/user.h"

namespace lumo::ui::testing {
namespace {

constexpr int kSetupTab = 0;
constexpr int kColourTab = 2;
constexpr int kDeviceSettingsTab = 0;

constexpr WORD kColorMode = 275;
constexpr WORD kAdjustPerClass = 330;

// The pixel of the ring just left of the button, halfway down, as the page shows it.
COLORREF RingPixel(HWND page, int buttonId) {
  RECT pageRect{};
  RECT button{};
  GetWindowRect(page, &pageRect);
  GetWindowRect(GetDlgItem(page, buttonId), &button);
  int width = 0;
  int height = 0;
  LumoWindowPicture(page, &width, &height, nullptr, 0);
  std::vector<DWORD> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (!LumoWindowPicture(page, &width, &height, pixels.data(), static_cast<int>(pixels.size()))) return 0xFFFFFFFF;
  const int x = button.left - pageRect.left - 1;
  const int y = (button.top + button.bottom) / 2 - pageRect.top;
  const DWORD rgb = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

bool Marked(HWND sheet, int buttonId) { return RingPixel(Page(sheet), buttonId) == kChangedMarkColour; }

// The text of the tooltip that shows now; empty when none shows.
std::u16string ShownTip() {
  std::u16string shown;
  EnumWindows(
      [](HWND window, LPARAM found) -> BOOL {
        WCHAR name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::u16string(name) != TOOLTIPS_CLASSW || !IsWindowVisible(window)) return TRUE;
        WCHAR text[256] = {};
        GetWindowTextW(window, text, 256);
        *reinterpret_cast<std::u16string*>(found) = text;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown;
}

class ChangedMarks : public SheetJobTest {
 protected:
  void SetUp() override {
    SheetJobTest::SetUp();
    // The tip waits for its delay on the platform clock, which the pointer's rest moves on.
    LumoFixClock(1700000000000);
  }
};

// The pointer comes from elsewhere to rest on a button; the tip the next messages show is looked
// at in the next step.
Person& HoverOver(Person& person, int control) {
  return person
      .Then([](HWND) {
        // A moment away from the tools first, in which a tooltip notices that the pointer left.
        LumoAdvanceClock(1000);
        return TRUE;
      })
      .Then([control](HWND sheet) { return LumoHover(Control(sheet, control)) != FALSE; });
}

TEST_F(ChangedMarks, TheLayoutButtonIsMarkedWhileTheLayoutDiffersFromTheDefault) {
  const int answers[] = {IDOK, IDOK};
  LumoSetMessageBoxAnswers(answers, 2);
  std::u16string bookletTip;
  Person person;
  person.Tab(kSetupTab).See([](HWND sheet) { EXPECT_FALSE(Marked(sheet, IDC_LAYOUT_BUTTON)); });
  HoverOver(person, IDC_LAYOUT_BUTTON).See([](HWND) { EXPECT_EQ(ShownTip(), u"") << "nothing differs"; });
  person.Click(IDC_LAYOUT_BUTTON).Click(IDC_LAYOUT_BOOKLET).Click(IDC_DIALOG_OK).See([](HWND sheet) {
    EXPECT_TRUE(Marked(sheet, IDC_LAYOUT_BUTTON));
    EXPECT_FALSE(Marked(sheet, IDC_PRINT_POSITION_BUTTON)) << "only the layout differs";
  });
  HoverOver(person, IDC_LAYOUT_BUTTON).See([&](HWND) { bookletTip = ShownTip(); });
  person.Click(IDC_LAYOUT_BUTTON).Click(IDC_LAYOUT_NORMAL).Click(IDC_DIALOG_OK).See([](HWND sheet) {
    EXPECT_FALSE(Marked(sheet, IDC_LAYOUT_BUTTON));
  });
  HoverOver(person, IDC_LAYOUT_BUTTON).See([](HWND) { EXPECT_EQ(ShownTip(), u""); }).Press(IDCANCEL);
  EXPECT_EQ(DocumentSheet(), IDCANCEL);
  EXPECT_TRUE(person.done());
  // The layout's name, then each booklet setting's value in brackets, cut to the tip's room.
  EXPECT_EQ(bookletTip.substr(0, 9), u"Booklet (") << std::string(bookletTip.begin(), bookletTip.end());
  EXPECT_LE(bookletTip.size(), static_cast<std::size_t>(kChangedTipChars));
}

struct AdjustmentCase {
  const char* name;
  WORD colorMode;
  WORD perClass;
  WORD setting;
  SHORT value;
  UINT header;          // the tip's class header string, 0 for none
  const char16_t* tip;  // what the colour adjustment button's tip says after it; empty for no tip
};

void PrintTo(const AdjustmentCase& c, std::ostream* os) { *os << c.name; }

class AdjustmentMarks : public ChangedMarks, public ::testing::WithParamInterface<AdjustmentCase> {};

// A per-class value counts only in colour with per-class values on, and is named under its
// class's header; a common value only without per-class values.
TEST_P(AdjustmentMarks, CountOnlyWhereTheyActOnThePrint) {
  const AdjustmentCase& c = GetParam();
  LoadDefaultDevmode();
  Set(kColorMode, c.colorMode);
  Set(kAdjustPerClass, c.perClass);
  Set(c.setting, static_cast<DWORD>(static_cast<WORD>(c.value)));
  const bool shows = c.tip[0] != 0;
  std::u16string header;
  Person person;
  person.Tab(kColourTab).See([&](HWND sheet) {
    EXPECT_EQ(Marked(sheet, IDC_ADJUSTMENT_BUTTON), shows);
    EXPECT_EQ(SettingDiffersFromDefault(Page(sheet), c.setting), shows ? kSettingChanged : kSettingUnchanged);
    WCHAR text[64] = {};
    if (c.header != 0) LoadStringW(GetUiResourceModule(Page(sheet)), c.header, text, 64);
    header = text;
  });
  HoverOver(person, IDC_ADJUSTMENT_BUTTON).See([&](HWND) { EXPECT_EQ(ShownTip(), header + std::u16string(c.tip)); }).Press(IDCANCEL);
  EXPECT_EQ(DocumentSheet(), IDCANCEL);
  EXPECT_TRUE(person.done());
}

INSTANTIATE_TEST_SUITE_P(
    Classes, AdjustmentMarks,
    ::testing::Values(AdjustmentCase{"GrayscaleSaturation", 1, 1, 286, 10, 0, u""},
                      AdjustmentCase{"ClassTwoSaturation", 2, 1, 286, 10, 1680, u" (Saturation10)"},
                      AdjustmentCase{"ClassThreeRedShift", 2, 1, 386, -7, 1681, u" (Red shift-7)"},
                      AdjustmentCase{"PerClassValueWithCommonValues", 2, 0, 286, 10, 0, u""},
                      AdjustmentCase{"CommonBrightness", 2, 0, 284, -5, 0, u"Brightness (-5)"},
                      AdjustmentCase{"CommonBrightnessWithPerClassValues", 2, 1, 284, -5, 0, u""}),
    [](const auto& info) { return std::string(info.param.name); });

// The class headers name the class the values belong to: 281 is the text's brightness, 282 the
// graphics'.
TEST_F(ChangedMarks, PerClassValuesAreHeadedByTheirClass) {
  LoadDefaultDevmode();
  Set(kColorMode, 2);
  Set(kAdjustPerClass, 1);
  SetAll({{281, 5}, {282, 6}});
  Person person;
  HoverOver(person.Tab(kColourTab), IDC_ADJUSTMENT_BUTTON)
      .See([&](HWND) { EXPECT_EQ(ShownTip(), u"Text (Brightness5)Graphics (Brightness6)"); })
      .Press(IDCANCEL);
  EXPECT_EQ(DocumentSheet(), IDCANCEL);
  EXPECT_TRUE(person.done());
}

// Every common adjustment changed: the tip names them in the button's order and is cut to its
// room.
TEST_F(ChangedMarks, ALongTipIsCutToItsRoom) {
  LoadDefaultDevmode();
  Set(kColorMode, 2);
  Set(kAdjustPerClass, 0);
  SetAll({{284, static_cast<WORD>(-5)}, {288, 10}, {292, 20}, {387, 30}, {391, 40}, {395, 50}});
  Person person;
  person.Tab(kColourTab);
  HoverOver(person, IDC_ADJUSTMENT_BUTTON)
      .See([](HWND) {
        EXPECT_EQ(ShownTip(), u"Brightness (-5)Saturation (10)Contrast (20)Red shift (30)Green shift (40)Blue s");
      })
      .Press(IDCANCEL);
  EXPECT_EQ(DocumentSheet(), IDCANCEL);
  EXPECT_TRUE(person.done());
}

// The spooler forms of the five custom sizes set to the model's default size (0.1 mm), with custom
// size 2's width made `width2` when it is not 0.
void SetCustomForms(HANDLE printer, core::ModelDatabase* database, LONG width2) {
  for (int slot = 1; slot <= 5; ++slot) {
    WORD type = 0;
    LONG size = 0;
    core::SettingValue width = 0;
    core::SettingValue length = 0;
    ASSERT_EQ(core::GetSettingDefaultById(database, static_cast<WORD>(1032 + slot), &type, &size, &width), 1);
    ASSERT_EQ(core::GetSettingDefaultById(database, static_cast<WORD>(1037 + slot), &type, &size, &length), 1);
    const LONG cx = (slot == 2 && width2 != 0 ? width2 : static_cast<LONG>(width)) * 100;
    const LONG cy = static_cast<LONG>(length) * 100;
    std::u16string name = core::GetCustomPaperName(&database->main, &database->linked, slot);
    FORM_INFO_1W form{0, name.data(), {cx, cy}, {0, 0, cx, cy}};
    ASSERT_TRUE(SetCustomForm(printer, name.c_str(), 1, &form, database)) << slot;
  }
}

// A custom size whose spooler form was resized outside the driver differs from its default,
// although the printer's stored settings did not change.
TEST_F(ChangedMarks, AResizedCustomFormMarksTheUserPaperButton) {
  auto deviceSheetShows = [&](bool marked) {
    Person person;
    person.Tab(kDeviceSettingsTab)
        .See([marked](HWND sheet) { EXPECT_EQ(Marked(sheet, IDC_USER_PAPER_BUTTON), marked); })
        .Press(IDCANCEL);
    PrinterPropertiesW(nullptr, printer);
    EXPECT_TRUE(person.done());
  };
  core::ModelDatabase* database = OpenPrinterModel();
  ASSERT_NE(database, nullptr);
  SetCustomForms(printer, database, 0);
  deviceSheetShows(false);
  SetCustomForms(printer, database, 1500);
  deviceSheetShows(true);
  core::CloseAllocatedModelDatabase(database);
}

}  // namespace
}  // namespace lumo::ui::testing
