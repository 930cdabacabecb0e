// The track bar: a position in a range that keys, clicks on the channel and thumb drags move,
// told to the parent with scroll messages, and drawn as a sunken channel with a raised thumb.
#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "internal/reset.h"
#include "user/controls.h"
#include "win32/comctl.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// The thumb's breadth along the channel, and how far the channel runs past its centre at
// either end so that the thumb stays inside the control.
constexpr int kThumbBreadth = 11;
// Comes to 11 / 2 + 3 = 8. A centre at pixel 8 puts the thumb's near edge at pixel 3; in a control
// 100 long the last centre is 92, and the thumb ends at pixel 97.
constexpr int kChannelInset = kThumbBreadth / 2 + 3;
constexpr int kChannelThickness = 4;
// Above (left of) the thumb, and the room the tick marks take beside it.
constexpr int kThumbMargin = 4;
// Holds the two-pixel gap that Paint leaves beside the thumb plus the longest mark, four pixels.
constexpr int kTickRoom = 6;
constexpr int kLongestThumb = 20;

// One control's state, passed about by value: Load copies it out, Store writes it back whole, and
// the lock is not held in between. Normalise keeps min <= pos <= max whenever the range or
// position is set from outside.
struct TrackState {
  int min = 0;
  int max = 100;
  int pos = 0;
  int line = 1;
  int page = 20;
  bool pageSet = false;  // a page size of the caller's own: kept when the range changes
  int ticFrequency = 1;
  // May hold positions that a later range change left outside; TicksOf passes over them, and they
  // show again if the range grows back.
  std::set<int> tics;  // set with TBM_SETTIC
  // Set by a press on the thumb, cleared on release or when the capture goes to another window.
  bool dragging = false;
  bool paging = false;
  // Signed: with the centre at 50, a press at 53 stores 3, and a pointer at 70 then asks for a
  // centre at 67.
  int grab = 0;  // where on the thumb the button went down, from its centre
};

// The mutex is held just for the map access itself. SendMessageW runs the parent's handler before
// it returns, and a handler that sends TBM_GETPOS back would deadlock if the sender still held
// this lock.
struct TrackBars {
  std::mutex mutex;
  std::map<HWND, TrackState> controls;
};

// A function-local static is built on first use, so it does not depend on the order in which files
// initialise their globals.
TrackBars& All() {
  static TrackBars all;
  return all;
}
void ResetTrackBars() {
  std::lock_guard lock(All().mutex);
  All().controls.clear();
}
const ResetRegistrar kReset(ResetTrackBars);

