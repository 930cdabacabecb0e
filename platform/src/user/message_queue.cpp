// Posted messages: one queue per thread, WM_QUIT, timers on the platform clock, and the
// translation of keys into characters.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "internal/reset.h"
#include "system/system_state.h"
#include "user/desktop.h"
#include "user/painting.h"
#include "user/window_table.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// Keeps posted messages, a pending quit and timers per thread, and hands them out one at a time.
// Posting functions add to a thread's queue and wake the waiting threads; PeekMessageW and
// GetMessageW both go through Take, which picks the next message and makes up WM_QUIT, WM_PAINT
// and WM_TIMER on the spot. A message loop then passes the result to TranslateMessage, which may
// post a character, and to DispatchMessageW, which calls a timer procedure or the window. One
// mutex guards all queues and timers, and it is released before a timer procedure or window
// procedure is called.
struct ThreadQueue {
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  // A GetTickCount value, which wraps; compare it through IsDue or a signed difference, not with a
  // plain <.
  DWORD due = 0;
  // The thread whose loop receives the WM_TIMER: the window's own thread, or the caller of
  // SetTimer when there is no window.
  DWORD thread = 0;
};

struct QueueState {
  std::mutex mutex;
  // Shared by the waiting threads of all queues, so a wake-up says that something was posted, not
  // for whom.
  std::condition_variable posted;
  std::map<DWORD, ThreadQueue> queues;
  std::vector<Timer> timers;
  // Starts at 1 because SetTimer returns 0 for failure.
  UINT_PTR nextTimerId = 1;
};

// A function-local static is built on first use, so other static initializers can reach it
// whatever their order.
QueueState& Queues() {
  static QueueState state;
  return state;
}

// Empties the contents but leaves the mutex and condition variable in place. Pending quits go too,
// since they live in the queues.
void ResetQueues() {
  QueueState& state = Queues();
  std::lock_guard lock(state.mutex);
  state.queues.clear();
  state.timers.clear();
  state.nextTimerId = 1;
}
const ResetRegistrar kReset(ResetQueues);

// A special filter value: messages posted to the thread itself, not to any window.
const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

struct Filter {
  HWND hwnd;
  UINT min;
  UINT max;

  // A range of 0 to 0 lets every message number through; otherwise both ends are inclusive. A
  // window filter also accepts messages for that window's children.
  bool Matches(const MSG& msg) const {
    if (min != 0 || max != 0) {
      if (msg.message < min || msg.message > max) return false;
    }
    if (hwnd == nullptr) return true;
    if (hwnd == kThreadOnly) return msg.hwnd == nullptr;
    return msg.hwnd == hwnd || IsChild(hwnd, msg.hwnd);
  }
};

// The signed difference survives the wrap of the tick count: with due 0xFFFFFFF0 and now 0x10 it
// is 32, so the timer is due, though a plain comparison would say it is not. It holds while the
// two lie less than 2^31 ms apart.
bool IsDue(DWORD due, DWORD now) { return static_cast<std::int32_t>(now - due) >= 0; }

// GetMessageW calls this with the queue mutex held, so the order is queue mutex first, then system
// mutex. Taking them the other way round elsewhere could deadlock.
bool ClockIsFixed() {
  SystemState& system = System();
  std::lock_guard lock(system.mutex);
  return system.fixedUnixMillis.has_value();
}

// Takes (or only looks at) the next message the filter lets through, in the system's order:
// posted messages, then WM_QUIT, then due timers (the earliest first). Called with the lock.
bool Take(QueueState& state, DWORD thread, const Filter& filter, bool remove, MSG& out) {
  // Creates an empty queue the first time a thread asks.
  ThreadQueue& queue = state.queues[thread];
  const DWORD now = GetTickCount();
  for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
    if (!filter.Matches(*it)) continue;
    out = *it;
    // Erasing invalidates the iterator, which is why the function returns at once instead of going
    // on with the loop.
    if (remove) queue.posted.erase(it);
    return true;
  }
  // The quit is a flag rather than a queue entry, and the filter is not applied to it. It waits
  // behind the posted messages that match, and a second PostQuitMessage before it is taken just
  // replaces the exit code.
  if (queue.quit) {
    out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, now, {0, 0}};
    if (remove) queue.quit = false;
    return true;
  }
  // A window with something to paint comes after what is posted and before timers; its
  // WM_PAINT stays until the window paints.
  const HWND paint = NextWindowToPaint(thread, [&](HWND hwnd) {
    // A trial WM_PAINT puts the paint request through the same window and range tests as a posted
    // message.
    return filter.Matches(MSG{hwnd, WM_PAINT, 0, 0, now, {0, 0}});
  });
  if (paint != nullptr) {
    out = MSG{paint, WM_PAINT, 0, 0, now, {0, 0}};
    return true;
  }
  // Points into the timer vector, which stays valid because the lock is held and nothing is added
  // here. With elapse 100 and due 1000, a timer removed at tick 1350 is next due at 1450; the
  // missed periods are not made up.
  Timer* next = nullptr;
  for (Timer& timer : state.timers) {
    if (timer.thread != thread || !IsDue(timer.due, now)) continue;
    const MSG msg{timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), now, {0, 0}};
    if (!filter.Matches(msg)) continue;
    // The strict comparison leaves a tie to the timer that stands first in the vector.
    if (next == nullptr || static_cast<std::int32_t>(timer.due - next->due) < 0) next = &timer;
  }
  if (next == nullptr) return false;
  out = MSG{next->hwnd, WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->proc), now, {0, 0}};
  // A timer fires once however long it went unserved, then counts its period afresh.
  if (remove) next->due = now + next->elapse;
  return true;
}

