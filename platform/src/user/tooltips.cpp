// Tooltips: the tools a tooltip watches, the delays of its tip, the tip's text from the tool or
// the tool's owner, and the popup that shows it near the pointer.
#include "user/tooltips.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "internal/reset.h"
#include "internal/text.h"
#include "user/controls.h"
#include "user/window_table.h"
#include "win32/comctl.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// The desktop's double-click time: every default delay derives from it.
constexpr int kDoubleClickTime = 500;
// The three timers belong to the tooltip window, and its WM_TIMER case sends them to Show, Pop and
// CheckLeave. Setting one that is already running restarts it.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3;
// How often a tooltip looks whether the pointer is still on its tool.
constexpr UINT kLeaveCheckMillis = 100;
// The tip sits below the pointer's hot spot, clear of the arrow's picture.
constexpr int kBelowPointer = 20;
// Between the frame and the text.
constexpr int kTextMargin = 2;
// Taken from the record's own array, and also used as the buffer size where a caller gives none.
constexpr std::size_t kDispTextChars = std::size(NMTTDISPINFOW{}.szText);

// The pair of hwnd and id identifies a tool. With TTF_IDISHWND the id is itself a window handle,
// the tool covers that whole window and rect is not used for hit testing.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  bool callback = false;
  std::u16string text;  // unless callback or a string resource
  UINT_PTR resource = 0;  // string id in hinst, when nonzero
  LPARAM lParam = 0;

  // The window whose mouse messages count for the tool. Notifications go to hwnd instead, which
  // may be a different window.
  HWND Window() const { return (flags & TTF_IDISHWND) != 0 ? reinterpret_cast<HWND>(id) : hwnd; }
  // The window a TTF_SUBCLASS tool's tooltip subclasses.
  HWND Subclassed() const { return Window(); }
};

// Waiting means the show timer runs for the current tool. Declined keeps a current tool but shows
// nothing more for it until the pointer leaves and comes back; idle has no current tool.
enum class Phase { kIdle, kWaiting, kShown, kDeclined };

// Load hands out copies of this record and Store writes them back whole.
struct TipState {
  std::vector<Tool> tools;
  // Indexed by the TTDT_ constants: automatic, reshow 100, autopop 5000, initial 500, all in
  // milliseconds. The automatic slot is not read; a query for it gets the initial delay.
  int delays[4] = {0, kDoubleClickTime / 5, kDoubleClickTime * 10, kDoubleClickTime};  // by TTDT_*
  int maxWidth = -1;
  bool active = true;
  Phase phase = Phase::kIdle;
  // Erasing a tool shifts the indexes after it, so DeleteTool clears this first.
  std::optional<std::size_t> current;  // index into tools
  DWORD lastPop = 0;
  // Needed because 0 is a valid tick count and cannot stand for "no tip has been hidden yet".
  bool popped = false;  // lastPop holds a time
};

// One record per tool window, shared by the tooltips that watch it. The list doubles as a count: a
// tooltip with three subclassing tools in the window appears three times.
struct Subclass {
  WNDPROC previous = nullptr;
  std::vector<HWND> tips;  // one entry per subclassing tool
};

// The last reported pointer place, in screen coordinates, with the window that it was reported
// for.
struct Pointer {
  HWND window = nullptr;
  POINT screen{};
};

// One mutex guards all of this and is not recursive. Messages are sent with it released, because
// their handlers can come back into this code and lock it again.
struct Tooltips {
  std::mutex mutex;
  std::map<HWND, TipState> tips;
  std::map<HWND, Subclass> subclasses;
  Pointer pointer;
};

Tooltips& All() {
  static Tooltips all;
  return all;
}
void ResetTooltips() {
  std::lock_guard lock(All().mutex);
  All().tips.clear();
  All().subclasses.clear();
  All().pointer = Pointer{};
}
const ResetRegistrar kReset(ResetTooltips);

// Gives a copy, or nothing if the window is not a registered tooltip. Code that sends a message
// loads again afterwards, as the handler may have changed or destroyed the tooltip.
std::optional<TipState> Load(HWND tip) {
  std::lock_guard lock(All().mutex);
  const auto it = All().tips.find(tip);
  if (it == All().tips.end()) return std::nullopt;
  return it->second;
}
// Writes only to a tooltip that is still registered, so one destroyed in the meantime does not
// come back. The whole state is replaced: storing a copy loaded before a message would undo what
// its handler changed.
void Store(HWND tip, const TipState& state) {
  std::lock_guard lock(All().mutex);
  if (All().tips.contains(tip)) All().tips[tip] = state;
}

// Gives the same values that a new TipState starts with: 100, 5000 and 500 milliseconds.
int DefaultDelay(int which) {
  switch (which) {
    case TTDT_RESHOW: return kDoubleClickTime / 5;
    case TTDT_AUTOPOP: return kDoubleClickTime * 10;
    default: return kDoubleClickTime;
  }
}

