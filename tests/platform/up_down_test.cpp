// The up-down control: the parent's say over each spin, the position in its range, the buddy
// that shows it and the scroll messages that report it.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/comctl.h"
#include "win32/kernel.h"
#include "win32/testing.h"
#include "window_recorder.h"

namespace {

using lumo::testing::RecordedMessages;

struct Spun {
  UINT message;
  int code;   // UDN_DELTAPOS, or the scroll request
  int value;  // the proposed step, or the position reported
};

std::vector<Spun>& Log() {
  static std::vector<Spun> log;
  return log;
}

// Refuses every spin while its user data is set.
LRESULT CALLBACK SpinParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
    Log().push_back({message, static_cast<int>(change->hdr.code), change->iDelta});
    return GetWindowLongPtrW(hwnd, GWLP_USERDATA);
  }
  if (message == WM_VSCROLL || message == WM_HSCROLL)
    Log().push_back({message, LOWORD(wParam), static_cast<short>(HIWORD(wParam))});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class UpDownTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Log().clear();
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = SpinParent;
    cls.lpszClassName = u"SpinParent";
    RegisterClassExW(&cls);
    parent_ = CreateWindowExW(0, u"SpinParent", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    buddy_ = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, parent_,
                             reinterpret_cast<HMENU>(10), nullptr, nullptr);
  }

  HWND MakeUpDown(DWORD style) {
    return CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | style, 70, 10, 16, 20,
                           parent_, reinterpret_cast<HMENU>(11), nullptr, nullptr);
  }
  static void Up(HWND updown) { SendMessageW(updown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 2)); }
  static void Down(HWND updown) { SendMessageW(updown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 18)); }
  std::u16string BuddyText() const {
    WCHAR text[32];
    GetWindowTextW(buddy_, text, 32);
    return text;
  }

  HWND parent_ = nullptr;
  HWND buddy_ = nullptr;
};

TEST_F(UpDownTest, ASpinIsAskedForThenShownInTheBuddyAndReported) {
  const HWND updown = MakeUpDown(UDS_SETBUDDYINT | UDS_ARROWKEYS);
  ASSERT_NE(updown, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(updown, UDM_GETBUDDY, 0, 0)), buddy_);
  SendMessageW(updown, UDM_SETRANGE32, 0, 2000);
  EXPECT_EQ(SendMessageW(updown, UDM_SETPOS32, 0, 999), 0);
  EXPECT_EQ(BuddyText(), u"999");
  Up(updown);
  EXPECT_EQ(BuddyText(), u"1,000");
  BOOL error = TRUE;
  EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 1000);
  EXPECT_FALSE(error);
  const std::vector<std::pair<int, int>> expected{
      {static_cast<int>(UDN_DELTAPOS), 1}, {SB_THUMBPOSITION, 1000}, {SB_ENDSCROLL, 1000}};
  ASSERT_EQ(Log().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Log()[i].code, expected[i].first) << i;
    EXPECT_EQ(Log()[i].value, expected[i].second) << i;
  }
  EXPECT_EQ(Log()[1].message, static_cast<UINT>(WM_VSCROLL));
  // The arrow keys spin too; a number typed into the buddy is where the spin starts.
  SetWindowTextW(buddy_, u"1,500");
  SendMessageW(updown, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(BuddyText(), u"1,499");
  // Text that is no number is reported, and the position stays.
  SetWindowTextW(buddy_, u"many");
  EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 1499);
  EXPECT_TRUE(error);
}

TEST_F(UpDownTest, TheParentCanRefuseASpin) {
  const HWND updown = MakeUpDown(UDS_SETBUDDYINT);
  SendMessageW(updown, UDM_SETRANGE32, 0, 10);
  SetWindowLongPtrW(parent_, GWLP_USERDATA, 1);
  Up(updown);
  EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, 0), 0);
  ASSERT_EQ(Log().size(), 1u);  // asked, then nothing
  EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_NOTIFY));
}

struct RangeCase {
  DWORD style;
  int lower, upper, start;
  bool up;
  int expected;
  bool reported;
};

class UpDownRangeTest : public UpDownTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(UpDownRangeTest, PositionsStayInTheRangeOrWrap) {
  const HWND updown = MakeUpDown(GetParam().style);
  if (GetParam().lower != GetParam().upper) SendMessageW(updown, UDM_SETRANGE32, GetParam().lower, GetParam().upper);
  SendMessageW(updown, UDM_SETPOS32, 0, GetParam().start);
  if (GetParam().up)
    Up(updown);
  else
    Down(updown);
  EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, 0), GetParam().expected);
  const bool reported = std::any_of(Log().begin(), Log().end(), [](const Spun& s) { return s.message == WM_VSCROLL; });
  EXPECT_EQ(reported, GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, UpDownRangeTest,
    ::testing::Values(RangeCase{0, 0, 5, 5, true, 5, false},       // at the top: no move, no report
                      RangeCase{UDS_WRAP, 0, 5, 5, true, 0, true},  // wraps round to the bottom
                      RangeCase{UDS_WRAP, 0, 5, 0, false, 5, true},
                      RangeCase{0, -3, 3, -3, false, -3, false},
                      // The default range runs from 100 down to 0: up lowers the position.
                      RangeCase{0, 0, 0, 50, true, 49, true}, RangeCase{0, 0, 0, 0, true, 0, false},
                      RangeCase{0, 10, 0, 5, false, 6, true}));

TEST_F(UpDownTest, PositionsSetFromOutsideAreKeptInTheRange) {
  const HWND updown = MakeUpDown(0);
  SendMessageW(updown, UDM_SETRANGE, 0, MAKELPARAM(20, 10));  // upper 20, lower 10
  EXPECT_EQ(SendMessageW(updown, UDM_GETRANGE, 0, 0), MAKELONG(20, 10));
  SendMessageW(updown, UDM_SETPOS32, 0, 99);
  EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, 0), 20);
  int lower = 0, upper = 0;
  SendMessageW(updown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
  EXPECT_EQ(lower, 10);
  EXPECT_EQ(upper, 20);
  EXPECT_TRUE(Log().empty());  // nothing set from outside is reported
  INITCOMMONCONTROLSEX init{sizeof init, ICC_UPDOWN_CLASS};
  EXPECT_TRUE(InitCommonControlsEx(&init));
  init.dwSize = 0;
  EXPECT_FALSE(InitCommonControlsEx(&init));
}

}  // namespace
