// Message boxes: scripted answers from the operator, default buttons without one, and the
// recorder of the boxes shown.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"
#include "win32/user.h"

namespace {

using MessageBoxTest = lumo::testing::PlatformTest;

// Checks which button a message box reports and what the platform records about it, with three
// sources for the answer: a script set beforehand, an operator callback that works the open box,
// or the default button when neither answers. The early tests call MessageBoxW directly and
// compare return values and records. The later ones fill a BoxRun with steps and install PlaySteps
// as operator, so MessageBoxW calls back into the test while it is still running. The BoxRun and
// all that its steps capture must therefore outlive that call.
struct DefaultCase {
  UINT style;
  int answer;
};

class MessageBoxDefaultTest : public MessageBoxTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(MessageBoxDefaultTest, WithoutAnOperatorTheDefaultButtonAnswers) {
  // No script and no operator is set here, so the style alone decides.
  EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", GetParam().style), GetParam().answer);
}

// MB_DEFBUTTON2 picks the second button in the box's order: Cancel for MB_OKCANCEL, No for
// MB_YESNO, Retry for MB_ABORTRETRYIGNORE. Icon and foreground flags share the style value and
// must not disturb the choice.
INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxDefaultTest,
    ::testing::Values(DefaultCase{MB_OK, IDOK}, DefaultCase{MB_OKCANCEL, IDOK},
                      DefaultCase{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                      DefaultCase{MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND, IDOK},
                      DefaultCase{MB_YESNO, IDYES}, DefaultCase{MB_YESNO | MB_DEFBUTTON2, IDNO},
                      DefaultCase{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                      DefaultCase{MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
                      DefaultCase{MB_RETRYCANCEL, IDRETRY}, DefaultCase{MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
                      // A default beyond the box's buttons falls back to the first.
                      DefaultCase{MB_OK | MB_DEFBUTTON3, IDOK}, DefaultCase{MB_YESNO | MB_DEFBUTTON4, IDYES}));

TEST_F(MessageBoxTest, ScriptedAnswersComeInOrderThenTheDefault) {
  const int answers[] = {IDOK, IDCANCEL};
  LumoSetMessageBoxAnswers(answers, 2);
  EXPECT_EQ(LumoPendingMessageBoxAnswers(), 2);
  EXPECT_EQ(MessageBoxW(nullptr, u"Retry?", u"Warning", MB_OKCANCEL), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, u"Retry?", u"Warning", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(LumoPendingMessageBoxAnswers(), 0);
  // The script is empty by now; MB_DEFBUTTON2 makes the default Cancel, which tells it apart from
  // the first button.
  EXPECT_EQ(MessageBoxW(nullptr, u"Retry?", u"Warning", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
}

TEST_F(MessageBoxTest, AnAnswerThatIsNoButtonOfTheBoxIsUsedUpAndTheDefaultAnswers) {
  // An MB_OK box has no Yes, so IDYES is consumed and OK answers. Had it stayed in the script, the
  // second box would meet it instead of IDCANCEL.
  const int answers[] = {IDYES, IDCANCEL};
  LumoSetMessageBoxAnswers(answers, 2);
  EXPECT_EQ(MessageBoxW(nullptr, u"Done", u"Note", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, u"Again?", u"Note", MB_OKCANCEL), IDCANCEL);
}

TEST_F(MessageBoxTest, EveryBoxIsRecordedWithCaptionTextStyleAndAnswer) {
  const int answers[] = {IDNO};
  LumoSetMessageBoxAnswers(answers, 1);
  MessageBoxW(nullptr, u"Replace the file?", u"Save", MB_YESNO | MB_ICONQUESTION);
  // The script held one answer, so this box takes its default; its null strings exercise the
  // fallback texts.
  MessageBoxW(nullptr, nullptr, nullptr, MB_OK);
  ASSERT_EQ(LumoMessageBoxCount(), 2);
  WCHAR caption[16], text[8];
  UINT style = 0;
  int answer = 0;
  // Sizes count the terminator: 8 units hold "Replace" and a zero.
  ASSERT_TRUE(LumoGetMessageBox(0, caption, 16, text, 8, &style, &answer));
  EXPECT_EQ(std::u16string(caption), u"Save");
  EXPECT_EQ(std::u16string(text), u"Replace");  // cut to the room given
  EXPECT_EQ(style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(answer, IDNO);
  // No caption: the system's "Error".
  ASSERT_TRUE(LumoGetMessageBox(1, caption, 16, text, 8, &style, &answer));
  EXPECT_EQ(std::u16string(caption), u"Error");
  EXPECT_EQ(std::u16string(text), u"");
  // Two records exist, so valid indexes are 0 and 1; one past the end and a negative index both
  // fail.
  EXPECT_FALSE(LumoGetMessageBox(2, caption, 16, nullptr, 0, nullptr, nullptr));
  EXPECT_FALSE(LumoGetMessageBox(-1, caption, 16, nullptr, 0, nullptr, nullptr));
  LumoClearMessageBoxes();
  EXPECT_EQ(LumoMessageBoxCount(), 0);
}

TEST_F(MessageBoxTest, AnUnknownButtonSetFails) {
  // The low bits of the style select the button set, and 6, MB_CANCELTRYCONTINUE, is the last one
  // defined. The refused call leaves no record.
  EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", 7), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(LumoMessageBoxCount(), 0);
}

TEST_F(MessageBoxTest, ResetDropsScriptAndRecords) {
  const int answers[] = {IDCANCEL};
  LumoSetMessageBoxAnswers(answers, 1);
  MessageBoxW(nullptr, u"x", u"y", MB_OK);
  // The box above used up the first script, so it is set again: the reset then finds both a
  // pending answer and a record to drop.
  LumoSetMessageBoxAnswers(answers, 1);
  LumoResetPlatform();
  EXPECT_EQ(LumoPendingMessageBoxAnswers(), 0);
  EXPECT_EQ(LumoMessageBoxCount(), 0);
}

// ---- The box as a window the operator sees and acts on ----

struct BoxRun {
  std::vector<std::function<void(HWND)>> steps;
  // Index of the next step; it equals the size of steps once all have run.
  std::size_t next = 0;
};

// Called for each turn the operator gets, with the BoxRun passed to LumoSetOperator as context.
// One step runs per call; FALSE says the operator has nothing more to do, and an open box then
// takes its default.
BOOL PlaySteps(HWND box, void* context) {
  auto* run = static_cast<BoxRun*>(context);
  if (run->next >= run->steps.size()) return FALSE;
  // The index moves on before the step runs, so a further turn started from inside the step would
  // get the following one.
  run->steps[run->next++](box);
  return TRUE;
}

TEST_F(MessageBoxTest, TheOperatorSeesTheCaptionTextAndButtonsAndClicksOne) {
  std::vector<std::u16string> seen;
  BoxRun run;
  run.steps = {[&seen](HWND box) {
    LumoWindowInfo tree[8];
    const int count = LumoDescribeWindows(box, tree, 8);
    // The count is checked against the array's room as well, so the loop can't read past tree.
    for (int i = 0; i < count && i < 8; ++i)
      seen.push_back(std::u16string(tree[i].className) + u":" + tree[i].text + (tree[i].focused ? u"*" : u""));
    // The click comes last because it answers the box, and the description needs the box still
    // open.
    LumoClick(GetDlgItem(box, IDNO));
  }};
  LumoSetOperator(PlaySteps, &run);
  EXPECT_EQ(MessageBoxW(nullptr, u"Replace the file?", u"Save", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
  // The default button has the focus.
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"#32770:Save", u"Static:Replace the file?", u"Button:&Yes",
                                               u"Button:&No*", u"Button:Cancel"}));
  // An answer given by the operator is recorded just like a scripted one.
  int answer = 0;
  ASSERT_TRUE(LumoGetMessageBox(0, nullptr, 0, nullptr, 0, nullptr, &answer));
  EXPECT_EQ(answer, IDNO);
}

// The keys may run out before the box is answered; answer is then the default button's.
struct KeyCase {
  UINT style;
  std::vector<UINT> keys;  // pressed one per turn
  int answer;
};

class MessageBoxKeyTest : public MessageBoxTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MessageBoxKeyTest, KeysAnswerAsOnTheDesktop) {
  BoxRun run;
  // The key is captured by value, since the loop variable is gone when the step runs.
  for (UINT key : GetParam().keys) run.steps.push_back([key](HWND) { LumoPressKey(key); });
  LumoSetOperator(PlaySteps, &run);
  ::testing::internal::CaptureStderr();
  // A box left to its default writes a line to stderr; the capture around this call keeps it out
  // of the test output.
  EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Keys", GetParam().style), GetParam().answer);
  ::testing::internal::GetCapturedStderr();
}

// Tab moves the focus from OK to Cancel and Return presses the focused button, hence IDCANCEL.
// Escape on a box with only OK answers IDOK.
INSTANTIATE_TEST_SUITE_P(
    Keys, MessageBoxKeyTest,
    ::testing::Values(KeyCase{MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL}, KeyCase{MB_OK, {VK_ESCAPE}, IDOK},
                      KeyCase{MB_OKCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
                      KeyCase{MB_YESNOCANCEL | MB_DEFBUTTON3, {VK_RETURN}, IDCANCEL},
                      // Escape does nothing to a box without Cancel: the operator then leaves it,
                      // and its default button answers.
                      KeyCase{MB_YESNO | MB_DEFBUTTON2, {VK_ESCAPE}, IDNO},
                      KeyCase{MB_YESNO, {VK_TAB, VK_SPACE}, IDNO}));

TEST_F(MessageBoxTest, TheCloseBoxAnswersCancelAndTheOwnerWaitsDisabled) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    // The owner counts its WM_HELP messages in its user data, which starts at 0.
    if (message == WM_HELP) SetWindowLongPtrW(hwnd, GWLP_USERDATA, GetWindowLongPtrW(hwnd, GWLP_USERDATA) + 1);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  };
  cls.lpszClassName = u"BoxOwner";
  RegisterClassExW(&cls);
  // Static storage lets the step lambda read the handle without capturing it.
  static HWND s_owner;
  s_owner = CreateWindowExW(0, u"BoxOwner", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  std::vector<bool> ownerEnabled;
  BoxRun run;
  // Help doesn't end the box, so a second turn follows, in which the owner's state is read and the
  // box closed.
  run.steps = {[](HWND box) { LumoClick(GetDlgItem(box, IDHELP)); },
               [&ownerEnabled](HWND box) {
                 ownerEnabled.push_back(IsWindowEnabled(s_owner) != FALSE);
                 LumoCloseWindow(box);
               }};
  LumoSetOperator(PlaySteps, &run);
  EXPECT_EQ(MessageBoxW(s_owner, u"Stop?", u"Close", MB_OKCANCEL | MB_HELP), IDCANCEL);
  EXPECT_EQ(ownerEnabled, (std::vector<bool>{false}));
  // The owner must be enabled again once the box has returned.
  EXPECT_TRUE(IsWindowEnabled(s_owner));
  EXPECT_EQ(GetWindowLongPtrW(s_owner, GWLP_USERDATA), 1);  // the Help button asked the owner
  // A stale owner is refused.
  DestroyWindow(s_owner);
  EXPECT_EQ(MessageBoxW(s_owner, u"x", u"y", MB_OK), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(MessageBoxTest, WithoutAnOperatorTheBoxSaysItTookItsDefault) {
  ::testing::internal::CaptureStderr();
  // The capture begins before the call because the line is written while the box runs.
  EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Unattended", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("\"Unattended\": it ends as Enter would"), std::string::npos);
}

}  // namespace