// Relay takes WM_MOUSEMOVE as tracking and the rest of this range as clicks. Non-client mouse
// messages have lower numbers and are left out.
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEMOVE && message <= 0x0209; }

LRESULT CALLBACK ToolWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Puts the tooltip in the tool window's chain, once per window however many tools it holds.
bool AddSubclass(HWND window, HWND tip) {
  if (!IsWindow(window)) return false;
  {
    // The lock covers just the lookup, so the window procedure is exchanged with the mutex free.
    std::lock_guard lock(All().mutex);
    const auto it = All().subclasses.find(window);
    if (it != All().subclasses.end()) {
      // Added even if the tip is listed already, so that each RemoveSubclass takes away exactly
      // one tool's share.
      it->second.tips.push_back(tip);
      return true;
    }
  }
  const auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ToolWindowProc)));
  // Without a previous procedure there is nothing to forward to, so no record is made and the
  // caller rejects the tool.
  if (previous == nullptr) return false;
  std::lock_guard lock(All().mutex);
  All().subclasses[window] = Subclass{previous, {tip}};
  return true;
}

// Takes one tool's share of the subclass away. The procedure leaves the chain only while it is
// still on top; under another subclass it stays as a pass-through that forwards everything.
void RemoveSubclass(HWND window, HWND tip) {
  WNDPROC restore = nullptr;
  {
    std::lock_guard lock(All().mutex);
    const auto it = All().subclasses.find(window);
    if (it == All().subclasses.end()) return;
    auto& tips = it->second.tips;
    // Removes a single entry; the tip stays listed while other tools of its own still need the
    // window.
    if (const auto at = std::find(tips.begin(), tips.end(), tip); at != tips.end()) tips.erase(at);
    if (!tips.empty()) return;
    // The record must stay here, since ToolWindowProc still needs the previous procedure to
    // forward to. With the list empty it relays nothing.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) != ToolWindowProc) return;
    restore = it->second.previous;
    All().subclasses.erase(it);
  }
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(restore));
}

// Returns the first match, so if the same pair was added twice the earlier tool is the one found.
std::optional<std::size_t> FindTool(const TipState& state, HWND hwnd, UINT_PTR id) {
  for (std::size_t i = 0; i < state.tools.size(); ++i)
    if (state.tools[i].hwnd == hwnd && state.tools[i].id == id) return i;
  return std::nullopt;
}

// The tool under a mouse message aimed at `window`.
std::optional<std::size_t> HitTool(const TipState& state, HWND window, POINT client) {
  // Tools are tried in the order they were added, so where two rectangles overlap the earlier tool
  // wins.
  for (std::size_t i = 0; i < state.tools.size(); ++i) {
    const Tool& tool = state.tools[i];
    if ((tool.flags & TTF_IDISHWND) != 0) {
      if (tool.Window() == window) return i;
    } else if (tool.hwnd == window && PtInRect(&tool.rect, client)) {
      return i;
    }
  }
  return std::nullopt;
}

// Judges by the last recorded pointer instead of a message. A pointer reported for another window,
// or a tool window that is gone, counts as having left.
bool PointerOnTool(const Tool& tool, const Pointer& pointer) {
  const HWND window = tool.Window();
  if (!IsWindow(window) || pointer.window != window) return false;
  // Converted back at the time of the check, so a window that has moved under a resting pointer is
  // judged by its new place.
  POINT client = pointer.screen;
  ScreenToClient(window, &client);
  if ((tool.flags & TTF_IDISHWND) != 0) {
    RECT area{};
    GetClientRect(window, &area);
    return PtInRect(&area, client) != FALSE;
  }
  return PtInRect(&tool.rect, client) != FALSE;
}

// The owner runs before this returns and may destroy the tip or change its tools, so callers must
// not rely on state loaded earlier.
void Notify(HWND tip, const Tool& tool, UINT code) {
  if (!IsWindow(tool.hwnd)) return;
  NMHDR header{tip, tool.id, code};
  SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header));
}

// Text is limited to 1023 characters and a terminator. The zeroed buffer gives an empty string if
// nothing is written to it.
std::u16string ResourceText(HINSTANCE hinst, UINT_PTR id) {
  WCHAR text[1024] = {};
  LoadStringW(hinst, static_cast<UINT>(id), text, static_cast<int>(std::size(text)));
  return text;
}

