// ShellExecuteW/A: recorded requests, the answers for success, an empty file and an injected
// failure.
#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/shell.h"
#include "win32/testing.h"
#include "win32/user.h"

namespace {

using ShellExecuteTest = lumo::testing::PlatformTest;

// ShellExecute returns a status number dressed up as an HINSTANCE: above 32 means success, and 32
// or less is an error code.
INT_PTR Answer(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result); }

TEST_F(ShellExecuteTest, OpenIsRecordedAndSucceeds) {
  // An invented window handle; it is only compared with the recorded one.
  const auto owner = reinterpret_cast<HWND>(0x10);
  EXPECT_GT(Answer(ShellExecuteW(owner, u"open", u"http://10.0.0.5", nullptr, nullptr, SW_SHOW)), 32);
  ASSERT_EQ(LumoShellExecuteCount(), 1);
  LumoShellExecuteCall call{};
  ASSERT_TRUE(LumoGetShellExecute(0, &call));
  EXPECT_EQ(call.owner, owner);
  EXPECT_EQ(std::u16string(call.verb), u"open");
  EXPECT_EQ(std::u16string(call.file), u"http://10.0.0.5");
  // Null parameters and directory are recorded as empty texts, so they can be compared without a
  // null check.
  EXPECT_EQ(std::u16string(call.parameters), u"");
  EXPECT_EQ(std::u16string(call.directory), u"");
  EXPECT_EQ(call.showCommand, SW_SHOW);
  EXPECT_GT(call.answer, 32);
  // Valid indexes run from 0 to count - 1, so with one request index 1 is refused.
  EXPECT_FALSE(LumoGetShellExecute(1, &call));
}

TEST_F(ShellExecuteTest, AnsiTextsAreConvertedThroughTheCodePage) {
  // Byte 0xE9 is é in code page 1252. The escape ends at the dot, which is not a hex digit.
  EXPECT_GT(Answer(ShellExecuteA(nullptr, "print", "C:\\caf\xe9.txt", "/p", "C:\\", SW_HIDE)), 32);
  LumoShellExecuteCall call{};
  ASSERT_TRUE(LumoGetShellExecute(0, &call));
  EXPECT_EQ(std::u16string(call.verb), u"print");
  EXPECT_EQ(std::u16string(call.file), u"C:\\café.txt");
  EXPECT_EQ(std::u16string(call.parameters), u"/p");
  EXPECT_EQ(std::u16string(call.directory), u"C:\\");
  EXPECT_EQ(call.showCommand, SW_HIDE);
}

TEST_F(ShellExecuteTest, EmptyOrNullFileIsFileNotFound) {
  EXPECT_EQ(Answer(ShellExecuteW(nullptr, u"open", u"", nullptr, nullptr, SW_SHOW)), ERROR_FILE_NOT_FOUND);
  // SE_ERR_FNF and ERROR_FILE_NOT_FOUND are the same number, 2, so null and empty get one answer.
  EXPECT_EQ(Answer(ShellExecuteW(nullptr, u"open", nullptr, nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
  // Failed requests are recorded too.
  EXPECT_EQ(LumoShellExecuteCount(), 2);
}

TEST_F(ShellExecuteTest, AnInjectedFailureAnswersOnceThenLaunchesWork) {
  LumoShellExecuteFailNext(SE_ERR_NOASSOC);
  EXPECT_EQ(Answer(ShellExecuteW(nullptr, u"open", u"http://a", nullptr, nullptr, SW_SHOW)), SE_ERR_NOASSOC);
  EXPECT_GT(Answer(ShellExecuteW(nullptr, u"open", u"http://a", nullptr, nullptr, SW_SHOW)), 32);
  LumoShellExecuteCall call{};
  ASSERT_TRUE(LumoGetShellExecute(0, &call));
  // The record keeps the injected answer, so index 0 is the failed request and the successful one
  // follows it.
  EXPECT_EQ(call.answer, SE_ERR_NOASSOC);
  // Armed but not used up: the reset has to drop the pending failure along with the records, or it
  // would leak into the next launch.
  LumoShellExecuteFailNext(SE_ERR_ACCESSDENIED);
  LumoResetPlatform();
  EXPECT_EQ(LumoShellExecuteCount(), 0);
  EXPECT_GT(Answer(ShellExecuteW(nullptr, u"open", u"http://a", nullptr, nullptr, SW_SHOW)), 32);
}

}  // namespace
