// Messages: sent messages re-entering a procedure, the posted queue with its filters and
// WM_QUIT, timers on a fixed platform clock, and keys translated into characters.
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"
#include "win32/user.h"
#include "window_recorder.h"

namespace {

using lumo::testing::CreateRecorder;
using lumo::testing::Recorded;
using lumo::testing::RecordedMessages;

// Exercises sending, posting, timers and key translation on real window procedures. Sent messages
// run the procedure at once, while posted ones, timer ticks and translated characters wait until
// the test fetches them with PeekMessageW or GetMessageW. Most tests use recorder windows, whose
// class SetUp registers and whose messages they read back through Recorded. Timer tests fix the
// clock before setting a timer and then advance it by hand, so due times are exact and no test
// sleeps.
class MessagesTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    lumo::testing::RegisterRecorder();
  }
};

// Counts down by sending itself the next number: each level runs inside the one before.
LRESULT CALLBACK CountDown(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The answer is the depth: 3 gives 1 + 1 + 1 + 0 = 3.
  if (message == WM_USER) return wParam == 0 ? 0 : 1 + SendMessageW(hwnd, WM_USER, wParam - 1, 0);
  if (message == WM_USER + 1) {
    DestroyWindow(hwnd);
    // The window is gone while its procedure still runs: the handle is stale, nothing breaks.
    return SendMessageW(hwnd, WM_USER, 3, 0) == 0 && !IsWindow(hwnd) ? 7 : 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(MessagesTest, SentMessagesReEnterTheProcedureAndSurviveItsDestruction) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = CountDown;
  cls.lpszClassName = u"CountDown";
  ASSERT_NE(RegisterClassExW(&cls), 0);
  const HWND hwnd = CreateWindowExW(0, u"CountDown", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Fifty nested sends below the first, each adding 1 on the way back.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 50, 0), 50);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 0, 0), 7);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessagesTest, WmCloseDestroysThroughTheDefaultProcedure) {
  const HWND hwnd = CreateRecorder(nullptr, 0);
  // The message is sent, not posted, so the window is gone when the call returns, without a
  // message loop.
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessagesTest, HelpAndContextMenuOfAChildReachItsParent) {
  const HWND top = CreateRecorder(nullptr, 0);
  const HWND child = CreateRecorder(top, 1);
  // Drops what creating the two windows recorded.
  RecordedMessages().clear();
  SendMessageW(child, WM_HELP, 0, 0);
  SendMessageW(child, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child), 0);
  EXPECT_EQ(Recorded({WM_HELP, WM_CONTEXTMENU}),
            (std::vector<std::pair<HWND, UINT>>{
                {child, WM_HELP}, {top, WM_HELP}, {child, WM_CONTEXTMENU}, {top, WM_CONTEXTMENU}}));
}

TEST_F(MessagesTest, PostedMessagesComeInOrderThenQuit) {
  const HWND a = CreateRecorder(nullptr, 0);
  const HWND b = CreateRecorder(nullptr, 0);
  PostMessageW(a, WM_USER, 1, 0);
  PostMessageW(b, WM_USER, 2, 0);
  // Posted between two messages on purpose: WM_QUIT is delivered only once the posted messages are
  // gone.
  PostQuitMessage(9);
  PostMessageW(a, WM_APP, 3, 0);
  MSG msg;
  // A window filter skips the others' messages, a range skips other messages.
  ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  // The range takes the WM_APP message out ahead of the older ones; only 1 and 2 remain for the
  // loop.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  std::vector<WPARAM> order;
  // GetMessageW returns 0 for WM_QUIT and -1 on failure; comparing with > 0 ends the loop on both.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    order.push_back(msg.wParam);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(order, (std::vector<WPARAM>{1, 2}));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 9u);
  // The quit request is used up by being fetched once.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, PostingToAStaleWindowOrFilteringOnOneFails) {
  const HWND hwnd = CreateRecorder(nullptr, 0);
  PostMessageW(hwnd, WM_USER, 0, 0);
  DestroyWindow(hwnd);
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  MSG msg;
  // The failure value is -1, distinct from the 0 that means WM_QUIT.
  EXPECT_EQ(GetMessageW(&msg, hwnd, 0, 0), -1);
  // The message posted before the window went is dropped with it.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, TimersFireOnTheFixedClockOncePerPeriod) {
  LumoFixClock(1'700'000'000'000);
  const HWND hwnd = CreateRecorder(nullptr, 0);
  ASSERT_EQ(SetTimer(hwnd, 5, 100, nullptr), 5u);
  MSG msg;
  // One millisecond short of the period, so nothing is due; the next advance reaches exactly 100.
  LumoAdvanceClock(99);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  LumoAdvanceClock(1);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.hwnd, hwnd);
  EXPECT_EQ(msg.wParam, 5u);
  // A late timer fires once, not once per missed period.
  LumoAdvanceClock(1000);
  // Ten periods have passed, yet one message comes and the queue is then empty.
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  // GetMessage waits for the next one by moving the fixed clock, not by sleeping.
  const DWORD before = GetTickCount();
  // The timer last fired at the current clock value, so the next tick is due a full 100
  // milliseconds later.
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(GetTickCount() - before, 100u);
  EXPECT_TRUE(KillTimer(hwnd, 5));
  // The timer is already gone, so a second kill reports failure.
  EXPECT_FALSE(KillTimer(hwnd, 5));
  LumoAdvanceClock(500);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Timer procedures are plain function pointers with no context argument, so the ids they report go
