// Scroll bars: the range, page and position of a scroll bar control or of a window's own
// bars, and the control's report of clicks, keys and thumb drags to its parent.
#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "internal/reset.h"
#include "user/control_paint.h"
#include "user/controls.h"
#include "user/draw_classic.h"
#include "user/window_table.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// The thumb never shrinks below this, so that a person can still catch it.
constexpr int kMinThumb = 8;

// Values of one bar, with both ends of the range included. Once SetScrollInfo has stored a state,
// page is no larger than the range and pos lies between min and MaxPos, so the layout code can
// divide and clamp without checking again.
struct BarState {
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  // Where a dragged thumb stands. It moves apart from pos, which stays put until someone sets it,
  // and it goes stale once the drag ends.
  int trackPos = 0;
};

// What the mouse is doing on a control.
enum class Part { kNone, kLineUp, kLineDown, kPageUp, kPageDown, kThumb };

struct DragState {
  Part part = Part::kNone;
  // Read only while part is kThumb; for the other parts the stored number has no use.
  int grab = 0;  // where in the thumb the button went down
};

// State of all bars, keyed by window and bar number: SB_CTL for a control, SB_HORZ and SB_VERT for
// a window's own bars. One mutex guards both maps. It is not recursive, so it is held just for the
// map access and never while a message is sent, since a handler may call back into the scroll
// functions.
struct Bars {
  std::mutex mutex;
  std::map<std::pair<HWND, int>, BarState> bars;
  std::map<HWND, DragState> drags;
};

Bars& AllBars() {
  static Bars bars;
  return bars;
}

void ResetBars() {
  Bars& all = AllBars();
  std::lock_guard lock(all.mutex);
  all.bars.clear();
  all.drags.clear();
}
const ResetRegistrar kReset(ResetBars);

// Returns a copy, and does not insert an entry for a bar that was never set. Changes reach the map
// only through Store.
BarState Load(HWND hwnd, int bar) {
  Bars& all = AllBars();
  std::lock_guard lock(all.mutex);
  const auto it = all.bars.find({hwnd, bar});
  if (it != all.bars.end()) return it->second;
  // A window's own bars start with the range 0 to 100; a control's range is empty.
  BarState state;
  if (bar != SB_CTL) state.max = 100;
  return state;
}

void Store(HWND hwnd, int bar, const BarState& state) {
  Bars& all = AllBars();
  std::lock_guard lock(all.mutex);
  all.bars[{hwnd, bar}] = state;
}

DragState LoadDrag(HWND hwnd) {
  Bars& all = AllBars();
  std::lock_guard lock(all.mutex);
  // The subscript adds an idle entry for a window not seen before, so even this read needs the
  // lock.
  return all.drags[hwnd];
}

