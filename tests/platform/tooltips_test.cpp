// Tooltips: the tip's life on a fixed clock (asked for after the initial delay, shown near the
// pointer, gone after the auto-pop delay, on a click or when the pointer leaves), where its text
// comes from, the tool records callers give, and the subclass of a tool's window.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/comctl.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

// What the owner of the tools hears from its tooltip.
struct Heard {
  UINT code;
  // The idFrom of the notification; for a tool added with TTF_IDISHWND the tests expect the tool's
  // window handle here.
  UINT_PTR id;
  UINT flags;  // TTN_GETDISPINFOW only
};

// How the owner answers TTN_GETDISPINFOW.
enum class Answer { kOwnString, kSzText, kResource, kNone, kFullSzText };

// Links OwnerProc with the test bodies: a test picks the answer before hovering and reads the
// recorded notifications afterwards.
struct OwnerState {
  std::vector<Heard> heard;
  Answer answer = Answer::kOwnString;
};

// Static because a window procedure has no way to the fixture object; SetUp resets it for each
// test.
OwnerState& Owner() {
  static OwnerState state;
  return state;
}

const WCHAR kOwnText[] = u"Changed from the defaults";

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_NOTIFY) return DefWindowProcW(hwnd, message, wParam, lParam);
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    // Recorded before the answer is filled in, so uFlags is what the tooltip sent.
    Owner().heard.push_back({header->code, header->idFrom, info->uFlags});
    switch (Owner().answer) {
      case Answer::kOwnString: info->lpszText = const_cast<LPWSTR>(kOwnText); break;
      case Answer::kSzText: lstrcpyW(info->szText, u"In the record"); break;
      case Answer::kResource:
        // Names string 9 in the program's own resources; the Resource case expects it to read
        // "Program text".
        info->hinst = GetModuleHandleW(nullptr);
        info->lpszText = MAKEINTRESOURCEW(9);
        break;
      case Answer::kNone: info->lpszText = nullptr; break;
      case Answer::kFullSzText:
        // Every character of szText used, no terminator.
        for (WCHAR& c : info->szText) c = u'x';
        break;
    }
    return 0;
  }
  // Other notifications are dropped, so that tests can compare the whole list of codes exactly.
  if (header->code == TTN_SHOW || header->code == TTN_POP) Owner().heard.push_back({header->code, header->idFrom, 0});
  return 0;
}

// Drains the thread's queue without waiting. Advancing the clock does not dispatch messages by
// itself, so tests that wait for a delay advance first and then pump before they look at the tip.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::vector<UINT> Codes() {
  std::vector<UINT> codes;
  for (const Heard& h : Owner().heard) codes.push_back(h.code);
  return codes;
}

// The zeroed buffer makes a window without text give an empty string; text beyond 255 characters
// would be cut.
std::u16string TextOf(HWND hwnd) {
  WCHAR text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

// A subclass a test puts over a tool window, as another part of a program might.
WNDPROC gOuterPrevious = nullptr;
// Counts messages over the whole program run, so a test that uses it sets it to zero first.
int gOuterSeen = 0;
LRESULT CALLBACK OuterSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ++gOuterSeen;
  return CallWindowProcW(gOuterPrevious, hwnd, message, wParam, lParam);
}