// The result is a copy, so a change is lost unless it is stored. A window without an entry gets a
// default one, because operator[] inserts it.
TrackState Load(HWND hwnd) {
  std::lock_guard lock(All().mutex);
  return All().controls[hwnd];
}
// Replaces every field. A state loaded before a call that can send messages would overwrite what a
// handler stored meanwhile, so load again after such a call.
void Store(HWND hwnd, const TrackState& state) {
  std::lock_guard lock(All().mutex);
  All().controls[hwnd] = state;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
bool Vertical(HWND hwnd) { return (StyleOf(hwnd) & TBS_VERT) != 0; }

// A fifth of the range but at least 1: 0..100 gives 20, 0..3 gives 1. The subtraction is done in
// long long because max - min can exceed an int.
int DefaultPage(const TrackState& state) {
  return std::max(static_cast<int>((static_cast<long long>(state.max) - state.min) / 5), 1);
}

// The range must be put right first, since std::clamp requires its lower bound not to exceed its
// upper. With min 10, max 5 and pos 7, max becomes 10 and then pos becomes 10.
void Normalise(TrackState& state) {
  if (state.max < state.min) state.max = state.min;
  state.pos = std::clamp(state.pos, state.min, state.max);
  if (!state.pageSet) state.page = DefaultPage(state);
}

// Lengths along the channel and across it, whichever way the control lies.
struct Geometry {
  int length = 0;   // along
  int breadth = 0;  // across
  // The first and last places of the thumb's centre, not the ends of the channel as drawn.
  int channelStart = 0;
  int channelEnd = 0;
  int thumbTop = 0;  // across
  int thumbLength = 0;
  bool ticksBefore = false;  // above (left of) the thumb: TBS_TOP, TBS_BOTH
  bool ticksAfter = false;
};

Geometry GeometryOf(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  Geometry g;
  const bool vertical = Vertical(hwnd);
  g.length = vertical ? client.bottom : client.right;
  g.breadth = vertical ? client.right : client.bottom;
  g.channelStart = kChannelInset;
  // A control too short for both insets gets a channel of no length: length 10 gives 2, raised to
  // 8. PositionAt then answers the minimum instead of dividing by zero.
  g.channelEnd = std::max(g.length - kChannelInset, g.channelStart);
  const DWORD style = StyleOf(hwnd);
  const bool ticks = (style & TBS_NOTICKS) == 0;
  g.ticksBefore = ticks && (style & (TBS_TOP | TBS_BOTH)) != 0;
  // With neither flag the ticks stand after the thumb; TBS_TOP alone moves them before it, and
  // TBS_BOTH puts them on both sides.
  g.ticksAfter = ticks && ((style & TBS_TOP) == 0 || (style & TBS_BOTH) != 0);
  g.thumbTop = kThumbMargin + (g.ticksBefore ? kTickRoom : 0);
  const int tickRoom = (g.ticksBefore ? kTickRoom : 0) + (g.ticksAfter ? kTickRoom : 0);
  // A breadth of 30 with ticks on one side gives 30 - 8 - 6 = 16. The lower bound keeps a thumb to
  // see and grab in a very thin control.
  g.thumbLength = std::clamp(g.breadth - 2 * kThumbMargin - tickRoom, 4, kLongestThumb);
  return g;
}

// Where along the channel a position's thumb centre stands.
int PixelOf(const Geometry& g, const TrackState& state, int pos) {
  const long long span = static_cast<long long>(state.max) - state.min;
  // An empty range has one position; this also keeps the division below from dividing by zero.
  if (span <= 0) return g.channelStart;
  // With the channel at 8..208 and a range of 0..100, position 25 stands at 8 + 25 * 200 / 100 =
  // 58. The product is formed in long long, as a wide range times the pixels overflows an int.
  return g.channelStart +
         static_cast<int>((static_cast<long long>(pos) - state.min) * (g.channelEnd - g.channelStart) / span);
}

// The inverse of PixelOf, rounded to the nearest position by adding half the room before dividing.
// With 200 pixels for 10 positions, offset 29 gives 390 / 200 = 1 and offset 31 gives 410 / 200 =
// 2.
int PositionAt(const Geometry& g, const TrackState& state, int along) {
  const long long room = g.channelEnd - g.channelStart;
  const long long span = static_cast<long long>(state.max) - state.min;
  if (room <= 0 || span <= 0) return state.min;
  // While the mouse is captured the pointer can lie far outside the control; such points count as
  // the nearer end.
  const long long offset = std::clamp<long long>(along - g.channelStart, 0, room);
  return static_cast<int>(state.min + (offset * span + room / 2) / room);
}

// A rectangle given along and across, turned to the control's own axes.
RECT Oriented(HWND hwnd, int alongStart, int alongEnd, int acrossStart, int acrossEnd) {
  if (Vertical(hwnd)) return RECT{acrossStart, alongStart, acrossEnd, alongEnd};
  return RECT{alongStart, acrossStart, alongEnd, acrossEnd};
}

// Painting, hit testing and TBM_GETTHUMBRECT share this rectangle, so what is drawn is what can be
// grabbed. A centre at 50 covers pixels 45 to 55; the end, 56, is exclusive.
RECT ThumbRect(HWND hwnd, const TrackState& state) {
  const Geometry g = GeometryOf(hwnd);
  const int centre = PixelOf(g, state, state.pos);
  return Oriented(hwnd, centre - kThumbBreadth / 2, centre + kThumbBreadth / 2 + 1, g.thumbTop,
                  g.thumbTop + g.thumbLength);
}

// The span the thumb's centre runs along, as thick as the channel drawn around it.
RECT ChannelRect(HWND hwnd) {
  const Geometry g = GeometryOf(hwnd);
  // Centres the channel on the thumb: a thumb from 4 with length 16 gives 4 + 8 - 2 = 10, so the
  // channel covers 10 to 13.
  const int across = g.thumbTop + g.thumbLength / 2 - kChannelThickness / 2;
  return Oriented(hwnd, g.channelStart, g.channelEnd + 1, across, across + kChannelThickness);
}

// The tick positions a person sees: the ends always, then every ticFrequency with
// TBS_AUTOTICKS, and those set one by one.
std::set<int> TicksOf(HWND hwnd, const TrackState& state) {
  // A set, so a position that is both an automatic tick and one set by hand is drawn and counted
  // once, as are the two ends of an empty range.
  std::set<int> ticks;
  if ((StyleOf(hwnd) & TBS_NOTICKS) != 0) return ticks;
  ticks.insert(state.min);
  ticks.insert(state.max);
  // A range of 0..10 with frequency 4 yields 0, 4, 8 and 10. A frequency of zero or less would
  // keep the loop from advancing, and the long long counter can step past the largest int without
  // overflow.
  if ((StyleOf(hwnd) & TBS_AUTOTICKS) != 0 && state.ticFrequency > 0)
    for (long long at = static_cast<long long>(state.min) + state.ticFrequency; at < state.max;
         at += state.ticFrequency)
      ticks.insert(static_cast<int>(at));
  for (int tic : state.tics)
    if (tic > state.min && tic < state.max) ticks.insert(tic);
  return ticks;
}

// The position travels in a 16-bit half of wParam, and just for the two thumb codes: 70000 arrives
// as 4464. A parent with a wider range has to ask with TBM_GETPOS. The parent may destroy the
// control while handling this, so callers must not assume the window afterwards.
void Tell(HWND hwnd, WORD code, int pos = 0) {
  const HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  const bool thumb = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  SendMessageW(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, thumb ? static_cast<WORD>(pos) : 0),
               reinterpret_cast<LPARAM>(hwnd));
}