void StoreDrag(HWND hwnd, const DragState& drag) {
  Bars& all = AllBars();
  std::lock_guard lock(all.mutex);
  all.drags[hwnd] = drag;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
bool Vertical(HWND hwnd) { return (StyleOf(hwnd) & SBS_VERT) != 0; }

// The highest position the page leaves room for.
int MaxPos(const BarState& state) {
  // Works in 64 bits because page is unsigned and the range can span all of int. Range 0 to 100
  // with page 10 gives 100 - 9 = 91, at which the page shows 91 to 100. Pages 0 and 1 both leave
  // max itself reachable.
  const long long last = static_cast<long long>(state.max) - std::max<long long>(static_cast<long long>(state.page) - 1, 0);
  return static_cast<int>(std::max<long long>(last, state.min));
}

// Restores the rules of BarState after a change. The page is cut first because MaxPos depends on
// it: range 0 to 9 with page 20 becomes page 10, MaxPos is then 0, and so is pos.
void Normalise(BarState& state) {
  const long long span = static_cast<long long>(state.max) - state.min + 1;
  if (state.page > span) state.page = static_cast<UINT>(std::max<long long>(span, 0));
  state.pos = std::clamp(state.pos, state.min, MaxPos(state));
}

// A bar of a window that has none, or a control asked for its window bars, is no bar.
bool ValidBar(HWND hwnd, int bar) {
  if (!IsWindow(hwnd)) return false;
  auto window = PeekWindow(hwnd);
  const bool control = window && window->cls && window->cls->proc == ScrollBarProc;
  // SB_CTL is accepted only where the window's class procedure is ScrollBarProc. Any number
  // besides SB_CTL, SB_HORZ and SB_VERT, such as SB_BOTH, is refused.
  if (bar == SB_CTL) return control;
  return bar == SB_HORZ || bar == SB_VERT;
}

using Layout = ScrollBarLayout;

// Splits the control into arrow, track and arrow, and places the thumb for pos without storing it.
// A vertical bar 100 long and 16 wide has arrows of 16 and a track of 68. With range 0 to 100 and
// page 10 the thumb would be 68 * 10 / 101 = 6, so it is raised to 8, leaving 60 pixels of room.
// Position 45 of 91 then starts it at 16 + 60 * 45 / 91 = 45.
Layout LayoutAt(HWND hwnd, int pos) {
  RECT client;
  GetClientRect(hwnd, &client);
  const bool vertical = Vertical(hwnd);
  Layout layout;
  layout.length = vertical ? client.bottom : client.right;
  const int breadth = vertical ? client.right : client.bottom;
  // Arrows are as long as the bar is broad, but share the length when it is short: 20 long and 16
  // broad gives two arrows of 10 and no track.
  layout.arrow = std::min(breadth, layout.length / 2);
  const int track = std::max(layout.length - 2 * layout.arrow, 0);
  const BarState state = Load(hwnd, SB_CTL);
  const long long span = static_cast<long long>(state.max) - state.min + 1;
  // Without a page there is no proportion to show, so the thumb is as long as an arrow, or as the
  // track if that is shorter.
  if (state.page == 0 || span <= 0)
    layout.thumbLength = std::min(layout.arrow, track);
  else
    layout.thumbLength = static_cast<int>(std::clamp<long long>(track * static_cast<long long>(state.page) / span,
                                                                std::min(kMinThumb, track), track));
  const int room = track - layout.thumbLength;
  const long long steps = static_cast<long long>(MaxPos(state)) - state.min;
  const long long at = std::clamp(pos, state.min, MaxPos(state));
  const long long offset = steps > 0 ? room * (at - state.min) / steps : 0;
  layout.thumbStart = layout.arrow + static_cast<int>(offset);
  return layout;
}

Layout LayoutOf(HWND hwnd) { return LayoutAt(hwnd, Load(hwnd, SB_CTL).pos); }

int Along(HWND hwnd, LPARAM point) { return Vertical(hwnd) ? GET_Y_LPARAM(point) : GET_X_LPARAM(point); }

// Looks only at the distance along the bar. The tests run from the ends inwards, each relying on
// those before it. With the 100-pixel bar laid out for position 45, pixels 0 to 15 are line up, 16
// to 44 page up, 45 to 52 thumb, 53 to 83 page down and 84 to 99 line down.
Part PartAt(HWND hwnd, int at) {
  const Layout layout = LayoutOf(hwnd);
  if (at < 0 || at >= layout.length) return Part::kNone;
  if (at < layout.arrow) return Part::kLineUp;
  if (at >= layout.length - layout.arrow) return Part::kLineDown;
  if (at < layout.thumbStart) return Part::kPageUp;
  if (at >= layout.thumbStart + layout.thumbLength) return Part::kPageDown;
  return Part::kThumb;
}

// The position a thumb dragged to `thumbStart` stands for.
int PositionAt(HWND hwnd, int thumbStart) {
  const Layout layout = LayoutOf(hwnd);
  const BarState state = Load(hwnd, SB_CTL);
  const int room = layout.length - 2 * layout.arrow - layout.thumbLength;
  const long long steps = static_cast<long long>(MaxPos(state)) - state.min;
  if (room <= 0 || steps <= 0) return state.min;
  // Clamping makes a drag beyond either arrow stop at min or MaxPos.
  const long long offset = std::clamp(thumbStart - layout.arrow, 0, room);
  // Half the room is added to round to the nearest position. With 60 pixels for 91 steps, offset
  // 39 gives (39 * 91 + 30) / 60 = 59. Several positions can share a pixel, so this does not
  // exactly undo LayoutAt.
  return static_cast<int>(state.min + (offset * steps + room / 2) / room);
}

// Tells the parent and leaves pos alone: the bar moves only when somebody sets a position. The
// send is synchronous, so the parent may change or even destroy the bar before this returns.
void Report(HWND hwnd, WORD code, int pos = 0) {
  const HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  // Only 16 bits of the position fit: 70000 arrives as 4464. During SB_THUMBTRACK the parent can
  // get the full value from GetScrollInfo with SIF_TRACKPOS.
  SendMessageW(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
               reinterpret_cast<LPARAM>(hwnd));
}

WORD CodeOf(Part part) {
  switch (part) {
    case Part::kLineUp: return SB_LINEUP;
    case Part::kLineDown: return SB_LINEDOWN;
    case Part::kPageUp: return SB_PAGEUP;
    case Part::kPageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

void ButtonDown(HWND hwnd, LPARAM point) {
  const int at = Along(hwnd, point);
  const Part part = PartAt(hwnd, at);
  if (part == Part::kNone) return;
  SetCapture(hwnd);
  // Keeps the distance from the thumb's start so that the thumb does not jump to the pointer. A
  // press at 48 on a thumb starting at 45 gives 3, and a move to 58 then means a thumb start of
  // 55.
  DragState drag{part, at - LayoutOf(hwnd).thumbStart};
  StoreDrag(hwnd, drag);
  if (part == Part::kThumb) {
    BarState state = Load(hwnd, SB_CTL);
    // Starts from the current position, so that a release without a move reports that position and
    // not one left from an earlier drag.
    state.trackPos = state.pos;
    Store(hwnd, SB_CTL, state);
    return;
  }
  Report(hwnd, CodeOf(part));
}

void MouseMove(HWND hwnd, LPARAM point) {
  const DragState drag = LoadDrag(hwnd);
  if (drag.part != Part::kThumb) return;
  const int pos = PositionAt(hwnd, Along(hwnd, point) - drag.grab);
  BarState state = Load(hwnd, SB_CTL);
  // Pixels that map to the same position send nothing, so the parent hears only of changes.
  if (pos == state.trackPos) return;
  state.trackPos = pos;
  // Stored before the report, because the parent may ask for the track position while handling it.
  Store(hwnd, SB_CTL, state);
  Report(hwnd, SB_THUMBTRACK, pos);
}

void ButtonUp(HWND hwnd) {
  const DragState drag = LoadDrag(hwnd);
  if (drag.part == Part::kNone) return;
  // Cleared before the capture is released and the parent is told, since both can send messages
  // back here, which must find no drag in progress.
  StoreDrag(hwnd, DragState{});
  if (GetCapture() == hwnd) ReleaseCapture();
  if (drag.part == Part::kThumb) Report(hwnd, SB_THUMBPOSITION, Load(hwnd, SB_CTL).trackPos);
  // The parent may have destroyed the control while handling SB_THUMBPOSITION.
  if (IsWindow(hwnd)) Report(hwnd, SB_ENDSCROLL);
}

// The scroll code of a key, or -1 for a key the bar leaves alone.
int KeyCode(WPARAM key) {
  switch (key) {
    case VK_UP:
    case VK_LEFT: return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
  }
}

// Arrows at both ends, the dithered track, and the raised thumb when there is room to scroll.
void Paint(HWND hwnd) {
  const bool vertical = Vertical(hwnd);
  const Layout layout = LayoutOf(hwnd);
  const BarState state = Load(hwnd, SB_CTL);
  const Part pressed = LoadDrag(hwnd).part;
  // A page that covers the whole range leaves nothing to scroll: range 0 to 9 with page 10 has
  // MaxPos 0, so the arrows are greyed and no thumb is drawn.
  const bool active = IsWindowEnabled(hwnd) && MaxPos(state) > state.min;
  ControlPaint paint(hwnd, WM_CTLCOLORSCROLLBAR);
  const HDC hdc = paint.dc();
  if (hdc == nullptr) return;
  const RECT client = paint.client();
  // Turns a stretch along the bar into a rectangle over its full breadth, so the drawing below
  // serves both directions.
  const auto span = [&](int from, int to) {
    return vertical ? RECT{client.left, from, client.right, to} : RECT{from, client.top, to, client.bottom};
  };
  RECT first = span(0, layout.arrow);
  RECT last = span(layout.length - layout.arrow, layout.length);
  const UINT inactive = active ? 0 : DFCS_INACTIVE;
  DrawFrameControl(hdc, &first, DFC_SCROLL,
                   (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive | (pressed == Part::kLineUp ? DFCS_PUSHED : 0));
  DrawFrameControl(hdc, &last, DFC_SCROLL,
                   (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive | (pressed == Part::kLineDown ? DFCS_PUSHED : 0));
  const RECT track = span(layout.arrow, layout.length - layout.arrow);
  if (track.right <= track.left || track.bottom <= track.top) return;
  FillDither(hdc, track, COLOR_BTNHIGHLIGHT, COLOR_BTNFACE);
  if (!active || layout.thumbLength <= 0) return;
  RECT thumb = span(layout.thumbStart, layout.thumbStart + layout.thumbLength);
  DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

}  // namespace

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Drops the control's state so that a later window with the same handle starts afresh. The
    // inner block releases the lock before DefWindowProcW runs.
    case WM_NCDESTROY: {
      Bars& all = AllBars();
      {
        std::lock_guard lock(all.mutex);
        all.bars.erase({hwnd, SB_CTL});
        all.drags.erase(hwnd);
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Keeps a dialog from using the arrow keys to move the focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and has to count as a press of
    // its own.
    case WM_LBUTTONDBLCLK:
      if ((StyleOf(hwnd) & WS_TABSTOP) != 0) SetFocus(hwnd);
      ButtonDown(hwnd, lParam);
      return 0;
    case WM_MOUSEMOVE: MouseMove(hwnd, lParam); return 0;
    case WM_LBUTTONUP: ButtonUp(hwnd); return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window ends the drag. When the bar captures again while
      // already holding the capture, lParam is the bar itself and the drag stays.
      if (reinterpret_cast<HWND>(lParam) != hwnd) StoreDrag(hwnd, DragState{});
      return 0;
    case WM_KEYDOWN:
      if (const int code = KeyCode(wParam); code >= 0) Report(hwnd, static_cast<WORD>(code));
      return 0;
    case WM_KEYUP:
      if (KeyCode(wParam) >= 0) Report(hwnd, SB_ENDSCROLL);
      return 0;
    case SBM_SETPOS: return SetScrollPos(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
    case SBM_GETPOS: return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      // Read before the new range can clamp it, because the message answers with the old position
      // while SetScrollRange returns only success.
      const int previous = Load(hwnd, SB_CTL).pos;
      SetScrollRange(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), message == SBM_SETRANGEREDRAW);
      return previous;
    }
    case SBM_GETRANGE:
      GetScrollRange(hwnd, SB_CTL, reinterpret_cast<LPINT>(wParam), reinterpret_cast<LPINT>(lParam));
      return 0;
    case SBM_SETSCROLLINFO:
      return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO: return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
    case WM_PAINT: Paint(hwnd); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Gives other code the geometry that painting and hit testing use, for any position; one outside
// the range is clamped.
ScrollBarLayout ScrollBarLayoutAt(HWND bar, int pos) { return LayoutAt(bar, pos); }

// Drops only the window's own bars. A control's SB_CTL entry goes in WM_NCDESTROY.
void ForgetScrollBars(HWND hwnd) {
  Bars& all = AllBars();
  std::lock_guard lock(all.mutex);
  all.bars.erase({hwnd, SB_HORZ});
  all.bars.erase({hwnd, SB_VERT});
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API int WINAPI SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL) {
  if (!FindWindowByHandle(hwnd)) return 0;
  if (lpsi == nullptr || lpsi->cbSize != sizeof(SCROLLINFO) || !ValidBar(hwnd, nBar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BarState state = Load(hwnd, nBar);
  if ((lpsi->fMask & SIF_RANGE) != 0) {
    state.min = lpsi->nMin;
    // A reversed range collapses to one position: 10 to 5 becomes 10 to 10.
    state.max = std::max(lpsi->nMax, lpsi->nMin);
  }
  if ((lpsi->fMask & SIF_PAGE) != 0) state.page = lpsi->nPage;
  if ((lpsi->fMask & SIF_POS) != 0) state.pos = lpsi->nPos;
  // Runs once, after all the fields are in, so a new position is measured against the range and
  // page of the same call. Setting range 0 to 500 and position 300 together on a 0 to 100 bar
  // gives 300, not 100.
  Normalise(state);
  Store(hwnd, nBar, state);
  return state.pos;
}

LUMO_API BOOL WINAPI GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
  if (!FindWindowByHandle(hwnd)) return FALSE;
  if (lpsi == nullptr || lpsi->cbSize != sizeof(SCROLLINFO) || !ValidBar(hwnd, nBar) ||
      (lpsi->fMask & SIF_ALL) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BarState state = Load(hwnd, nBar);
  // Only the fields named in the mask are written; the others keep what the caller had in them.
  if ((lpsi->fMask & SIF_RANGE) != 0) {
    lpsi->nMin = state.min;
    lpsi->nMax = state.max;
  }
  if ((lpsi->fMask & SIF_PAGE) != 0) lpsi->nPage = state.page;
  if ((lpsi->fMask & SIF_POS) != 0) lpsi->nPos = state.pos;
  // Outside a thumb drag the stored trackPos is stale, so the plain position stands in for it.
  if ((lpsi->fMask & SIF_TRACKPOS) != 0) lpsi->nTrackPos = LoadDrag(hwnd).part == Part::kThumb ? state.trackPos : state.pos;
  return TRUE;
}

LUMO_API int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  if (!FindWindowByHandle(hWnd)) return 0;
  if (!ValidBar(hWnd, nBar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // SetScrollInfo returns the new, clamped position, so the old one must be read first. A result
  // of 0 can mean either a failure or an old position of 0.
  const int previous = Load(hWnd, nBar).pos;
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, nPos, 0};
  SetScrollInfo(hWnd, nBar, &info, bRedraw);
  return previous;
}

LUMO_API int WINAPI GetScrollPos(HWND hWnd, int nBar) {
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hWnd, nBar, &info) ? info.nPos : 0;
}

LUMO_API BOOL WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  SCROLLINFO info{sizeof info, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
  if (!FindWindowByHandle(hWnd)) return FALSE;
  // Checked here because the position SetScrollInfo returns cannot tell success from failure.
  if (!ValidBar(hWnd, nBar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Narrowing the range can move the position: 80 in 0 to 100 becomes 50 in 0 to 50 when there is
  // no page.
  SetScrollInfo(hWnd, nBar, &info, bRedraw);
  return TRUE;
}

LUMO_API BOOL WINAPI GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos) {
  SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
  if (lpMinPos == nullptr || lpMaxPos == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!GetScrollInfo(hWnd, nBar, &info)) return FALSE;
  *lpMinPos = info.nMin;
  *lpMaxPos = info.nMax;
  return TRUE;
}