// Sets up a popup owner at (100, 100) with three buttons in a row and a tooltip that has no tools
// yet. Each test adds the tools it needs; plain_ is never added and serves as a place for the
// pointer to go that is no tool.
class TooltipTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The state outlives a test, so records and the chosen answer from the one before must go.
    Owner() = OwnerState{};
    // From here on the tests move time themselves, which lets them check a delay to the
    // millisecond.
    LumoFixClock(1700000000000);
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = OwnerProc;
    cls.lpszClassName = u"TipOwner";
    RegisterClassExW(&cls);
    owner_ = CreateWindowExW(0, u"TipOwner", u"Owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
    one_ = Button(u"One", 10, 11);
    two_ = Button(u"Two", 110, 12);
    plain_ = Button(u"Plain", 210, 13);
    tip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, owner_, nullptr, nullptr, nullptr);
    ASSERT_NE(tip_, nullptr);
  }

  // Places the button in the owner's client area, 80 wide, so those at x 10, 110 and 210 leave
  // gaps of 20. For a child window the menu argument carries the control id.
  HWND Button(const WCHAR* text, int x, int id) {
    return CreateWindowExW(0, u"Button", text, WS_CHILD | WS_VISIBLE, x, 10, 80, 24, owner_,
                           reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
  }

  // The record the interface library gives: the second version's size, the tool its window.
  static TOOLINFOW WindowTool(HWND owner, HWND tool, LPWSTR text = LPSTR_TEXTCALLBACKW) {
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    // The owner and uId together name the tool, so a second record built from the same two windows
    // finds it again for updating, querying or deleting.
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = text;
    return info;
  }

  // Takes the record by value, so the caller's copy stays as it was; the pointer is needed only
  // while the message is being sent.
  BOOL Add(TOOLINFOW info) {
    return static_cast<BOOL>(SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
  }

  // Coordinates are relative to the window's client area. The message is sent, not posted, so a
  // subclass has handled it by the time this returns.
  static void MoveOver(HWND window, int x = 20, int y = 10) {
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  }

  HWND owner_ = nullptr;
  HWND one_ = nullptr;
  HWND two_ = nullptr;
  HWND plain_ = nullptr;
  HWND tip_ = nullptr;
};

TEST_F(TooltipTest, IsAnOwnedPopupThatStaysHiddenUntilATipShows) {
  EXPECT_EQ(GetWindow(tip_, GW_OWNER), owner_);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(tip_, GWL_STYLE));
  EXPECT_NE(style & WS_POPUP, 0u);
  // A child would be clipped to the owner's client area; a popup can reach beyond it.
  EXPECT_EQ(style & WS_CHILD, 0u);
  EXPECT_NE(style & TTS_ALWAYSTIP, 0u);
  EXPECT_FALSE(IsWindowVisible(tip_));
}

TEST_F(TooltipTest, TheOwnerIsAskedAfterTheInitialDelayAndTheTipShowsUntilAutoPop) {
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 500);
  ASSERT_TRUE(Add(WindowTool(owner_, one_)));
  MoveOver(one_);
  Pump();
  // 499 and then 1 more make exactly 500, so this pins the delay from both sides.
  LumoAdvanceClock(499);
  Pump();
  EXPECT_TRUE(Owner().heard.empty()) << "asked before the initial delay";
  EXPECT_FALSE(IsWindowVisible(tip_));
  LumoAdvanceClock(1);
  Pump();
  // The text is asked for before the tip is shown, and nothing else is reported in between.
  ASSERT_EQ(Codes(), (std::vector<UINT>{TTN_GETDISPINFOW, TTN_SHOW}));
  EXPECT_EQ(Owner().heard[0].id, reinterpret_cast<UINT_PTR>(one_));
  EXPECT_NE(Owner().heard[0].flags & TTF_IDISHWND, 0u);
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_EQ(TextOf(tip_), kOwnText);
  // Near the pointer: the move came at (20, 10) of the button, whose client area starts at
  // (110, 110) on the screen.
  RECT rect{};
  GetWindowRect(tip_, &rect);
  // 110 + 20 = 130, the pointer's own x. Its y is 110 + 10 = 120, so the tip has to start below it
  // by less than 30.
  EXPECT_EQ(rect.left, 130);
  EXPECT_GT(rect.top, 120);
  EXPECT_LT(rect.top, 150);
  EXPECT_GT(rect.right - rect.left, 20);
  // The default auto-pop delay is ten times the double-click time.
  LumoAdvanceClock(4999);
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip_));
  // 4999 + 1 reaches the 5000 that ten times a double-click time of 500 gives.
  LumoAdvanceClock(1);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip_));
  EXPECT_EQ(Codes(), (std::vector<UINT>{TTN_GETDISPINFOW, TTN_SHOW, TTN_POP}));
}

