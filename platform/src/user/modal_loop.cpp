// The modal loop and the operator it hands control to.
#include "user/modal_loop.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "internal/reset.h"
#include "internal/text.h"
#include "win32/kernel.h"
#include "win32/testing/desktop.h"
#include "win32/testing/user.h"

namespace lumo::platform::detail {
namespace {

// An operator that keeps acting without ending the window is given up on after this many
// turns, so a modal loop never runs forever.
constexpr int kMaxOperatorTurns = 100000;
// A window that waits for another process looks at its queue this often.
constexpr DWORD kWaitPollMs = 20;
constexpr DWORD kDefaultWaitLimitMs = 120000;

struct OperatorState {
  std::mutex mutex;
  LumoOperatorFn fn = nullptr;
  void* context = nullptr;
  DWORD waitLimitMs = kDefaultWaitLimitMs;
};

OperatorState& Operator() {
  static OperatorState state;
  return state;
}

void ResetOperator() {
  OperatorState& state = Operator();
  std::lock_guard lock(state.mutex);
  state.fn = nullptr;
  state.context = nullptr;
  state.waitLimitMs = kDefaultWaitLimitMs;
}
const ResetRegistrar kReset(ResetOperator);

// Dispatches what is queued; answers whether anything was.
bool Pump(HWND window, const std::function<bool()>& done) {
  bool any = false;
  MSG msg;
  while (!done() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    any = true;
    if (msg.message == WM_QUIT) {
      // The quit belongs to the loop outside: end this window and pass it on.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (IsWindow(window) && IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return any;
}

std::string Title(HWND window) {
  WCHAR text[128] = {};
  GetWindowTextW(window, text, 128);
  return ToUtf8(text);
}

void Abandon(HWND window, ModalKind kind, const char* why, const std::function<bool()>& done,
             const std::function<void()>& cancel) {
  // A message box keeps the answer it always gave unattended: its default button.
  const bool box = kind == ModalKind::kMessageBox;
  std::fprintf(stderr, "lumo: %s for the modal %s \"%s\": it ends as %s would\n", why, box ? "message box" : "dialog",
               Title(window).c_str(), box ? "Enter" : "Escape");
  const HWND focus = GetFocus();
  const HWND target = focus != nullptr && (focus == window || IsChild(window, focus)) ? focus : window;
  const WPARAM key = box ? VK_RETURN : VK_ESCAPE;
  PostMessageW(target, WM_KEYDOWN, key, 1);
  PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  Pump(window, done);
  if (!done() && IsWindow(window)) cancel();
}

// The operator said another process ends the window: its queue is served (the other
// process's calls arrive there) until it ends or the limit passes, then it ends as its close
// box would.
void WaitForAnotherProcess(HWND window, ModalKind kind, const std::function<bool()>& done,
                           const std::function<void()>& cancel) {
  DWORD limit = 0;
  {
    OperatorState& state = Operator();
    std::lock_guard lock(state.mutex);
    limit = state.waitLimitMs;
  }
  const DWORD start = GetTickCount();
  while (!done() && IsWindow(window)) {
    if (Pump(window, done)) continue;
    if (done() || !IsWindow(window)) return;
    if (GetTickCount() - start >= limit) {
      std::fprintf(stderr, "lumo: no other process ended the modal %s \"%s\" within %lu ms: it ends as Cancel would\n",
                   kind == ModalKind::kMessageBox ? "message box" : "dialog", Title(window).c_str(),
                   static_cast<unsigned long>(limit));
      PostMessageW(window, WM_CLOSE, 0, 0);
      Pump(window, done);
      if (!done() && IsWindow(window)) cancel();
      return;
    }
    Sleep(kWaitPollMs);
  }
}

}  // namespace

void RunModalLoop(HWND window, ModalKind kind, const std::function<bool()>& done,
                  const std::function<void()>& cancel) {
  int turns = 0;
  while (!done() && IsWindow(window)) {
    if (Pump(window, done)) continue;
    if (done() || !IsWindow(window)) break;
    LumoOperatorFn fn = nullptr;
    void* context = nullptr;
    {
      OperatorState& state = Operator();
      std::lock_guard lock(state.mutex);
      fn = state.fn;
      context = state.context;
    }
    if (fn == nullptr) {
      Abandon(window, kind, "no operator", done, cancel);
      break;
    }
    if (++turns > kMaxOperatorTurns) {
      Abandon(window, kind, "the operator did not finish", done, cancel);
      break;
    }
    const BOOL answer = fn(window, context);
    if (answer == LUMO_OPERATOR_WAIT) {
      WaitForAnotherProcess(window, kind, done, cancel);
      break;
    }
    if (!answer) {
      // The operator may have queued its last input before leaving the window.
      Pump(window, done);
      if (!done() && IsWindow(window)) Abandon(window, kind, "the operator left", done, cancel);
      break;
    }
  }
}

}  // namespace lumo::platform::detail

LUMO_API void LumoSetOperator(LumoOperatorFn fn, void* context) {
  auto& state = lumo::platform::detail::Operator();
  std::lock_guard lock(state.mutex);
  state.fn = fn;
  state.context = context;
}

LUMO_API void LumoSetModalWaitLimit(DWORD milliseconds) {
  auto& state = lumo::platform::detail::Operator();
  std::lock_guard lock(state.mutex);
  state.waitLimitMs = milliseconds;
}
