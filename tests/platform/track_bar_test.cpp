// Track bars: range, position and sizes set from outside, and the scroll messages its keys,
// clicks and drags send; with them the operator's spins, scrolls and hovers in a dialog.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_ids.h"
#include "platform_fixture.h"
#include "win32/comctl.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/testing.h"
#include "window_recorder.h"

namespace {

using lumo::testing::RecordedMessages;

// Track bars send their scroll messages to the parent window, so each test gets a recorder window
// as parent and reads there what the bar told it.
class TrackBarTest : public lumo::testing::PlatformTest {
 protected:
  // The base set-up runs first, then the recorder is registered before a window is made from it.
  // Make needs parent_ to be set by then.
  void SetUp() override {
    PlatformTest::SetUp();
    lumo::testing::RegisterRecorder();
    parent_ = lumo::testing::CreateRecorder(nullptr, 0, WS_VISIBLE, 0, 0, 400, 300);
  }

  // The bar is a visible child at (10, 10) with control id 40, which a child window takes in the
  // menu argument. The default size suits a horizontal bar; a caller passing TBS_VERT must swap
  // the sizes. The handle is returned unchecked.
  HWND Make(DWORD style, int cx = 200, int cy = 30) {
    return CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, cx, cy, parent_,
                           reinterpret_cast<HMENU>(40), nullptr, nullptr);
  }

  // What the parent heard from the track bar, as (code, high word) pairs.
  std::vector<std::pair<int, int>> Reports(UINT message = WM_HSCROLL) const {
    // Keeps the order of arrival, since the tests compare whole sequences. The high word is read
    // as unsigned, so a position of -1 would come out as 65535 here, unlike in SlidersProc, which
    // restores the sign.
    std::vector<std::pair<int, int>> out;
    for (const auto& r : RecordedMessages())
      if (r.message == message && r.hwnd == parent_) out.emplace_back(LOWORD(r.wParam), HIWORD(r.wParam));
    return out;
  }

  HWND parent_ = nullptr;
};

TEST_F(TrackBarTest, StartsAtZeroInARangeOfAHundredWithAPageOfAFifth) {
  const HWND track = Make(0);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(SendMessageW(track, TBM_GETLINESIZE, 0, 0), 1);
  // Until a caller sets a page size it is derived from the range: 100 / 5 = 20, and after the next
  // message 50 / 5 = 10.
  EXPECT_EQ(SendMessageW(track, TBM_GETPAGESIZE, 0, 0), 20);
  SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
  EXPECT_EQ(SendMessageW(track, TBM_GETPAGESIZE, 0, 0), 10);
  // Setting a size returns the one it replaces, here the derived 10; TBM_SETLINESIZE below
  // likewise returns the old 1.
  EXPECT_EQ(SendMessageW(track, TBM_SETPAGESIZE, 0, 7), 10);
  // A derived page would now be 500 / 5 = 100, so reading 7 afterwards shows that the derivation
  // has stopped.
  SendMessageW(track, TBM_SETRANGEMAX, TRUE, 500);
  EXPECT_EQ(SendMessageW(track, TBM_GETPAGESIZE, 0, 0), 7) << "a page size of the caller's own stays";
  EXPECT_EQ(SendMessageW(track, TBM_SETLINESIZE, 0, 5), 1);
  EXPECT_EQ(SendMessageW(track, TBM_GETLINESIZE, 0, 0), 5);
}

// One row sets a range and then a position; expected is the position after clamping to min and
// max.
struct PositionCase {
  const char* name;
  int min, max, set;
  int expected;
};