// The tool's text now; a callback tool's owner is asked through TTN_GETDISPINFOW, and may
// answer with its own string, the record's szText, or a string resource.
std::u16string TextOf(HWND tip, std::size_t index) {
  std::optional<TipState> state = Load(tip);
  if (!state || index >= state->tools.size()) return {};
  // A copy, because the owner asked below may change the tool list.
  const Tool tool = state->tools[index];
  if (!tool.callback) return tool.resource != 0 ? ResourceText(tool.hinst, tool.resource) : tool.text;
  if (!IsWindow(tool.hwnd)) return {};
  NMTTDISPINFOW info{};
  info.hdr = NMHDR{tip, tool.id, TTN_GETDISPINFOW};
  // Points at the record's own buffer beforehand, so an owner can simply fill szText. If it does
  // nothing, the text is empty.
  info.lpszText = info.szText;
  info.uFlags = tool.flags;
  info.lParam = tool.lParam;
  SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
  std::u16string text;
  // Tested first because a string id travels in the pointer field and must not be read as an
  // address.
  if (info.hinst != nullptr && IS_INTRESOURCE(info.lpszText) && info.lpszText != nullptr) {
    text = ResourceText(info.hinst, reinterpret_cast<UINT_PTR>(info.lpszText));
  } else if (info.lpszText == info.szText) {
    // The owner may fill every character of szText without a terminator.
    text.assign(info.szText, std::find(info.szText, info.szText + kDispTextChars, u'\0'));
  } else if (info.lpszText != nullptr && info.lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(info.lpszText)) {
    text.assign(info.lpszText, Length16(info.lpszText));
  }
  // The owner asks for its answer to be kept: the tool becomes a plain text tool and is not asked
  // about again. The entry is looked up afresh, since the tooltip may have changed during the
  // message.
  if ((info.uFlags & TTF_DI_SETITEM) != 0 && IsWindow(tip)) {
    std::lock_guard lock(All().mutex);
    auto it = All().tips.find(tip);
    if (it != All().tips.end() && index < it->second.tools.size()) {
      it->second.tools[index].callback = false;
      it->second.tools[index].resource = 0;
      it->second.tools[index].text = text;
    }
  }
  return text;
}

// Without TTS_NOPREFIX a single ampersand is dropped and a doubled one shows once.
std::u16string StripPrefixes(const std::u16string& text) {
  std::u16string shown;
  // "&File" becomes "File" and "A && B" becomes "A & B". An ampersand at the very end has nothing
  // to mark and is dropped.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    shown += text[i];
  }
  return shown;
}

// Used for both measuring and painting, so the drawn text fits the measured size.
HFONT TipFont(HWND tip) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(tip, WM_GETFONT, 0, 0));
  return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The lines the tip shows: without a maximum width one line; with one, its line breaks and
// words wrapped to the width.
std::vector<std::u16string> Lines(HDC dc, const std::u16string& text, int maxWidth) {
  // A line break becomes a blank, so "a\r\nb" shows as "a b".
  if (maxWidth < 0) {
    std::u16string line = text;
    std::replace(line.begin(), line.end(), u'\n', u' ');
    std::erase(line, u'\r');
    return {line};
  }
  // Measures with whatever font is selected in dc, so the caller must select the tip's font first.
  auto width = [&](const std::u16string& s) {
    SIZE size{};
    GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return static_cast<int>(size.cx);
  };
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  // Includes the end position, so empty text still yields one empty line and a closing line break
  // yields an empty last line.
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string paragraph = text.substr(start, end - start);
    std::erase(paragraph, u'\r');
    std::u16string line;
    std::size_t at = 0;
    while (at <= paragraph.size()) {
      std::size_t space = paragraph.find(u' ', at);
      if (space == std::u16string::npos) space = paragraph.size();
      const std::u16string word = paragraph.substr(at, space - at);
      const std::u16string longer = line.empty() ? word : line + u' ' + word;
      // Breaks before the word that would pass the limit. At 10 pixels a character and a limit of
      // 80, "one two three" gives "one two" and "three". A word too wide by itself gets its own
      // line and is not split.
      if (!line.empty() && width(longer) > maxWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = longer;
      }
      at = space + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The size takes in the margins and the frame; lineHeight is the step from one line to the next.
struct Layout {
  std::vector<std::u16string> lines;
  int lineHeight = 0;
  SIZE size{};
};

Layout LayoutText(HWND tip, const std::u16string& text, int maxWidth) {
  Layout layout;
  // A memory device context allows measuring before the tip is visible or being painted.
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, TipFont(tip));
  layout.lines = Lines(dc, text, maxWidth);
  int widest = 0;
  for (const auto& line : layout.lines) {
    SIZE size{};
    GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
    widest = std::max<int>(widest, size.cx);
    layout.lineHeight = std::max<int>(layout.lineHeight, size.cy);
  }
  // Empty lines may measure no height, so the font's own height is used and the tip does not
  // collapse.
  if (layout.lineHeight == 0) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    layout.lineHeight = metrics.tmHeight;
  }
  // The font must be out of the device context before that is deleted.
  SelectObject(dc, previous);
  DeleteDC(dc);
  layout.size.cx = widest + 2 * (kTextMargin + 1);
  layout.size.cy = layout.lineHeight * static_cast<int>(layout.lines.size()) + 2 * (kTextMargin + 1);
  return layout;
}

// Leaves the leave timer running, because a declined tool must still be watched until the pointer
// goes away.
void StopTimers(HWND tip) {
  KillTimer(tip, kShowTimer);
  KillTimer(tip, kPopTimer);
}

