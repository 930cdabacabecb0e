// What the device sheet's dialogs change reaches the printer's jobs, as a person sees it: the
// dialogs driven through the operator, then lumoprint run as a user runs it on the same machine
// root, its capabilities listed and its job read back with the job-stream reader.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "job_stream_check.h"
#include "lumoprint_run.h"
#include "page_ids.h"
#include "sheet_person.h"
#include "win32/spooler.h"
#include "win32/testing/security.h"
#include "win32/user.h"

namespace lumo::ui::testing {
namespace {

#ifdef LUMO_LUMOPRINT
using lumo::testing::Ops;
namespace xl = lumo::xl;

constexpr int kDeviceSettingsTab = 0;
// The font substitution dialog's face list, substitute box and OK.
constexpr int kFaceList = 1223;
constexpr int kSubstituteBox = 1268;
constexpr int kFontDialogOk = 1307;
// The user-defined paper dialog's width, length, display name and OK.
constexpr int kWidthEdit = 1010;
constexpr int kLengthEdit = 1011;
constexpr int kNameEdit = 1204;
constexpr int kPaperDialogOk = 1306;

class DeviceDialogsPrint : public SheetJobTest {
 protected:
  ProgramRun Lumoprint(const std::string& arguments) {
    return RunProgram(LUMO_LUMOPRINT, "--root '" + root().string() + "' " + arguments);
  }
  // A job printed by lumoprint with the given arguments, decoded.
  xl::Job PrintedJob(const std::string& arguments) {
    const std::filesystem::path out = root() / "lumoprint.pxl";
    const ProgramRun run = Lumoprint(arguments + " -o '" + out.string() + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    std::ifstream file(out, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return lumo::testing::ReadCheckedJob(bytes);
  }
  // The device sheet, driven by `person`, closed with OK.
  void DeviceSheet(Person& person) {
    person.Press(IDOK);
    EXPECT_TRUE(PrinterPropertiesW(nullptr, printer));
    EXPECT_TRUE(person.done());
  }
};

// The names of the fonts the job's text is set in, in order.
std::vector<std::string> FontsSet(const xl::Job& job) {
  std::vector<std::string> names;
  for (const xl::Operation* op : Ops(job, xl::Op::SetFont)) {
    if (const xl::Attribute* name = op->find(xl::Attr::FontName)) names.push_back(name->value.text());
  }
  return names;
}

bool Sets(const xl::Job& job, const std::string& font) {
  for (const std::string& name : FontsSet(job))
    if (name.rfind(font, 0) == 0) return true;
  return false;
}

// The test page's Arial text takes the printer's Univers by the model's pairing; once the
// pairing is removed in the dialog, the text goes in a downloaded Arial instead.
TEST_F(DeviceDialogsPrint, AFontSubstitutionEditedInTheDialogReachesTheJob) {
  // The second page of the test page is its text; TrueType fonts substituted by the table.
  const std::string substituting = "--pages 2 --set 17=3 --set 329=1";
  const xl::Job before = PrintedJob(substituting);
  ASSERT_TRUE(Sets(before, "Univers")) << xl::FormatJob(before);

  Person person;
  person.Tab(kDeviceSettingsTab)
      .Click(IDC_FONT_SUBSTITUTION_BUTTON)
      .Then([](HWND dialog) {
        HWND faces = GetDlgItem(dialog, kFaceList);
        const auto row = static_cast<int>(
            SendMessageW(faces, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Arial\t")));
        EXPECT_GE(row, 0) << "the desktop answers for Arial";
        return row >= 0 && LumoChooseRow(faces, row) != FALSE;
      })
      .See([](HWND dialog) {
        EXPECT_EQ(Selected(GetDlgItem(dialog, kSubstituteBox)), u"Univers") << "the model's pairing";
      })
      .Row(kSubstituteBox, 0)
      .Click(kFontDialogOk);
  DeviceSheet(person);

  const xl::Job after = PrintedJob(substituting);
  EXPECT_FALSE(Sets(after, "Univers")) << xl::FormatJob(after);
  EXPECT_TRUE(Sets(after, "Arial")) << xl::FormatJob(after);
  EXPECT_TRUE(Sets(after, "CG Times")) << "the other pairings stay";
  EXPECT_FALSE(Ops(after, xl::Op::BeginFontHeader).empty());
}

// Custom size 1 set to 150 x 250 mm in the dialog: lumoprint lists it with that size, and a job
// on it asks the printer for that custom size.
TEST_F(DeviceDialogsPrint, AUserDefinedPaperReachesCapabilitiesAndTheJob) {
  LumoSetUserIsAdmin(TRUE);
  Person person;
  person.Tab(kDeviceSettingsTab)
      .Click(IDC_USER_PAPER_BUTTON)
      .Type(kWidthEdit, u"150.0")
      .Click(kNameEdit)
      .Type(kLengthEdit, u"250.0")
      .Click(kNameEdit)
      .Click(kPaperDialogOk);
  DeviceSheet(person);

  const ProgramRun capabilities = Lumoprint("--capabilities");
  ASSERT_EQ(capabilities.status, 0) << capabilities.out;
  EXPECT_NE(capabilities.out.find(" Custom_1_(150x250_mm)(150.0x250.0mm) "), std::string::npos) << capabilities.out;
  EXPECT_NE(capabilities.out.find(" Custom_2_(210x297_mm)(210.0x297.0mm) "), std::string::npos) << capabilities.out;

  const xl::Job job = PrintedJob("--set 8=262 --set \"19=Custom 1\"");
  const auto pages = Ops(job, xl::Op::BeginPage);
  ASSERT_EQ(pages.size(), 1u) << xl::FormatJob(job);
  const xl::Attribute* size = pages[0]->find(xl::Attr::CustomMediaSize);
  ASSERT_NE(size, nullptr) << xl::FormatJob(job);
  EXPECT_NEAR(size->value.at(0), 150.0, 0.01);
  EXPECT_NEAR(size->value.at(1), 250.0, 0.01);
}
#endif

}  // namespace
}  // namespace lumo::ui::testing