TEST_F(TooltipTest, AClickHidesTheTipAndNoneComesBackUntilThePointerReturns) {
  ASSERT_TRUE(Add(WindowTool(owner_, one_)));
  // Returns with the tip due: a pump is enough to show it, without advancing the clock here.
  ASSERT_TRUE(LumoHover(one_));
  Pump();
  ASSERT_TRUE(IsWindowVisible(tip_));
  SendMessageW(one_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
  SendMessageW(one_, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
  // Checked without pumping, so the click itself has to hide the tip, not a later timer.
  EXPECT_FALSE(IsWindowVisible(tip_));
  EXPECT_EQ(Codes().back(), TTN_POP);
  // One pixel further than the click, and then twice the initial delay: moving within the same
  // tool must not bring the tip back.
  MoveOver(one_, 21, 10);
  LumoAdvanceClock(1000);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip_));
  // Away and back again: a new tip.
  LumoHover(plain_);
  // Gives the tooltip time to notice that the pointer has left; otherwise coming back could pass
  // for staying on the tool.
  LumoAdvanceClock(200);
  Pump();
  LumoHover(one_);
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip_));
}

TEST_F(TooltipTest, LeavingTheToolHidesTheTipAndTheNextToolShowsAfterTheReshowDelay) {
  ASSERT_TRUE(Add(WindowTool(owner_, one_)));
  ASSERT_TRUE(Add(WindowTool(owner_, two_)));
  LumoHover(one_);
  Pump();
  ASSERT_TRUE(IsWindowVisible(tip_));
  // Straight onto the next tool: the reshow delay, not the initial one.
  MoveOver(two_);
  // No pump before this check: the move onto the other tool hides the old tip at once.
  EXPECT_FALSE(IsWindowVisible(tip_));
  // The default reshow delay is 100 and the initial one 500, so a tip showing now proves that the
  // shorter one was used.
  LumoAdvanceClock(100);
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_EQ(Owner().heard.back().id, reinterpret_cast<UINT_PTR>(two_));
  // Onto a window that is no tool: the tooltip sees the pointer gone at its next look.
  LumoHover(plain_);
  LumoAdvanceClock(100);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip_));
  EXPECT_EQ(Codes().back(), TTN_POP);
}

TEST_F(TooltipTest, AnEmptyTextShowsNoTip) {
  Owner().answer = Answer::kNone;
  ASSERT_TRUE(Add(WindowTool(owner_, one_)));
  LumoHover(one_);
  Pump();
  // The request was made, but with no text neither TTN_SHOW nor TTN_POP may follow.
  EXPECT_EQ(Codes(), (std::vector<UINT>{TTN_GETDISPINFOW}));
  EXPECT_FALSE(IsWindowVisible(tip_));
  // Resting on the tool does not ask again.
  MoveOver(one_, 22, 10);
  LumoAdvanceClock(1000);
  Pump();
  EXPECT_EQ(Codes(), (std::vector<UINT>{TTN_GETDISPINFOW}));
}

// One way for the owner to answer and the text the tip must then have. The name becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct TextCase {
  const char* name;
  Answer answer;
  std::u16string shown;
};

class TooltipTextTest : public TooltipTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TooltipTextTest, TheOwnersAnswerIsShown) {
  Owner().answer = GetParam().answer;
  ASSERT_TRUE(Add(WindowTool(owner_, one_)));
  LumoHover(one_);
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_EQ(TextOf(tip_), GetParam().shown);
}

