// WinHelpW: every request recorded with its file, command and data; the pair lists of
// HELP_WM_HELP and HELP_CONTEXTMENU copied when the call is made.
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/shell.h"
#include "win32/testing.h"
#include "win32/user.h"

namespace {

using HelpTest = lumo::testing::PlatformTest;

// Records are numbered from 0 in the order of the calls, so three calls fill 0 to 2, and both 3
// and -1 are out of range. A null help file does not make the call fail; it is recorded as an
// empty string.
TEST_F(HelpTest, PlainCommandsAreRecordedWithFileAndData) {
  EXPECT_TRUE(WinHelpW(nullptr, u"C:\\help\\printer.hlp", HELP_CONTEXT, 17800));
  EXPECT_TRUE(WinHelpW(nullptr, u"C:\\help\\printer.hlp", HELP_FINDER, 0));
  EXPECT_TRUE(WinHelpW(nullptr, nullptr, HELP_QUIT, 0));
  ASSERT_EQ(LumoHelpCallCount(), 3);
  LumoHelpCall call{};
  ASSERT_TRUE(LumoGetHelpCall(0, &call));
  EXPECT_EQ(std::u16string(call.helpFile), u"C:\\help\\printer.hlp");
  EXPECT_EQ(call.command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(call.data, 17800u);
  EXPECT_EQ(call.pairCount, 0);
  ASSERT_TRUE(LumoGetHelpCall(2, &call));
  EXPECT_EQ(std::u16string(call.helpFile), u"");
  EXPECT_EQ(call.command, static_cast<UINT>(HELP_QUIT));
  EXPECT_FALSE(LumoGetHelpCall(3, &call));
  EXPECT_FALSE(LumoGetHelpCall(-1, &call));
  // An index without a record answers -1, which cannot be mistaken for a count of pairs.
  EXPECT_EQ(LumoGetHelpPairs(3, nullptr, 0), -1);
}

TEST_F(HelpTest, PairListIsCopiedAtTheCallAndTheControlsContextFound) {
  HWND parent = CreateWindowExW(0, u"STATIC", u"page", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // For a child window the menu argument carries the control's ID, so 534 is the number looked up
  // in the pair list.
  HWND control = CreateWindowExW(0, u"BUTTON", u"OK", WS_CHILD, 0, 0, 50, 14, parent,
                                 reinterpret_cast<HMENU>(534), nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  // Pairs of control ID and context ID, ended by a zero ID. The list counts three pairs, 534 leads
  // to 1302, and the 99s behind the end must not be taken in.
  DWORD pairs[] = {533, 1301, 534, 1302, 1, 1303, 0, 0, 99, 99};
  EXPECT_TRUE(WinHelpW(control, u"x.hlp", HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(pairs)));
  // Element 3 is the context of control 534. A record that kept only the pointer would show 7
  // below where 1302 is expected.
  pairs[3] = 7;  // the caller's list may change or go away afterwards
  EXPECT_TRUE(WinHelpW(parent, u"x.hlp", HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(pairs)));

  LumoHelpCall call{};
  ASSERT_TRUE(LumoGetHelpCall(0, &call));
  EXPECT_EQ(call.window, control);
  EXPECT_EQ(call.controlId, 534);
  EXPECT_EQ(call.contextId, 1302u);
  EXPECT_EQ(call.pairCount, 3);
  // LumoGetHelpPairs counts its room in pairs, not in DWORDs: three pairs need six elements.
  std::vector<DWORD> copied(6);
  EXPECT_EQ(LumoGetHelpPairs(0, copied.data(), 3), 3);
  EXPECT_EQ(copied, (std::vector<DWORD>{533, 1301, 534, 1302, 1, 1303}));
  // A short room gets the first pairs and the full count.
  std::vector<DWORD> first(2);
  EXPECT_EQ(LumoGetHelpPairs(0, first.data(), 1), 3);
  EXPECT_EQ(first, (std::vector<DWORD>{533, 1301}));

  ASSERT_TRUE(LumoGetHelpCall(1, &call));
  EXPECT_EQ(call.command, static_cast<UINT>(HELP_CONTEXTMENU));
  EXPECT_EQ(call.contextId, 0u);  // the page itself has no pair
  // Destroying the parent destroys the child control with it.
  DestroyWindow(parent);
}

TEST_F(HelpTest, NullPairListRecordsNoPairsAndResetClears) {
  // With HELP_WM_HELP the data is the address of the pair list, so 0 is a null list. The call
  // still succeeds and leaves a record.
  EXPECT_TRUE(WinHelpW(nullptr, u"x.hlp", HELP_WM_HELP, 0));
  LumoHelpCall call{};
  ASSERT_TRUE(LumoGetHelpCall(0, &call));
  EXPECT_EQ(call.pairCount, 0);
  LumoClearHelpCalls();
  EXPECT_EQ(LumoHelpCallCount(), 0);
}

}  // namespace