// Milliseconds until the thread's earliest timer, if it has one.
std::optional<DWORD> UntilNextTimer(const QueueState& state, DWORD thread) {
  std::optional<DWORD> wait;
  const DWORD now = GetTickCount();
  for (const Timer& timer : state.timers) {
    if (timer.thread != thread) continue;
    // The due test comes first because the subtraction is unsigned: for a timer 5 ms overdue it
    // would give a huge wait instead of 0.
    const DWORD left = IsDue(timer.due, now) ? 0 : timer.due - now;
    if (!wait || left < *wait) wait = left;
  }
  return wait;
}

// Null and kThreadOnly name no window, so they pass without a lookup.
bool CheckFilterWindow(HWND hwnd) {
  return hwnd == nullptr || hwnd == kThreadOnly || FindWindowByHandle(hwnd) != nullptr;
}

bool Post(DWORD thread, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  QueueState& state = Queues();
  {
    std::lock_guard lock(state.mutex);
    state.queues[thread].posted.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}});
  }
  // One condition variable serves all threads, so notify_one could wake a thread the message is
  // not for and leave the right one asleep.
  state.posted.notify_all();
  return true;
}

// The character a key types with the current shift state, or 0.
WCHAR CharacterOf(UINT key) {
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (key >= 'A' && key <= 'Z') {
    // Control with a letter gives 1 to 26 whatever Shift says: 'C' is 67 - 65 + 1 = 3.
    if (control) return static_cast<WCHAR>(key - 'A' + 1);
    return static_cast<WCHAR>(shift ? key : key - 'A' + 'a');
  }
  if (control) return 0;
  if (key >= '0' && key <= '9') return static_cast<WCHAR>(key);
  switch (key) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 0x08;
    case VK_TAB: return u'\t';
    default: return 0;
  }
}

}  // namespace

// Clears the window's timers and its posted messages from the queues of all threads, so Take has
// nothing stored left to deliver for that handle.
void ForgetWindowMessages(HWND hwnd) {
  QueueState& state = Queues();
  std::lock_guard lock(state.mutex);
  std::erase_if(state.timers, [&](const Timer& timer) { return timer.hwnd == hwnd; });
  for (auto& [thread, queue] : state.queues)
    std::erase_if(queue.posted, [&](const MSG& msg) { return msg.hwnd == hwnd; });
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd == nullptr) return Post(GetCurrentThreadId(), nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
  if (IsForeignHandle(hWnd)) return RemotePostMessage(hWnd, Msg, wParam, lParam);
  auto window = FindWindowByHandle(hWnd);
  if (!window) return FALSE;
  // The message goes to the thread that owns the window, which need not be the caller.
  return Post(window->thread, hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
}

LUMO_API BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return Post(idThread, nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
}

LUMO_API void WINAPI PostQuitMessage(int nExitCode) {
  QueueState& state = Queues();
  {
    std::lock_guard lock(state.mutex);
    ThreadQueue& queue = state.queues[GetCurrentThreadId()];
    queue.quit = true;
    queue.quitCode = nExitCode;
  }
  state.posted.notify_all();
}

// Answers at once, with FALSE when nothing matches. Without PM_REMOVE the message, quit or timer
// stays as it was and the next call can find it again.
LUMO_API BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (lpMsg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!CheckFilterWindow(hWnd)) return FALSE;
  QueueState& state = Queues();
  std::lock_guard lock(state.mutex);
  return Take(state, GetCurrentThreadId(), Filter{hWnd, wMsgFilterMin, wMsgFilterMax}, (wRemoveMsg & PM_REMOVE) != 0,
              *lpMsg)
             ? TRUE
             : FALSE;
}