class TrackBarPositionTest : public TrackBarTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(TrackBarPositionTest, PositionsSetFromOutsideAreClampedAndTellNothing) {
  const PositionCase& c = GetParam();
  const HWND track = Make(TBS_AUTOTICKS);
  // The two separate messages carry a full 32-bit bound each. TBM_SETRANGE packs both into 16-bit
  // halves and could not hold the 100000 of the LargeRange row.
  SendMessageW(track, TBM_SETRANGEMIN, FALSE, c.min);
  SendMessageW(track, TBM_SETRANGEMAX, TRUE, c.max);
  // The position comes last because it is clamped against the range in force at that moment: with
  // 0 to 10, a request for 11 becomes 10.
  SendMessageW(track, TBM_SETPOS, TRUE, c.set);
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), c.expected);
  // Scroll messages stand for a person's input. A program that sets the position knows it already,
  // so the parent must hear nothing.
  EXPECT_TRUE(Reports().empty());
}

// The name of a row becomes the suffix of its test's name, so it must be unique and hold letters,
// digits or underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(Table, TrackBarPositionTest,
                         ::testing::Values(PositionCase{"Within", 0, 100, 40, 40},
                                           PositionCase{"AboveTheMaximum", 0, 10, 11, 10},
                                           PositionCase{"BelowTheMinimum", -20, 20, -21, -20},
                                           PositionCase{"LargeRange", 0, 100000, 70000, 70000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackBarTest, ARangeThatShrinksPullsThePositionIn) {
  const HWND track = Make(0);
  SendMessageW(track, TBM_SETPOS, TRUE, 80);
  SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(10, 30));
  // No new TBM_SETPOS is sent: the change of range itself brings 80 down to the new maximum of 30.
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 30);
  SendMessageW(track, TBM_SETRANGEMIN, TRUE, 40);  // past the maximum: the maximum follows
  EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMAX, 0, 0), 40);
  // The range is now the single value 40, so the position is pushed up from 30 to meet it.
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 40);
}

TEST_F(TrackBarTest, AVerticalBarReportsWithVerticalScrollMessages) {
  const HWND track = Make(TBS_VERT, 30, 200);
  SendMessageW(track, WM_KEYDOWN, VK_DOWN, 1);
  // The release ends the tracking, which is what brings TB_ENDTRACK. The value sets the two top
  // bits, key was down and is being released, with a repeat count of 1.
  SendMessageW(track, WM_KEYUP, VK_DOWN, static_cast<LPARAM>(0xC0000001u));
  // The high word is 0 although the key has moved the bar to 1: line, page and end codes do not
  // carry the position, the two thumb codes do.
  EXPECT_EQ(Reports(WM_VSCROLL), (std::vector<std::pair<int, int>>{{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}}));
  EXPECT_TRUE(Reports(WM_HSCROLL).empty());
  // The thumb runs down the channel: a click below it pages down.
  RECT thumb{};
  SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // On a vertical bar the thumb lies across the channel, so it must be wider than it is high.
  EXPECT_LT(thumb.bottom - thumb.top, thumb.right - thumb.left);
  // The point is in the middle of the 30 pixel width and 10 pixels above the lower end of 200, far
  // below a thumb that stands at position 1.
  SendMessageW(track, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 190));
  SendMessageW(track, WM_LBUTTONUP, 0, MAKELPARAM(15, 190));
  // The key gave 1 and the click adds the derived page of 20.
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 21);
}

