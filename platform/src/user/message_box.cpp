// Message boxes: answered by the operator's script, else by the default button; every box is
// recorded.
#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "internal/reset.h"
#include "win32/kernel.h"
#include "win32/testing/user.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

struct ShownBox {
  std::u16string caption;
  std::u16string text;
  UINT style = 0;
  int answer = 0;
};

struct MessageBoxState {
  std::mutex mutex;
  std::deque<int> answers;
  std::vector<ShownBox> shown;
};

MessageBoxState& State() {
  static MessageBoxState state;
  return state;
}

void ResetMessageBoxes() {
  MessageBoxState& state = State();
  std::lock_guard lock(state.mutex);
  state.answers.clear();
  state.shown.clear();
}
const ResetRegistrar kReset(ResetMessageBoxes);

// The buttons of a box in their order on screen; empty for an unknown set.
std::vector<int> Buttons(UINT type) {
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

void CopyText(const std::u16string& from, WCHAR* to, int size) {
  if (to == nullptr || size <= 0) return;
  const std::size_t count = std::min(from.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(from.begin(), count, to);
  to[count] = 0;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API int WINAPI MessageBoxW(HWND, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  const std::vector<int> buttons = Buttons(uType);
  if (buttons.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A default button beyond the box's buttons falls back to the first one.
  const std::size_t defaultIndex = (uType & MB_DEFMASK) >> 8;
  const int defaultButton = defaultIndex < buttons.size() ? buttons[defaultIndex] : buttons.front();
  MessageBoxState& state = State();
  std::lock_guard lock(state.mutex);
  int answer = defaultButton;
  if (!state.answers.empty()) {
    const int scripted = state.answers.front();
    state.answers.pop_front();
    if (std::find(buttons.begin(), buttons.end(), scripted) != buttons.end()) answer = scripted;
  }
  state.shown.push_back({lpCaption != nullptr ? lpCaption : u"Error", lpText != nullptr ? lpText : u"", uType, answer});
  return answer;
}

LUMO_API void LumoSetMessageBoxAnswers(const int* answers, int count) {
  MessageBoxState& state = State();
  std::lock_guard lock(state.mutex);
  state.answers.clear();
  if (answers != nullptr && count > 0) state.answers.assign(answers, answers + count);
}

LUMO_API int LumoPendingMessageBoxAnswers(void) {
  MessageBoxState& state = State();
  std::lock_guard lock(state.mutex);
  return static_cast<int>(state.answers.size());
}

LUMO_API int LumoMessageBoxCount(void) {
  MessageBoxState& state = State();
  std::lock_guard lock(state.mutex);
  return static_cast<int>(state.shown.size());
}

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
