// Dialogs from the test program's templates: creation, dialog units, the dialog procedure's
// protocol, modal runs driven by the operator (clicks and keys), runs without an operator,
// and damaged templates.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_ids.h"
#include "platform_fixture.h"
#include "user/dialog_template.h"
#include "win32/kernel.h"
#include "win32/testing.h"
#include "win32/user.h"

namespace {

// What the dialog procedure saw: WM_INITDIALOG's parameter and each WM_COMMAND with the
// state of the control at the time it arrived.
struct Seen {
  LPARAM initParam = 0;
  std::vector<std::pair<int, int>> commands;  // (id, notification)
  std::vector<UINT> checkAtCommand;           // BM_GETCHECK of the control when WM_COMMAND came
  bool endOnCancel = true;
  std::vector<std::pair<int, HANDLE>> help;  // WM_HELP: (control id, window) asked about
  std::vector<HWND> contextMenus;           // WM_CONTEXTMENU: the window clicked
};

// Works on the Seen whose address arrives in WM_INITDIALOG's lParam and is kept in the dialog's
// DWLP_USER slot. That Seen must outlive the dialog. Messages that come before WM_INITDIALOG find
// nothing stored there, so the pointer is used only in the branches for commands, help and context
// menus.
INT_PTR CALLBACK TestDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      // Stored first, because each later message finds its Seen through this slot. The parameter
      // must not be null here: the next line writes through it.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      reinterpret_cast<Seen*>(lParam)->initParam = lParam;
      // TRUE leaves the choice of focus to the dialog manager, which takes the first tab stop; the
      // keyboard tests start from there.
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDC_NAME) return TRUE;  // the edit's own notifications are the controls' tests' concern
      seen->commands.emplace_back(id, HIWORD(wParam));
      // Asked synchronously while the command is being handled, so the value shows whether the
      // control changed before or after it notified. This list grows together with commands: entry
      // i of both belongs to the same WM_COMMAND.
      seen->checkAtCommand.push_back(
          static_cast<UINT>(SendMessageW(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0)));
      // The id becomes the result of DialogBoxParamW. Check boxes and radio buttons only get
      // recorded, so a script can click several of them before a button ends the run. With
      // endOnCancel false, IDCANCEL is recorded too but the dialog stays open.
      if (id == IDOK || id == IDC_APPLY || (id == IDCANCEL && seen->endOnCancel)) EndDialog(dialog, id);
      return TRUE;
    }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      // Only help about a window is recorded; a request of another kind or with another structure
      // size leaves the list empty and so fails the comparison in the test.
      if (info->cbSize == sizeof(HELPINFO) && info->iContextType == HELPINFO_WINDOW)
        seen->help.emplace_back(info->iCtrlId, info->hItemHandle);
      return TRUE;
    }
    case WM_CONTEXTMENU: seen->contextMenus.push_back(reinterpret_cast<HWND>(wParam)); return TRUE;
    // FALSE hands the message to the default dialog handling, which is how a WM_CLOSE turns into
    // an IDCANCEL command.
    default: return FALSE;
  }
}

// An operator that plays a list of steps, one per turn, then leaves the window.
struct Script {
  std::vector<std::function<void(HWND)>> steps;
  // Index of the step to play on the next turn; once it reaches steps.size() the operator has
  // nothing left to do.
  std::size_t next = 0;
  std::vector<std::u16string> titles;  // of the windows it was handed
};

// Gets the Script back from the context pointer given to LumoSetOperator. TRUE means a step was
// played and FALSE that the operator is done with the window. The title is noted before that
// decision, so a turn that finds no step left still adds one.
BOOL ScriptOperator(HWND window, void* context) {
  auto* script = static_cast<Script*>(context);
  WCHAR title[64];
  GetWindowTextW(window, title, 64);
  script->titles.emplace_back(title);
  if (script->next >= script->steps.size()) return FALSE;
  // The index has already moved on when the step runs, so an operator turn nested inside a step
  // would play the following step and not the same one again.
  script->steps[script->next++](window);
  return TRUE;
}

