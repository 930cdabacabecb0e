// ShellExecuteW/A: requests to open a file or an address are recorded, never run; a test can
// make the next one fail.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "internal/reset.h"
#include "internal/text.h"
#include "shell/shell_records.h"
#include "win32/kernel.h"
#include "win32/shell.h"
#include "win32/testing/shell.h"

namespace lumo::platform::detail {
namespace {

// What the real call answers for a launch that worked; any value above 32 means success.
constexpr INT_PTR kLaunched = 42;

// The entry points fill this by position, so the order of the fields must match their initialiser
// lists.
struct ShellExecuteCall {
  HWND owner = nullptr;
  std::u16string verb, file, parameters, directory;
  int show = 0;
  INT_PTR answer = 0;
};

struct ShellExecuteState {
  std::mutex mutex;
  std::vector<ShellExecuteCall> calls;
  // The answer for the next request that names a file; used once, then cleared.
  std::optional<int> failNext;
};

ShellExecuteState& State() {
  static ShellExecuteState state;
  return state;
}

// Also drops a pending failure, so one test's setting can't reach the next test's calls.
void ResetShellExecute() {
  ShellExecuteState& state = State();
  std::lock_guard lock(state.mutex);
  state.calls.clear();
  state.failNext.reset();
}
const ResetRegistrar kReset(ResetShellExecute);

// A null text is recorded as an empty one, so the two can't be told apart in the records.
std::u16string Text(LPCWSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

// ANSI texts go through the process code page, as the system converts them.
std::u16string Text(LPCSTR text) {
  if (text == nullptr) return {};
  // With a length of -1 the count includes the NUL: "abc" gives 4, and pop_back below brings the
  // string to 3.
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // A text that can't be converted becomes empty; for the file name, Execute then answers
  // SE_ERR_FNF.
  if (length <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(length), u'\0');
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length) != length) return {};
  wide.pop_back();
  return wide;
}

// Picks the answer and records the request under one lock, so that two threads can't both take the
// same pending failure.
HINSTANCE Execute(ShellExecuteCall call) {
  ShellExecuteState& state = State();
  std::lock_guard lock(state.mutex);
  // Tested first, so a request without a file leaves the pending failure for a later one.
  if (call.file.empty()) {
    call.answer = SE_ERR_FNF;
  } else if (state.failNext) {
    call.answer = *state.failNext;
    state.failNext.reset();
  } else {
    call.answer = kLaunched;
  }
  const INT_PTR answer = call.answer;
  state.calls.push_back(std::move(call));
  return reinterpret_cast<HINSTANCE>(answer);
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

// Running out of memory is answered with SE_ERR_OOM and leaves no record; the exception must not
// reach the caller.
LUMO_API HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                                        LPCWSTR lpDirectory, INT nShowCmd) {
  try {
    return Execute({hwnd, Text(lpOperation), Text(lpFile), Text(lpParameters), Text(lpDirectory), nShowCmd, 0});
  } catch (const std::bad_alloc&) {
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_OOM));
  }
}

LUMO_API HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                                        LPCSTR lpDirectory, INT nShowCmd) {
  try {
    // The narrow pointers select the Text overload that converts from the ANSI code page, so both
    // entry points record UTF-16.
    return Execute({hwnd, Text(lpOperation), Text(lpFile), Text(lpParameters), Text(lpDirectory), nShowCmd, 0});
  } catch (const std::bad_alloc&) {
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_OOM));
  }
}

LUMO_API void LumoShellExecuteFailNext(int code) {
  ShellExecuteState& state = State();
  std::lock_guard lock(state.mutex);
  // Values above 32 would read as success, so they cancel a pending failure instead. A code of 5
  // makes the next request that names a file answer 5; a second call before that replaces the
  // first code.
  if (code > 32) {
    state.failNext.reset();
  } else {
    state.failNext = code;
  }
}

LUMO_API int LumoShellExecuteCount(void) {
  ShellExecuteState& state = State();
  std::lock_guard lock(state.mutex);
  return static_cast<int>(state.calls.size());
}

// Failed requests are recorded too, with their answer. Indexes start at 0 with the oldest request,
// and out is left untouched when the result is FALSE.
LUMO_API BOOL LumoGetShellExecute(int index, LumoShellExecuteCall* out) {
  ShellExecuteState& state = State();
  std::lock_guard lock(state.mutex);
  if (out == nullptr || index < 0 || static_cast<std::size_t>(index) >= state.calls.size()) return FALSE;
  const ShellExecuteCall& call = state.calls[static_cast<std::size_t>(index)];
  *out = LumoShellExecuteCall{};
  out->owner = call.owner;
  CopyCut(call.verb, out->verb);
  CopyCut(call.file, out->file);
  CopyCut(call.parameters, out->parameters);
  CopyCut(call.directory, out->directory);
  out->showCommand = call.show;
  out->answer = call.answer;
  return TRUE;
}

LUMO_API void LumoClearShellExecutes(void) { ResetShellExecute(); }
