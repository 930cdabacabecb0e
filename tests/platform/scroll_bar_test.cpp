// Scroll bars: the range, page and position rules, and the reports of clicks, keys and thumb
// drags a scroll bar control sends its parent.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"
#include "win32/user.h"
#include "window_recorder.h"

namespace {

using lumo::testing::CreateRecorder;
using lumo::testing::RecordedMessages;

// Places a vertical scroll bar control in a recording parent window. Tests send input to the bar
// and read from the parent's record what it reported.
class ScrollBarTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The recorder class has to be registered before CreateRecorder can make a window of it, and
    // the parent must exist before the bar that names it.
    lumo::testing::RegisterRecorder();
    parent_ = CreateRecorder(nullptr, 0, WS_VISIBLE, 0, 0, 400, 300);
    // 16 wide and 116 high: two 16-pixel arrows and an 84-pixel track.
    bar_ = CreateWindowExW(0, u"ScrollBar", u"", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 16, 116, parent_,
                           reinterpret_cast<HMENU>(70), nullptr, nullptr);
  }

  // Sets range, page and position in one call, so the position is checked against the new range
  // and not against the old one.
  void SetInfo(int min, int max, UINT page, int pos) {
    SCROLLINFO info{sizeof info, SIF_ALL, min, max, page, pos, 0};
    SetScrollInfo(bar_, SB_CTL, &info, TRUE);
  }

  // The scroll reports the parent got, as (code, position) pairs.
  std::vector<std::pair<int, int>> Reports() const {
    std::vector<std::pair<int, int>> out;
    // Only scroll messages whose lParam holds this bar's handle count. The high word is cast to
    // short so that a negative position would keep its sign.
    for (const auto& r : RecordedMessages())
      if (r.message == WM_VSCROLL && r.lParam == reinterpret_cast<LPARAM>(bar_))
        out.emplace_back(LOWORD(r.wParam), static_cast<short>(HIWORD(r.wParam)));
    return out;
  }

  // The y is relative to the top of the bar, and x is always 8, the middle of its 16 pixels. The
  // button flag is set except on release, as in real mouse input.
  void Mouse(UINT message, int y) { SendMessageW(bar_, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(8, y)); }

  HWND parent_ = nullptr;
  HWND bar_ = nullptr;
};

struct InfoCase {
  const char* name;
  int min, max;
  UINT page;
  int pos;
  int expectedPos;
  UINT expectedPage;
};

class ScrollInfoTest : public ScrollBarTest, public ::testing::WithParamInterface<InfoCase> {};

// The return value and the stored state are checked separately: SetScrollInfo returns the position
// after limiting it, not the one passed in.
TEST_P(ScrollInfoTest, PageAndPositionAreKeptWithinTheRange) {
  const InfoCase& c = GetParam();
  SCROLLINFO in{sizeof in, SIF_ALL, c.min, c.max, c.page, c.pos, 0};
  EXPECT_EQ(SetScrollInfo(bar_, SB_CTL, &in, TRUE), c.expectedPos);
  SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(bar_, SB_CTL, &out));
  EXPECT_EQ(out.nPos, c.expectedPos);
  EXPECT_EQ(out.nPage, c.expectedPage);
}

// The last position is max - page + 1, so a whole page still fits: 100 - 10 + 1 = 91. The range 0
// to 9 has 10 positions, which cuts a page of 50 to 10 and leaves 0 as the one possible position.
// For -50 to -10 with page 1 the last is -10, so -5 is moved there.
const InfoCase kInfoCases[] = {
    {"Within", 0, 100, 10, 50, 50, 10},
    {"PastTheLastPage", 0, 100, 10, 95, 91, 10},
    {"BelowTheRange", 10, 20, 0, 3, 10, 0},
    {"PageLargerThanTheRange", 0, 9, 50, 5, 0, 10},
    {"NegativeRange", -50, -10, 1, -5, -10, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, ScrollInfoTest, ::testing::ValuesIn(kInfoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollBarTest, TheConvenienceCallsAndMessagesShareTheState) {
  EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 0);
  // Both start at 9 so that the zeros checked below must have been written by the call.
  int low = 9, high = 9;
  ASSERT_TRUE(GetScrollRange(bar_, SB_CTL, &low, &high));
  EXPECT_EQ(low, 0);  // a control starts with an empty range
  EXPECT_EQ(high, 0);
  EXPECT_TRUE(SetScrollRange(bar_, SB_CTL, 0, 10, FALSE));
  // Unlike SetScrollInfo, this returns the position before the change, here 0; SBM_SETPOS below
  // likewise returns the old 7 while it limits 30 to 10.
  EXPECT_EQ(SetScrollPos(bar_, SB_CTL, 7, TRUE), 0);
  EXPECT_EQ(SendMessageW(bar_, SBM_GETPOS, 0, 0), 7);
  EXPECT_EQ(SendMessageW(bar_, SBM_SETPOS, 30, TRUE), 7);
  EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 10);
  // A window's own bars start at 0 to 100; a control is no window bar and a window no control.
  ASSERT_TRUE(GetScrollRange(parent_, SB_VERT, &low, &high));
  EXPECT_EQ(high, 100);
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 5, 0};
  SetLastError(0);
  // SB_CTL asks the window to act as a scroll bar control, which the parent is not, so the call
  // fails even though the parent has bars of its own.
  EXPECT_EQ(SetScrollInfo(parent_, SB_CTL, &info, TRUE), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The structure's size is checked before use, so a zero makes the call fail on a valid bar.
  info.cbSize = 0;
  EXPECT_FALSE(GetScrollInfo(bar_, SB_CTL, &info));
}

