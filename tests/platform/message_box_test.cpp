// Message boxes: scripted answers from the operator, default buttons without one, and the
// recorder of the boxes shown.
#include <string>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"
#include "win32/user.h"

namespace {

using MessageBoxTest = lumo::testing::PlatformTest;

struct DefaultCase {
  UINT style;
  int answer;
};

class MessageBoxDefaultTest : public MessageBoxTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(MessageBoxDefaultTest, WithoutAnOperatorTheDefaultButtonAnswers) {
  EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", GetParam().style), GetParam().answer);
}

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
  EXPECT_EQ(MessageBoxW(nullptr, u"Retry?", u"Warning", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
}

TEST_F(MessageBoxTest, AnAnswerThatIsNoButtonOfTheBoxIsUsedUpAndTheDefaultAnswers) {
  const int answers[] = {IDYES, IDCANCEL};
  LumoSetMessageBoxAnswers(answers, 2);
  EXPECT_EQ(MessageBoxW(nullptr, u"Done", u"Note", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, u"Again?", u"Note", MB_OKCANCEL), IDCANCEL);
}

TEST_F(MessageBoxTest, EveryBoxIsRecordedWithCaptionTextStyleAndAnswer) {
  const int answers[] = {IDNO};
  LumoSetMessageBoxAnswers(answers, 1);
  MessageBoxW(nullptr, u"Replace the file?", u"Save", MB_YESNO | MB_ICONQUESTION);
  MessageBoxW(nullptr, nullptr, nullptr, MB_OK);
  ASSERT_EQ(LumoMessageBoxCount(), 2);
  WCHAR caption[16], text[8];
  UINT style = 0;
  int answer = 0;
  ASSERT_TRUE(LumoGetMessageBox(0, caption, 16, text, 8, &style, &answer));
  EXPECT_EQ(std::u16string(caption), u"Save");
  EXPECT_EQ(std::u16string(text), u"Replace");  // cut to the room given
  EXPECT_EQ(style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(answer, IDNO);
  // No caption: the system's "Error".
  ASSERT_TRUE(LumoGetMessageBox(1, caption, 16, text, 8, &style, &answer));
  EXPECT_EQ(std::u16string(caption), u"Error");
  EXPECT_EQ(std::u16string(text), u"");
  EXPECT_FALSE(LumoGetMessageBox(2, caption, 16, nullptr, 0, nullptr, nullptr));
  EXPECT_FALSE(LumoGetMessageBox(-1, caption, 16, nullptr, 0, nullptr, nullptr));
  LumoClearMessageBoxes();
  EXPECT_EQ(LumoMessageBoxCount(), 0);
}

TEST_F(MessageBoxTest, AnUnknownButtonSetFails) {
  EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", 7), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(LumoMessageBoxCount(), 0);
}

TEST_F(MessageBoxTest, ResetDropsScriptAndRecords) {
  const int answers[] = {IDCANCEL};
  LumoSetMessageBoxAnswers(answers, 1);
  MessageBoxW(nullptr, u"x", u"y", MB_OK);
  LumoSetMessageBoxAnswers(answers, 1);
  LumoResetPlatform();
  EXPECT_EQ(LumoPendingMessageBoxAnswers(), 0);
  EXPECT_EQ(LumoMessageBoxCount(), 0);
}

}  // namespace