// The last case fills all 80 characters of szText without a terminator, so the tooltip has to stop
// at the array's end by itself; exactly 80 characters must come out.
INSTANTIATE_TEST_SUITE_P(
    Answers, TooltipTextTest,
    ::testing::Values(TextCase{"OwnString", Answer::kOwnString, kOwnText},
                      TextCase{"SzText", Answer::kSzText, u"In the record"},
                      TextCase{"Resource", Answer::kResource, u"Program text"},
                      TextCase{"FullSzTextWithoutTerminator", Answer::kFullSzText, std::u16string(80, u'x')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TooltipTest, StoredTextsAreShownUpdatedAndReadBack) {
  TOOLINFOW info = WindowTool(owner_, one_, const_cast<LPWSTR>(u"&Save as default"));
  ASSERT_TRUE(Add(info));
  LumoHover(one_);
  Pump();
  EXPECT_TRUE(Owner().heard.size() == 1 && Owner().heard[0].code == TTN_SHOW) << "a stored text asks nobody";
  EXPECT_EQ(TextOf(tip_), u"Save as default");  // the prefix character goes without TTS_NOPREFIX
  info.lpszText = const_cast<LPWSTR>(u"Kept");
  // The tip is still showing, so the new text has to appear without another hover.
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(TextOf(tip_), u"Kept");
  WCHAR buffer[5] = {u'z', u'z', u'z', u'z', u'z'};
  TOOLINFOW query = WindowTool(owner_, one_, buffer);
  // The room of 3 includes the terminator: 'K', 'e' and 0 fill buffer[0] to buffer[2], and
  // buffer[3] must keep its 'z'.
  SendMessageW(tip_, TTM_GETTEXTW, 3, reinterpret_cast<LPARAM>(&query));
  EXPECT_EQ(std::u16string(buffer), u"Ke");  // cut to the room given
  EXPECT_EQ(buffer[3], u'z');
}

TEST_F(TooltipTest, TheNoPrefixStyleShowsAmpersands) {
  // A second tooltip, since the style is given at creation. The fixture's tip_ has no tools in
  // this test and stays out of it.
  const HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, owner_,
                                   nullptr, nullptr, nullptr);
  TOOLINFOW info = WindowTool(owner_, two_, const_cast<LPWSTR>(u"A && B"));
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
  LumoHover(two_);
  Pump();
  EXPECT_EQ(TextOf(tip), u"A && B");
}

// A value for cbSize and whether TTM_ADDTOOLW must take a record that claims it.
struct SizeCase {
  const char* name;
  UINT cbSize;
  bool accepted;
};

class ToolRecordSizeTest : public TooltipTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ToolRecordSizeTest, ShortRecordsAreRefused) {
  TOOLINFOW info = WindowTool(owner_, one_);
  info.cbSize = GetParam().cbSize;
  // Kept to show that a refused record leaves the window without a subclass, not just the tool
  // count at zero.
  const WNDPROC before = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(one_, GWLP_WNDPROC));
  EXPECT_EQ(Add(info), GetParam().accepted ? TRUE : FALSE);
  EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), GetParam().accepted ? 1 : 0);
  if (!GetParam().accepted) {
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(one_, GWLP_WNDPROC)), before);
  }
}

// The limit is the first version's size: exactly that is accepted and one byte less refused. Sizes
// above the third version's pass too.
INSTANTIATE_TEST_SUITE_P(Sizes, ToolRecordSizeTest,
                         ::testing::Values(SizeCase{"SecondVersion", TTTOOLINFOW_V2_SIZE, true},
                                           SizeCase{"Whole", TTTOOLINFOW_V3_SIZE, true},
                                           SizeCase{"Larger", TTTOOLINFOW_V3_SIZE + 16, true},
                                           SizeCase{"FirstVersion", TTTOOLINFOW_V1_SIZE, true},
                                           SizeCase{"ShortOfTheText", TTTOOLINFOW_V1_SIZE - 1, false},
                                           SizeCase{"Zero", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TooltipTest, ToolInfoIsWrittenNoFurtherThanTheCallersRecord) {
  TOOLINFOW added = WindowTool(owner_, one_);
  // A value the tooltip must hand back only to a caller whose record is large enough to have the
  // field.
  added.lParam = 77;
  ASSERT_TRUE(Add(added));
  TOOLINFOW first{};
  first.cbSize = TTTOOLINFOW_V1_SIZE;
  first.hwnd = owner_;
  first.uId = reinterpret_cast<UINT_PTR>(one_);
  first.lParam = 5;  // beyond a first-version record: must stay
  ASSERT_TRUE(SendMessageW(tip_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&first)));
  EXPECT_EQ(first.uFlags, static_cast<UINT>(TTF_IDISHWND | TTF_SUBCLASS));
  EXPECT_EQ(first.lpszText, LPSTR_TEXTCALLBACKW);
  EXPECT_EQ(first.lParam, 5);
  // The copy brings the 5 along, so a 77 afterwards can only have been written by the tooltip.
  TOOLINFOW second = first;
  second.cbSize = TTTOOLINFOW_V2_SIZE;
  ASSERT_TRUE(SendMessageW(tip_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&second)));
  EXPECT_EQ(second.lParam, 77);
  // two_ was never added, so the query has to fail.
  second.uId = reinterpret_cast<UINT_PTR>(two_);
  EXPECT_FALSE(SendMessageW(tip_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&second)));
}