class DialogsTest : public lumo::testing::PlatformTest {
 protected:
  // Registers the operator before the dialog starts, since DialogBoxParamW returns only after the
  // dialog has ended. Both script and seen are passed by address and are filled during the call,
  // so the caller can inspect them afterwards. A second Run replaces the operator of the first.
  INT_PTR Run(int id, Script& script, Seen& seen) {
    LumoSetOperator(ScriptOperator, &script);
    return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(id), nullptr, TestDialog, reinterpret_cast<LPARAM>(&seen));
  }
};

TEST_F(DialogsTest, AModelessDialogHasItsControlsInTemplateOrderAndInitGetsTheParameter) {
  Seen seen;
  const HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, TestDialog,
                                         reinterpret_cast<LPARAM>(&seen));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(seen.initParam, reinterpret_cast<LPARAM>(&seen));
  LumoWindowInfo tree[16];
  // The dialog itself plus its 11 controls. Entry 0 is the dialog, so control i of the expected
  // list is found at tree[i + 1].
  ASSERT_EQ(LumoDescribeWindows(dialog, tree, 16), 12);
  EXPECT_EQ(std::u16string(tree[0].className), u"#32770");
  EXPECT_EQ(std::u16string(tree[0].text), u"Controls");
  // The order matters beyond this test: Tab walks the controls in the order they were created, and
  // the keyboard test counts on edit, check box, 3-state box, first radio button.
  const std::vector<std::pair<std::u16string, int>> expected{
      {u"Edit", IDC_NAME},    {u"Button", IDC_CHECK}, {u"Button", IDC_TRISTATE}, {u"Button", -1},
      {u"Button", IDC_ONE},   {u"Button", IDC_TWO},   {u"Button", IDC_THREE},    {u"Static", IDC_LABEL},
      {u"Button", IDOK},      {u"Button", IDCANCEL},  {u"Button", IDC_APPLY}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::u16string(tree[i + 1].className), expected[i].first) << i;
    EXPECT_EQ(tree[i + 1].id, expected[i].second) << i;
    EXPECT_EQ(tree[i + 1].parent, dialog) << i;
  }
  // The ampersand that marks the access key stays part of the window text; it is not stripped when
  // the control is made.
  EXPECT_EQ(std::u16string(tree[2].text), u"&Check");
  // WM_INITDIALOG answered TRUE: the first tab stop has the focus.
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NAME));
  // Not visible: the template has no WS_VISIBLE.
  EXPECT_FALSE(IsWindowVisible(dialog));
  // A modeless dialog has no EndDialog to close it, so the test destroys it while the Seen it
  // points to is still alive.
  DestroyWindow(dialog);
}

// One control and the pixel rectangle it must get. The expected values are written as left, top,
// left + width, top + height, so that position and size can each be checked against the template's
// units.
struct UnitCase {
  int dialog;
  int control;
  RECT expected;  // in the dialog's client coordinates
};

class DialogUnitsTest : public DialogsTest, public ::testing::WithParamInterface<UnitCase> {};

// 8-point dialog font: 6 by 13 pixels per average character, so x * 6 / 4 and y * 13 / 8,
// rounded half away from zero.
TEST_P(DialogUnitsTest, ControlsArePlacedInDialogUnitsOfTheDialogFont) {
  Seen seen;
  const HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(GetParam().dialog), nullptr, TestDialog,
                                         reinterpret_cast<LPARAM>(&seen));
  ASSERT_NE(dialog, nullptr);
  RECT rect;
  ASSERT_TRUE(GetWindowRect(GetDlgItem(dialog, GetParam().control), &rect));
  // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points from the
  // screen (null) to the dialog makes the result independent of where the dialog was placed.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, GetParam().expected.left);
  EXPECT_EQ(rect.top, GetParam().expected.top);
  EXPECT_EQ(rect.right, GetParam().expected.right);
  EXPECT_EQ(rect.bottom, GetParam().expected.bottom);
  DestroyWindow(dialog);
}

