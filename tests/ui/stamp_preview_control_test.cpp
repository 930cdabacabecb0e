// The stamp page's preview control: the printable page it takes from the sheet's settings and
// the page rectangle it fits into the control, also for settings and controls that give no
// scale.
#include <string>

#include <gtest/gtest.h>

#include "lumo/core/settings.h"
#include "page_framework.h"
#include "page_ids.h"
#include "sheet_person.h"
#include "stamp_preview_control.h"

namespace lumo::ui::testing {
namespace {

constexpr WORD kResolutionPair = 14;

struct FitCase {
  const char* name;
  RECT control;
  int width, height;
  RECT page;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitStampPageRectTest : public ::testing::TestWithParam<FitCase> {};

// The page keeps its proportions inside the control less two pixels each side; an extent of no
// size, or a control too small to hold anything, leaves the inset rectangle as it is.
TEST_P(FitStampPageRectTest, ThePageIsFittedAndCentred) {
  const FitCase& c = GetParam();
  const RECT page = FitStampPageRect(c.control, c.width, c.height);
  EXPECT_EQ(page.left, c.page.left);
  EXPECT_EQ(page.top, c.page.top);
  EXPECT_EQ(page.right, c.page.right);
  EXPECT_EQ(page.bottom, c.page.bottom);
}

// A4 at 600 dpi less 8 mm is 4772 x 6827 pixels: in a 200 x 200 control the page is 196 high and
// (196 x 4772 + 3413) / 6827 = 137 wide, centred at 2 + (196 - 137) / 2 = 31.
INSTANTIATE_TEST_SUITE_P(Cases, FitStampPageRectTest,
                         ::testing::Values(FitCase{"Portrait", {0, 0, 200, 200}, 4772, 6827, {31, 2, 168, 198}},
                                           FitCase{"Landscape", {0, 0, 200, 200}, 6827, 4772, {2, 31, 198, 168}},
                                           FitCase{"NoExtent", {0, 0, 200, 200}, 0, 0, {2, 2, 198, 198}},
                                           FitCase{"NoWidth", {0, 0, 200, 200}, 0, 6827, {2, 2, 198, 198}},
                                           FitCase{"NoHeight", {0, 0, 200, 200}, 4772, 0, {2, 2, 198, 198}},
                                           FitCase{"ControlOfThreePixels", {0, 0, 3, 3}, 4772, 6827, {2, 2, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

class StampPreviewControlTest : public SheetJobTest {};

// The extent of the stamp page's working settings: A4 at 600 x 600 dpi is 4772 x 6827 pixels; a
// resolution of no vertical dots gives no extent rather than a page of no height.
TEST_F(StampPreviewControlTest, ThePageComesFromTheSheetsSettings) {
  SetAll({{8, 9}, {7, 1}});
  StampPageExtent portrait{}, noDots{};
  bool found = false, foundWithoutDots = true;
  Person person;
  person.TabNamed(u"Stamp")
      .See([&](HWND sheet) {
        HWND page = Page(sheet);
        found = GetStampPageExtent(page, &portrait);
        DEVMODEW* working = nullptr;
        core::PrinterData* printerData = nullptr;
        ASSERT_TRUE(GetDialogSettings(page, &working, &printerData));
        WORD type = 0;
        LONG size = 0;
        ULONG_PTR pair = 0;
        ASSERT_EQ(core::GetSetting(kResolutionPair, working, printerData, &type, &size, &pair), core::kSettingOk);
        const DWORD kept = static_cast<DWORD>(pair), horizontalOnly = 600u << 16;
        ASSERT_EQ(core::SetSetting(kResolutionPair, working, printerData, type, size, &horizontalOnly),
                  core::kSettingOk);
        foundWithoutDots = GetStampPageExtent(page, &noDots);
        ASSERT_EQ(core::SetSetting(kResolutionPair, working, printerData, type, size, &kept), core::kSettingOk);
      })
      .Press(IDCANCEL);
  EXPECT_EQ(DocumentSheet(), IDCANCEL);
  EXPECT_TRUE(person.done());
  ASSERT_TRUE(found);
  EXPECT_EQ(portrait.width, 4772);
  EXPECT_EQ(portrait.height, 6827);
  EXPECT_EQ(portrait.horizontalDpi, 600);
  EXPECT_EQ(portrait.verticalDpi, 600);
  EXPECT_FALSE(foundWithoutDots) << noDots.width << " x " << noDots.height;
}

}  // namespace
}  // namespace lumo::ui::testing