TEST_F(TooltipTest, DelayTimesDeriveFromTheDoubleClickTime) {
  auto delays = [&] {
    return std::vector<LRESULT>{SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0),
                                SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0),
                                SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_RESHOW, 0)};
  };
  // From a double-click time of 500: the initial delay is the same, auto-pop ten times it and
  // reshow a fifth, which gives 500, 5000 and 100.
  EXPECT_EQ(delays(), (std::vector<LRESULT>{500, 5000, 100}));
  // The automatic setting derives all three from the given value by the same ratios: 1000, 10000
  // and 200.
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 1000);
  EXPECT_EQ(delays(), (std::vector<LRESULT>{1000, 10000, 200}));
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 300);
  EXPECT_EQ(delays(), (std::vector<LRESULT>{300, 10000, 200}));
  // -1 puts this one delay back to its default of 5000, taken from the double-click time and not
  // from the initial delay of 300, which would give 3000.
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, -1);
  EXPECT_EQ(delays(), (std::vector<LRESULT>{300, 5000, 200}));
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, -1);
  EXPECT_EQ(delays(), (std::vector<LRESULT>{500, 5000, 100}));
}

TEST_F(TooltipTest, AnInactiveTooltipShowsNothing) {
  ASSERT_TRUE(Add(WindowTool(owner_, one_)));
  SendMessageW(tip_, TTM_ACTIVATE, FALSE, 0);
  LumoHover(one_);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip_));
  EXPECT_TRUE(Owner().heard.empty());
  SendMessageW(tip_, TTM_ACTIVATE, TRUE, 0);
  // The pointer is already on one_, so it has to leave first for the next hover to count as a new
  // arrival.
  LumoHover(plain_);
  LumoHover(one_);
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip_));
}

TEST_F(TooltipTest, WithoutAlwaysTipOnlyTheActiveWindowsToolsShowTips) {
  const HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, 0, 0, 0, 0, owner_, nullptr, nullptr, nullptr);
  TOOLINFOW info = WindowTool(owner_, two_, const_cast<LPWSTR>(u"Only when active"));
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
  const HWND other = CreateWindowExW(0, u"TipOwner", u"Other", WS_POPUP | WS_VISIBLE, 600, 100, 100, 100, nullptr,
                                     nullptr, nullptr, nullptr);
  // The new visible window must have taken activation from owner_; otherwise the hidden tip below
  // would prove nothing about the style.
  ASSERT_EQ(GetActiveWindow(), other);
  LumoHover(two_);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip));
  SetActiveWindow(owner_);
  // Activation alone is not relied on to start a tip: the pointer goes away, the clock passes the
  // reshow delay, and the hover begins again.
  LumoHover(plain_);
  LumoAdvanceClock(200);
  Pump();
  LumoHover(two_);
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip));
}