// into a static list.
std::vector<UINT_PTR>& Fired() {
  static std::vector<UINT_PTR> fired;
  return fired;
}
void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) { Fired().push_back(id); }
void CALLBACK NeverCalled(HWND, UINT, UINT_PTR, DWORD) { ADD_FAILURE() << "a forged timer procedure ran"; }

TEST_F(MessagesTest, TimerProceduresRunOnDispatchButAForgedOneDoesNot) {
  // The static list outlives a single test, so it is emptied first.
  Fired().clear();
  LumoFixClock(1'700'000'000'000);
  // Without a window the id passed in is ignored and the system chooses one; two such timers must
  // get different ids.
  const UINT_PTR first = SetTimer(nullptr, 0, 50, OnTimer);
  const UINT_PTR second = SetTimer(nullptr, 0, 50, OnTimer);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  // Both timers fall due at the same moment and run in the order they were set.
  LumoAdvanceClock(50);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(Fired(), (std::vector<UINT_PTR>{first, second}));
  // A posted WM_TIMER carrying an address is no timer of this thread: it reaches the window.
  const HWND hwnd = CreateRecorder(nullptr, 0);
  RecordedMessages().clear();
  // The lParam holds a procedure address, as a real timer message would, but no timer with this id
  // was set.
  PostMessageW(hwnd, WM_TIMER, 77, reinterpret_cast<LPARAM>(NeverCalled));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  DispatchMessageW(&msg);
  EXPECT_EQ(Recorded({WM_TIMER}).size(), 1u);
}

TEST_F(MessagesTest, TimersOfADestroyedWindowStop) {
  LumoFixClock(1'700'000'000'000);
  const HWND hwnd = CreateRecorder(nullptr, 0);
  SetTimer(hwnd, 1, 10, nullptr);
  // The timer isn't killed explicitly; destroying its window must stop it.
  DestroyWindow(hwnd);
  LumoAdvanceClock(100);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

struct KeyCase {
  UINT key;
  bool shift;
  bool control;
  WPARAM character;  // 0: none
};

class TranslateTest : public MessagesTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TranslateTest, KeysTypeTheirCharacters) {
  const HWND hwnd = CreateRecorder(nullptr, 0);
  // Sets the keys for both true and false, so a case doesn't depend on an earlier state.
  LumoSetKeyState(VK_SHIFT, GetParam().shift, FALSE);
  LumoSetKeyState(VK_CONTROL, GetParam().control, FALSE);
  // A hand-made key press with repeat count 1; it never passes through the queue, so any message
  // found later came from the translation.
  const MSG down{hwnd, WM_KEYDOWN, GetParam().key, 1, 0, {0, 0}};
  // The result is true for key messages even when no character follows, as for the arrow and
  // function keys.
  EXPECT_TRUE(TranslateMessage(&down));
  MSG msg;
  if (GetParam().character == 0) {
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    return;
  }
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(msg.wParam, GetParam().character);
}

// Control with a letter gives its place in the alphabet, so Control+C is 3. Shift turns 'a' into
// 'A'.
INSTANTIATE_TEST_SUITE_P(Keys, TranslateTest,
                         ::testing::Values(KeyCase{'A', false, false, 'a'}, KeyCase{'A', true, false, 'A'},
                                           KeyCase{'C', false, true, 3}, KeyCase{'7', false, false, '7'},
                                           KeyCase{VK_RETURN, false, false, '\r'},
                                           KeyCase{VK_ESCAPE, false, false, 0x1B},
                                           KeyCase{VK_BACK, false, false, 8}, KeyCase{VK_LEFT, false, false, 0},
                                           KeyCase{VK_F1, false, false, 0}));

TEST_F(MessagesTest, KeyStateIsWhatTheOperatorSet) {
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  LumoSetKeyState(VK_SHIFT, TRUE, FALSE);
  // A held key sets the high bit of the 16-bit result, which makes it negative.
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  LumoSetKeyState(0x14, FALSE, TRUE);  // Caps Lock toggled on
  // The toggle is the low bit; the key isn't held, so the value is exactly 1.
  EXPECT_EQ(GetKeyState(0x14), 1);
  // A key number outside the table reads as up.
  EXPECT_EQ(GetKeyState(-1), 0);
  LumoResetPlatform();
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

}  // namespace