// Hides a shown tip (TTN_POP to its tool's owner) and forgets the waiting one.
void Pop(HWND tip, bool forgetTool) {
  std::optional<TipState> state = Load(tip);
  if (!state) return;
  StopTimers(tip);
  const bool shown = state->phase == Phase::kShown;
  std::optional<Tool> tool;
  // Copied before current is cleared, so that TTN_POP can still name the tool.
  if (state->current && *state->current < state->tools.size()) tool = state->tools[*state->current];
  // Declined keeps the tool as current, and Relay then ignores further moves on it. Forgetting it
  // lets the same tool start afresh.
  state->phase = forgetTool ? Phase::kIdle : Phase::kDeclined;
  if (forgetTool) {
    state->current.reset();
    KillTimer(tip, kLeaveTimer);
  }
  // A wait that is cancelled does not set the time, so it does not earn the next tool the short
  // reshow delay.
  if (shown) {
    state->lastPop = GetTickCount();
    state->popped = true;
  }
  // Stored before the window is hidden and the owner told, so a handler that calls back finds the
  // tip already closed.
  Store(tip, *state);
  if (!shown) return;
  ShowWindow(tip, SW_HIDE);
  if (tool) Notify(tip, *tool, TTN_POP);
}

bool ToolWindowActive(const Tool& tool) { return GetActiveWindow() == RootOf(tool.Window()); }

void Show(HWND tip) {
  std::optional<TipState> state = Load(tip);
  // Timers repeat until killed; this makes the show timer fire once for each wait.
  KillTimer(tip, kShowTimer);
  // A timer message may still arrive after the wait was cancelled.
  if (!state || !state->current || state->phase != Phase::kWaiting) return;
  const std::size_t index = *state->current;
  const Tool tool = state->tools[index];
  const DWORD style = static_cast<DWORD>(GetWindowLongW(tip, GWL_STYLE));
  // Without TTS_ALWAYSTIP the tool's top window must be the active one. Declining, rather than
  // waiting on, stops further attempts until the pointer returns.
  if (!state->active || !IsWindow(tool.Window()) ||
      ((style & TTS_ALWAYSTIP) == 0 && !ToolWindowActive(tool))) {
    state->phase = Phase::kDeclined;
    Store(tip, *state);
    return;
  }
  std::u16string text = TextOf(tip, index);
  // Asking for the text can run the owner's code, which may have destroyed the tip.
  if (!IsWindow(tip)) return;
  if ((style & TTS_NOPREFIX) == 0) text = StripPrefixes(text);
  state = Load(tip);
  // Goes on only if the same tool is still waiting; the owner may have popped the tip or
  // deactivated the tooltip.
  if (!state || state->current != index || state->phase != Phase::kWaiting) return;
  if (text.empty()) {
    // Nothing to say: no tip until the pointer comes to the tool again.
    state->phase = Phase::kDeclined;
    Store(tip, *state);
    return;
  }
  state->phase = Phase::kShown;
  Store(tip, *state);
  // The window text carries the tip's words to Paint, which reads them from there.
  SetWindowTextW(tip, text.c_str());
  const Layout layout = LayoutText(tip, text, state->maxWidth);
  Pointer pointer;
  {
    std::lock_guard lock(All().mutex);
    pointer = All().pointer;
  }
  // The inner maximum keeps the upper bound from going below 0 for a tip wider than the screen,
  // which std::clamp does not allow. A tip 100 wide with the pointer 40 from the right edge starts
  // 100 from that edge.
  const int x = std::clamp<int>(pointer.screen.x, 0, std::max<int>(kScreenWidth - layout.size.cx, 0));
  int y = pointer.screen.y + kBelowPointer;
  // A tip that would run past the bottom goes above the pointer instead. At y = 300 a tip normally
  // starts at 320; flipped, one 19 high would start at 281.
  if (y + layout.size.cy > kScreenHeight) y = std::max<int>(pointer.screen.y - layout.size.cy, 0);
  MoveWindow(tip, x, y, layout.size.cx, layout.size.cy, FALSE);
  // Sent once the tip has its place but before it is visible, so the owner can still move it.
  Notify(tip, tool, TTN_SHOW);
  if (!IsWindow(tip)) return;
  ShowWindow(tip, SW_SHOWNOACTIVATE);
  InvalidateRect(tip, nullptr, TRUE);
  // Starts the time after which the tip hides by itself, even if the pointer stays.
  SetTimer(tip, kPopTimer, static_cast<UINT>(state->delays[TTDT_AUTOPOP]), nullptr);
}