TEST_F(TooltipTest, RectangleToolsHearRelayedMouseMessages) {
  // Neither TTF_IDISHWND nor TTF_SUBCLASS is set, so the tool is an area of the owner and the
  // tooltip learns of the mouse through TTM_RELAYEVENT.
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.hwnd = owner_;
  info.uId = 7;
  info.rect = RECT{0, 100, 100, 200};
  info.lpszText = const_cast<LPWSTR>(u"Lower left");
  ASSERT_TRUE(Add(info));
  // At (150, 150) the y lies within the rectangle's 100 to 200 but the x is past its right edge of
  // 100; (50, 150) below is inside.
  MSG outside{owner_, WM_MOUSEMOVE, 0, MAKELPARAM(150, 150), 0, {0, 0}};
  SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&outside));
  // Longer than the initial delay of 500, so a tip wrongly started by the outside point would show
  // by now.
  LumoAdvanceClock(600);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip_));
  MSG inside{owner_, WM_MOUSEMOVE, 0, MAKELPARAM(50, 150), 0, {0, 0}};
  SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&inside));
  LumoAdvanceClock(500);
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_EQ(TextOf(tip_), u"Lower left");
  SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&outside));
  EXPECT_FALSE(IsWindowVisible(tip_));
}

TEST_F(TooltipTest, AMaximumWidthWrapsTheTipIntoLines) {
  TOOLINFOW info = WindowTool(owner_, one_, const_cast<LPWSTR>(u"one two three four five six seven eight"));
  ASSERT_TRUE(Add(info));
  LumoHover(one_);
  Pump();
  RECT single{};
  GetWindowRect(tip_, &single);
  SendMessageW(tip_, TTM_POP, 0, 0);
  EXPECT_FALSE(IsWindowVisible(tip_));
  // The message returns the previous width, and -1 stands for no limit.
  EXPECT_EQ(SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 60), -1);
  LumoHover(plain_);
  LumoAdvanceClock(200);
  Pump();
  LumoHover(one_);
  Pump();
  RECT wrapped{};
  GetWindowRect(tip_, &wrapped);
  EXPECT_LT(wrapped.right - wrapped.left, single.right - single.left);
  // Asks for three lines at least, allowing for the margins that one line has too. With a line of
  // 16 and margins of 4 in all, a single line is 20 high and the bound 48: three lines make 52 and
  // pass, two make 36 and fail.
  EXPECT_GE(wrapped.bottom - wrapped.top, 3 * (single.bottom - single.top) - 12);
}

TEST_F(TooltipTest, TheTipIsPaintedOnTheInfoColourInABlackFrame) {
  ASSERT_TRUE(Add(WindowTool(owner_, one_, const_cast<LPWSTR>(u"Tip"))));
  LumoHover(one_);
  Pump();
  ASSERT_TRUE(IsWindowVisible(tip_));
  // Has the pending paint done now, so the pixels read below are those of the finished tip.
  UpdateWindow(tip_);
  RECT client{};
  GetClientRect(tip_, &client);
  const HDC dc = GetDC(tip_);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, client.right - 1, client.bottom - 1), RGB(0, 0, 0));
  // One pixel in from the top right corner, so this is background just inside a frame one pixel
  // wide.
  EXPECT_EQ(GetPixel(dc, client.right - 2, 1), GetSysColor(COLOR_INFOBK));
  bool text = false;
  // Leaves out the frame's rows and columns, so that a frame pixel cannot be taken for text.
  for (int y = 1; y < client.bottom - 1; ++y)
    for (int x = 1; x < client.right - 1; ++x) text = text || GetPixel(dc, x, y) == GetSysColor(COLOR_INFOTEXT);
  EXPECT_TRUE(text) << "no pixel in the text colour";
  ReleaseDC(tip_, dc);
}

