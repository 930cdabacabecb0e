// The stamp page of the document sheet, driven through the operator as a person would: a stored
// stamp chosen, deleted and brought back by restoring the presets, the list kept in the store
// when the sheet is applied; a stamp typed, dragged on the preview and printed; and its size
// shown and typed in points, as lumoprint then prints it.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/model_db.h"
#include "lumo/core/setting_table.h"
#include "lumo/core/settings.h"
#include "lumo/core/spooler_data.h"
#include "lumores_ids.h"
#include "page_ids.h"
#include "job_stream_check.h"
#include "painted_paths.h"
#include "program_run.h"
#include "sheet_person.h"
#include "stamp_store.h"
#include "win32/kernel.h"

namespace lumo::ui::testing {
namespace {

constexpr char16_t kStampTab[] = u"Stamp";
constexpr int kOwnStampLine = 1;
constexpr int kFirstStoredLine = 2;

std::u16string Digits(long value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string EditText(HWND window, int control) {
  WCHAR text[128] = {};
  GetWindowTextW(Control(window, control), text, 128);
  return text;
}

class StampPageTest : public SheetJobTest {
 protected:
  void SetUp() override {
    SheetJobTest::SetUp();
    if (HasFatalFailure()) return;
    resources_ = LoadLibraryW((DriverDirectory() + u"3\\LUMORES.DLL").c_str());
    ASSERT_NE(resources_, nullptr);
    ASSERT_TRUE(GetStampKeyPath(resources_, Devmode(), &keyPath_));
  }
  void TearDown() override {
    if (resources_ != nullptr) FreeLibrary(resources_);
    SheetJobTest::TearDown();
  }

  static std::u16string DriverDirectory() {
    WCHAR directory[MAX_PATH] = {};
    DWORD needed = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed);
    return std::u16string(directory) + u"\\";
  }

  void SetText(WORD id, const std::u16string& text) {
    const WCHAR* address = text.c_str();
    ASSERT_EQ(core::SetSetting(id, Devmode(), nullptr, core::kSettingText, static_cast<LONG>(2 * text.size() + 2),
                               &address),
              core::kSettingOk);
  }

  std::u16string GetText(WORD id) {
    WORD type = 0;
    LONG size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(core::GetSetting(id, Devmode(), nullptr, &type, &size, &value), core::kSettingOk);
    return value != 0 ? std::u16string(reinterpret_cast<const WCHAR*>(value)) : u"";
  }

  std::vector<std::u16string> StoredTexts() {
    std::vector<std::u16string> texts;
    for (const StampRecord& r : LoadStampList(resources_, keyPath_).records) texts.emplace_back(StampText(r.fields));
    return texts;
  }

  // The offsets a person sets on this page are ranges of the model (0.1 mm to 300 mm).
  bool ModelGivesStampRanges() {
    core::ModelDatabase* database = core::OpenModelDatabase(printer);
    if (database == nullptr) return false;
    BYTE kind = 0;
    WORD count = 0;
    const BOOL listed = core::OpenChoiceList(database, 364, &kind, &count, nullptr, nullptr, nullptr);
    core::CloseAllocatedModelDatabase(database);
    return listed && kind == core::kChoiceRange;
  }

  // The job's DEVMODE becomes the printer's default, as the printing preferences store it.
  void StoreAsPrinterDefault() {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(needed >= sizeof(PRINTER_INFO_2W) && GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pDevMode = Devmode();
    ASSERT_TRUE(SetPrinterW(printer, 2, buffer.data(), 0)) << GetLastError();
  }

  // The user's own stamp as an earlier session left it: centred, upright, regular, in a square
  // frame, at `tenths` of a point.
  void OwnStampOfSize(DWORD tenths) {
    ASSERT_NO_FATAL_FAILURE(SetText(372, u"SIZE"));
    ASSERT_NO_FATAL_FAILURE(SetText(374, u"Arial"));
    SetAll({{366, kOwnStampLine}, {375, tenths}, {376, 0}, {377, 0}, {378, 0}, {379, 0}, {380, 0x0000FF}, {381, 1},
            {405, 0}, {356, 2}, {383, 0}});
  }

  HMODULE resources_ = nullptr;
  std::u16string keyPath_;
};

std::u16string SpinShows(HWND window, int control) {
  return Digits(static_cast<long>(SendMessageW(Control(window, control), UDM_GETPOS32, 0, 0)));
}

// The page's list: the model's stamp, the user's own, then the stored ones; choosing a stored
// one shows it, deleting it takes it out of the list, and OK writes the list into the store.
TEST_F(StampPageTest, AStoredStampChosenAndDeletedLeavesTheStore) {
  std::u16string chosen;
  Person person;
  person.TabNamed(kStampTab)
      .Row(IDC_STAMP_LIST, kFirstStoredLine)
      .See([&](HWND sheet) {
        HWND list = Control(sheet, IDC_STAMP_LIST);
        EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 22) << "two lines and the twenty presets";
        WCHAR line[80] = {};
        SendMessageW(list, LB_GETTEXT, kFirstStoredLine, reinterpret_cast<LPARAM>(line));
        chosen = line;
        EXPECT_EQ(EditText(sheet, IDC_STAMP_TEXT), chosen);
        EXPECT_TRUE(IsWindowEnabled(Control(sheet, IDC_STAMP_DELETE)));
      })
      .Click(IDC_STAMP_DELETE)
      .See([&](HWND sheet) {
        HWND list = Control(sheet, IDC_STAMP_LIST);
        EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 21);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), kOwnStampLine) << "the user's own stamp is next";
        EXPECT_FALSE(IsWindowEnabled(Control(sheet, IDC_STAMP_DELETE)));
      })
      .Press(IDOK);
  ASSERT_EQ(DocumentSheet(), IDOK);
  EXPECT_TRUE(person.done());
  ASSERT_FALSE(chosen.empty());
  const std::vector<std::u16string> stored = StoredTexts();
  EXPECT_EQ(stored.size(), 19u);
  EXPECT_EQ(std::find(stored.begin(), stored.end(), chosen), stored.end());
}