TEST_F(TrackBarTest, TicksFollowTheStyles) {
  const HWND autoTicks = Make(TBS_AUTOTICKS);
  SendMessageW(autoTicks, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  // The frequency goes in wParam. It applies to the ticks that TBS_AUTOTICKS makes, one at every
  // second position here.
  SendMessageW(autoTicks, TBM_SETTICFREQ, 2, 0);
  EXPECT_EQ(SendMessageW(autoTicks, TBM_GETNUMTICS, 0, 0), 6);  // 0, 2, 4, 6, 8, 10
  const HWND ends = Make(0);
  // Without TBS_AUTOTICKS there are just the two ticks at the ends of the range.
  EXPECT_EQ(SendMessageW(ends, TBM_GETNUMTICS, 0, 0), 2);
  EXPECT_TRUE(SendMessageW(ends, TBM_SETTIC, 0, 50));
  // The range is still 0 to 100, so a tick at 101 is refused and the count below rises by one, not
  // two.
  EXPECT_FALSE(SendMessageW(ends, TBM_SETTIC, 0, 101));
  EXPECT_EQ(SendMessageW(ends, TBM_GETNUMTICS, 0, 0), 3);
  // The index leaves out the tick at the start of the range: index 0 is the first tick set in
  // between, at 50.
  EXPECT_EQ(SendMessageW(ends, TBM_GETTIC, 0, 0), 50);
  const HWND none = Make(TBS_NOTICKS);
  EXPECT_EQ(SendMessageW(none, TBM_GETNUMTICS, 0, 0), 0);
}

TEST_F(TrackBarTest, IsPaintedAsASunkenChannelWithARaisedThumb) {
  const HWND track = Make(TBS_AUTOTICKS);
  SendMessageW(track, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  // The middle position keeps the thumb away from the left end of the channel, where the channel's
  // edge colours are sampled below.
  SendMessageW(track, TBM_SETPOS, TRUE, 5);
  // Painting is normally put off until the message queue is idle. This forces it now, so that
  // GetPixel reads a finished bar.
  UpdateWindow(track);
  RECT thumb{};
  RECT channel{};
  SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageW(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const HDC dc = GetDC(track);
  // Sunken: shadow along the top, highlight along the bottom; raised the other way round.
  EXPECT_EQ(GetPixel(dc, channel.left + 1, channel.top), GetSysColor(COLOR_BTNSHADOW));
  // The bottom of a RECT is exclusive, so the last row that belongs to the channel is bottom - 1.
  // The thumb's lower edge is read the same way.
  EXPECT_EQ(GetPixel(dc, channel.left + 1, channel.bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(GetPixel(dc, thumb.left + 3, thumb.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(GetPixel(dc, thumb.left + 3, thumb.bottom - 1), GetSysColor(COLOR_3DDKSHADOW));
  // A point inside the edges, where the thumb must show the plain face colour.
  EXPECT_EQ(GetPixel(dc, (thumb.left + thumb.right) / 2, thumb.top + 4), GetSysColor(COLOR_BTNFACE));
  // A tick mark below the thumb at its position.
  const int centre = (thumb.left + thumb.right) / 2;
  // With range 0 to 10 there is a tick at every position, so the one for 5 stands under the middle
  // of the thumb.
  EXPECT_EQ(GetPixel(dc, centre, thumb.bottom + 3), GetSysColor(COLOR_BTNTEXT));
  ReleaseDC(track, dc);
}

struct TickSideCase {
  const char* name;
  DWORD style;
  bool before, after;  // tick marks above (left of) and below (right of) the thumb
};

class TrackBarTickSideTest : public TrackBarTest, public ::testing::WithParamInterface<TickSideCase> {};

// Samples one pixel on either side of the thumb, in line with the tick at its position, and
// compares both with the colour of a mark.
TEST_P(TrackBarTickSideTest, TickMarksStandOnTheSidesTheStyleNames) {
  const TickSideCase& c = GetParam();
  const bool vertical = (c.style & TBS_VERT) != 0;
  // The size across the bar is 40 rather than the default 30, as marks may have to fit on both
  // sides of the thumb.
  const HWND track = vertical ? Make(c.style, 40, 200) : Make(c.style, 200, 40);
  SendMessageW(track, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  SendMessageW(track, TBM_SETPOS, TRUE, 5);
  UpdateWindow(track);
  RECT thumb{};
  SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const HDC dc = GetDC(track);
  const COLORREF mark = GetSysColor(COLOR_BTNTEXT);
  // The middle is taken along the direction the thumb travels, down for a vertical bar and across
  // for a horizontal one, since the tick for position 5 is lined up with it.
  const int centre = vertical ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2;
  const COLORREF before = vertical ? GetPixel(dc, thumb.left - 3, centre) : GetPixel(dc, centre, thumb.top - 3);
  const COLORREF after = vertical ? GetPixel(dc, thumb.right + 3, centre) : GetPixel(dc, centre, thumb.bottom + 3);
  // Comparing truth values checks absence as strictly as presence: a mark on a side the style does
  // not name fails too.
  EXPECT_EQ(before == mark, c.before);
  EXPECT_EQ(after == mark, c.after);
  ReleaseDC(track, dc);
}

// Bottom and right are the defaults and need no flag of their own. The None row shows that
// TBS_NOTICKS wins over TBS_BOTH.
INSTANTIATE_TEST_SUITE_P(Styles, TrackBarTickSideTest,
                         ::testing::Values(TickSideCase{"Bottom", TBS_AUTOTICKS, false, true},
                                           TickSideCase{"Top", TBS_AUTOTICKS | TBS_TOP, true, false},
                                           TickSideCase{"Both", TBS_AUTOTICKS | TBS_BOTH, true, true},
                                           TickSideCase{"None", TBS_NOTICKS | TBS_BOTH, false, false},
                                           TickSideCase{"Left", TBS_VERT | TBS_AUTOTICKS | TBS_LEFT, true, false},
                                           TickSideCase{"Right", TBS_VERT | TBS_AUTOTICKS, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The operator in a dialog ----

struct Event {
  UINT message;  // WM_HSCROLL, WM_VSCROLL or WM_NOTIFY
  int from;      // control id
  int code;
  int value;  // the high word of a scroll message, the step of UDN_DELTAPOS

  // Lets whole vectors of events be compared with EXPECT_EQ.
  bool operator==(const Event&) const = default;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Event. Without it
// a failed comparison would print raw bytes.
void PrintTo(const Event& e, std::ostream* os) {
  *os << "{" << e.message << ", " << e.from << ", " << e.code << ", " << e.value << "}";
}

// What one dialog run shares between the test, the dialog procedure and the operator: the test
// fills in act and look, SlidersProc adds the events and tooltip codes, and RunOperator counts its
// turns.
struct DialogRun {
  std::vector<Event> events;
  std::function<void(HWND)> act;
  std::function<void(HWND)> look;  // after the action's messages are handled
  HWND tooltip = nullptr;
  // Notification codes from the tooltip in order of arrival, kept apart from events so that
  // hovering does not disturb the scroll sequences.
  std::vector<UINT> tipCodes;
  int turn = 0;
};

// Neither the dialog nor the operator is handed a context pointer, so both reach the run through
// this one. It is used without a null check and is set from OperatorTest's SetUp to its TearDown,
// so no dialog of this procedure may run outside that span.
DialogRun* gRun = nullptr;

// Sets up the controls, records what they report and plays the part of the program: it moves the
// scroll bar and supplies the tooltip texts.
INT_PTR CALLBACK SlidersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The starting values here are what the rows of kActions count from: track bar at 20 with a
      // page of 10, spin at 5, scroll bar at 50.
      SendDlgItemMessageW(dialog, IDC_TB_TRACK, TBM_SETRANGE, FALSE, MAKELPARAM(0, 50));
      SendDlgItemMessageW(dialog, IDC_TB_TRACK, TBM_SETPAGESIZE, 0, 10);
      SendDlgItemMessageW(dialog, IDC_TB_TRACK, TBM_SETPOS, TRUE, 20);
      SendDlgItemMessageW(dialog, IDC_TB_SPIN, UDM_SETRANGE32, 0, 10);
      SendDlgItemMessageW(dialog, IDC_TB_SPIN, UDM_SETPOS32, 0, 5);
      // In order: minimum 0, maximum 100, page 10, position 50. With a page set, a standard scroll
      // bar's last position is 100 - 10 + 1 = 91, not 100.
      SCROLLINFO info{sizeof info, SIF_ALL, 0, 100, 10, 50, 0};
      SetScrollInfo(GetDlgItem(dialog, IDC_TB_SCROLL), SB_CTL, &info, TRUE);
      // Tooltips over the two buttons, as the interface library makes them.
      const HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, nullptr, nullptr);
      SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 500);
      for (int id : {IDC_TB_TIP_ONE, IDC_TB_TIP_TWO}) {
        TOOLINFOW tool{};
        // The size up to lParam, without the later reserved field, which older common controls do
        // not accept.
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        // TTF_IDISHWND makes uId a window handle instead of a number. TTF_SUBCLASS lets the
        // tooltip watch that button's mouse messages itself, so the dialog need not relay them.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = dialog;
        tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id));
        // The text is not stored but asked for with TTN_GETDISPINFOW, which goes to the window in
        // tool.hwnd, the dialog.
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
      }
      gRun->tooltip = tip;
      return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      // The cast to short restores the sign that HIWORD drops, so that 0xFFFF is recorded as -1.
      gRun->events.push_back({message, id, LOWORD(wParam), static_cast<short>(HIWORD(wParam))});
      if (id == IDC_TB_SCROLL) {
        // The scroll bar moves only as its parent says, a line 1 and a page 10.
        const auto bar = reinterpret_cast<HWND>(lParam);
        // Line and page codes tell a direction but no position, so the new one is worked out from
        // the current one: SB_PAGEUP at 50 gives 40.
        int pos = GetScrollPos(bar, SB_CTL);
        switch (LOWORD(wParam)) {
          case SB_LINEUP: pos -= 1; break;
          case SB_LINEDOWN: pos += 1; break;
          case SB_PAGEUP: pos -= 10; break;
          case SB_PAGEDOWN: pos += 10; break;
          case SB_TOP: pos = 0; break;
          case SB_BOTTOM: pos = 100; break;
          // Just the final drop of a drag moves the bar. SB_THUMBTRACK and SB_ENDSCROLL fall to
          // the default and set the old position again.
          case SB_THUMBPOSITION: pos = static_cast<short>(HIWORD(wParam)); break;
          default: break;
        }
        // The sum is not limited above, so a line up at 0 asks for -1. Keeping it in range is left
        // to SetScrollPos.
        SetScrollPos(bar, SB_CTL, pos, TRUE);
      }
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // NMHDR is the first member of the larger notification structures, so the code must be
      // checked before the pointer is cast to one of them.
      if (header->code == UDN_DELTAPOS) {
        gRun->events.push_back(
            {message, static_cast<int>(header->idFrom), static_cast<int>(header->code),
             reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta});
      } else if (header->hwndFrom == gRun->tooltip) {
        gRun->tipCodes.push_back(header->code);
        if (header->code == TTN_GETDISPINFOW) {
          auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
          // Because of TTF_IDISHWND, idFrom holds the button's handle here, not a control id, and
          // has to be turned back into one.
          const int id = GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom));
          lstrcpyW(info->szText, id == IDC_TB_TIP_ONE ? u"Settings differ from the defaults" : u"Details");
        }
      }
      // TRUE from a dialog procedure just says the message was handled. The result for the sender
      // is DWLP_MSGRESULT, which is not set here, so UDN_DELTAPOS is not answered with a refusal
      // and the spin goes on.
      return TRUE;
    }
    case WM_COMMAND:
      // The button's id becomes the result of DialogBoxParamW, which is how a test sees that the
      // operator's OK ended the dialog.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}

// Acts once, looks once the input is handled, then presses OK.
BOOL RunOperator(HWND dialog, void*) {
  // The turn is counted before the action runs. Acting and looking are separate turns so that the
  // dialog can handle the input in between.
  switch (gRun->turn++) {
    case 0: gRun->act(dialog); return TRUE;
    case 1:
      // Tests may leave look empty, and calling an empty std::function would throw.
      if (gRun->look) gRun->look(dialog);
      LumoClick(GetDlgItem(dialog, IDOK));
      return TRUE;
    default: return FALSE;
  }
}

class OperatorTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    LumoFixClock(1700000000000);
    // A fresh record also puts turn back to 0, without which RunOperator would neither act nor
    // press OK.
    run_ = DialogRun{};
    gRun = &run_;
  }
  void TearDown() override {
    // The pointer is cleared while run_ still exists, before the base class tears down the
    // platform.
    gRun = nullptr;
    PlatformTest::TearDown();
  }

  // The dialog is modal, so this returns after it has closed; lambdas may therefore capture a
  // test's locals by reference. The turn is not reset here, so a test may call this once: a second
  // dialog would start past turn 1 and get no OK.
  INT_PTR Run(std::function<void(HWND)> act, std::function<void(HWND)> look = {}) {
    run_.act = std::move(act);
    run_.look = std::move(look);
    LumoSetOperator(RunOperator, nullptr);
    return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_TRACKBAR), nullptr, SlidersProc, 0);
  }

  DialogRun run_;
};

struct ActionCase {
  const char* name;
  std::function<void(HWND)> act;
  std::vector<Event> expected;
  int control;   // whose position is read afterwards
  int position;  // expected there
};

constexpr UINT H = WM_HSCROLL;
constexpr UINT V = WM_VSCROLL;
constexpr UINT N = WM_NOTIFY;
constexpr int kTrack = IDC_TB_TRACK;
constexpr int kSpin = IDC_TB_SPIN;
constexpr int kBar = IDC_TB_SCROLL;
// UDN_DELTAPOS is unsigned and too large for an int, so it would be narrowing inside the braces of
// the table. SlidersProc makes the same cast, so the two compare equal.
const int kDelta = static_cast<int>(UDN_DELTAPOS);

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// Each kind of control has its own way to be asked. An id other than the track bar's or the spin's
// is taken for a scroll bar.
int PositionOf(HWND dialog, int id) {
  if (id == kTrack) return static_cast<int>(SendDlgItemMessageW(dialog, id, TBM_GETPOS, 0, 0));
  if (id == kSpin) return static_cast<int>(SendDlgItemMessageW(dialog, id, UDM_GETPOS32, 0, 0));
  return GetScrollPos(Item(dialog, id), SB_CTL);
}

// Each row runs in a dialog of its own. The last argument of LumoScroll is a repeat count for line
// and page codes but the target position for a thumb code. A spin of 2 gives two full rounds: the
// step is announced, then the new position, then the end, for 6 and again for 7.
const ActionCase kActions[] = {
    {"TrackLineDownKey", [](HWND d) { LumoScroll(Item(d, kTrack), TB_LINEDOWN, 1); },
     {{H, kTrack, TB_LINEDOWN, 0}, {H, kTrack, TB_ENDTRACK, 0}}, kTrack, 21},
    {"TrackLineUpKeyTwice", [](HWND d) { LumoScroll(Item(d, kTrack), TB_LINEUP, 2); },
     {{H, kTrack, TB_LINEUP, 0}, {H, kTrack, TB_ENDTRACK, 0}, {H, kTrack, TB_LINEUP, 0}, {H, kTrack, TB_ENDTRACK, 0}},
     kTrack, 18},
    {"TrackEndKey", [](HWND d) { LumoScroll(Item(d, kTrack), TB_BOTTOM, 1); },
     {{H, kTrack, TB_BOTTOM, 0}, {H, kTrack, TB_ENDTRACK, 0}}, kTrack, 50},
    {"TrackHomeKeyThenLineUpAtTheTop",
     [](HWND d) {
       LumoScroll(Item(d, kTrack), TB_TOP, 1);
       LumoScroll(Item(d, kTrack), TB_LINEUP, 1);
     },
     // At the top a line up moves nothing and tells nothing; the key's release still ends.
     {{H, kTrack, TB_TOP, 0}, {H, kTrack, TB_ENDTRACK, 0}, {H, kTrack, TB_ENDTRACK, 0}}, kTrack, 0},
    {"TrackPageDownKey",
     [](HWND d) {
       // LumoPressKey names no window, so the focus decides who gets the key. The row with
       // TB_PAGEDOWN through LumoScroll covers the click; both must end at 20 + 10 = 30.
       SetFocus(Item(d, kTrack));
       LumoPressKey(VK_NEXT);
     },
     {{H, kTrack, TB_PAGEDOWN, 0}, {H, kTrack, TB_ENDTRACK, 0}}, kTrack, 30},
    {"TrackPageUpKey",
     [](HWND d) {
       SetFocus(Item(d, kTrack));
       LumoPressKey(VK_PRIOR);
     },
     {{H, kTrack, TB_PAGEUP, 0}, {H, kTrack, TB_ENDTRACK, 0}}, kTrack, 10},
    {"TrackClickAfterTheThumb", [](HWND d) { LumoScroll(Item(d, kTrack), TB_PAGEDOWN, 1); },
     {{H, kTrack, TB_PAGEDOWN, 0}, {H, kTrack, TB_ENDTRACK, 0}}, kTrack, 30},
    {"TrackClicksBeforeTheThumb", [](HWND d) { LumoScroll(Item(d, kTrack), TB_PAGEUP, 2); },
     {{H, kTrack, TB_PAGEUP, 0}, {H, kTrack, TB_ENDTRACK, 0}, {H, kTrack, TB_PAGEUP, 0}, {H, kTrack, TB_ENDTRACK, 0}},
     kTrack, 0},
    {"TrackThumbDrag", [](HWND d) { LumoScroll(Item(d, kTrack), TB_THUMBPOSITION, 35); },
     {{H, kTrack, TB_THUMBTRACK, 35}, {H, kTrack, TB_THUMBPOSITION, 35}, {H, kTrack, TB_ENDTRACK, 0}}, kTrack, 35},
    {"SpinUpTwice", [](HWND d) { LumoSpin(Item(d, kSpin), 2); },
     {{N, kSpin, kDelta, 1}, {V, kSpin, SB_THUMBPOSITION, 6}, {V, kSpin, SB_ENDSCROLL, 6},
      {N, kSpin, kDelta, 1}, {V, kSpin, SB_THUMBPOSITION, 7}, {V, kSpin, SB_ENDSCROLL, 7}},
     kSpin, 7},
    {"SpinDown", [](HWND d) { LumoSpin(Item(d, kSpin), -1); },
     {{N, kSpin, kDelta, -1}, {V, kSpin, SB_THUMBPOSITION, 4}, {V, kSpin, SB_ENDSCROLL, 4}}, kSpin, 4},
    {"ScrollArrowTwice", [](HWND d) { LumoScroll(Item(d, kBar), SB_LINEDOWN, 2); },
     {{H, kBar, SB_LINEDOWN, 0}, {H, kBar, SB_ENDSCROLL, 0}, {H, kBar, SB_LINEDOWN, 0}, {H, kBar, SB_ENDSCROLL, 0}},
     kBar, 52},
    {"ScrollPageBeforeTheThumb", [](HWND d) { LumoScroll(Item(d, kBar), SB_PAGEUP, 1); },
     {{H, kBar, SB_PAGEUP, 0}, {H, kBar, SB_ENDSCROLL, 0}}, kBar, 40},
    {"ScrollPageAfterTheThumb", [](HWND d) { LumoScroll(Item(d, kBar), SB_PAGEDOWN, 1); },
     {{H, kBar, SB_PAGEDOWN, 0}, {H, kBar, SB_ENDSCROLL, 0}}, kBar, 60},
    {"ScrollHome", [](HWND d) { LumoScroll(Item(d, kBar), SB_TOP, 1); },
     {{H, kBar, SB_TOP, 0}, {H, kBar, SB_ENDSCROLL, 0}}, kBar, 0},
    {"ScrollThumbDrag", [](HWND d) { LumoScroll(Item(d, kBar), SB_THUMBPOSITION, 70); },
     {{H, kBar, SB_THUMBTRACK, 70}, {H, kBar, SB_THUMBPOSITION, 70}, {H, kBar, SB_ENDSCROLL, 0}}, kBar, 70},
};

class OperatorActionTest : public OperatorTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(OperatorActionTest, SendsTheNotificationsOfAPersonsInput) {
  const ActionCase& c = GetParam();
  // Lies outside the range of all three controls, so the last check fails if look did not run.
  int position = -999;
  // The position is read in look because the controls are gone once the dialog has closed.
  EXPECT_EQ(Run(c.act, [&](HWND d) { position = PositionOf(d, c.control); }), IDOK);
  EXPECT_EQ(run_.events, c.expected);
  EXPECT_EQ(position, c.position);
}

INSTANTIATE_TEST_SUITE_P(Table, OperatorActionTest, ::testing::ValuesIn(kActions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OperatorTest, TheSpinShowsInItsBuddy) {
  std::u16string buddy;
  Run([](HWND d) { LumoSpin(Item(d, kSpin), 3); },
      [&](HWND d) {
        // Copied out while the dialog is open. The spin starts at 5, so three steps up must read
        // 8.
        WCHAR text[16] = {};
        GetDlgItemTextW(d, IDC_TB_BUDDY, text, 16);
        buddy = text;
      });
  EXPECT_EQ(buddy, u"8");
}

TEST_F(OperatorTest, SpinsAndScrollsRefuseOtherWindows) {
  Run(
      [](HWND d) {
        EXPECT_FALSE(LumoSpin(Item(d, kTrack), 1));
        EXPECT_FALSE(LumoScroll(Item(d, IDC_TB_BUDDY), SB_LINEUP, 1));
        // The code that ends a scroll is a result of input, not something a person can do, so it
        // is refused even on a real track bar.
        EXPECT_FALSE(LumoScroll(Item(d, kTrack), SB_ENDSCROLL, 1));
        // A disabled control takes no input, so a code that works elsewhere is refused here.
        EnableWindow(Item(d, kBar), FALSE);
        EXPECT_FALSE(LumoScroll(Item(d, kBar), SB_LINEUP, 1));
      });
  // A refused call must have no side effect: the parent hears nothing at all.
  EXPECT_TRUE(run_.events.empty());
}

TEST_F(OperatorTest, AHoverShowsTheTooltipOfAButton) {
  bool visible = false;
  std::u16string text;
  RECT tipRect{};
  RECT buttonRect{};
  // A failed ASSERT inside these lambdas leaves the lambda, not the test. The locals then keep
  // their empty starting values and the checks below fail as well.
  Run([](HWND d) { ASSERT_TRUE(LumoHover(Item(d, IDC_TB_TIP_ONE))); },
      [&](HWND d) {
        // As the operator sees the tooltip's window.
        LumoWindowInfo info{};
        ASSERT_EQ(LumoDescribeWindows(gRun->tooltip, &info, 1), 1);
        visible = info.visible;
        text = info.text;
        tipRect = info.rect;
        GetWindowRect(Item(d, IDC_TB_TIP_ONE), &buttonRect);
      });
  EXPECT_TRUE(visible);
  EXPECT_EQ(text, u"Settings differ from the defaults");
  // The order matters: the text is asked for before the tooltip shows, and exactly once.
  EXPECT_EQ(run_.tipCodes, (std::vector<UINT>{TTN_GETDISPINFOW, TTN_SHOW}));
  // Below the pointer, which rests at the middle of the button.
  EXPECT_EQ(tipRect.left, (buttonRect.left + buttonRect.right) / 2);
  // The tip must start lower than the pointer so as not to cover it; how far below is left open.
  EXPECT_GT(tipRect.top, (buttonRect.top + buttonRect.bottom) / 2);
}

}  // namespace
