// The edit control: single and multi-line text with a selection, typing, a limit, read-only,
// number-only and password styles, and the notifications real ones send. The text itself is
// the window's text; the rest is kept here per control.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "internal/reset.h"
#include "user/control_paint.h"
#include "user/controls.h"
#include "user/window_table.h"

namespace lumo::platform::detail {
namespace {

// The classic limit of what a person may type before EM_LIMITTEXT says otherwise.
constexpr std::size_t kDefaultLimit = 30000;
// Multi-line controls start with this limit, and EM_LIMITTEXT falls back to it for zero or for
// anything larger.
constexpr std::size_t kMaxLimit = 0x7FFFFFFE;

// Positions count UTF-16 units in the window's text. selStart is the end that stays put while
// Shift extends the selection, so it can be greater than selEnd. Code that indexes the text has to
// order the pair and clamp it to the text's size first.
struct EditState {
  std::size_t selStart = 0;
  std::size_t selEnd = 0;  // the caret
  std::size_t limit = kDefaultLimit;
  bool modified = false;
  // Used only when painting a single-line ES_PASSWORD edit; zero there shows the text as it is.
  WCHAR passwordChar = u'*';
};

// The mutex guards the map alone; the text belongs to the window and is reached through
// PeekWindow.
struct Edits {
  std::mutex mutex;
  std::map<HWND, EditState> edits;
};

// A function-local static is built on first use, so it is ready whenever a caller first asks for
// it, even during static initialisation.
Edits& AllEdits() {
  static Edits edits;
  return edits;
}

void ResetEdits() {
  Edits& all = AllEdits();
  std::lock_guard lock(all.mutex);
  all.edits.clear();
}
const ResetRegistrar kReset(ResetEdits);

// A copy: the procedure may be re-entered while it works.
EditState Load(HWND hwnd) {
  // The lock ends with this call, so no caller holds it while notifying the parent. A handle
  // without an entry gets one with the default values.
  Edits& all = AllEdits();
  std::lock_guard lock(all.mutex);
  return all.edits[hwnd];
}

// Overwrites the whole entry. A copy loaded before a notification and stored after it would undo
// whatever the parent's handler changed, so store first and notify afterwards.
void Store(HWND hwnd, const EditState& state) {
  Edits& all = AllEdits();
  std::lock_guard lock(all.mutex);
  all.edits[hwnd] = state;
}

void Forget(HWND hwnd) {
  Edits& all = AllEdits();
  std::lock_guard lock(all.mutex);
  all.edits.erase(hwnd);
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

std::u16string TextOf(HWND hwnd) {
  auto window = PeekWindow(hwnd);
  return window ? window->text : std::u16string();
}

// Writes the text directly instead of sending WM_SETTEXT, whose handler would reset the selection
// and the modified flag and notify the parent.
void SetText(HWND hwnd, std::u16string text) {
  if (auto window = PeekWindow(hwnd)) window->text = std::move(text);
}

// Sends EN_UPDATE (the text changed, not yet shown) then EN_CHANGE, each only while the
// control still exists.
void NotifyChanged(HWND hwnd, bool change) {
  NotifyParent(hwnd, EN_UPDATE);
  if (change && IsWindow(hwnd)) NotifyParent(hwnd, EN_CHANGE);
}

// Text passes through here on creation, WM_SETTEXT, typing and EM_REPLACESEL. Only the ASCII
// letters change case. In a single-line edit "ab\r\ncd" becomes "ab", and text that starts with a
// line break becomes empty.
std::u16string Filter(HWND hwnd, std::u16string text) {
  const DWORD style = StyleOf(hwnd);
  for (char16_t& c : text) {
    if ((style & ES_UPPERCASE) != 0 && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if ((style & ES_LOWERCASE) != 0 && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  if ((style & ES_MULTILINE) == 0) {
    // A single-line edit keeps the first line only.
    const std::size_t end = text.find_first_of(u"\r\n");
    if (end != std::u16string::npos) text.resize(end);
  }
  return text;
}

// Replaces the selection with `insert`, cut to the limit; answers whether anything changed.
bool ReplaceSelection(HWND hwnd, std::u16string insert, bool byUser) {
  EditState state = Load(hwnd);
  std::u16string text = TextOf(hwnd);
  // With five characters, selStart 4 and selEnd 2 this gives from 2 and to 4. The clamp keeps
  // replace() within the text when a stored position lies past its end.
  const std::size_t from = std::min({state.selStart, state.selEnd, text.size()});
  const std::size_t to = std::min(std::max(state.selStart, state.selEnd), text.size());
  insert = Filter(hwnd, std::move(insert));
  const std::size_t kept = text.size() - (to - from);
  // Selected characters free their room: with limit 10, nine characters and two of them selected,
  // seven are kept and three may come in. Text already over a lowered limit gives zero rather than
  // wrapping below it.
  const std::size_t room = state.limit > kept ? state.limit - kept : 0;
  bool full = false;
  if (insert.size() > room) {
    insert.resize(room);
    full = true;
  }
  // With nothing selected and no room the text stays untouched, so only EN_MAXTEXT goes out. With
  // a selection the work goes on, since removing it is still a change.
  if (full && insert.empty() && from == to) {
    NotifyParent(hwnd, EN_MAXTEXT);
    return false;
  }
  text.replace(from, to - from, insert);
  state.selStart = state.selEnd = from + insert.size();
  // EM_REPLACESEL passes false and leaves the flag as it was; typing and deleting set it.
  if (byUser) state.modified = true;
  // Text and state are both written before any notification, so a parent that asks for them in its
  // handler gets the new values.
  SetText(hwnd, std::move(text));
  Store(hwnd, state);
  if (full) NotifyParent(hwnd, EN_MAXTEXT);
  // The EN_MAXTEXT handler may have destroyed the control.
  if (IsWindow(hwnd)) NotifyChanged(hwnd, true);
  return true;
}

// The read-only and number-only rules are checked here, for typed characters; EM_REPLACESEL goes
// straight to ReplaceSelection and is bound by neither.
void Type(HWND hwnd, WCHAR c) {
  const DWORD style = StyleOf(hwnd);
  if ((style & ES_READONLY) != 0) {
    MessageBeep(0);
    return;
  }
  if (c == 0x08) {
    EditState state = Load(hwnd);
    // Without a selection, Backspace first selects the character before the caret, so caret 3
    // becomes the range 2 to 3, and the common replacement then removes it.
    if (state.selStart == state.selEnd) {
      if (state.selEnd == 0) return;
      state.selStart = state.selEnd - 1;
      Store(hwnd, state);
    }
    ReplaceSelection(hwnd, u"", true);
    return;
  }
  // A new line is stored as the pair "\r\n"; LineCount and Paint look for its '\n'.
  if (c == u'\r') {
    if ((style & ES_MULTILINE) != 0) ReplaceSelection(hwnd, u"\r\n", true);
    return;
  }
  if (c < 0x20) return;  // other control characters type nothing
  if ((style & ES_NUMBER) != 0 && (c < u'0' || c > u'9')) {
    MessageBeep(0);
    return;
  }
  ReplaceSelection(hwnd, std::u16string(1, static_cast<char16_t>(c)), true);
}

void MoveCaret(HWND hwnd, WPARAM key) {
  EditState state = Load(hwnd);
  const std::size_t size = TextOf(hwnd).size();
  std::size_t caret = std::min(state.selEnd, size);
  switch (key) {
    case VK_LEFT: caret = caret > 0 ? caret - 1 : 0; break;
    case VK_RIGHT: caret = std::min(caret + 1, size); break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = size; break;
    // Other keys leave before the store, so they cannot collapse the selection.
    default: return;
  }
  // The high bit means the key is down. From caret 5, Shift with Left twice leaves selStart at 5
  // and moves selEnd to 3; without Shift both ends move together.
  const bool extend = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  state.selEnd = caret;
  if (!extend) state.selStart = caret;
  Store(hwnd, state);
}

LRESULT GetSelection(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  const EditState state = Load(hwnd);
  const std::size_t from = std::min(state.selStart, state.selEnd);
  const std::size_t to = std::max(state.selStart, state.selEnd);
  // Either pointer may be null. Through them the caller gets 32-bit positions, while the packed
  // result caps each at 65535, so position 70000 is exact only through the pointers.
  if (auto* start = reinterpret_cast<DWORD*>(wParam)) *start = static_cast<DWORD>(from);
  if (auto* end = reinterpret_cast<DWORD*>(lParam)) *end = static_cast<DWORD>(to);
  return MAKELONG(static_cast<WORD>(std::min<std::size_t>(from, 0xFFFF)), static_cast<WORD>(std::min<std::size_t>(to, 0xFFFF)));
}

// EM_SETSEL: a start of -1 drops the selection; an end of -1 reaches the end of the text.
void SetSelection(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  EditState state = Load(hwnd);
  const std::size_t size = TextOf(hwnd).size();
  // Narrowing to int first lets a -1 passed as 0xFFFFFFFF in a 64-bit parameter still count as -1.
  const auto start = static_cast<INT_PTR>(static_cast<int>(wParam));
  const auto end = static_cast<INT_PTR>(static_cast<int>(lParam));
  if (start == -1) {
    state.selStart = state.selEnd;
  } else {
    // The order is kept: start 8 and end 3 put the caret at 3. Start 0 with end -1 selects the
    // whole text.
    state.selStart = std::min(static_cast<std::size_t>(std::max<INT_PTR>(start, 0)), size);
    state.selEnd = end < 0 ? size : std::min(static_cast<std::size_t>(end), size);
  }
  Store(hwnd, state);
}

LRESULT LineCount(HWND hwnd) {
  if ((StyleOf(hwnd) & ES_MULTILINE) == 0) return 1;
  const std::u16string text = TextOf(hwnd);
  // Counting '\n' makes "\r\n" one break. Empty text has one line, and "a\r\nb\r\n" has three, the
  // last one empty.
  return 1 + static_cast<LRESULT>(std::count(text.begin(), text.end(), u'\n'));
}

// Room between the edit's edge and its text.
constexpr int kMargin = 1;

// Measures the half-open range from `from` to `to`. Only an empty or reversed range is caught, so
// the caller must keep `to` within the text.
int Extent(HDC hdc, const std::u16string& text, std::size_t from, std::size_t to) {
  if (to <= from) return 0;
  SIZE size{};
  GetTextExtentPoint32W(hdc, text.data() + from, static_cast<int>(to - from), &size);
  return size.cx;
}

// One line with the selection in the highlight colours; the caret is not drawn.
void PaintLine(HDC hdc, const std::u16string& text, const RECT& area, std::size_t selStart, std::size_t selEnd, DWORD style) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(hdc, &metrics);
  const int width = Extent(hdc, text, 0, text.size());
  int left = area.left;
  // In an area from 0 to 100, text 40 wide starts at 60 when right-aligned and at 30 when centred.
  // Text wider than the area starts at its left edge, so its beginning stays visible.
  if (style & ES_RIGHT) left = std::max<int>(area.left, area.right - width);
  else if (style & ES_CENTER) left = std::max<int>(area.left, area.left + (area.right - area.left - width) / 2);
  const int top = area.top;
  const int mode = SetBkMode(hdc, TRANSPARENT);
  ExtTextOutW(hdc, left, top, ETO_CLIPPED, &area, text.data(), static_cast<UINT>(text.size()), nullptr);
  if (selEnd > selStart) {
    // The whole line is already drawn; the selected part is painted over it. Its place comes from
    // the widths of the text before each end, and the clip to the area keeps the band inside the
    // edit.
    const RECT band{left + Extent(hdc, text, 0, selStart), top, left + Extent(hdc, text, 0, selEnd), top + metrics.tmHeight};
    RECT shown{};
    if (IntersectRect(&shown, &band, &area)) {
      FillRect(hdc, &shown, GetSysColorBrush(COLOR_HIGHLIGHT));
      const COLORREF color = SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      ExtTextOutW(hdc, band.left, top, ETO_CLIPPED, &shown, text.data() + selStart, static_cast<UINT>(selEnd - selStart),
                  nullptr);
      // Restored because a multi-line Paint draws its next line with the same device context.
      SetTextColor(hdc, color);
    }
  }
  SetBkMode(hdc, mode);
}

void Paint(HWND hwnd) {
  const DWORD style = StyleOf(hwnd);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  // Read-only and disabled edits sit on the face colour, as the static colour answer gives it.
  ControlPaint paint(hwnd, (style & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  const HDC hdc = paint.dc();
  if (hdc == nullptr) return;
  RECT content = ContentRect(hwnd);
  FillRect(hdc, &content, paint.background());
  if (!enabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  InflateRect(&content, -kMargin, 0);
  const EditState state = Load(hwnd);
  std::u16string text = TextOf(hwnd);
  // The mask has as many characters as the text, so the selection positions still fit it.
  if ((style & ES_PASSWORD) && !(style & ES_MULTILINE) && state.passwordChar != 0)
    text.assign(text.size(), state.passwordChar);
  // The selection shows while the edit has the focus, or always with ES_NOHIDESEL.
  const bool showSelection = enabled && (GetFocus() == hwnd || (style & ES_NOHIDESEL));
  // Two zeros mean no selection to PaintLine, which draws the band only when the end is greater
  // than the start.
  const std::size_t selStart = showSelection ? std::min({state.selStart, state.selEnd, text.size()}) : 0;
  const std::size_t selEnd = showSelection ? std::min(std::max(state.selStart, state.selEnd), text.size()) : 0;
  if (!(style & ES_MULTILINE)) {
    content.top += kMargin;
    PaintLine(hdc, text, content, selStart, selEnd, style);
    return;
  }
  TEXTMETRICW metrics{};
  GetTextMetricsW(hdc, &metrics);
  RECT line = content;
  std::size_t start = 0;
  // The <= lets empty text, or the empty line after a final '\n', have its pass. The loop then
  // ends because start becomes one more than the size.
  while (start <= text.size() && line.top < content.bottom) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::size_t shown = end;
    if (shown > start && text[shown - 1] == u'\r') --shown;
    const std::u16string piece = text.substr(start, shown - start);
    // Turns text positions into positions within this line. For "ab\r\ncd" with 1 to 5 selected,
    // the first line gets 1 to 2 and the second 0 to 1. A line outside the selection gets two
    // equal values and no band.
    const std::size_t from = std::clamp(selStart, start, shown) - start;
    const std::size_t to = std::clamp(selEnd, start, shown) - start;
    line.bottom = std::min<LONG>(line.top + metrics.tmHeight, content.bottom);
    PaintLine(hdc, piece, line, from, to, style);
    line.top += metrics.tmHeight;
    start = end + 1;
  }
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      EditState state;
      if ((StyleOf(hwnd) & ES_MULTILINE) != 0) state.limit = kMaxLimit;
      // The state is in place before the default handling; the text is filtered after it, once the
      // window has its creation text.
      Store(hwnd, state);
      const LRESULT ok = DefWindowProcW(hwnd, message, wParam, lParam);
      SetText(hwnd, Filter(hwnd, TextOf(hwnd)));
      return ok;
    }
    case WM_NCDESTROY: Forget(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      // A null pointer clears the text. The limit is not applied here; it restricts only what goes
      // through ReplaceSelection.
      SetText(hwnd, Filter(hwnd, text != nullptr ? std::u16string(text) : std::u16string()));
      EditState state = Load(hwnd);
      state.selStart = state.selEnd = 0;
      state.modified = false;
      Store(hwnd, state);
      // A multi-line edit tells only EN_UPDATE for a text set from outside.
      NotifyChanged(hwnd, (StyleOf(hwnd) & ES_MULTILINE) == 0);
      return TRUE;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Asks the dialog manager to pass the key message on, so Enter reaches the edit instead of
      // pressing the default button.
      if ((StyleOf(hwnd) & ES_MULTILINE) != 0 && (StyleOf(hwnd) & ES_WANTRETURN) != 0) code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_CHAR: Type(hwnd, static_cast<WCHAR>(wParam)); return 0;
    case WM_KEYDOWN:
      // Delete arrives as a key and not as a character, so it is handled here while Backspace goes
      // through Type. Without a selection it takes the character after the caret: caret 2 becomes
      // the range 2 to 3.
      if (wParam == VK_DELETE) {
        if ((StyleOf(hwnd) & ES_READONLY) != 0) return 0;
        EditState state = Load(hwnd);
        if (state.selStart == state.selEnd) {
          if (state.selEnd >= TextOf(hwnd).size()) return 0;
          state.selEnd = state.selStart + 1;
          Store(hwnd, state);
        }
        ReplaceSelection(hwnd, u"", true);
        return 0;
      }
      MoveCaret(hwnd, wParam);
      return 0;
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_SETFOCUS: NotifyParent(hwnd, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyParent(hwnd, EN_KILLFOCUS); return 0;
    case EM_GETSEL: return GetSelection(hwnd, wParam, lParam);
    case EM_SETSEL: SetSelection(hwnd, wParam, lParam); return 0;
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      ReplaceSelection(hwnd, text != nullptr ? std::u16string(text) : std::u16string(), false);
      return 0;
    }
    case EM_LIMITTEXT: {
      EditState state = Load(hwnd);
      // Lowering the limit does not cut text already there; it only leaves no room for more.
      state.limit = wParam == 0 || wParam > kMaxLimit ? kMaxLimit : wParam;
      Store(hwnd, state);
      return 0;
    }
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(Load(hwnd).limit);
    case EM_SETREADONLY: {
      const DWORD style = StyleOf(hwnd);
      SetWindowLongW(hwnd, GWL_STYLE,
                     static_cast<LONG>(wParam != 0 ? style | ES_READONLY : style & ~static_cast<DWORD>(ES_READONLY)));
      return TRUE;
    }
    case EM_GETMODIFY: return Load(hwnd).modified ? TRUE : FALSE;
    case EM_SETMODIFY: {
      EditState state = Load(hwnd);
      state.modified = wParam != 0;
      Store(hwnd, state);
      return 0;
    }
    case EM_SETPASSWORDCHAR: {
      EditState state = Load(hwnd);
      state.passwordChar = static_cast<WCHAR>(wParam);
      Store(hwnd, state);
      const DWORD style = StyleOf(hwnd);
      // The style bit follows the character, since Paint and EM_GETPASSWORDCHAR both test the
      // style before using it.
      SetWindowLongW(hwnd, GWL_STYLE,
                     static_cast<LONG>(wParam != 0 ? style | ES_PASSWORD : style & ~static_cast<DWORD>(ES_PASSWORD)));
      return 0;
    }
    case EM_GETPASSWORDCHAR:
      return (StyleOf(hwnd) & ES_PASSWORD) != 0 ? Load(hwnd).passwordChar : 0;
    case EM_GETLINECOUNT: return LineCount(hwnd);
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_SETFONT: SetFontOf(hwnd, reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(FontOf(hwnd));
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace lumo::platform::detail