struct ClickCase {
  const char* name;
  int y;
  std::vector<std::pair<int, int>> expected;
};

class ScrollClickTest : public ScrollBarTest, public ::testing::WithParamInterface<ClickCase> {};

// The thumb of a 10-row page in 0..99 at 50 is 8 pixels long, at 16 + 76 * 50 / 90 = 58.
TEST_P(ScrollClickTest, AClickIsReportedThenItsEnd) {
  SetInfo(0, 99, 10, 50);
  // Drops what was recorded while the windows were created and the range was set, leaving the
  // reports of this click.
  RecordedMessages().clear();
  Mouse(WM_LBUTTONDOWN, GetParam().y);
  Mouse(WM_LBUTTONUP, GetParam().y);
  EXPECT_EQ(Reports(), GetParam().expected);
  EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 50);  // the bar never moves itself
}

// The upper arrow covers y 0 to 15, the track 16 to 99 and the lower arrow 100 to 115; the thumb
// takes 58 to 65. So 30 lies above the thumb, 80 below it and 60 on it. The position is sent with
// thumb reports and is 0 for the others.
const ClickCase kClicks[] = {
    {"UpperArrow", 3, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
    {"LowerArrow", 110, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
    {"TrackAboveTheThumb", 30, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
    {"TrackBelowTheThumb", 80, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
    {"ThumbWithoutMoving", 60, {{SB_THUMBPOSITION, 50}, {SB_ENDSCROLL, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Table, ScrollClickTest, ::testing::ValuesIn(kClicks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollBarTest, DraggingTheThumbTracksThenSetsThePosition) {
  SetInfo(0, 99, 10, 50);
  RecordedMessages().clear();
  Mouse(WM_LBUTTONDOWN, 60);  // 2 pixels into the thumb
  // The bar holds the capture during a drag, so it goes on getting mouse moves outside its own
  // area.
  EXPECT_EQ(GetCapture(), bar_);
  // The grip of 2 pixels is kept while dragging: 18 - 2 = 16, the first pixel of the track, which
  // is position 0.
  Mouse(WM_MOUSEMOVE, 18);  // the thumb's top at the track's top
  SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(bar_, SB_CTL, &info);
  EXPECT_EQ(info.nTrackPos, 0);
  Mouse(WM_MOUSEMOVE, 300);  // far below: the last page
  // The release reports the final position once more as SB_THUMBPOSITION. 90 is the last position,
  // 99 - 10 + 1, however far below the bar the mouse is.
  Mouse(WM_LBUTTONUP, 300);
  EXPECT_EQ(Reports(), (std::vector<std::pair<int, int>>{
                           {SB_THUMBTRACK, 0}, {SB_THUMBTRACK, 90}, {SB_THUMBPOSITION, 90}, {SB_ENDSCROLL, 0}}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBarTest, TheOperatorDragsTheThumb) {
  SetInfo(0, 99, 10, 0);
  RecordedMessages().clear();
  // At position 0 the thumb covers 16 to 23, so y 20 grips it 4 pixels down. Ending at 58 puts its
  // top at 54, which is 38 pixels into the track. The loop below empties the queue before the
  // reports are read.
  ASSERT_TRUE(LumoDrag(bar_, POINT{8, 20}, POINT{8, 58}));
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  // 38 of the track's 76 free pixels: half of the 90 positions.
  EXPECT_EQ(Reports(), (std::vector<std::pair<int, int>>{{SB_THUMBTRACK, 45}, {SB_THUMBPOSITION, 45}, {SB_ENDSCROLL, 0}}));
}

TEST_F(ScrollBarTest, KeysAreReportedAndTheirReleaseEndsTheScroll) {
  SetInfo(0, 99, 10, 50);
  RecordedMessages().clear();
  // Each release follows its own key press, so a SB_ENDSCROLL must appear after each report and
  // not just once at the end. In the release's lParam the two top bits mark a key that was down
  // and is now going up, with a repeat count of 1.
  for (WPARAM key : {VK_DOWN, VK_PRIOR, VK_HOME, VK_END}) {
    SendMessageW(bar_, WM_KEYDOWN, key, 1);
    SendMessageW(bar_, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  }
  // Sent after the scroll keys, so a report for it would show up as an extra pair at the end of
  // the list.
  SendMessageW(bar_, WM_KEYDOWN, u'A', 1);  // no scroll key
  EXPECT_EQ(Reports(), (std::vector<std::pair<int, int>>{{SB_LINEDOWN, 0},
                                                         {SB_ENDSCROLL, 0},
                                                         {SB_PAGEUP, 0},
                                                         {SB_ENDSCROLL, 0},
                                                         {SB_TOP, 0},
                                                         {SB_ENDSCROLL, 0},
                                                         {SB_BOTTOM, 0},
                                                         {SB_ENDSCROLL, 0}}));
}

}  // namespace