// The mouse message `msg`, aimed at a window the tooltip watches.
void Relay(HWND tip, const MSG& msg) {
  if (!IsMouseMessage(msg.message) || !IsWindow(msg.hwnd)) return;
  // The coordinates are signed: with the mouse captured, a point left of or above the window is
  // negative.
  const POINT client{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  POINT screen = client;
  ClientToScreen(msg.hwnd, &screen);
  {
    std::lock_guard lock(All().mutex);
    // Recorded even where no tool is hit, so CheckLeave can notice that the pointer has moved off.
    All().pointer = Pointer{msg.hwnd, screen};
  }
  std::optional<TipState> state = Load(tip);
  if (!state) return;
  if (msg.message != WM_MOUSEMOVE) {
    // A click ends the tip, and no other shows until the pointer comes to a tool again.
    if (state->current) Pop(tip, false);
    return;
  }
  const std::optional<std::size_t> hit = HitTool(*state, msg.hwnd, client);
  // Each move on the waiting tool restarts the initial delay, so the tip appears once the pointer
  // rests. A shown tip stays as it is, and a declined tool stays quiet.
  if (hit && hit == state->current) {
    if (state->phase == Phase::kWaiting)
      SetTimer(tip, kShowTimer, static_cast<UINT>(state->delays[TTDT_INITIAL]), nullptr);
    return;
  }
  const bool wasShown = state->phase == Phase::kShown;
  if (state->current) Pop(tip, true);
  if (!hit || !state->active) return;
  // Pop has stored a new state and may have run the owner's code, so the older copy must not be
  // written back.
  state = Load(tip);
  if (!state) return;
  state->current = hit;
  state->phase = Phase::kWaiting;
  // Moving straight from one shown tip to the next tool takes only the reshow delay.
  const int reshow = state->delays[TTDT_RESHOW];
  // The unsigned difference stays right when the tick count wraps. By default, a tip hidden 60 ms
  // ago makes the next one wait 100 ms instead of 500.
  const bool recent = wasShown || (state->popped && GetTickCount() - state->lastPop < static_cast<DWORD>(reshow));
  Store(tip, *state);
  SetTimer(tip, kShowTimer, static_cast<UINT>(recent ? reshow : state->delays[TTDT_INITIAL]), nullptr);
  // A window gets no further mouse moves once the pointer has left it, so leaving has to be
  // polled.
  SetTimer(tip, kLeaveTimer, kLeaveCheckMillis, nullptr);
}

void CheckLeave(HWND tip) {
  std::optional<TipState> state = Load(tip);
  if (!state) return;
  // Nothing is left to watch, so the timer ends here; otherwise Pop ends it when the pointer has
  // left.
  if (!state->current || *state->current >= state->tools.size()) {
    KillTimer(tip, kLeaveTimer);
    return;
  }
  Pointer pointer;
  {
    std::lock_guard lock(All().mutex);
    pointer = All().pointer;
  }
  if (!PointerOnTool(state->tools[*state->current], pointer)) Pop(tip, true);
}

// Reads a caller's record into a tool; FALSE for a record too short to hold one.
bool ReadTool(const TOOLINFOW* info, Tool& tool) {
  // The first version of the record ends before lParam, so this size is enough for the fields read
  // below.
  if (info == nullptr || info->cbSize < TTTOOLINFOW_V1_SIZE) return false;
  tool.flags = info->uFlags;
  tool.hwnd = info->hwnd;
  tool.id = info->uId;
  tool.rect = info->rect;
  tool.hinst = info->hinst;
  // Tested before the text is read, since this value is a marker and not an address.
  tool.callback = info->lpszText == LPSTR_TEXTCALLBACKW;
  tool.resource = 0;
  tool.text.clear();
  if (!tool.callback && info->lpszText != nullptr) {
    // A small integer with a module is a string id. Without a module it is neither an id nor
    // readable text, so the text stays empty.
    if (IS_INTRESOURCE(info->lpszText) && info->hinst != nullptr)
      tool.resource = reinterpret_cast<UINT_PTR>(info->lpszText);
    else if (!IS_INTRESOURCE(info->lpszText))
      tool.text.assign(info->lpszText, Length16(info->lpszText));
  }
  // An older, shorter record has no lParam, and reading it would go past the caller's memory.
  tool.lParam = info->cbSize >= TTTOOLINFOW_V2_SIZE ? info->lParam : 0;
  return true;
}

// Copies text into a caller's buffer of `room` characters, terminated.
void CopyText(const std::u16string& text, LPWSTR buffer, std::size_t room) {
  // The same field may hold the callback marker or a string id, and neither can be written to.
  if (buffer == nullptr || buffer == LPSTR_TEXTCALLBACKW || IS_INTRESOURCE(buffer) || room == 0) return;
  // One character is kept for the terminator, so a room of 80 takes at most 79 characters.
  const std::size_t count = std::min(text.size(), room - 1);
  std::copy_n(text.begin(), count, buffer);
  buffer[count] = 0;
}

// Fills a caller's record with a tool, no further than its cbSize reaches. A stored text goes
// into the caller's buffer (which, as on the desktop, must hold 80 characters).
void WriteTool(const Tool& tool, TOOLINFOW* info) {
  info->uFlags = tool.flags;
  info->hwnd = tool.hwnd;
  info->uId = tool.id;
  info->rect = tool.rect;
  info->hinst = tool.hinst;
  // Gives back the three forms that ReadTool accepts. Callback and resource tools replace the
  // caller's pointer, while stored text is copied to where it points.
  if (tool.callback)
    info->lpszText = LPSTR_TEXTCALLBACKW;
  else if (tool.resource != 0)
    info->lpszText = reinterpret_cast<LPWSTR>(tool.resource);
  else
    CopyText(tool.text, info->lpszText, kDispTextChars);
  if (info->cbSize >= TTTOOLINFOW_V2_SIZE) info->lParam = tool.lParam;
}

LRESULT AddTool(HWND tip, const TOOLINFOW* info) {
  Tool tool;
  if (!ReadTool(info, tool)) return FALSE;
  // The subclass comes first, so a tool whose window cannot be subclassed is not added. It also
  // has to precede the lock below, because AddSubclass takes the same mutex.
  if ((tool.flags & TTF_SUBCLASS) != 0 && !AddSubclass(tool.Subclassed(), tip)) return FALSE;
  std::lock_guard lock(All().mutex);
  auto it = All().tips.find(tip);
  if (it == All().tips.end()) return FALSE;
  it->second.tools.push_back(std::move(tool));
  return TRUE;
}

void DeleteTool(HWND tip, const TOOLINFOW* info) {
  if (info == nullptr || info->cbSize < TTTOOLINFOW_V1_SIZE) return;
  std::optional<TipState> state = Load(tip);
  if (!state) return;
  const std::optional<std::size_t> index = FindTool(*state, info->hwnd, info->uId);
  if (!index) return;
  // Done whichever tool is current, since erasing an entry can make the stored index point at
  // another tool.
  if (state->current) Pop(tip, true);
  state = Load(tip);
  if (!state) return;
  const Tool tool = state->tools[*index];
  state->tools.erase(state->tools.begin() + static_cast<std::ptrdiff_t>(*index));
  Store(tip, *state);
  // Works from the copied tool, as its entry is already gone, and lets go of one share of the
  // subclass.
  if ((tool.flags & TTF_SUBCLASS) != 0) RemoveSubclass(tool.Subclassed(), tip);
}

LRESULT SetToolInfo(HWND tip, const TOOLINFOW* info) {
  Tool fresh;
  if (!ReadTool(info, fresh)) return 0;
  std::optional<TipState> state = Load(tip);
  if (!state) return 0;
  const std::optional<std::size_t> index = FindTool(*state, info->hwnd, info->uId);
  if (!index) return 0;
  const Tool old = state->tools[*index];
  // The new share is taken before the old one is dropped, so for an unchanged window the count
  // does not reach zero and the procedure stays in place. On failure the old tool is kept.
  if ((fresh.flags & TTF_SUBCLASS) != 0 && !AddSubclass(fresh.Subclassed(), tip)) return 0;
  if ((old.flags & TTF_SUBCLASS) != 0) RemoveSubclass(old.Subclassed(), tip);
  std::lock_guard lock(All().mutex);
  auto it = All().tips.find(tip);
  if (it != All().tips.end() && *index < it->second.tools.size()) it->second.tools[*index] = fresh;
  return 0;
}

void UpdateText(HWND tip, const TOOLINFOW* info) {
  Tool fresh;
  if (!ReadTool(info, fresh)) return;
  bool shownNow = false;
  {
    std::lock_guard lock(All().mutex);
    auto it = All().tips.find(tip);
    if (it == All().tips.end()) return;
    const std::optional<std::size_t> index = FindTool(it->second, info->hwnd, info->uId);
    if (!index) return;
    Tool& tool = it->second.tools[*index];
    // Only the text source changes; the flags, rectangle and lParam keep their values.
    tool.callback = fresh.callback;
    tool.text = fresh.text;
    tool.resource = fresh.resource;
    tool.hinst = fresh.hinst;
    // Decided under the same lock as the change, so it fits the tool just updated.
    shownNow = it->second.phase == Phase::kShown && it->second.current == index;
  }
  if (!shownNow) return;
  // The shown tip takes the new text at once.
  std::optional<TipState> state = Load(tip);
  if (!state || !state->current) return;
  std::u16string text = TextOf(tip, *state->current);
  if ((GetWindowLongW(tip, GWL_STYLE) & TTS_NOPREFIX) == 0) text = StripPrefixes(text);
  SetWindowTextW(tip, text.c_str());
  InvalidateRect(tip, nullptr, TRUE);
}

LRESULT GetText(HWND tip, WPARAM room, TOOLINFOW* info) {
  if (info == nullptr || info->cbSize < TTTOOLINFOW_V1_SIZE) return 0;
  std::optional<TipState> state = Load(tip);
  if (!state) return 0;
  const std::optional<std::size_t> index = FindTool(*state, info->hwnd, info->uId);
  // Older callers give no size: their buffer holds the 80 characters the desktop assumed.
  const std::size_t chars = room != 0 ? room : kDispTextChars;
  // An unknown tool gives the caller an empty string instead of leaving the buffer as it was.
  if (!index) {
    CopyText(u"", info->lpszText, chars);
    return 0;
  }
  // For a callback tool this asks the owner, just as showing the tip would.
  CopyText(TextOf(tip, *index), info->lpszText, chars);
  return 0;
}

void SetDelay(HWND tip, WPARAM which, LPARAM value) {
  std::optional<TipState> state = Load(tip);
  if (!state) return;
  // Just the low 16 bits count, taken as signed: the longest delay is 32767 ms, and 0xFFFF is -1,
  // which selects the default.
  const int ms = static_cast<int>(static_cast<short>(LOWORD(value)));
  switch (which) {
    case TTDT_AUTOMATIC: {
      // Sets all three in the default proportions: 400 gives initial 400, autopop 4000 and reshow
      // 80.
      const int base = ms < 0 ? kDoubleClickTime : ms;
      state->delays[TTDT_INITIAL] = base;
      state->delays[TTDT_AUTOPOP] = base * 10;
      state->delays[TTDT_RESHOW] = base / 5;
      break;
    }
    case TTDT_INITIAL:
    case TTDT_AUTOPOP:
    case TTDT_RESHOW: state->delays[which] = ms < 0 ? DefaultDelay(static_cast<int>(which)) : ms; break;
    default: return;
  }
  Store(tip, *state);
}

void Paint(HWND tip) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(tip, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(tip, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
  FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  WCHAR text[1024] = {};
  GetWindowTextW(tip, text, static_cast<int>(std::size(text)));
  const std::optional<TipState> state = Load(tip);
  // Breaks the lines with the same function, font and width limit as Show, so they match the size
  // the window was given.
  const Layout layout = LayoutText(tip, text, state ? state->maxWidth : -1);
  const HGDIOBJ font = SelectObject(dc, TipFont(tip));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  // Starts inside the frame and margin that LayoutText added to the size.
  int y = kTextMargin + 1;
  for (const auto& line : layout.lines) {
    TextOutW(dc, kTextMargin + 1, y, line.c_str(), static_cast<int>(line.size()));
    y += layout.lineHeight;
  }
  SelectObject(dc, font);
  EndPaint(tip, &paint);
}

void Forget(HWND tip) {
  // The state is copied and its entry erased before the subclasses go, as RemoveSubclass takes the
  // mutex itself. A message relayed in between finds no tooltip and does nothing.
  std::optional<TipState> state = Load(tip);
  {
    std::lock_guard lock(All().mutex);
    All().tips.erase(tip);
  }
  if (!state) return;
  for (const Tool& tool : state->tools)
    if ((tool.flags & TTF_SUBCLASS) != 0) RemoveSubclass(tool.Subclassed(), tip);
}

LRESULT CALLBACK ToolWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = nullptr;
  // Copied so that the mutex is free while messages are relayed and forwarded.
  std::vector<HWND> tips;
  {
    std::lock_guard lock(All().mutex);
    const auto it = All().subclasses.find(hwnd);
    if (it != All().subclasses.end()) {
      previous = it->second.previous;
      tips = it->second.tips;
    }
  }
  // A window may still have this procedure after a reset has cleared the records.
  if (previous == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (IsMouseMessage(message)) {
    // A tip is listed once for each of its tools here, but should get each mouse message once.
    std::sort(tips.begin(), tips.end());
    tips.erase(std::unique(tips.begin(), tips.end()), tips.end());
    const MSG msg{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}};
    for (HWND tip : tips)
      if (IsWindow(tip)) Relay(tip, msg);
  }
  // The tooltips see the message before the window's own procedure, whose result is returned
  // unchanged.
  const LRESULT result = CallWindowProcW(previous, hwnd, message, wParam, lParam);
  // Erased after forwarding, since the record supplies the procedure that must still receive this
  // last message.
  if (message == WM_NCDESTROY) {
    std::lock_guard lock(All().mutex);
    All().subclasses.erase(hwnd);
  }
  return result;
}

}  // namespace

