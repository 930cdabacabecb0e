// Pictures of the setup page as the document sheet shows it over a job's layout settings (pages
// per sheet, booklet, poster, orientation): the page's layout illustration follows each, and
// each picture is compared with a reviewed golden (LUMO_UPDATE_GOLDEN=1 takes new ones).
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lumores_ids.h"
#include "picture_fixture.h"
#include "picture_golden.h"
#include "sheet_person.h"
#include "win32/testing.h"

namespace lumo::ui::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kLiberation = "/usr/share/fonts/truetype/liberation2";

struct LayoutCase {
  const char* name;
  std::vector<std::pair<WORD, DWORD>> settings;
};

// Settings 7 (orientation), 263 (pages per sheet), 341 (layout mode), 416 (poster size).
const LayoutCase kLayouts[] = {
    {"two-up", {{263, 2}}},
    {"four-up", {{263, 3}}},
    {"booklet", {{341, 4}}},
    {"poster", {{341, 3}, {416, 2}}},
    {"landscape", {{7, 2}}},
};

class LayoutSheetPictures : public SheetJobTest {
 protected:
  void SetUp() override {
    SheetJobTest::SetUp();
    ASSERT_TRUE(lumo::testing::InstallFontCatalogue(
        root(), {kLiberation / "LiberationSans-Regular.ttf", kLiberation / "LiberationSans-Bold.ttf"}));
  }

  // The setup page over the job's settings: its picture is written to `file`, and the layout
  // illustration's pixels are returned.
  Pixels ShowSetupPage(const fs::path& file) {
    Pixels illustration;
    Person person;
    person
        .See([&](HWND sheet) {
          EXPECT_TRUE(LumoSaveWindowPicture(sheet, file.c_str()));
          HWND picture = Control(sheet, IDC_SHEET_PICTURE);
          EXPECT_NE(picture, nullptr);
          if (picture != nullptr) illustration = WindowPixels(picture);
        })
        .Press(IDCANCEL);
    DocumentSheet();
    EXPECT_TRUE(person.done());
    return illustration;
  }
};

TEST_F(LayoutSheetPictures, TheSetupPagesIllustrationFollowsTheLayout) {
  const fs::path folder = fs::path(LUMO_PICTURES_DIR) / "layouts";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<BYTE> defaults = devmode;
  const Pixels plain = ShowSetupPage(folder / "plain.png");
  ASSERT_GT(plain.width, 0);
  std::vector<std::pair<std::string, Pixels>> seen{{"plain", plain}};
  for (const LayoutCase& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    devmode = defaults;
    for (const auto& [id, value] : layout.settings) Set(id, value);
    const std::string name = std::string("document-setup-layout-") + layout.name + ".png";
    const Pixels shown = ShowSetupPage(folder / name);
    // Every layout draws an illustration of its own.
    for (const auto& [other, pixels] : seen) EXPECT_NE(shown.at, pixels.at) << "looks like " << other;
    seen.emplace_back(layout.name, shown);
    lumo::testing::ExpectGoldenPng(folder / name, fs::path(LUMO_GOLDEN_DIR) / name);
  }
}

}  // namespace
}  // namespace lumo::ui::testing