// The edit's 7, 7, 100, 14 gives 10.5 to 11, 11.375 to 11, exactly 150, and 22.75 to 23, so it
// shows rounding both ways and the half case. IDD_PLAIN's numbers divide without a remainder, and
// it brings in a template that is not of the extended kind.
INSTANTIATE_TEST_SUITE_P(
    Templates, DialogUnitsTest,
    ::testing::Values(UnitCase{IDD_CONTROLS, IDC_NAME, {11, 11, 11 + 150, 11 + 23}},   // 7,7,100,14
                      UnitCase{IDD_CONTROLS, IDOK, {53, 130, 53 + 75, 130 + 23}},       // 35,80,50,14
                      UnitCase{IDD_PLAIN, IDOK, {6, 13, 6 + 60, 13 + 26}}));          // 4,8,40,16

TEST_F(DialogsTest, TheDialogItselfAndMapDialogRectUseTheSameUnits) {
  Seen seen;
  const HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, TestDialog,
                                         reinterpret_cast<LPARAM>(&seen));
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, 300);   // 200 * 6 / 4
  EXPECT_EQ(client.bottom, 163);  // 100 * 13 / 8 = 162.5
  // The same numbers as the dialog's own size in the far corner, so MapDialogRect must land on the
  // 300 and 163 that creation produced. The near corner converts without rounding: 4 * 6 / 4 = 6
  // and 8 * 13 / 8 = 13.
  RECT rect{4, 8, 200, 100};
  ASSERT_TRUE(MapDialogRect(dialog, &rect));
  EXPECT_EQ(rect.left, 6);
  EXPECT_EQ(rect.top, 13);
  EXPECT_EQ(rect.right, 300);
  EXPECT_EQ(rect.bottom, 163);
  // A window that is no dialog has no dialog units.
  EXPECT_FALSE(MapDialogRect(GetDlgItem(dialog, IDOK), &rect));
  DestroyWindow(dialog);
}

TEST_F(DialogsTest, TheOperatorClicksAndAutoCheckBoxesChangeBeforeTheirCommand) {
  Script script;
  // One click per turn. The 3-state box is clicked twice to walk through two of its states, and
  // the click on OK has to come last because it ends the dialog.
  script.steps = {
      [](HWND dialog) { LumoClick(GetDlgItem(dialog, IDC_CHECK)); },
      [](HWND dialog) { LumoClick(GetDlgItem(dialog, IDC_TRISTATE)); },
      [](HWND dialog) { LumoClick(GetDlgItem(dialog, IDC_TRISTATE)); },
      [](HWND dialog) { LumoClick(GetDlgItem(dialog, IDC_TWO)); },
      [](HWND dialog) { LumoClick(GetDlgItem(dialog, IDOK)); },
  };
  Seen seen;
  EXPECT_EQ(Run(IDD_CONTROLS, script, seen), IDOK);
  const std::vector<std::pair<int, int>> commands{{IDC_CHECK, BN_CLICKED}, {IDC_TRISTATE, BN_CLICKED},
                                                  {IDC_TRISTATE, BN_CLICKED}, {IDC_TWO, BN_CLICKED},
                                                  {IDOK, BN_CLICKED}};
  EXPECT_EQ(seen.commands, commands);
  // Each box already has its new state when its command arrives: the 3-state box goes from
  // unchecked to checked, then to indeterminate. The last entry belongs to OK, a push button,
  // which has no check state and answers BST_UNCHECKED.
  EXPECT_EQ(seen.checkAtCommand,
            (std::vector<UINT>{BST_CHECKED, BST_CHECKED, BST_INDETERMINATE, BST_CHECKED, BST_UNCHECKED}));
  EXPECT_EQ(script.titles.front(), u"Controls");
}

