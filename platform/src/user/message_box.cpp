// Message boxes: a modal window of the window system with its text and buttons, answered by
// the operator, by a scripted answer, or unattended by its default button; every box is
// recorded.
#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "internal/reset.h"
#include "user/dialog_state.h"
#include "user/window_table.h"
#include "win32/kernel.h"
#include "win32/testing/user.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

// Layout of the box, in pixels of the 8-point dialog font (6 by 13 per character).
constexpr int kCharWidth = 6;
constexpr int kLineHeight = 13;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kTextId = 0xFFFF;

// One answered box as the testing functions report it: `style` is the caller's full type value,
// and `answer` is the button id that MessageBoxW returned.
struct ShownBox {
  std::u16string caption;
  std::u16string text;
  UINT style = 0;
  int answer = 0;
};

// The mutex guards both containers. Answers are taken from the front, one per box; `shown` grows
// in the order boxes are answered, so a box opened from within another is filed first.
struct MessageBoxState {
  std::mutex mutex;
  std::deque<int> answers;
  std::vector<ShownBox> shown;
};

// Built on first use, so it exists for whichever caller comes first, even during static
// initialisation.
MessageBoxState& State() {
  static MessageBoxState state;
  return state;
}

// Drops unused answers as well as the record, whereas LumoClearMessageBoxes keeps the answers.
void ResetMessageBoxes() {
  MessageBoxState& state = State();
  std::lock_guard lock(state.mutex);
  state.answers.clear();
  state.shown.clear();
}
const ResetRegistrar kReset(ResetMessageBoxes);

// The buttons of a box in their order on screen; empty for an unknown set.
std::vector<int> Buttons(UINT type) {
  // The mask drops the icon, default-button and help bits, so MB_YESNO | MB_ICONQUESTION (0x24) is
  // still matched as MB_YESNO (4).
  switch (type & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {};
  }
}

const char16_t* ButtonText(int id) {
  switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"&Abort";
    case IDRETRY: return u"&Retry";
    case IDIGNORE: return u"&Ignore";
    case IDYES: return u"&Yes";
    case IDNO: return u"&No";
    case IDTRYAGAIN: return u"&Try Again";
    case IDCONTINUE: return u"&Continue";
    case IDHELP: return u"Help";
    default: return u"";
  }
}

// `size` counts the terminator: a size of 5 turns "Warning" into "Warn" plus the zero. A null
// buffer or a size below 1 writes nothing, and the early return also keeps `size - 1` from
// wrapping when cast.
void CopyText(const std::u16string& from, WCHAR* to, int size) {
  if (to == nullptr || size <= 0) return;
  const std::size_t count = std::min(from.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(from.begin(), count, to);
  to[count] = 0;
}

// Escape and the close box answer Cancel only where the box has it; a box of OK alone
// answers OK.
INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  if (id == IDHELP) {
    // The help button asks the owner for help and leaves the box open.
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.hItemHandle = box;
    if (HWND owner = GetWindow(box, GW_OWNER)) SendMessageW(owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return TRUE;
  }
  // Escape and the close box send IDCANCEL even when no such button exists.
  if (id == IDCANCEL && GetDlgItem(box, IDCANCEL) == nullptr) {
    // Yes/No and Abort/Retry/Ignore have neither Cancel nor OK, so the command is swallowed and
    // the box stays open until a button is chosen.
    if (GetDlgItem(box, IDOK) != nullptr && GetDlgItem(box, IDYES) == nullptr) EndDialog(box, IDOK);
    return TRUE;
  }
  if (GetDlgItem(box, id) != nullptr) EndDialog(box, id);
  return TRUE;
}

// Measures without wrapping, as the box grows to its longest line. "ab\ncde" gives 2 lines and a
// widest run of 3; empty text still counts as one line, with a widest run of 0.
int Lines(const std::u16string& text, std::size_t& widest) {
  int lines = 1;
  std::size_t run = 0;
  widest = 0;
  for (char16_t c : text) {
    if (c == u'\n') {
      ++lines;
      run = 0;
    } else {
      widest = std::max(widest, ++run);
    }
  }
  return lines;
}

// Creates the frame, text and buttons but runs no message loop; the caller must either run the box
// or destroy it. `buttons` must not be empty.
HWND BuildBox(HWND owner, const std::u16string& caption, const std::u16string& text,
              const std::vector<int>& buttons, int defaultButton) {
  std::size_t widest = 0;
  const int lines = Lines(text, widest);
  // The last button has no gap after it: two buttons take 2 * 81 - 6 = 156 pixels.
  const int buttonsWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  const int textWidth = static_cast<int>(widest) * kCharWidth;
  const int width = std::max(textWidth, buttonsWidth) + 2 * kMargin;
  const int textHeight = lines * kLineHeight;
  const int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
  const HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME, u"#32770", caption.c_str(),
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, width, height, owner,
                                   nullptr, nullptr, nullptr);
  if (box == nullptr) return nullptr;
  // Centred on the screen, not on the owner.
  SetWindowPos(box, nullptr, (kScreenWidth - width) / 2, (kScreenHeight - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  // The window becomes a dialog before its controls exist, so the dialog messages sent at the end
  // find it already set up.
  AdoptDialog(box, BoxProc, true);
  CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Static", text.c_str(), WS_CHILD | WS_VISIBLE | WS_GROUP, kMargin, kMargin,
                  std::max(textWidth, 1), textHeight, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)),
                  nullptr, nullptr);
  // Centres the row of buttons under wider text: a text width of 300 gives a box of 324, and two
  // buttons start at (324 - 156) / 2 = 84.
  int x = (width - buttonsWidth) / 2;
  const int y = kMargin + textHeight + kMargin;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const int id = buttons[i];
    // Only the first button opens a group, which ends the text's group and lets the arrow keys
    // move among all the buttons.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                        (id == defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Button", ButtonText(id), style, x, y, kButtonWidth, kButtonHeight, box,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    x += kButtonWidth + kButtonGap;
  }
  SendMessageW(box, DM_SETDEFID, static_cast<WPARAM>(defaultButton), 0);
  // With TRUE, the first parameter is the handle of the control that gets the focus.
  SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(box, defaultButton)), TRUE);
  return box;
}

