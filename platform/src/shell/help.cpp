// WinHelpW: help requests are recorded for tests and hosts; the headless desktop has no viewer.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "internal/reset.h"
#include "internal/text.h"
#include "shell/shell_records.h"
#include "win32/shell.h"
#include "win32/testing/shell.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

// A list without its {0, 0} end would be read until it faults; no page has this many controls.
constexpr size_t kMaxHelpPairs = 4096;

// One recorded WinHelpW request. controlId, contextId and pairs are filled only for the commands
// that carry a pair list.
struct HelpCall {
  HWND window = nullptr;
  std::u16string helpFile;
  UINT command = 0;
  // Kept as the raw value. For list commands it is the caller's pointer, so later readers use
  // pairs, which is a copy.
  ULONG_PTR data = 0;
  int controlId = 0;
  DWORD contextId = 0;
  std::vector<DWORD> pairs;  // control id, context id, ...
};

struct HelpState {
  std::mutex mutex;
  std::vector<HelpCall> calls;
};

// Built on first use, so it is ready even if another static initialiser gets here first.
HelpState& State() {
  static HelpState state;
  return state;
}

// Takes the mutex itself, so it must not be called with the lock held.
void ResetHelp() {
  HelpState& state = State();
  std::lock_guard lock(state.mutex);
  state.calls.clear();
}
const ResetRegistrar kReset(ResetHelp);

// For these two commands dwData points to an array; for others it must not be dereferenced.
bool TakesPairList(UINT command) { return command == HELP_WM_HELP || command == HELP_CONTEXTMENU; }

std::vector<DWORD> CopyPairs(const DWORD* list) {
  std::vector<DWORD> pairs;
  if (list == nullptr) return pairs;
  for (size_t i = 0; i < kMaxHelpPairs; ++i) {
    const DWORD control = list[2 * i];
    const DWORD context = list[2 * i + 1];
    // Only a pair with both values zero ends the list, and it isn't copied: {101, 5, 102, 6, 0, 0}
    // gives four values.
    if (control == 0 && context == 0) break;
    pairs.push_back(control);
    pairs.push_back(context);
  }
  return pairs;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API BOOL WINAPI WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
  HelpCall call;
  call.window = hWndMain;
  if (lpszHelp != nullptr) call.helpFile = lpszHelp;
  call.command = uCommand;
  call.data = dwData;
  if (TakesPairList(uCommand)) {
    call.pairs = CopyPairs(reinterpret_cast<const DWORD*>(dwData));
    call.controlId = hWndMain != nullptr ? GetDlgCtrlID(hWndMain) : 0;
    // The first pair for the window's own control id wins: with the list 101, 5, 102, 6 and
    // control 102, contextId becomes 6. Without a match it stays 0.
    for (size_t i = 0; i + 1 < call.pairs.size(); i += 2) {
      if (static_cast<int>(call.pairs[i]) == call.controlId) {
        call.contextId = call.pairs[i + 1];
        break;
      }
    }
  }
  HelpState& state = State();
  std::lock_guard lock(state.mutex);
  state.calls.push_back(std::move(call));
  return TRUE;
}

LUMO_API int LumoHelpCallCount(void) {
  HelpState& state = State();
  std::lock_guard lock(state.mutex);
  return static_cast<int>(state.calls.size());
}

// Calls are indexed from 0 in the order they were recorded. On FALSE, out is left untouched.
LUMO_API BOOL LumoGetHelpCall(int index, LumoHelpCall* out) {
  HelpState& state = State();
  std::lock_guard lock(state.mutex);
  if (out == nullptr || index < 0 || static_cast<size_t>(index) >= state.calls.size()) return FALSE;
  const HelpCall& call = state.calls[static_cast<size_t>(index)];
  *out = LumoHelpCall{};
  out->window = call.window;
  CopyCut(call.helpFile, out->helpFile);
  out->command = call.command;
  out->data = call.data;
  out->controlId = call.controlId;
  out->contextId = call.contextId;
  out->pairCount = static_cast<int>(call.pairs.size() / 2);
  return TRUE;
}

// Returns the number of pairs recorded, even when fewer are copied, or -1 for a bad index.
// Capacity counts pairs, so the buffer needs twice as many DWORDs: with 3 recorded and a capacity
// of 2, four DWORDs are written and 3 is returned. A null buffer just asks for the count.
LUMO_API int LumoGetHelpPairs(int index, DWORD* pairs, int capacity) {
  HelpState& state = State();
  std::lock_guard lock(state.mutex);
  if (index < 0 || static_cast<size_t>(index) >= state.calls.size()) return -1;
  const std::vector<DWORD>& list = state.calls[static_cast<size_t>(index)].pairs;
  const int count = static_cast<int>(list.size() / 2);
  if (pairs != nullptr && capacity > 0) {
    std::copy_n(list.data(), 2 * static_cast<size_t>(std::min(count, capacity)), pairs);
  }
  return count;
}

LUMO_API void LumoClearHelpCalls(void) { ResetHelp(); }