TEST_F(DialogsTest, KeysMoveTheFocusChooseRadioButtonsAndEnterPressesTheDefaultButton) {
  Script script;
  std::vector<int> focusAfter;
  // Reads the focus in a turn of its own instead of right after the key, so the result does not
  // depend on whether a key press is handled at once or queued.
  auto record = [&focusAfter](HWND) { focusAfter.push_back(GetDlgCtrlID(GetFocus())); };
  script.steps = {
      [](HWND) { LumoPressKey(VK_TAB); },  // edit -> check box
      record,
      [](HWND) { LumoPressKey(VK_TAB); },  // -> 3-state box
      [](HWND) { LumoPressKey(VK_TAB); },  // -> the radio group's first
      record,
      [](HWND) { LumoPressKey(VK_DOWN); },  // -> Two, chosen
      record,
      [](HWND) {
        // Shift goes down in the same turn as the Tab and comes up only in the next one, so it
        // still counts as held while the Tab is handled. Left down, it would affect the keys that
        // follow.
        LumoSetKeyState(VK_SHIFT, TRUE, FALSE);
        LumoPressKey(VK_TAB);  // back to the 3-state box
      },
      [](HWND) { LumoSetKeyState(VK_SHIFT, FALSE, FALSE); },
      record,
      [](HWND) { LumoPressKey(VK_RETURN); },  // a check box has the focus: the default button answers
  };
  Seen seen;
  EXPECT_EQ(Run(IDD_CONTROLS, script, seen), IDOK);
  // Shift+Tab from Two skips One and lands on the 3-state box: for Tab the radio group is a single
  // stop, and only the arrow keys move within it.
  EXPECT_EQ(focusAfter, (std::vector<int>{IDC_CHECK, IDC_ONE, IDC_TWO, IDC_TRISTATE}));
  // Tabbing onto the first radio button gives it the focus without a click, so the arrow key's
  // choice of Two is the first command. Enter then adds the one for OK.
  EXPECT_EQ(seen.commands,
            (std::vector<std::pair<int, int>>{{IDC_TWO, BN_CLICKED}, {IDOK, BN_CLICKED}}));
}

// F1 asks for help about the control with the keyboard, a right click for the clicked control's
// context menu; both reach the dialog from the control.
TEST_F(DialogsTest, F1AndTheRightButtonAskTheDialogForHelpAndAContextMenu) {
  Script script;
  script.steps = {
      [](HWND) { LumoPressKey(VK_F1); },  // the edit has the focus
      [](HWND dialog) { LumoRightClick(GetDlgItem(dialog, IDC_CHECK)); },
      [](HWND dialog) { LumoRightClick(GetDlgItem(dialog, IDOK)); },
      [](HWND dialog) { LumoClick(GetDlgItem(dialog, IDOK)); },
  };
  Seen seen;
  HWND edit = nullptr;
  HWND check = nullptr;
  HWND ok = nullptr;
  // The window handles exist only once the dialog has been created, so a step placed before all
  // others collects them. After the run the windows are gone and the handles serve only as values
  // to compare.
  script.steps.insert(script.steps.begin(), [&](HWND dialog) {
    edit = GetDlgItem(dialog, IDC_NAME);
    check = GetDlgItem(dialog, IDC_CHECK);
    ok = GetDlgItem(dialog, IDOK);
  });
  EXPECT_EQ(Run(IDD_CONTROLS, script, seen), IDOK);
  EXPECT_EQ(seen.help, (std::vector<std::pair<int, HANDLE>>{{IDC_NAME, edit}}));
  // The window reported is the control under the click, not the dialog that receives the message.
  EXPECT_EQ(seen.contextMenus, (std::vector<HWND>{check, ok}));
  // Neither F1 nor a right click counts as pressing a control; the only command is the final click
  // on OK.
  EXPECT_EQ(seen.commands, (std::vector<std::pair<int, int>>{{IDOK, BN_CLICKED}}));
}

