// The colour and file dialogs driven by the operator as a person would: typing, choosing rows,
// OK and Cancel; their answers, the fields written back, and the extended errors.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/common_dialog_ids.h"
#include "win32/kernel.h"
#include "win32/shell.h"
#include "win32/testing.h"
#include "win32/user.h"

namespace {

namespace fs = std::filesystem;

// An operator that plays its steps one per turn, each with the modal window it is handed.
struct Script {
  // Callables may capture the test's locals by reference, so the script and those locals must
  // outlive the dialog call that plays it.
  std::vector<std::function<void(HWND)>> steps;
  // Moved on before the chosen step runs, so a modal loop entered from inside a step gets the
  // following step and not the same one again.
  std::size_t next = 0;
  // One entry a turn, also for a turn that finds no step left; front() is thus the title of the
  // dialog under test, before a warning box can add its own.
  std::vector<std::u16string> windows;  // the titles of the windows handed over
};

// The callback behind Operate: context is the Script whose address was handed over. It notes the
// window's title first, then plays one step and answers TRUE, or answers FALSE once the steps are
// used up.
BOOL ScriptOperator(HWND window, void* context) {
  auto* script = static_cast<Script*>(context);
  WCHAR title[128];
  GetWindowTextW(window, title, 128);
  script->windows.emplace_back(title);
  if (script->next >= script->steps.size()) return FALSE;
  script->steps[script->next++](window);
  return TRUE;
}

// Replaces the text of an edit as a person would: focus it, select all, type.
void Retype(HWND dialog, int id, const char16_t* text) {
  // LumoTypeText is given no window, so the edit must have the focus first. The range 0 to -1
  // selects the whole text, and the first character typed then replaces it; without it, the 200
  // meant for a field showing 10 would be mixed with the old digits.
  const HWND edit = GetDlgItem(dialog, id);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  LumoTypeText(text);
}

void Click(HWND dialog, int id) { LumoClick(GetDlgItem(dialog, id)); }

// LB_GETTEXT is told no buffer size, so a row may have at most 259 characters and its terminator
// here. The zeroed buffer gives an empty string if the row does not exist.
std::u16string ListText(HWND dialog, int row) {
  WCHAR text[260] = {};
  SendDlgItemMessageW(dialog, lst1, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
  return text;
}

// Gives each test a profile folder with three files and a filled-in open record. The record points
// into the fixture's own buffers, so a test changes the fields it cares about and reads the answer
// from file_ and title_.
class CommonDialogsTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    const fs::path dir = root() / "drive_c" / "profiles";
    fs::create_directories(dir);
    // Each temporary stream is closed at the end of its statement, so the files are complete
    // before a dialog lists them. Two match the ICM filter, out of alphabetical order, and
    // notes.txt does not.
    for (const char* name : {"b.icm", "a.icm", "notes.txt"}) std::ofstream(dir / name) << "x";
    ofn_.lStructSize = sizeof ofn_;
    // Pairs of a shown name and a pattern, each ended by a zero. The list ends at two zeros in a
    // row: the last one written here and the one the literal adds itself.
    ofn_.lpstrFilter = u"ICM(*.ICM)\0*.ICM\0All files\0*.*\0";
    // Counts from one: 1 is the ICM pair, 2 is all files. The rows of the filter's drop-down count
    // from zero.
    ofn_.nFilterIndex = 1;
    ofn_.lpstrFile = file_;
    // Counted in characters, the terminator included, and equal to the length of file_; it must
    // not exceed that array.
    ofn_.nMaxFile = 258;
    ofn_.lpstrFileTitle = title_;
    ofn_.nMaxFileTitle = 64;
    ofn_.lpstrInitialDir = u"C:\\profiles";
    ofn_.lpstrDefExt = u"ICM";
    ofn_.lpstrTitle = u"Choose a profile";
    ofn_.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  }
  // Passes the script's address on, not a copy, so the script must stay alive for as long as a
  // dialog may take turns.
  void Operate(Script& script) { LumoSetOperator(ScriptOperator, &script); }

