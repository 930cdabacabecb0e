// The up-down control: a position in a range, moved by its arrows after the parent agrees,
// shown in a buddy window and reported with scroll messages.
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "internal/reset.h"
#include "user/control_paint.h"
#include "user/controls.h"
#include "win32/comctl.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// Keeps one state per window in a map behind a mutex. Handlers load a copy, change it and store it
// whole, so the lock is not held while messages go to the parent or the buddy. Clicks and arrow
// keys go through Spin, which asks the parent first, then stores the new position, shows it in the
// buddy and sends the scroll messages. Text typed into the buddy is read back before a spin and
// when the position is queried.
struct UpDownState {
  // The documented default range runs from 100 down to 0, so the up arrow lowers the
  // position until a range is set.
  int lower = 100;
  int upper = 0;
  // Stays within the range, whichever way it runs: each change is clamped or wrapped.
  int pos = 0;
  // May outlive the window it names, so it is checked with IsWindow before use.
  HWND buddy = nullptr;
};

struct UpDowns {
  std::mutex mutex;
  std::map<HWND, UpDownState> controls;
};

UpDowns& All() {
  // Built on first use, so it is ready even for code that runs during static initialisation.
  static UpDowns all;
  return all;
}
void ResetUpDowns() {
  std::lock_guard lock(All().mutex);
  All().controls.clear();
}
const ResetRegistrar kReset(ResetUpDowns);

UpDownState Load(HWND hwnd) {
  std::lock_guard lock(All().mutex);
  // A window without an entry gets one with the defaults.
  return All().controls[hwnd];
}
void Store(HWND hwnd, const UpDownState& state) {
  std::lock_guard lock(All().mutex);
  All().controls[hwnd] = state;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

std::u16string Format(int value, bool thousands) {
  // Widened before negating, since the lowest int has no positive counterpart in an int.
  std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  // Works from the right: 1234567 becomes 1234,567 and then 1,234,567. The minus is added
  // afterwards so that it does not count as a digit.
  if (thousands)
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  if (value < 0) digits.insert(0, "-");
  return std::u16string(digits.begin(), digits.end());
}

// The number a buddy shows, thousands separators allowed; nothing for other text.
std::optional<int> Parse(const std::u16string& text) {
  long long value = 0;
  bool negative = false, any = false;
  std::size_t at = 0;
  if (at < text.size() && text[at] == u'-') {
    negative = true;
    ++at;
  }
  for (; at < text.size(); ++at) {
    // Commas are skipped wherever they stand, not only between groups of three.
    if (text[at] == u',') continue;
    if (text[at] < u'0' || text[at] > u'9') return std::nullopt;
    value = value * 10 + (text[at] - u'0');
    // Allows one more than the largest int so that -2147483648 still parses; the check after the
    // sign is applied rejects the positive value. Testing at each digit also keeps long input from
    // overflowing.
    if (value > 0x80000000ll) return std::nullopt;
    any = true;
  }
  if (!any) return std::nullopt;
  value = negative ? -value : value;
  if (value > 0x7FFFFFFF) return std::nullopt;
  return static_cast<int>(value);
}

int Clamp(const UpDownState& state, int pos) {
  // std::clamp needs its bounds in order, and the range may run downwards, as the default does.
  return std::clamp(pos, std::min(state.lower, state.upper), std::max(state.lower, state.upper));
}

void ShowInBuddy(HWND hwnd, const UpDownState& state) {
  const DWORD style = StyleOf(hwnd);
  if ((style & UDS_SETBUDDYINT) != 0 && IsWindow(state.buddy))
    SetWindowTextW(state.buddy, Format(state.pos, (style & UDS_NOTHOUSANDS) == 0).c_str());
}

// Takes a number typed into the buddy as the position; answers FALSE for text that is none.
bool ReadBuddy(HWND hwnd, UpDownState& state) {
  // Without a usable buddy the stored position stands and counts as valid.
  if ((StyleOf(hwnd) & UDS_SETBUDDYINT) == 0 || !IsWindow(state.buddy)) return true;
  WCHAR text[32];
  GetWindowTextW(state.buddy, text, 32);
  const std::optional<int> value = Parse(text);
  if (!value) return false;
  // A number out of range is pulled in, not refused: 500 in a range of 0 to 100 becomes 100.
  state.pos = Clamp(state, *value);
  return true;
}

void Spin(HWND hwnd, bool up) {
  UpDownState state = Load(hwnd);
  // The result is ignored: if the text is no number, the step starts from the stored position.
  ReadBuddy(hwnd, state);
  Store(hwnd, state);
  // The up arrow moves toward the upper end of the range, whichever way the range runs.
  const int toward = state.upper >= state.lower ? 1 : -1;
  // With the default range of 100 down to 0, the up arrow gives a delta of -1.
  NMUPDOWN change{{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), UDN_DELTAPOS}, state.pos, up ? toward : -toward};
  const HWND parent = GetParent(hwnd);
  if (parent != nullptr &&
      SendMessageW(parent, WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change)) != 0)
    return;
  // The parent's handler may have destroyed the control, or changed its range or position, so the
  // state is loaded afresh.
  if (!IsWindow(hwnd)) return;
  state = Load(hwnd);
  const int low = std::min(state.lower, state.upper);
  const int high = std::max(state.lower, state.upper);
  // The parent may have altered the delta in the notification; the wider type keeps the sum from
  // overflowing.
  long long next = static_cast<long long>(state.pos) + change.iDelta;
  if (next < low || next > high) {
    // At 100 in a range of 0 to 100, a step of 1 wraps to 0, or without the style stays at 100 and
    // ends below with no scroll message.
    if ((StyleOf(hwnd) & UDS_WRAP) != 0)
      next = next < low ? high : low;
    else
      next = std::clamp<long long>(next, low, high);
  }
  if (next == state.pos) return;
  state.pos = static_cast<int>(next);
  Store(hwnd, state);
  ShowInBuddy(hwnd, state);
  if (parent == nullptr) return;
  const UINT scroll = (StyleOf(hwnd) & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL;
  // Only the low 16 bits of the position fit here: 70000 arrives as 4464.
  SendMessageW(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(state.pos)), reinterpret_cast<LPARAM>(hwnd));
  if (IsWindow(hwnd))
    SendMessageW(parent, scroll, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(state.pos)), reinterpret_cast<LPARAM>(hwnd));
}

