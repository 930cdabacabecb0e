// The operator's input to up-down controls, scroll bars and track bars, and the pointer it
// rests over a window for tooltips.
#include <algorithm>
#include <cstdlib>

#include "internal/text.h"
#include "user/controls.h"
#include "user/operator_controls.h"
#include "user/tooltips.h"
#include "win32/comctl.h"
#include "win32/testing.h"

namespace lumo::platform::detail {
namespace {

// Drives up-down controls, scroll bars and track bars by working out where a person would click,
// drag or press a key, and queues that input for the control. LumoSpin and LumoScroll check that
// the window is usable and of a known class, then turn the request into points or keys. Clicks and
// keys are posted, so they take effect once the window's messages are pumped, and TRUE does not
// mean the value has changed yet. LumoHover instead sends its mouse move directly and advances the
// clock past the tooltip delay.
constexpr LPARAM kKeyDown = 1;
constexpr LPARAM kKeyUp = static_cast<LPARAM>(0xC0000001u);

// The folded name is compared with upper-case literals, so the case used at registration does not
// matter. A name longer than the buffer is cut to 31 characters.
std::u16string ClassOf(HWND window) {
  WCHAR name[32] = {};
  GetClassNameW(window, name, 32);
  return FoldCase(name);
}

bool Usable(HWND window) { return IsWindowVisible(window) && IsWindowEnabled(window); }

// A count of 0 or less posts nothing.
void Press(HWND window, UINT key, int count) {
  for (int i = 0; i < count; ++i) {
    PostMessageW(window, WM_KEYDOWN, key, kKeyDown);
    PostMessageW(window, WM_KEYUP, key, kKeyUp);
  }
}

// A point `along` the control and in the middle across it.
POINT AlongPoint(bool vertical, const RECT& client, int along) {
  return vertical ? POINT{client.right / 2, along} : POINT{along, client.bottom / 2};
}

BOOL ScrollBar(HWND bar, int code, int count) {
  const bool vertical = (GetWindowLongW(bar, GWL_STYLE) & SBS_VERT) != 0;
  RECT client{};
  GetClientRect(bar, &client);
  // Measured once, before any click is handled, so all the repeated clicks land on the same point.
  const ScrollBarLayout layout = ScrollBarLayoutAt(bar, GetScrollPos(bar, SB_CTL));
  auto clickAt = [&](int along) {
    const POINT at = AlongPoint(vertical, client, along);
    for (int i = 0; i < count; ++i) PostClick(bar, at.x, at.y);
  };
  switch (code) {
    case SB_LINEUP: clickAt(layout.arrow / 2); return TRUE;
    case SB_LINEDOWN: clickAt(layout.length - 1 - layout.arrow / 2); return TRUE;
    // Next to the arrows the page areas stay clear of the thumb until it reaches that end.
    case SB_PAGEUP: clickAt(layout.arrow); return TRUE;
    // With length 200 and arrow 16, the line clicks fall at 8 and 191 and the page clicks at 16
    // and 183, the first pixels past each arrow.
    case SB_PAGEDOWN: clickAt(layout.length - 1 - layout.arrow); return TRUE;
    case SB_TOP:
    case SB_BOTTOM:
      // Home and End are keyboard input, so the bar gets the focus first.
      SetFocus(bar);
      Press(bar, code == SB_TOP ? VK_HOME : VK_END, count);
      return TRUE;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // Here count is a position, not a repetition. The drag runs from the middle of the thumb to
      // where that middle would be if the bar stood at count.
      const POINT from = AlongPoint(vertical, client, layout.thumbStart + layout.thumbLength / 2);
      const POINT to =
          AlongPoint(vertical, client, ScrollBarLayoutAt(bar, count).thumbStart + layout.thumbLength / 2);
      return LumoDrag(bar, from, to);
    }
    default: return FALSE;
  }
}

BOOL TrackBar(HWND track, int code, int count) {
  const bool vertical = (GetWindowLongW(track, GWL_STYLE) & TBS_VERT) != 0;
  RECT channel{};
  RECT thumb{};
  SendMessageW(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const int across = vertical ? (channel.left + channel.right) / 2 : (channel.top + channel.bottom) / 2;
  const int first = vertical ? channel.top : channel.left;
  // The right and bottom edges of a RECT lie outside it, so the last pixel is one less.
  const int last = (vertical ? channel.bottom : channel.right) - 1;
  auto clickAt = [&](int along) {
    for (int i = 0; i < count; ++i) PostClick(track, vertical ? across : along, vertical ? along : across);
  };
  switch (code) {
    case TB_LINEUP:
    case TB_LINEDOWN:
    case TB_TOP:
    case TB_BOTTOM: {
      SetFocus(track);
      const UINT back = vertical ? VK_UP : VK_LEFT;
      const UINT forth = vertical ? VK_DOWN : VK_RIGHT;
      // Indexed by the TB_ code itself. The zeros fill the places of the page and thumb codes,
      // which have their own cases.
      const UINT keys[] = {back, forth, 0, 0, 0, 0, VK_HOME, VK_END};
      Press(track, keys[code], count);
      return TRUE;
    }
    // The ends of the channel are the points that stay clear of the thumb longest as it moves with
    // each page.
    case TB_PAGEUP: clickAt(first); return TRUE;
    case TB_PAGEDOWN: clickAt(last); return TRUE;
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK: {
      const long long low = SendMessageW(track, TBM_GETRANGEMIN, 0, 0);
      const long long high = SendMessageW(track, TBM_GETRANGEMAX, 0, 0);
      const long long target = std::clamp<long long>(count, low, high);
      // Maps the value onto the channel in proportion: for a range of 0 to 100 and pixels 10 to
      // 210, 25 gives 10 + 25 * 200 / 100 = 60. An empty range goes to the start, which avoids
      // dividing by zero.
      const int along = high > low ? first + static_cast<int>((target - low) * (last - first) / (high - low)) : first;
      const POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
      const POINT to = vertical ? POINT{from.x, along} : POINT{along, from.y};
      return LumoDrag(track, from, to);
    }
    default: return FALSE;
  }
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

// The sign of steps picks the arrow and its size the number of clicks; 0 clicks nothing and still
// returns TRUE.
LUMO_API BOOL LumoSpin(HWND updown, int steps) {
  if (!Usable(updown) || ClassOf(updown) != u"MSCTLS_UPDOWN32") return FALSE;
  RECT client{};
  GetClientRect(updown, &client);
  const bool horizontal = (GetWindowLongW(updown, GWL_STYLE) & UDS_HORZ) != 0;
  const bool up = steps > 0;
  // The middle of the arrow's half of the control.
  const int x = horizontal ? (up ? client.right * 3 / 4 : client.right / 4) : client.right / 2;
  // Up is the top half of a vertical control but the right half of a horizontal one. At a height
  // of 20, up clicks at 5 and down at 15.
  const int y = horizontal ? client.bottom / 2 : (up ? client.bottom / 4 : client.bottom * 3 / 4);
  for (int i = 0; i < std::abs(steps); ++i) PostClick(updown, x, y);
  return TRUE;
}

LUMO_API BOOL LumoScroll(HWND window, int code, int count) {
  const bool thumb = code == SB_THUMBPOSITION || code == SB_THUMBTRACK;
  // A negative count makes no sense as a repetition, but it can be a thumb position, since ranges
  // may start below zero.
  if (!Usable(window) || (count < 0 && !thumb)) return FALSE;
  const std::u16string kind = ClassOf(window);
  if (kind == u"SCROLLBAR") return ScrollBar(window, code, count);
  if (kind == u"MSCTLS_TRACKBAR32") return TrackBar(window, code, count);
  return FALSE;
}

// Asks for visibility alone, so a disabled window can be hovered too.
LUMO_API BOOL LumoHover(HWND window) {
  if (!IsWindowVisible(window)) return FALSE;
  RECT client{};
  GetClientRect(window, &client);
  const POINT at{client.right / 2, client.bottom / 2};
  // NotePointer gets screen coordinates while WM_MOUSEMOVE carries client ones, hence the two
  // points.
  POINT screen = at;
  ClientToScreen(window, &screen);
  NotePointer(window, screen);
  // Sent rather than posted, so the window has handled the move before the clock advances.
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  const int delay = HoverDelay(window);
  // One millisecond more than the delay, so 500 advances by 501 and the delay has fully passed. A
  // negative delay leaves the clock alone.
  if (delay >= 0) LumoAdvanceClock(static_cast<DWORD>(delay) + 1);
  return TRUE;
}