// Moves to `pos` as a person's input does: a move that changes nothing tells nothing.
void MoveBy(HWND hwnd, WORD code, int pos) {
  TrackState state = Load(hwnd);
  pos = std::clamp(pos, state.min, state.max);
  if (pos == state.pos) return;
  state.pos = pos;
  // Stored before the parent is told, so that a handler asking for TBM_GETPOS reads the new
  // position.
  Store(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
  Tell(hwnd, code, pos);
}

// Each target is computed in long long and held to the range before it is narrowed: position 95
// with page 20 and maximum 100 gives 100. Left and up lower the position whichever way the control
// lies.
void Key(HWND hwnd, WPARAM key) {
  const TrackState state = Load(hwnd);
  const long long pos = state.pos;
  switch (key) {
    case VK_LEFT:
    case VK_UP: MoveBy(hwnd, TB_LINEUP, static_cast<int>(std::max<long long>(pos - state.line, state.min))); break;
    case VK_RIGHT:
    case VK_DOWN: MoveBy(hwnd, TB_LINEDOWN, static_cast<int>(std::min<long long>(pos + state.line, state.max))); break;
    case VK_PRIOR: MoveBy(hwnd, TB_PAGEUP, static_cast<int>(std::max<long long>(pos - state.page, state.min))); break;
    case VK_NEXT: MoveBy(hwnd, TB_PAGEDOWN, static_cast<int>(std::min<long long>(pos + state.page, state.max))); break;
    case VK_HOME: MoveBy(hwnd, TB_TOP, state.min); break;
    case VK_END: MoveBy(hwnd, TB_BOTTOM, state.max); break;
    default: break;
  }
}

// Must list the same keys as Key: the release of each one is what sends TB_ENDTRACK, even if the
// press moved nothing.
bool MovingKey(WPARAM key) {
  return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT ||
         key == VK_HOME || key == VK_END;
}

int Along(HWND hwnd, LPARAM point) { return Vertical(hwnd) ? GET_Y_LPARAM(point) : GET_X_LPARAM(point); }

// A press on the thumb starts a drag that MouseMove follows; a press elsewhere moves one page at
// once. Either way the capture is taken, so that the release reaches ButtonUp even outside the
// control.
void ButtonDown(HWND hwnd, LPARAM point) {
  SetFocus(hwnd);
  TrackState state = Load(hwnd);
  const Geometry g = GeometryOf(hwnd);
  const RECT thumb = ThumbRect(hwnd, state);
  const POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  const int centre = PixelOf(g, state, state.pos);
  SetCapture(hwnd);
  // Loaded again because SetCapture can send WM_CAPTURECHANGED, whose handler may have stored a
  // state since the first load.
  state = Load(hwnd);
  if (PtInRect(&thumb, at)) {
    state.dragging = true;
    state.grab = Along(hwnd, point) - centre;
    Store(hwnd, state);
    return;
  }
  // A click beside the thumb pages toward it.
  state.paging = true;
  // Must come before MoveBy, which loads and stores a copy of its own; storing this one afterwards
  // would put the old position back.
  Store(hwnd, state);
  const long long pos = state.pos;
  if (Along(hwnd, point) < centre)
    MoveBy(hwnd, TB_PAGEUP, static_cast<int>(std::max<long long>(pos - state.page, state.min)));
  else
    MoveBy(hwnd, TB_PAGEDOWN, static_cast<int>(std::min<long long>(pos + state.page, state.max)));
}

void MouseMove(HWND hwnd, LPARAM point) {
  const TrackState state = Load(hwnd);
  // A press that paged does not follow the pointer.
  if (!state.dragging) return;
  MoveBy(hwnd, TB_THUMBTRACK, PositionAt(GeometryOf(hwnd), state, Along(hwnd, point) - state.grab));
}

void ButtonUp(HWND hwnd) {
  TrackState state = Load(hwnd);
  if (!state.dragging && !state.paging) return;
  const bool dragged = state.dragging;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here. Whether it was a drag
  // is kept aside for the messages below.
  state.dragging = state.paging = false;
  Store(hwnd, state);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (dragged) Tell(hwnd, TB_THUMBPOSITION, state.pos);
  // The parent may have destroyed the control while handling TB_THUMBPOSITION.
  if (IsWindow(hwnd)) Tell(hwnd, TB_ENDTRACK);
}

// FillRect leaves out the right and bottom edges, so a one-pixel line needs right = left + 1 or
// bottom = top + 1. System colour brushes belong to the system and are not deleted.
void Line(HDC dc, int left, int top, int right, int bottom, int colour) {
  const RECT rect{left, top, right, bottom};
  FillRect(dc, &rect, GetSysColorBrush(colour));
}

// A two-pixel edge: the sunken channel or the raised thumb of the classic look.
void Edge(HDC dc, const RECT& r, bool raised) {
  // In these names light means the top and left sides and dark the bottom and right; for a sunken
  // edge the colours themselves are reversed.
  const int outerLight = raised ? COLOR_3DLIGHT : COLOR_BTNSHADOW;
  const int outerDark = raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT;
  const int innerLight = raised ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW;
  const int innerDark = raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT;
  // The bottom and right lines run the full length, and the top and left ones stop a pixel short,
  // so the two shared corners take the dark side's colour.
  Line(dc, r.left, r.bottom - 1, r.right, r.bottom, outerDark);
  Line(dc, r.right - 1, r.top, r.right, r.bottom, outerDark);
  Line(dc, r.left, r.top, r.right - 1, r.top + 1, outerLight);
  Line(dc, r.left, r.top, r.left + 1, r.bottom - 1, outerLight);
  Line(dc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, innerDark);
  Line(dc, r.right - 2, r.top + 1, r.right - 1, r.bottom - 1, innerDark);
  Line(dc, r.left + 1, r.top + 1, r.right - 2, r.top + 2, innerLight);
  Line(dc, r.left + 1, r.top + 1, r.left + 2, r.bottom - 2, innerLight);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  HBRUSH background = nullptr;
  if (const HWND parent = GetParent(hwnd))
    background = reinterpret_cast<HBRUSH>(
        SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  // Covers the whole client area, because WM_ERASEBKGND erases nothing. A parent that supplies no
  // brush gets the button face colour.
  FillRect(dc, &client, background != nullptr ? background : GetSysColorBrush(COLOR_BTNFACE));
  // Loaded after the parent was asked for its brush, so a change its handler made is already
  // drawn.
  const TrackState state = Load(hwnd);
  RECT channel = ChannelRect(hwnd);
  // The channel shows a little past the thumb's furthest centres.
  if (Vertical(hwnd))
    InflateRect(&channel, 0, 2);
  else
    InflateRect(&channel, 2, 0);
  Edge(dc, channel, false);
  const Geometry g = GeometryOf(hwnd);
  const int after = g.thumbTop + g.thumbLength + 2;
  const int before = g.thumbTop - 2;
  for (int tic : TicksOf(hwnd, state)) {
    const int along = PixelOf(g, state, tic);
    const int length = tic == state.min || tic == state.max ? 4 : 3;
    if (g.ticksAfter) {
      const RECT mark = Oriented(hwnd, along, along + 1, after, after + length);
      FillRect(dc, &mark, GetSysColorBrush(COLOR_BTNTEXT));
    }
    if (g.ticksBefore) {
      const RECT mark = Oriented(hwnd, along, along + 1, before - length, before);
      FillRect(dc, &mark, GetSysColorBrush(COLOR_BTNTEXT));
    }
  }
  if ((StyleOf(hwnd) & TBS_NOTHUMB) == 0) {
    const RECT thumb = ThumbRect(hwnd, state);
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    Edge(dc, thumb, true);
  }
  EndPaint(hwnd, &paint);
}

// Applies a change of range or position from outside: no message to the parent.
LRESULT Change(HWND hwnd, BOOL redraw, TrackState state) {
  Normalise(state);
  Store(hwnd, state);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

}  // namespace

LRESULT CALLBACK TrackBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: Store(hwnd, TrackState{}); return 0;
    case WM_NCDESTROY: {
      std::lock_guard lock(All().mutex);
      All().controls.erase(hwnd);
      return 0;
    }
    // Without this a dialog would use the arrow keys to move the focus between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; handled as a press, it pages
    // again or grabs the thumb.
    case WM_LBUTTONDBLCLK: ButtonDown(hwnd, lParam); return 0;
    case WM_MOUSEMOVE: MouseMove(hwnd, lParam); return 0;
    case WM_LBUTTONUP: ButtonUp(hwnd); return 0;
    case WM_CAPTURECHANGED:
      // The capture went elsewhere, or to no window: the drag ends where it stands, with no
      // message to the parent.
      if (reinterpret_cast<HWND>(lParam) != hwnd) {
        TrackState state = Load(hwnd);
        state.dragging = state.paging = false;
        Store(hwnd, state);
      }
      return 0;
    case WM_KEYDOWN: Key(hwnd, wParam); return 0;
    case WM_KEYUP:
      if (MovingKey(wParam)) Tell(hwnd, TB_ENDTRACK);
      return 0;
    case TBM_GETPOS: return Load(hwnd).pos;
    case TBM_GETRANGEMIN: return Load(hwnd).min;
    case TBM_GETRANGEMAX: return Load(hwnd).max;
    case TBM_SETPOS: {
      TrackState state = Load(hwnd);
      state.pos = static_cast<int>(lParam);
      return Change(hwnd, static_cast<BOOL>(wParam), state);
    }
    case TBM_SETRANGE: {
      TrackState state = Load(hwnd);
      // Each end is a signed 16-bit half of lParam: 0xFFF6 is read as -10. Ends beyond that need
      // TBM_SETRANGEMIN and TBM_SETRANGEMAX.
      state.min = static_cast<short>(LOWORD(lParam));
      state.max = static_cast<short>(HIWORD(lParam));
      return Change(hwnd, static_cast<BOOL>(wParam), state);
    }
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX: {
      TrackState state = Load(hwnd);
      (message == TBM_SETRANGEMIN ? state.min : state.max) = static_cast<int>(lParam);
      // A new end past the other moves that one with it.
      if (state.max < state.min) (message == TBM_SETRANGEMIN ? state.max : state.min) = static_cast<int>(lParam);
      return Change(hwnd, static_cast<BOOL>(wParam), state);
    }
    case TBM_SETTICFREQ: {
      TrackState state = Load(hwnd);
      state.ticFrequency = static_cast<int>(wParam);
      Store(hwnd, state);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case TBM_SETTIC: {
      TrackState state = Load(hwnd);
      const int tic = static_cast<int>(lParam);
      if (tic < state.min || tic > state.max) return FALSE;
      state.tics.insert(tic);
      Store(hwnd, state);
      return TRUE;
    }
    case TBM_CLEARTICS: {
      TrackState state = Load(hwnd);
      state.tics.clear();
      return Change(hwnd, static_cast<BOOL>(wParam), state);
    }
    case TBM_GETNUMTICS: {
      const TrackState state = Load(hwnd);
      if ((StyleOf(hwnd) & TBS_NOTICKS) != 0) return 0;
      return static_cast<LRESULT>(TicksOf(hwnd, state).size());
    }
    case TBM_GETTIC: {
      const TrackState state = Load(hwnd);
      // The index counts just the ticks set with TBM_SETTIC, in ascending order; the ends and
      // automatic ticks, which TBM_GETNUMTICS includes, are not reached here.
      if (wParam >= state.tics.size()) return -1;
      return *std::next(state.tics.begin(), static_cast<std::ptrdiff_t>(wParam));
    }
    case TBM_SETPAGESIZE:
    case TBM_SETLINESIZE: {
      TrackState state = Load(hwnd);
      int& field = message == TBM_SETPAGESIZE ? state.page : state.line;
      const int previous = field;
      field = static_cast<int>(lParam);
      // From now on Normalise leaves the page size alone when the range changes.
      if (message == TBM_SETPAGESIZE) state.pageSet = true;
      Store(hwnd, state);
      return previous;
    }
    case TBM_GETPAGESIZE: return Load(hwnd).page;
    case TBM_GETLINESIZE: return Load(hwnd).line;
    case TBM_GETTHUMBRECT:
      if (auto* rect = reinterpret_cast<RECT*>(lParam)) *rect = ThumbRect(hwnd, Load(hwnd));
      return 0;
    case TBM_GETCHANNELRECT:
      if (auto* rect = reinterpret_cast<RECT*>(lParam)) *rect = ChannelRect(hwnd);
      return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace lumo::platform::detail