TEST_F(TooltipTest, DeletingAToolGivesTheWindowItsProcedureBack) {
  const auto original = GetWindowLongPtrW(one_, GWLP_WNDPROC);
  TOOLINFOW info = WindowTool(owner_, one_);
  ASSERT_TRUE(Add(info));
  // Shows that adding did replace the procedure; without this the check after deletion could pass
  // with nothing ever having changed.
  EXPECT_NE(GetWindowLongPtrW(one_, GWLP_WNDPROC), original);
  SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
  EXPECT_EQ(GetWindowLongPtrW(one_, GWLP_WNDPROC), original);
  MoveOver(one_);
  LumoAdvanceClock(1000);
  Pump();
  // A deleted tool may not even ask for its text, however long the pointer rests on it.
  EXPECT_TRUE(Owner().heard.empty());
}

TEST_F(TooltipTest, ASubclassAboveTheTooltipsKeepsItsChainWhenTheToolAndTooltipGo) {
  TOOLINFOW info = WindowTool(owner_, one_);
  ASSERT_TRUE(Add(info));
  gOuterSeen = 0;
  // Puts the outer procedure over the tooltip's own and keeps the tooltip's as the next one to
  // call, so removing the tool now happens with another subclass in front.
  gOuterPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(one_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OuterSubclass)));
  SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  // The tooltip cannot leave a chain it is not on top of; the outer subclass stays in front.
  EXPECT_EQ(GetWindowLongPtrW(one_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(OuterSubclass));
  // Adding the tool again while the outer subclass is in front has to work, so that the tooltip is
  // then destroyed with a live tool in the chain.
  ASSERT_TRUE(Add(info));
  DestroyWindow(tip_);
  SendMessageW(one_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Still a button"));
  MoveOver(one_);
  EXPECT_EQ(TextOf(one_), u"Still a button");
  // The text change and the mouse move are two messages at least, and both must have come through
  // the outer procedure.
  EXPECT_GE(gOuterSeen, 2);
  // The outer subclass goes too; what it hands back still reaches the button.
  SetWindowLongPtrW(one_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gOuterPrevious));
  // gOuterPrevious is the procedure the tooltip had installed, so it must still pass messages on
  // although both tool and tooltip are gone.
  SendMessageW(one_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Button again"));
  EXPECT_EQ(TextOf(one_), u"Button again");
}

TEST_F(TooltipTest, DestroyingTheTooltipRemovesItsSubclasses) {
  const auto original = GetWindowLongPtrW(two_, GWLP_WNDPROC);
  ASSERT_TRUE(Add(WindowTool(owner_, one_)));
  ASSERT_TRUE(Add(WindowTool(owner_, two_)));
  LumoHover(two_);
  Pump();
  ASSERT_TRUE(IsWindowVisible(tip_));
  DestroyWindow(tip_);
  EXPECT_EQ(GetWindowLongPtrW(two_, GWLP_WNDPROC), original);
  // Mouse input after the tooltip is gone reaches the buttons alone.
  MoveOver(one_);
  MoveOver(two_);
  SendMessageW(two_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(two_, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  LumoAdvanceClock(1000);
  Pump();
  // The list ends at TTN_SHOW: destroying the tooltip while its tip shows sends no TTN_POP, and
  // the later mouse input adds nothing.
  EXPECT_EQ(Codes(), (std::vector<UINT>{TTN_GETDISPINFOW, TTN_SHOW}));
}

TEST_F(TooltipTest, AToolWindowDestroyedFirstLeavesNothingBehind) {
  ASSERT_TRUE(Add(WindowTool(owner_, one_)));
  LumoHover(one_);
  Pump();
  ASSERT_TRUE(IsWindowVisible(tip_));
  DestroyWindow(one_);
  // The same interval after which the tooltip notices that the pointer has left a tool; its next
  // look must cope with a window that no longer exists.
  LumoAdvanceClock(100);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip_));
  // The handle of the destroyed button serves here only as the tool's identifier.
  TOOLINFOW info = WindowTool(owner_, one_);
  SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
  // Destroyed within the test, so that the tooltip's own cleanup also runs after its former tool's
  // window has gone.
  DestroyWindow(tip_);
}

}  // namespace
