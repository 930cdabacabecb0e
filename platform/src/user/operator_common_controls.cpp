// The operator's input to up-down controls, scroll bars and track bars, and the pointer it
// rests over a window for tooltips.
#include <algorithm>
#include <cstdlib>

#include "internal/text.h"
#include "user/tooltips.h"
#include "win32/comctl.h"
#include "win32/testing.h"

namespace lumo::platform::detail {
namespace {

// A scroll bar's thumb never shrinks below this (as the control draws it).
constexpr int kMinScrollThumb = 8;
constexpr LPARAM kKeyDown = 1;
constexpr LPARAM kKeyUp = static_cast<LPARAM>(0xC0000001u);

std::u16string ClassOf(HWND window) {
  WCHAR name[32] = {};
  GetClassNameW(window, name, 32);
  return FoldCase(name);
}

bool Usable(HWND window) { return IsWindowVisible(window) && IsWindowEnabled(window); }

void Click(HWND window, int x, int y) {
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(window, WM_LBUTTONUP, 0, at);
}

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

// Where the scroll bar control draws its arrows and its thumb for a position.
struct BarLayout {
  int length = 0;
  int arrow = 0;
  int thumbLength = 0;
  int room = 0;  // the track the thumb can travel
  long long steps = 0;
  int min = 0;

  int ThumbStart(int pos) const {
    const long long offset = steps > 0 ? room * (std::clamp<long long>(pos - min, 0, steps)) / steps : 0;
    return arrow + static_cast<int>(offset);
  }
};

BarLayout ScrollLayout(HWND bar, bool vertical) {
  RECT client{};
  GetClientRect(bar, &client);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(bar, SB_CTL, &info);
  BarLayout layout;
  layout.length = vertical ? client.bottom : client.right;
  const int breadth = vertical ? client.right : client.bottom;
  layout.arrow = std::min(breadth, layout.length / 2);
  const int track = std::max(layout.length - 2 * layout.arrow, 0);
  const long long span = static_cast<long long>(info.nMax) - info.nMin + 1;
  if (info.nPage == 0 || span <= 0)
    layout.thumbLength = std::min(layout.arrow, track);
  else
    layout.thumbLength = static_cast<int>(std::clamp<long long>(track * static_cast<long long>(info.nPage) / span,
                                                                std::min(kMinScrollThumb, track), track));
  layout.room = track - layout.thumbLength;
  const long long last = std::max<long long>(
      static_cast<long long>(info.nMax) - std::max<long long>(static_cast<long long>(info.nPage) - 1, 0), info.nMin);
  layout.steps = last - info.nMin;
  layout.min = info.nMin;
  return layout;
}

BOOL ScrollBar(HWND bar, int code, int count) {
  const bool vertical = (GetWindowLongW(bar, GWL_STYLE) & SBS_VERT) != 0;
  RECT client{};
  GetClientRect(bar, &client);
  const BarLayout layout = ScrollLayout(bar, vertical);
  auto clickAt = [&](int along) {
    const POINT at = AlongPoint(vertical, client, along);
    for (int i = 0; i < count; ++i) Click(bar, at.x, at.y);
  };
  switch (code) {
    case SB_LINEUP: clickAt(layout.arrow / 2); return TRUE;
    case SB_LINEDOWN: clickAt(layout.length - 1 - layout.arrow / 2); return TRUE;
    // Next to the arrows the page areas stay clear of the thumb until it reaches that end.
    case SB_PAGEUP: clickAt(layout.arrow); return TRUE;
    case SB_PAGEDOWN: clickAt(layout.length - 1 - layout.arrow); return TRUE;
    case SB_TOP:
    case SB_BOTTOM:
      SetFocus(bar);
      Press(bar, code == SB_TOP ? VK_HOME : VK_END, count);
      return TRUE;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      const int pos = GetScrollPos(bar, SB_CTL);
      const POINT from = AlongPoint(vertical, client, layout.ThumbStart(pos) + layout.thumbLength / 2);
      const POINT to = AlongPoint(vertical, client, layout.ThumbStart(count) + layout.thumbLength / 2);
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
  const int last = (vertical ? channel.bottom : channel.right) - 1;
  auto clickAt = [&](int along) {
    for (int i = 0; i < count; ++i) Click(track, vertical ? across : along, vertical ? along : across);
  };
  switch (code) {
    case TB_LINEUP:
    case TB_LINEDOWN:
    case TB_TOP:
    case TB_BOTTOM: {
      SetFocus(track);
      const UINT back = vertical ? VK_UP : VK_LEFT;
      const UINT forth = vertical ? VK_DOWN : VK_RIGHT;
      const UINT keys[] = {back, forth, 0, 0, 0, 0, VK_HOME, VK_END};
      Press(track, keys[code], count);
      return TRUE;
    }
    case TB_PAGEUP: clickAt(first); return TRUE;
    case TB_PAGEDOWN: clickAt(last); return TRUE;
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK: {
      const long long low = SendMessageW(track, TBM_GETRANGEMIN, 0, 0);
      const long long high = SendMessageW(track, TBM_GETRANGEMAX, 0, 0);
      const long long target = std::clamp<long long>(count, low, high);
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

LUMO_API BOOL LumoSpin(HWND updown, int steps) {
  if (!Usable(updown) || ClassOf(updown) != u"MSCTLS_UPDOWN32") return FALSE;
  RECT client{};
  GetClientRect(updown, &client);
  const bool horizontal = (GetWindowLongW(updown, GWL_STYLE) & UDS_HORZ) != 0;
  const bool up = steps > 0;
  // The middle of the arrow's half of the control.
  const int x = horizontal ? (up ? client.right * 3 / 4 : client.right / 4) : client.right / 2;
  const int y = horizontal ? client.bottom / 2 : (up ? client.bottom / 4 : client.bottom * 3 / 4);
  for (int i = 0; i < std::abs(steps); ++i) Click(updown, x, y);
  return TRUE;
}

LUMO_API BOOL LumoScroll(HWND window, int code, int count) {
  const bool thumb = code == SB_THUMBPOSITION || code == SB_THUMBTRACK;
  if (!Usable(window) || (count < 0 && !thumb)) return FALSE;
  const std::u16string kind = ClassOf(window);
  if (kind == u"SCROLLBAR") return ScrollBar(window, code, count);
  if (kind == u"MSCTLS_TRACKBAR32") return TrackBar(window, code, count);
  return FALSE;
}

LUMO_API BOOL LumoHover(HWND window) {
  if (!IsWindowVisible(window)) return FALSE;
  RECT client{};
  GetClientRect(window, &client);
  const POINT at{client.right / 2, client.bottom / 2};
  POINT screen = at;
  ClientToScreen(window, &screen);
  NotePointer(window, screen);
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  const int delay = HoverDelay(window);
  if (delay >= 0) LumoAdvanceClock(static_cast<DWORD>(delay) + 1);
  return TRUE;
}