// Cancel leaves the store as it was; restoring the defaults brings a deleted preset back.
TEST_F(StampPageTest, RestoringTheDefaultsBringsADeletedPresetBack) {
  Person cancelled;
  cancelled.TabNamed(kStampTab).Row(IDC_STAMP_LIST, kFirstStoredLine).Click(IDC_STAMP_DELETE).Press(IDCANCEL);
  EXPECT_EQ(DocumentSheet(), IDCANCEL);
  EXPECT_EQ(StoredTexts().size(), 20u);

  Person person;
  person.TabNamed(kStampTab)
      .Row(IDC_STAMP_LIST, kFirstStoredLine)
      .Click(IDC_STAMP_DELETE)
      .Click(IDC_RESTORE_DEFAULTS)
      .See([](HWND sheet) { EXPECT_EQ(SendMessageW(Control(sheet, IDC_STAMP_LIST), LB_GETCOUNT, 0, 0), 22); })
      .Press(IDOK);
  ASSERT_EQ(DocumentSheet(), IDOK);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(StoredTexts().size(), 20u);
}

// A person types a stamp text, drags the stamp on the preview up and to the right, and presses
// OK: the job prints the text moved by the offsets the drop gave.
TEST_F(StampPageTest, ATypedStampDraggedOnThePreviewPrintsWhereItWasDropped) {
  if (!ModelGivesStampRanges()) GTEST_SKIP() << "the sample model gives the stamp offsets no range yet";
  // The user's own stamp as an earlier session left it: 48 points, red, upright, no text; A4 paper.
  ASSERT_NO_FATAL_FAILURE(SetText(374, u"Arial"));
  SetAll({{8, 9}, {366, kOwnStampLine}, {375, 480}, {376, 0}, {377, 0}, {378, 0}, {379, 0}, {380, 0x0000FF}, {381, 0},
          {405, 0}, {356, 0}, {383, 0}});
  constexpr LONG kRight = 40, kUp = 30;
  RECT client{};
  Person person;
  person.TabNamed(kStampTab)
      .Type(IDC_STAMP_TEXT, u"MOVED")
      .Then([](HWND) { return LumoPressKey(VK_TAB) != FALSE; })
      .Drag(IDC_STAMP_PREVIEW,
            [&](HWND preview) {
              GetClientRect(preview, &client);
              const POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
              return std::pair{centre, POINT{centre.x + kRight, centre.y - kUp}};
            })
      .See([](HWND sheet) {
        EXPECT_NE(EditText(sheet, IDC_STAMP_X), u"0.0");
        EXPECT_NE(EditText(sheet, IDC_STAMP_Y), u"0.0");
      })
      .Press(IDOK);
  ASSERT_EQ(DocumentSheet(), IDOK);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(GetText(358), u"MOVED");
  // The page of the preview: A4 less 8 mm (2020 x 2890 tenths of a millimetre) fitted into the
  // control less two pixels each side, so one pixel is 2890 / (height - 4) tenths.
  const double tenthsPerPixel = 2890.0 / (client.bottom - client.top - 4);
  const LONG x = Get(364), y = Get(365);
  EXPECT_NEAR(x, kRight * tenthsPerPixel, tenthsPerPixel);
  EXPECT_NEAR(y, kUp * tenthsPerPixel, tenthsPerPixel);

  const auto centreOfText = [this]() {
    EXPECT_TRUE(PrintBlankPages(1));
    const auto pages = lumo::testing::PaintedPages(ReadPort());
    EXPECT_EQ(pages.size(), 1u);
    std::vector<lumo::testing::PathPoint> points;
    if (!pages.empty() && !pages[0].empty()) points = pages[0].back().AllPoints();
    const auto across = lumo::testing::Reach(points, 1, 0), down = lumo::testing::Reach(points, 0, 1);
    return std::pair{(across.first + across.second) / 2, (down.first + down.second) / 2};
  };
  const auto moved = centreOfText();
  SetAll({{364, 0}, {365, 0}});
  const auto centred = centreOfText();
  EXPECT_NEAR(moved.first - centred.first, (600.0 * x + 127) / 254, 1.5);
  EXPECT_NEAR(moved.second - centred.second, std::trunc((127 - 600.0 * y) / 254), 1.5);
}