TEST_F(DialogsTest, EnterOnAPushButtonPressesItAndEscapeCancels) {
  Script script;
  // With TRUE as lParam, WM_NEXTDLGCTL takes wParam as the handle of the control to focus. It
  // moves the focus the dialog manager's way, so the default button follows and Enter presses
  // Apply instead of OK.
  script.steps = {[](HWND dialog) { SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_APPLY)), TRUE); },
                  [](HWND) { LumoPressKey(VK_RETURN); }};
  Seen seen;
  EXPECT_EQ(Run(IDD_CONTROLS, script, seen), IDC_APPLY);
  Script escape;
  escape.steps = {[](HWND) { LumoPressKey(VK_ESCAPE); }};
  Seen cancelled;
  EXPECT_EQ(Run(IDD_CONTROLS, escape, cancelled), IDCANCEL);
  // Escape reaches the dialog procedure in the same form as a click on the Cancel button, so the
  // procedure needs no separate case for it.
  EXPECT_EQ(cancelled.commands, (std::vector<std::pair<int, int>>{{IDCANCEL, BN_CLICKED}}));
}

TEST_F(DialogsTest, TheCloseBoxAnswersAsCancel) {
  Script script;
  // TestDialog does not handle the close itself; the IDCANCEL it records comes from the default
  // dialog handling.
  script.steps = {[](HWND dialog) { LumoCloseWindow(dialog); }};
  Seen seen;
  EXPECT_EQ(Run(IDD_CONTROLS, script, seen), IDCANCEL);
  EXPECT_EQ(seen.commands, (std::vector<std::pair<int, int>>{{IDCANCEL, BN_CLICKED}}));
}

TEST_F(DialogsTest, WithoutAnOperatorAModalDialogEndsAsEscapeAndSaysSo) {
  Seen seen;
  ::testing::internal::CaptureStderr();
  const INT_PTR answer = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, TestDialog,
                                         reinterpret_cast<LPARAM>(&seen));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDCANCEL);
  // The dialog is not simply dropped: its procedure gets the cancel command and ends the dialog
  // itself, as it would after a real Escape.
  EXPECT_EQ(seen.commands, (std::vector<std::pair<int, int>>{{IDCANCEL, BN_CLICKED}}));
  EXPECT_NE(said.find("no operator for the modal dialog \"Controls\""), std::string::npos) << said;
}

TEST_F(DialogsTest, ADialogThatIgnoresCancelStillEndsWithoutAnOperator) {
  Seen seen;
  // The procedure now records IDCANCEL without calling EndDialog, so the IDCANCEL returned below
  // must come from the modal run itself. Without that fallback the call would never return.
  seen.endOnCancel = false;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, TestDialog,
                            reinterpret_cast<LPARAM>(&seen)),
            IDCANCEL);
  ::testing::internal::GetCapturedStderr();
}

TEST_F(DialogsTest, AnOperatorThatNeverFinishesIsGivenUpOn) {
  Seen seen;
  seen.endOnCancel = false;
  // Claims on every turn that it acted but does nothing, so neither a step nor the end of the
  // script can finish the dialog. The run must give up by itself, and says so on stderr.
  LumoSetOperator([](HWND, void*) -> BOOL { return TRUE; }, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, TestDialog,
                            reinterpret_cast<LPARAM>(&seen)),
            IDCANCEL);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("did not finish"), std::string::npos);
}