  OPENFILENAMEW ofn_{};
  WCHAR file_[258] = {};
  WCHAR title_[64] = {};
};

// Cancel and failure both return FALSE; the extended error tells them apart, zero meaning that the
// dialog was cancelled. The colour and the file name handed in must come back as they were.
TEST_F(CommonDialogsTest, WithoutAnOperatorBothEndAsCancel) {
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{sizeof cc, nullptr, nullptr, RGB(1, 2, 3), custom, CC_RGBINIT, 0, nullptr, nullptr};
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(std::u16string(file_), u"");
}

TEST_F(CommonDialogsTest, BadRecordsAreRefusedWithTheirError) {
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{sizeof cc - 4, nullptr, nullptr, 0, custom, 0, 0, nullptr, nullptr};
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  // The size is put right again so that the next refusal can come from the missing custom colours
  // alone.
  cc.lStructSize = sizeof cc;
  cc.lpCustColors = nullptr;
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));

  // A copy is spoilt, not the fixture's record, because the loop over the bad names below needs
  // ofn_ intact.
  OPENFILENAMEW bad = ofn_;
  bad.lStructSize = 76;
  EXPECT_FALSE(GetOpenFileNameW(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  // No record at all is reported in the same way as one of the wrong size.
  EXPECT_FALSE(GetOpenFileNameW(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  bad = ofn_;
  bad.lpstrFile = nullptr;
  EXPECT_FALSE(GetOpenFileNameW(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
  for (const char16_t* name : {u"a|b.icm", u"x<y", u"*.icm"}) {
    // copy() writes no terminator, so the next line adds it at the name's length. Without it "x<y"
    // laid over "a|b.icm" would read "x<y.icm". The names must stay within the 10 characters
    // copied.
    std::u16string(name).copy(file_, 10);
    file_[std::u16string(name).size()] = 0;
    EXPECT_FALSE(GetOpenFileNameW(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_INVALIDFILENAME));
  }
}

TEST_F(CommonDialogsTest, ColourFromTheEditsOnOkAndCustomColoursWrittenBack) {
  COLORREF custom[16];
  // Sixteen different greys, so a colour written to the wrong slot, or to more than one, would
  // show.
  for (int i = 0; i < 16; ++i) custom[i] = RGB(i, i, i);
  CHOOSECOLORW cc{sizeof cc, nullptr, nullptr, RGB(10, 20, 30), custom, CC_RGBINIT | CC_FULLOPEN, 0, nullptr, nullptr};
  Script script;
  WCHAR red[8] = {};
  // Reads the red field before retyping it, since this is the last moment at which the initial 10
  // can be seen. The later turns type green and blue, add the custom colour and press OK.
  script.steps = {[&](HWND d) {
                    GetDlgItemTextW(d, COLOR_RED, red, 8);
                    Retype(d, COLOR_RED, u"200");
                  },
                  [](HWND d) { Retype(d, COLOR_GREEN, u"100"); }, [](HWND d) { Retype(d, COLOR_BLUE, u"300"); },
                  [](HWND d) { Click(d, COLOR_ADD); }, [](HWND d) { Click(d, IDOK); }};
  Operate(script);
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(std::u16string(red), u"10");  // CC_RGBINIT's colour was shown
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(cc.rgbResult, RGB(200, 100, 255));  // a component over 255 is taken as 255
  // Adding fills the first slot with the colour the fields stand for at that moment, blue already
  // cut from 300 to 255. The second slot keeps its grey.
  EXPECT_EQ(custom[0], RGB(200, 100, 255));
  EXPECT_EQ(custom[1], RGB(1, 1, 1));
  EXPECT_EQ(script.windows.front(), u"Color");
}

// Custom colours go back to the caller even when the dialog is cancelled, while rgbResult changes
// on OK alone. Just red is typed, so the added colour has zero green and blue.
TEST_F(CommonDialogsTest, ColourCancelKeepsTheResultButNotTheAddedCustomColour) {
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{sizeof cc, nullptr, nullptr, RGB(5, 6, 7), custom, 0, 0, nullptr, nullptr};
  Script script;
  script.steps = {[](HWND d) { Retype(d, COLOR_RED, u"9"); }, [](HWND d) { Click(d, COLOR_ADD); },
                  [](HWND d) { Click(d, IDCANCEL); }};
  Operate(script);
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(cc.rgbResult, RGB(5, 6, 7));
  EXPECT_EQ(custom[0], RGB(9, 0, 0));  // without CC_RGBINIT the dialog opened on black
}

TEST_F(CommonDialogsTest, ChoosingARowAndOkGivesThePathAndItsParts) {
  Script script;
  std::vector<std::u16string> rows;
  script.steps = {[&](HWND d) {
                    // The rows are read before one is chosen. Index 1 is the second row, b.icm.
                    const auto count = SendDlgItemMessageW(d, lst1, LB_GETCOUNT, 0, 0);
                    for (int i = 0; i < count; ++i) rows.push_back(ListText(d, i));
                    LumoChooseRow(GetDlgItem(d, lst1), 1);
                  },
                  [](HWND d) { Click(d, IDOK); }};
  Operate(script);
  ASSERT_TRUE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"a.icm", u"b.icm"}));  // the ICM filter, sorted
  EXPECT_EQ(std::u16string(file_), u"C:\\profiles\\b.icm");
  // "C:\profiles\" is 12 characters long, so the name starts at index 12; "b." takes 12 and 13,
  // and the extension starts at 14, after the dot.
  EXPECT_EQ(ofn_.nFileOffset, 12);
  EXPECT_EQ(ofn_.nFileExtension, 14);
  EXPECT_EQ(std::u16string(title_), u"b.icm");
  EXPECT_EQ(ofn_.nFilterIndex, 1u);
  EXPECT_EQ(script.windows.front(), u"Choose a profile");
}

TEST_F(CommonDialogsTest, ATypedNameGetsTheDefaultExtensionAndAnotherFilterListsAll) {
  Script script;
  std::size_t rows = 0;
  // Row 1 of the filter's drop-down, counted from zero, comes back as filter index 2. The list is
  // counted a turn later, when it holds all three files.
  script.steps = {[](HWND d) { LumoChooseRow(GetDlgItem(d, cmb1), 1); },
                  [&](HWND d) {
                    rows = static_cast<std::size_t>(SendDlgItemMessageW(d, lst1, LB_GETCOUNT, 0, 0));
                    Retype(d, edt1, u"a");
                  },
                  [](HWND d) { Click(d, IDOK); }};
  Operate(script);
  ASSERT_TRUE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(rows, 3u);
  // The default extension is added with its own capitals. The file on disk is a.icm, so the
  // must-exist check passes although the case differs.
  EXPECT_EQ(std::u16string(file_), u"C:\\profiles\\a.ICM");
  EXPECT_EQ(ofn_.nFilterIndex, 2u);
}

TEST_F(CommonDialogsTest, AFileThatMustExistAndDoesNotKeepsTheDialogOpen) {
  Script script;
  // Four turns: type, OK, the warning box, Cancel. The box takes a turn of its own because no
  // answer was set for it, and the Cancel after it shows that the dialog is still open.
  script.steps = {[](HWND d) { Retype(d, edt1, u"missing.icm"); }, [](HWND d) { Click(d, IDOK); },
                  // the warning box: its OK
                  [](HWND box) { LumoPressKey(VK_RETURN); (void)box; }, [](HWND d) { Click(d, IDCANCEL); }};
  Operate(script);
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  WCHAR text[256];
  UINT style = 0;
  ASSERT_TRUE(LumoGetMessageBox(0, nullptr, 0, text, 256, &style, nullptr));
  EXPECT_EQ(std::u16string(text), u"missing.icm\nFile not found.\nCheck the file name and try again.");
  // The icon constants share bits: a warning is 0x30 and a question 0x20. Comparing the masked
  // value with the whole constant tells them apart, where a test for non-zero would not.
  EXPECT_EQ(style & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));
}

TEST_F(CommonDialogsTest, AFolderThatMustExistAndDoesNot) {
  Script script;
  script.steps = {[](HWND d) { Retype(d, edt1, u"C:\\nowhere\\x.icm"); }, [](HWND d) { Click(d, IDOK); },
                  [](HWND) { LumoPressKey(VK_RETURN); }, [](HWND d) { Click(d, IDCANCEL); }};
  Operate(script);
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  WCHAR text[256];
  ASSERT_TRUE(LumoGetMessageBox(0, nullptr, 0, text, 256, nullptr, nullptr));
  // The full name typed is 16 characters and the line break is the 17th. The rest of the wording
  // is left unchecked.
  EXPECT_EQ(std::u16string(text).substr(0, 17), u"C:\\nowhere\\x.icm\n");
}

TEST_F(CommonDialogsTest, ATooSmallBufferReportsTheRoomNeeded) {
  // The record claims 10 characters while file_ really has 258, so the test can look at file_[10]
  // without leaving the array.
  ofn_.nMaxFile = 10;
  Script script;
  script.steps = {[](HWND d) { LumoChooseRow(GetDlgItem(d, lst1), 0); }, [](HWND d) { Click(d, IDOK); }};
  Operate(script);
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // The length comes back as a number in the first character: 12 for the folder, 5 for "a.icm" and
  // 1 for the terminator.
  EXPECT_EQ(file_[0], 18);  // "C:\profiles\a.icm" and its terminator
  EXPECT_EQ(file_[10], 0);  // nothing written past the room given
}

TEST_F(CommonDialogsTest, SavingOverAnExistingFileAsksFirst) {
  ofn_.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  // The first OK asks and gets No, which leaves the dialog open; the second asks again and gets
  // Yes. The boxes are answered from this list and take no operator turn, so three steps are
  // enough.
  const int answers[] = {IDNO, IDYES};
  LumoSetMessageBoxAnswers(answers, 2);
  Script script;
  script.steps = {[](HWND d) { Retype(d, edt1, u"b.icm"); }, [](HWND d) { Click(d, IDOK); },
                  [](HWND d) { Click(d, IDOK); }};
  Operate(script);
  ASSERT_TRUE(GetSaveFileNameW(&ofn_));
  EXPECT_EQ(std::u16string(file_), u"C:\\profiles\\b.icm");
  EXPECT_EQ(LumoMessageBoxCount(), 2);
  WCHAR text[256];
  ASSERT_TRUE(LumoGetMessageBox(0, nullptr, 0, text, 256, nullptr, nullptr));
  EXPECT_EQ(std::u16string(text), u"b.icm already exists.\nDo you want to replace it?");
  EXPECT_EQ(script.windows.front(), u"Choose a profile");
}

TEST_F(CommonDialogsTest, WithoutNoChangeDirTheCurrentDirectoryFollowsTheChoice) {
  // Takes out one flag and keeps the fixture's others. The directory expected afterwards is the
  // chosen file's folder, without a closing backslash.
  ofn_.Flags &= ~static_cast<DWORD>(OFN_NOCHANGEDIR);
  Script script;
  script.steps = {[](HWND d) { LumoChooseRow(GetDlgItem(d, lst1), 0); }, [](HWND d) { Click(d, IDOK); }};
  Operate(script);
  ASSERT_TRUE(GetOpenFileNameW(&ofn_));
  WCHAR current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(std::u16string(current), u"C:\\profiles");
}

}  // namespace