// Lets other code report the pointer, so a move onto a window without tools also counts as leaving
// in the next CheckLeave.
void NotePointer(HWND window, POINT screen) {
  std::lock_guard lock(All().mutex);
  All().pointer = Pointer{window, screen};
}

// Takes the longest initial delay among the tools on the window, or -1 without one: tooltips set
// to 500 and 800 give 800.
int HoverDelay(HWND window) {
  std::lock_guard lock(All().mutex);
  int delay = -1;
  for (const auto& [tip, state] : All().tips)
    for (const Tool& tool : state.tools)
      if (tool.Window() == window) delay = std::max(delay, state.delays[TTDT_INITIAL]);
  return delay;
}

LRESULT CALLBACK TooltipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      {
        std::lock_guard lock(All().mutex);
        // The other messages find their state through this entry, so it is made before the window
        // is fully created.
        All().tips[hwnd] = TipState{};
      }
      // Always a popup of its own, whatever the creator asked for.
      auto window = PeekWindow(hwnd);
      if (window) {
        // Dropping WS_VISIBLE keeps the new window hidden until Show has text and a place for it.
        window->style = (window->style & ~static_cast<DWORD>(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
        window->exStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_NCDESTROY:
      Forget(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_TIMER:
      if (wParam == kShowTimer) Show(hwnd);
      // Running out of time declines the tool, so the tip does not come straight back while the
      // pointer rests there.
      if (wParam == kPopTimer) Pop(hwnd, false);
      if (wParam == kLeaveTimer) CheckLeave(hwnd);
      return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    // Paint fills the whole client area itself, so erasing first would just flicker.
    case WM_ERASEBKGND: return 1;
    case TTM_ACTIVATE: {
      std::optional<TipState> state = Load(hwnd);
      if (!state) return 0;
      if (!wParam && state->current) Pop(hwnd, true);
      // Pop has stored a changed state, and writing the earlier copy would bring the closed tip
      // back as shown.
      state = Load(hwnd);
      if (!state) return 0;
      state->active = wParam != 0;
      Store(hwnd, *state);
      return 0;
    }
    case TTM_SETDELAYTIME: SetDelay(hwnd, wParam, lParam); return 0;
    case TTM_GETDELAYTIME: {
      const std::optional<TipState> state = Load(hwnd);
      if (!state) return 0;
      if (wParam == TTDT_AUTOMATIC) return state->delays[TTDT_INITIAL];
      // wParam is unsigned and TTDT_INITIAL is the highest index, so this one comparison keeps it
      // inside the array.
      return wParam <= TTDT_INITIAL ? state->delays[wParam] : 0;
    }
    case TTM_RELAYEVENT:
      if (const auto* msg = reinterpret_cast<const MSG*>(lParam)) Relay(hwnd, *msg);
      return 0;
    case TTM_ADDTOOLW: return AddTool(hwnd, reinterpret_cast<const TOOLINFOW*>(lParam));
    case TTM_DELTOOLW: DeleteTool(hwnd, reinterpret_cast<const TOOLINFOW*>(lParam)); return 0;
    case TTM_GETTOOLCOUNT: {
      const std::optional<TipState> state = Load(hwnd);
      return state ? static_cast<LRESULT>(state->tools.size()) : 0;
    }
    case TTM_GETTOOLINFOW:
    case TTM_ENUMTOOLSW:
    case TTM_GETCURRENTTOOLW: {
      auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
      const std::optional<TipState> state = Load(hwnd);
      if (!state) return FALSE;
      std::optional<std::size_t> index;
      if (message == TTM_GETTOOLINFOW && info != nullptr && info->cbSize >= TTTOOLINFOW_V1_SIZE)
        index = FindTool(*state, info->hwnd, info->uId);
      else if (message == TTM_ENUMTOOLSW && wParam < state->tools.size())
        index = wParam;
      else if (message == TTM_GETCURRENTTOOLW && state->phase == Phase::kShown)
        index = state->current;
      if (!index) return FALSE;
      // With no record, TTM_GETCURRENTTOOLW just answers whether a tip is showing.
      if (info == nullptr) return message == TTM_GETCURRENTTOOLW ? TRUE : FALSE;
      if (info->cbSize < TTTOOLINFOW_V1_SIZE) return FALSE;
      WriteTool(state->tools[*index], info);
      return TRUE;
    }
    case TTM_SETTOOLINFOW: return SetToolInfo(hwnd, reinterpret_cast<const TOOLINFOW*>(lParam));
    case TTM_NEWTOOLRECTW: {
      const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
      if (info == nullptr || info->cbSize < TTTOOLINFOW_V1_SIZE) return 0;
      std::lock_guard lock(All().mutex);
      auto it = All().tips.find(hwnd);
      if (it == All().tips.end()) return 0;
      // Changed in place under the lock, with a shown tip left where it is; the next leave check
      // uses the new rectangle.
      if (const auto index = FindTool(it->second, info->hwnd, info->uId)) it->second.tools[*index].rect = info->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXTW: UpdateText(hwnd, reinterpret_cast<const TOOLINFOW*>(lParam)); return 0;
    case TTM_GETTEXTW: return GetText(hwnd, wParam, reinterpret_cast<TOOLINFOW*>(lParam));
    case TTM_SETMAXTIPWIDTH: {
      std::optional<TipState> state = Load(hwnd);
      if (!state) return -1;
      const int previous = state->maxWidth;
      // Any negative width is stored as -1, which means one line without a limit.
      state->maxWidth = static_cast<int>(lParam) < 0 ? -1 : static_cast<int>(lParam);
      Store(hwnd, *state);
      return previous;
    }
    case TTM_GETMAXTIPWIDTH: {
      const std::optional<TipState> state = Load(hwnd);
      return state ? state->maxWidth : -1;
    }
    // The tool stays current but declined, so the tip returns only after the pointer has left it.
    case TTM_POP: Pop(hwnd, false); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace lumo::platform::detail