TEST_F(DialogsTest, TheOwnerIsDisabledWhileItsModalDialogRuns) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = DefWindowProcW;
  cls.lpszClassName = u"Owner";
  RegisterClassExW(&cls);
  // The dialog's expected position is counted from 100, 50, which requires this window's client
  // area to start at its own top left corner.
  const HWND owner = CreateWindowExW(0, u"Owner", u"", WS_VISIBLE, 100, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
  static HWND s_owner;
  s_owner = owner;
  Script script;
  std::vector<bool> ownerEnabled;
  std::vector<RECT> where;
  script.steps = {[&](HWND dialog) {
                    // Sampled from inside the operator's turn, because the owner is enabled again
                    // by the time DialogBoxParamW returns.
                    ownerEnabled.push_back(IsWindowEnabled(s_owner) != FALSE);
                    RECT rect;
                    GetWindowRect(dialog, &rect);
                    where.push_back(rect);
                    LumoClick(GetDlgItem(dialog, IDOK));
                  }};
  LumoSetOperator(ScriptOperator, &script);
  Seen seen;
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_CONTROLS), owner, TestDialog,
                            reinterpret_cast<LPARAM>(&seen)),
            IDOK);
  EXPECT_EQ(ownerEnabled, (std::vector<bool>{false}));
  EXPECT_TRUE(IsWindowEnabled(owner));
  // The template's 10, 20 dialog units from the owner's client origin.
  ASSERT_EQ(where.size(), 1u);
  // 10 * 6 / 4 = 15 across, and 20 * 13 / 8 = 32.5, rounded to 33, down.
  EXPECT_EQ(where[0].left, 100 + 15);
  EXPECT_EQ(where[0].top, 50 + 33);
}

TEST_F(DialogsTest, ItemHelpersReadAndWriteTextNumbersAndChecks) {
  Seen seen;
  const HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, TestDialog,
                                         reinterpret_cast<LPARAM>(&seen));
  // The cast carries -42 through the unsigned parameter; the final TRUE makes it be written with
  // its sign and not as a large positive number.
  ASSERT_TRUE(SetDlgItemInt(dialog, IDC_NAME, static_cast<UINT>(-42), TRUE));
  BOOL ok = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, IDC_NAME, &ok, TRUE)), -42);
  EXPECT_TRUE(ok);
  GetDlgItemInt(dialog, IDC_NAME, &ok, FALSE);  // a sign is no unsigned number
  EXPECT_FALSE(ok);
  struct IntCase {
    const char16_t* text;
    BOOL translated;
    UINT value;
  };
  // Spaces around the number are accepted. 4294967295 is the largest 32-bit value, and one more is
  // refused instead of wrapping to 0. A trailing letter and an empty text fail as well. A failure
  // also returns 0, so only the flag tells it from a real zero.
  for (const IntCase& c : {IntCase{u" 17 ", TRUE, 17}, IntCase{u"4294967295", TRUE, 4294967295u},
                           IntCase{u"4294967296", FALSE, 0}, IntCase{u"12a", FALSE, 0}, IntCase{u"", FALSE, 0}}) {
    SetDlgItemTextW(dialog, IDC_NAME, c.text);
    EXPECT_EQ(GetDlgItemInt(dialog, IDC_NAME, &ok, FALSE), c.value) << std::u16string(c.text).size();
    EXPECT_EQ(ok, c.translated);
  }
  WCHAR text[8];
  SetDlgItemTextW(dialog, IDC_LABEL, u"Hello there");
  // The size counts the terminator: of the 11 characters 7 fit into a buffer of 8, and the return
  // value is the number copied.
  EXPECT_EQ(GetDlgItemTextW(dialog, IDC_LABEL, text, 8), 7u);
  EXPECT_EQ(std::u16string(text), u"Hello t");
  EXPECT_EQ(GetDlgItemTextW(dialog, 999, text, 8), 0u);
  // The buffer still held "Hello t" from the call before, so an unknown control must empty it and
  // not just return 0.
  EXPECT_EQ(text[0], 0);
  // Setting checks sends no notification.
  seen.commands.clear();
  CheckDlgButton(dialog, IDC_CHECK, BST_CHECKED);
  // Checks Three and clears the rest of the range One to Three, the same exclusive choice a click
  // makes but without its command.
  CheckRadioButton(dialog, IDC_ONE, IDC_THREE, IDC_THREE);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CHECK), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_ONE), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_THREE), static_cast<UINT>(BST_CHECKED));
  CheckDlgButton(dialog, IDC_CHECK, BST_INDETERMINATE);  // only 3-state boxes have it
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CHECK), static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(seen.commands.empty());
  DestroyWindow(dialog);
}