// The size edit and its spin count whole points: a stored 48 points shows as 48, typing 36
// stores 360 tenths, and lumoprint prints the stamp at 36 points.
TEST_F(StampPageTest, ASizeTypedInPointsPrintsAtThatSize) {
#ifndef LUMO_LUMOPRINT
  GTEST_SKIP() << "lumoprint is not built";
#else
  ASSERT_NO_FATAL_FAILURE(OwnStampOfSize(480));
  Person person;
  person.TabNamed(kStampTab)
      .See([](HWND sheet) {
        EXPECT_EQ(EditText(sheet, IDC_STAMP_SIZE), u"48");
        EXPECT_EQ(SpinShows(sheet, IDC_STAMP_SIZE_SPIN), u"48");
      })
      .Type(IDC_STAMP_SIZE, u"36")
      .Then([](HWND) { return LumoPressKey(VK_TAB) != FALSE; })
      .See([](HWND sheet) {
        EXPECT_EQ(EditText(sheet, IDC_STAMP_SIZE), u"36");
        EXPECT_EQ(SpinShows(sheet, IDC_STAMP_SIZE_SPIN), u"36");
      })
      .Press(IDOK);
  ASSERT_EQ(DocumentSheet(), IDOK);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(Get(361), 360);
  EXPECT_EQ(GetText(358), u"SIZE");

  ASSERT_NO_FATAL_FAILURE(StoreAsPrinterDefault());
  const std::filesystem::path job = root() / "stamp.pxl";
  const lumo::testing::ProgramResult run = lumo::testing::RunProgram(
      {LUMO_LUMOPRINT, "--root", root().string(), "--pages", "1", "-o", job.string()}, root());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::ifstream in(job, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto pages = lumo::testing::PaintedPages(lumo::testing::ReadCheckedJob(bytes));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_GE(pages[0].size(), 2u);
  // The stamp ends the page: its text, then its frame. At 600 dpi 36 points are an em of 300
  // pixels; the frame's pen is 6 % of the em, and the capitals stand about 0.73 em tall.
  const lumo::testing::PaintedPath& frame = pages[0].back();
  const lumo::testing::PaintedPath& text = pages[0][pages[0].size() - 2];
  EXPECT_TRUE(frame.brushNull);
  EXPECT_EQ(frame.penWidth, 18);
  const auto down = lumo::testing::Reach(text.AllPoints(), 0, 1);
  EXPECT_NEAR(down.second - down.first, 0.73 * 300, 15);
#endif
}

// Sizes outside the model's 10 to 300 points are refused and the stored size shown again; a
// size inside it is stored in tenths.
struct TypedSize {
  const char* name;
  std::u16string typed;
  LONG stored;
  std::u16string shown;
};

void PrintTo(const TypedSize& size, std::ostream* out) { *out << size.name; }

class StampSizeTyped : public StampPageTest, public ::testing::WithParamInterface<TypedSize> {};

TEST_P(StampSizeTyped, IsStoredInTenthsOrRefused) {
  ASSERT_NO_FATAL_FAILURE(OwnStampOfSize(480));
  Person person;
  person.TabNamed(kStampTab)
      .Type(IDC_STAMP_SIZE, GetParam().typed)
      .Then([](HWND) { return LumoPressKey(VK_TAB) != FALSE; })
      .See([](HWND sheet) { EXPECT_EQ(EditText(sheet, IDC_STAMP_SIZE), GetParam().shown); })
      .Press(IDOK);
  ASSERT_EQ(DocumentSheet(), IDOK);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(Get(361), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(StampSizes, StampSizeTyped,
                         ::testing::Values(TypedSize{"Smallest", u"10", 100, u"10"},
                                           TypedSize{"Largest", u"300", 3000, u"300"},
                                           TypedSize{"BelowTheRange", u"9", 480, u"48"},
                                           TypedSize{"AboveTheRange", u"301", 480, u"48"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A press on the spin's upper arrow is one point more, on its lower arrow one point less.
TEST_F(StampPageTest, TheSizeSpinStepsWholePoints) {
  ASSERT_NO_FATAL_FAILURE(OwnStampOfSize(480));
  const auto press = [](bool up) {
    return [up](HWND sheet) {
      HWND spin = Control(sheet, IDC_STAMP_SIZE_SPIN);
      RECT area{};
      GetClientRect(spin, &area);
      const POINT at{area.right / 2, up ? area.bottom / 4 : area.bottom * 3 / 4};
      return LumoDrag(spin, at, at) != FALSE;
    };
  };
  std::u16string afterUp, afterDown;
  Person person;
  person.TabNamed(kStampTab)
      .Then(press(true))
      .See([&](HWND sheet) { afterUp = EditText(sheet, IDC_STAMP_SIZE); })
      .Then(press(false))
      .Then(press(false))
      .See([&](HWND sheet) { afterDown = EditText(sheet, IDC_STAMP_SIZE); })
      .Press(IDOK);
  ASSERT_EQ(DocumentSheet(), IDOK);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(afterUp, u"49");
  EXPECT_EQ(afterDown, u"47");
  EXPECT_EQ(Get(361), 470);
}

}  // namespace
}  // namespace lumo::ui::testing