// Two arrow buttons: up over down, or left beside right for UDS_HORZ.
void Paint(HWND hwnd) {
  ControlPaint paint(hwnd, WM_CTLCOLORBTN);
  const HDC hdc = paint.dc();
  if (hdc == nullptr) return;
  const RECT client = paint.client();
  const bool horizontal = (StyleOf(hwnd) & UDS_HORZ) != 0;
  const UINT inactive = IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE;
  RECT first = client;
  RECT second = client;
  if (horizontal) {
    // The halves share an edge, and an odd pixel goes to the second one.
    first.right = second.left = client.left + (client.right - client.left) / 2;
  } else {
    first.bottom = second.top = client.top + (client.bottom - client.top) / 2;
  }
  DrawFrameControl(hdc, &first, DFC_SCROLL, (horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | inactive);
  DrawFrameControl(hdc, &second, DFC_SCROLL, (horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | inactive);
}

}  // namespace

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      UpDownState state;
      if ((StyleOf(hwnd) & UDS_AUTOBUDDY) != 0) state.buddy = GetWindow(hwnd, GW_HWNDPREV);
      Store(hwnd, state);
      return 0;
    }
    case WM_NCDESTROY: {
      std::lock_guard lock(All().mutex);
      All().controls.erase(hwnd);
      return 0;
    }
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_LBUTTONDOWN: {
      RECT client;
      GetClientRect(hwnd, &client);
      const bool horizontal = (StyleOf(hwnd) & UDS_HORZ) != 0;
      // Matches the painted halves: up is the top one, or the right one when horizontal.
      const bool up = horizontal ? GET_X_LPARAM(lParam) >= client.right / 2 : GET_Y_LPARAM(lParam) < client.bottom / 2;
      Spin(hwnd, up);
      return 0;
    }
    case WM_KEYDOWN:
      if ((StyleOf(hwnd) & UDS_ARROWKEYS) != 0 && (wParam == VK_UP || wParam == VK_DOWN)) Spin(hwnd, wParam == VK_UP);
      return 0;
    case UDM_SETRANGE:
    case UDM_SETRANGE32: {
      UpDownState state = Load(hwnd);
      if (message == UDM_SETRANGE) {
        // The words are signed, so 0xFFFF means -1.
        state.upper = static_cast<short>(LOWORD(lParam));
        state.lower = static_cast<short>(HIWORD(lParam));
      } else {
        state.lower = static_cast<int>(wParam);
        state.upper = static_cast<int>(lParam);
      }
      // The old position may lie outside the new range.
      state.pos = Clamp(state, state.pos);
      Store(hwnd, state);
      return 0;
    }
    case UDM_GETRANGE: {
      const UpDownState state = Load(hwnd);
      return MAKELONG(static_cast<WORD>(state.upper), static_cast<WORD>(state.lower));
    }
    case UDM_GETRANGE32: {
      const UpDownState state = Load(hwnd);
      if (auto* lower = reinterpret_cast<int*>(wParam)) *lower = state.lower;
      if (auto* upper = reinterpret_cast<int*>(lParam)) *upper = state.upper;
      return 0;
    }
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      UpDownState state = Load(hwnd);
      const int previous = state.pos;
      state.pos = Clamp(state, message == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam));
      Store(hwnd, state);
      ShowInBuddy(hwnd, state);
      return previous;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      UpDownState state = Load(hwnd);
      const bool ok = ReadBuddy(hwnd, state);
      Store(hwnd, state);
      // The high word is 1 when the buddy's text is no number; the low word then holds the last
      // good position.
      if (message == UDM_GETPOS) return MAKELONG(static_cast<WORD>(state.pos), ok ? 0 : 1);
      if (auto* error = reinterpret_cast<BOOL*>(lParam)) *error = ok ? FALSE : TRUE;
      return state.pos;
    }
    case UDM_SETBUDDY: {
      UpDownState state = Load(hwnd);
      const HWND previous = state.buddy;
      state.buddy = reinterpret_cast<HWND>(wParam);
      Store(hwnd, state);
      return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(Load(hwnd).buddy);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace lumo::platform::detail

LUMO_API void WINAPI InitCommonControls(void) {}

LUMO_API BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  // The size must match exactly; the requested classes are not looked at.
  if (picce == nullptr || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