TEST_F(DialogsTest, ADamagedTemplateOrAMissingClassIsRefused) {
  Seen seen;
  ::testing::internal::CaptureStderr();
  // -1 stands for a dialog that could not be created and so cannot be confused with a button id as
  // the result.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_BROKEN), nullptr, TestDialog,
                            reinterpret_cast<LPARAM>(&seen)),
            -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("dialog template"), std::string::npos) << said;
  EXPECT_EQ(seen.initParam, 0);
  EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_MISSING_CLASS), nullptr, TestDialog,
                               reinterpret_cast<LPARAM>(&seen)),
            nullptr);
  EXPECT_EQ(seen.initParam, 0);  // no WM_INITDIALOG for a dialog that could not be made
  // A null parameter is possible here only because no such template exists: TestDialog would write
  // through it on WM_INITDIALOG.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(999), nullptr, TestDialog, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

// Every cut of a good template is refused by the reader, with the place it stopped.
TEST_F(DialogsTest, EveryTruncationOfATemplateIsRefusedWithItsOffset) {
  for (int id : {IDD_CONTROLS, IDD_PLAIN}) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
    const DWORD size = SizeofResource(nullptr, found);
    lumo::platform::detail::DialogTemplate tmpl;
    // The result is the error, so an empty one means success. This first read of the whole
    // template shows that the failures below come from the cuts alone.
    ASSERT_FALSE(lumo::platform::detail::ReadDialogTemplate({data, size}, tmpl));
    EXPECT_EQ(tmpl.extended, id == IDD_CONTROLS);
    EXPECT_EQ(tmpl.typeface, u"MS Shell Dlg");
    for (DWORD cut = 0; cut < size; ++cut) {
      // The resource compiler may pad the end; a cut inside the padding loses nothing.
      std::vector<BYTE> part(data, data + cut);
      // The reader gets a buffer that holds exactly the bytes before the cut, starting with none
      // at all.
      auto error = lumo::platform::detail::ReadDialogTemplate(part, tmpl);
      // Accepts success only for the last three cuts: with a size of 100 these are 97, 98 and 99.
      // An error there is still checked like the others. Adding to cut instead of subtracting from
      // size keeps the unsigned arithmetic from wrapping on a tiny template.
      if (cut + 4 > size && !error) continue;
      ASSERT_TRUE(error) << "cut at " << cut << " of " << size;
      EXPECT_LE(error->offset, cut);
      EXPECT_NE(error->what.find("the template ends at " + std::to_string(cut)), std::string::npos) << error->what;
    }
  }
}

// A dialog that closes itself on a timer: the operator only moves the fixed clock.
INT_PTR CALLBACK TimedDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetTimer(dialog, 3, 500, nullptr);
    return TRUE;
  }
  if (message == WM_TIMER && wParam == 3) {
    // A timer repeats until it is killed, so it is stopped before the dialog is ended.
    KillTimer(dialog, 3);
    EndDialog(dialog, 42);
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogsTest, TimersRunInsideAModalDialogOnTheFixedClock) {
  // Fixed before the dialog is created, so the timer set in WM_INITDIALOG counts from this moment
  // and moves on only when the operator advances the clock.
  LumoFixClock(1'700'000'000'000);
  int turns = 0;
  // The operator never touches the dialog. Each turn counts itself through the context pointer and
  // adds 250 ms, and TRUE keeps the modal run going until the timer ends it.
  LumoSetOperator(
      [](HWND, void* context) -> BOOL {
        ++*static_cast<int*>(context);
        LumoAdvanceClock(250);
        return TRUE;
      },
      &turns);
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_PLAIN), nullptr, TimedDialog, 0), 42);
  EXPECT_EQ(turns, 2);  // 250 ms is not yet the timer; 500 ms is
}

}  // namespace