// Each answer serves one box. The lock ends with this call, so it is not held while a box is open.
std::optional<int> TakeScriptedAnswer() {
  MessageBoxState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.answers.empty()) return std::nullopt;
  const int scripted = state.answers.front();
  state.answers.pop_front();
  return scripted;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

// Failures return 0 before a scripted answer is taken or a record is made, so a rejected call
// changes neither.
LUMO_API int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  std::vector<int> buttons = Buttons(uType);
  if (buttons.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (hWnd != nullptr && !IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Help goes last so that the default-button index still counts the box's own buttons, and after
  // the empty check, which it would otherwise defeat.
  if ((uType & MB_HELP) != 0) buttons.push_back(IDHELP);
  // A default button beyond the box's buttons falls back to the first one.
  const std::size_t defaultIndex = (uType & MB_DEFMASK) >> 8;
  // MB_DEFBUTTON2 is 0x100, hence index 1: No in a Yes/No box. In an OK box with Help, index 1 is
  // Help, which cannot be the default, so OK is taken.
  const int defaultButton = defaultIndex < buttons.size() && buttons[defaultIndex] != IDHELP ? buttons[defaultIndex]
                                                                                            : buttons.front();
  const std::u16string caption = lpCaption != nullptr ? lpCaption : u"Error";
  const std::u16string text = lpText != nullptr ? lpText : u"";
  // A child window passed as the owner is replaced by its top-level window, which also receives
  // WM_HELP.
  const HWND owner = hWnd != nullptr ? GetAncestor(hWnd, GA_ROOT) : nullptr;
  const HWND box = BuildBox(owner, caption, text, buttons, defaultButton);
  if (box == nullptr) return 0;
  int answer = defaultButton;
  if (const std::optional<int> scripted = TakeScriptedAnswer()) {
    // A scripted answer that is no button of the box is used up; the default answers.
    if (*scripted != IDHELP && std::find(buttons.begin(), buttons.end(), *scripted) != buttons.end())
      answer = *scripted;
    // The box is built even for a scripted answer, but it goes away without a modal loop.
    DestroyWindow(box);
  } else {
    answer = static_cast<int>(RunModalDialog(box, owner, true, defaultButton));
  }
  // Locked only now, because code run from the modal loop may open another box or call the testing
  // functions, which take the same mutex.
  MessageBoxState& state = State();
  std::lock_guard lock(state.mutex);
  state.shown.push_back({caption, text, uType, answer});
  return answer;
}

// Replaces the queue instead of adding to it; a null array or a count below 1 just empties it.
LUMO_API void LumoSetMessageBoxAnswers(const int* answers, int count) {
  MessageBoxState& state = State();
  std::lock_guard lock(state.mutex);
  state.answers.clear();
  if (answers != nullptr && count > 0) state.answers.assign(answers, answers + count);
}

// Three answers and two boxes leave 1, even if a box had no button for its answer.
LUMO_API int LumoPendingMessageBoxAnswers(void) {
  MessageBoxState& state = State();
  std::lock_guard lock(state.mutex);
  return static_cast<int>(state.answers.size());
}

// A box still waiting for its answer is not counted.
LUMO_API int LumoMessageBoxCount(void) {
  MessageBoxState& state = State();
  std::lock_guard lock(state.mutex);
  return static_cast<int>(state.shown.size());
}

// Index 0 is the box answered first since the last clearing. Every output may be null, and none is
// written when the index is out of range. The lock is held throughout, so the record cannot move
// during the copy.
LUMO_API BOOL LumoGetMessageBox(int index, WCHAR* caption, int captionSize, WCHAR* text, int textSize,
                                UINT* style, int* answer) {
  MessageBoxState& state = State();
  std::lock_guard lock(state.mutex);
  if (index < 0 || static_cast<std::size_t>(index) >= state.shown.size()) return FALSE;
  const ShownBox& box = state.shown[static_cast<std::size_t>(index)];
  CopyText(box.caption, caption, captionSize);
  CopyText(box.text, text, textSize);
  if (style != nullptr) *style = box.style;
  if (answer != nullptr) *answer = box.answer;
  return TRUE;
}

LUMO_API void LumoClearMessageBoxes(void) {
  MessageBoxState& state = State();
  std::lock_guard lock(state.mutex);
  state.shown.clear();
}