// The result has three values: -1 for bad arguments, 0 for WM_QUIT and 1 for anything else. As -1
// counts as true, a loop that tests only for nonzero goes on after an error.
LUMO_API BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (lpMsg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!CheckFilterWindow(hWnd)) return -1;
  const Filter filter{hWnd, wMsgFilterMin, wMsgFilterMax};
  const DWORD thread = GetCurrentThreadId();
  QueueState& state = Queues();
  // The lock is held from a failed Take until the wait releases it, so a post cannot slip in
  // between unnoticed. Each wake-up runs Take again, which makes spurious ones harmless.
  std::unique_lock lock(state.mutex);
  for (;;) {
    if (Take(state, thread, filter, true, *lpMsg)) return lpMsg->message == WM_QUIT ? FALSE : TRUE;
    const std::optional<DWORD> wait = UntilNextTimer(state, thread);
    if (!wait) {
      state.posted.wait(lock);
    } else if (ClockIsFixed()) {
      // Nothing else can happen before the timer on a fixed clock: move the clock to it.
      lock.unlock();
      Sleep(std::max<DWORD>(*wait, 1));
      lock.lock();
    } else {
      // The minimum of 1 ms keeps the loop from spinning when a timer is due but the filter holds
      // it back, since the wait is then 0.
      state.posted.wait_for(lock, std::chrono::milliseconds(std::max<DWORD>(*wait, 1)));
    }
  }
}

LUMO_API LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  if (lpMsg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (lpMsg->message == kRemoteCallMessage) {
    RunRemoteCall(*lpMsg);
    return 0;
  }
  if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
    // Only the procedure of a live timer is called: a posted WM_TIMER with a made-up address
    // must not become a call to it.
    TIMERPROC proc = nullptr;
    {
      QueueState& state = Queues();
      // The lock covers just the search. The mutex is not recursive, and a timer procedure may
      // itself call SetTimer or KillTimer.
      std::lock_guard lock(state.mutex);
      for (const Timer& timer : state.timers)
        if (timer.hwnd == lpMsg->hwnd && timer.id == lpMsg->wParam &&
            reinterpret_cast<LPARAM>(timer.proc) == lpMsg->lParam)
          proc = timer.proc;
    }
    if (proc != nullptr) {
      proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
      return 0;
    }
  }
  // A WM_TIMER whose procedure no longer matches a timer, for instance after KillTimer, also
  // arrives here and goes to its window as a plain message.
  if (lpMsg->hwnd == nullptr) return 0;
  return SendMessageW(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// Returns TRUE for every key-down message, even one that types nothing. The character is posted,
// so the loop meets it as a separate message later.
LUMO_API BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  const WCHAR character = CharacterOf(static_cast<UINT>(lpMsg->wParam));
  if (character != 0)
    PostMessageW(lpMsg->hwnd, lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, character, lpMsg->lParam);
  return TRUE;
}

LUMO_API UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  DWORD thread = GetCurrentThreadId();
  if (hWnd != nullptr) {
    auto window = FindWindowByHandle(hWnd);
    if (!window) return 0;
    thread = window->thread;
  }
  // An elapse of 0 is raised to the minimum, so a timer cannot be due the moment it is set.
  uElapse = std::clamp<UINT>(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  QueueState& state = Queues();
  std::lock_guard lock(state.mutex);
  const DWORD due = GetTickCount() + uElapse;
  if (hWnd != nullptr) {
    for (Timer& timer : state.timers) {
      // Window and id together identify a timer; setting it again replaces it in place and
      // restarts its period.
      if (timer.hwnd == hWnd && timer.id == nIDEvent) {
        timer = Timer{hWnd, nIDEvent, uElapse, lpTimerFunc, due, thread};
        return nIDEvent;
      }
    }
  } else {
    // Without a window the caller's id is ignored and each call makes a new timer, so KillTimer
    // needs the returned id.
    nIDEvent = state.nextTimerId++;
  }
  state.timers.push_back(Timer{hWnd, nIDEvent, uElapse, lpTimerFunc, due, thread});
  // Id 0 is accepted for a window, but 0 would read as failure, so 1 is returned. The timer itself
  // is stored under 0.
  return hWnd != nullptr && nIDEvent == 0 ? 1 : nIDEvent;
}

LUMO_API BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  QueueState& state = Queues();
  std::lock_guard lock(state.mutex);
  const auto removed =
      std::erase_if(state.timers, [&](const Timer& timer) { return timer.hwnd == hWnd && timer.id == uIDEvent; });
  if (removed == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A WM_TIMER already taken out of the queue is not recalled; none is queued ahead of time.
  return TRUE;
}
