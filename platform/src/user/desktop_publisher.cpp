// Publishing this process's top-level windows under ROOT/desktop/, and carrying out the calls
// of other processes on the threads that own the windows.
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "internal/reset.h"
#include "internal/text.h"
#include "user/desktop.h"
#include "user/desktop_state.h"
#include "user/window_table.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// How long a call from another process may wait for the window's thread unless told.
constexpr DWORD kDefaultTimeoutMs = 5000;
// Together with the 22 process id bits these fill bits 0 to 30 of a tag, so bit 31 of a tag, and
// with it bit 63 of a handle, stays clear.
constexpr std::uint32_t kSaltBits = 9;

// Wall-clock time, so that stamps made by different processes can be compared with each other.
std::uint64_t NowStamp() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
}

// With no handle, all unfinished calls fail; with one, just those for that window. The caller must
// hold the state's lock. Setting done both releases the waiting service thread and tells
// RunRemoteCall to leave the call alone; a call already done keeps its reply.
void FailCalls(DesktopState& state, std::optional<std::uint64_t> handle) {
  for (auto& [id, call] : state.calls) {
    if (call->done || (handle && call->request.handle != *handle)) continue;
    call->reply = DesktopReply{};
    call->reply.error = ERROR_INVALID_WINDOW_HANDLE;
    call->done = true;
  }
  state.callDone.notify_all();
}

// Forgets every published window: their records and the socket go, waiting calls fail.
void WithdrawAll() {
  DesktopState& state = Desktop();
  DesktopServer server;
  std::optional<std::filesystem::path> folder;
  std::map<std::uint64_t, WindowRecord> published;
  {
    std::lock_guard lock(state.mutex);
    FailCalls(state, std::nullopt);
    server = std::move(state.server);
    // Moving the server empties its thread but merely copies the descriptor numbers, so the state
    // gets a fresh one and no longer names descriptors that StopServer closes.
    state.server = DesktopServer{};
    state.serving = false;
    folder = std::move(state.folder);
    // A moved-from optional still counts as holding a value. Without the reset, PublishWindow
    // would take the folder as set and never start a server again.
    state.folder.reset();
    published.swap(state.published);
    state.timeoutMs = kDefaultTimeoutMs;
  }
  // The lock must be free here: StopServer joins the service thread, which takes the same lock to
  // finish its current request. Failing the calls first wakes that thread if it is waiting for a
  // window.
  StopServer(server);
  if (folder)
    for (const auto& [handle, record] : published) RemoveRecord(*folder, handle);
}
const ResetRegistrar kReset(WithdrawAll);

void WithdrawAtExit() { WithdrawAll(); }

// The exit handler must run before the message queues it may post to are gone: touching
// them first makes them outlive it.
void ArrangeExit() {
  static const bool arranged = [] {
    MSG ignored;
    // PM_NOREMOVE leaves a message that is already waiting in the queue for the program's own
    // loop.
    PeekMessageW(&ignored, nullptr, 0, 0, PM_NOREMOVE);
    std::atexit(WithdrawAtExit);
    return true;
  }();
  (void)arranged;
}

// Runs the request through the ordinary window functions. The window is checked again because it
// may have gone between the service thread's look at the published records and this point.
DesktopReply Carry(const DesktopRequest& request) {
  DesktopReply reply;
  const auto hwnd = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(request.handle));
  if (!IsWindow(hwnd)) {
    reply.error = ERROR_INVALID_WINDOW_HANDLE;
    return reply;
  }
  switch (request.op) {
    case DesktopOp::kShowWindow: reply.result = static_cast<std::uint64_t>(ShowWindow(hwnd, request.command)); break;
    case DesktopOp::kSetForeground: reply.result = static_cast<std::uint64_t>(SetForegroundWindow(hwnd)); break;
    case DesktopOp::kSendMessage:
      switch (CrossingOf(request.message)) {
        case Crossing::kPlain:
          reply.result = static_cast<std::uint64_t>(SendMessageW(hwnd, request.message, request.wParam,
                                                                 static_cast<LPARAM>(request.lParam)));
          break;
        case Crossing::kTextIn:
          // The pointer is into the request, which outlives this synchronous send.
          reply.result = static_cast<std::uint64_t>(
              SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(request.text.c_str())));
          break;
        case Crossing::kTextOut: {
          // For WM_GETTEXT wParam counts the terminator too, hence the one unit above the longest
          // carried text. If a caller gives room for 10 and the procedure answers 25, 9 units are
          // kept. Zero room leaves an empty reply and keeps room - 1 from wrapping around.
          const std::size_t room = std::min<std::uint64_t>(request.wParam, kMaxCarriedText + 1);
          if (room == 0) break;
          std::vector<WCHAR> buffer(room, 0);
          const LRESULT count = SendMessageW(hwnd, WM_GETTEXT, room, reinterpret_cast<LPARAM>(buffer.data()));
          // A procedure that claims more than the room it was given is not believed.
          const std::size_t kept = std::min<std::size_t>(count > 0 ? static_cast<std::size_t>(count) : 0, room - 1);
          reply.text.assign(buffer.data(), kept);
          reply.result = kept;
          break;
        }
        case Crossing::kRefused: reply.error = ERROR_INVALID_MESSAGE; break;
      }
      break;
    // The other operations end here because Serve answers them itself, from the published record
    // or by posting.
    default: reply.error = ERROR_INVALID_PARAMETER; break;
  }
  return reply;
}

}  // namespace

DesktopState& Desktop() {
  static DesktopState* state = [] {
    auto* made = new DesktopState;
    made->timeoutMs = kDefaultTimeoutMs;
    return made;
  }();
  return *state;
}

// Computed once, since handles and the socket's name must agree on it for the whole run. Process
// id 1234 (0x4D2) with salt 5 gives 0x4D2 | 5 << 22 = 0x014004D2, and masking with kTagPidMask
// gives 1234 back. If random bytes cannot be had, the low bits of the clock serve as salt.
std::uint32_t ProcessTag() {
  static const std::uint32_t tag = [] {
    std::uint32_t salt = 0;
    if (::getrandom(&salt, sizeof salt, 0) != static_cast<ssize_t>(sizeof salt)) salt = static_cast<std::uint32_t>(NowStamp());
    return (static_cast<std::uint32_t>(::getpid()) & kTagPidMask) | ((salt & ((1u << kSaltBits) - 1)) << 22);
  }();
  return tag;
}

// Judges the handle's form alone, not whether its process still runs. A value with nothing in the
// upper half, such as HWND_BROADCAST (0xFFFF), has tag 0 and is not foreign; both 16-bit parts of
// the lower half must be nonzero as well.
bool IsForeignHandle(HWND hwnd) {
  const auto value = static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(hwnd));
  const std::uint32_t tag = TagOfHandle(value);
  // Bit 63 never occurs, so the negative special values (HWND_MESSAGE ...) are no handles.
  return tag != 0 && tag != ProcessTag() && (tag >> 31) == 0 && (value & 0xFFFF) != 0 && ((value >> 16) & 0xFFFF) != 0;
}

void PublishWindow(HWND hwnd) {
  auto window = PeekWindow(hwnd);
  if (!window || window->parent != nullptr || window->messageOnly || window->destroying) return;
  WindowRecord record;
  record.handle = static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(hwnd));
  record.pid = static_cast<std::uint32_t>(::getpid());
  record.thread = window->thread;
  record.visible = (window->style & WS_VISIBLE) != 0;
  record.className = window->cls->name;
  record.title = window->text.substr(0, kMaxRecordTitle);
  DesktopState& state = Desktop();
  ArrangeExit();
  std::lock_guard lock(state.mutex);
  const auto known = state.published.find(record.handle);
  // The first stamp is kept, so a new title or visibility does not move the window in the order.
  // It must be set before the comparison below, which covers the stamp too and would otherwise
  // find a difference each time.
  record.stamp = known != state.published.end() ? known->second.stamp : NowStamp();
  if (known != state.published.end() && known->second == record) return;
  // The folder is stored only once the server runs, so after a failure the next call tries again.
  // A request that arrives early waits in Serve for the lock held here, and then finds the window
  // entered.
  if (!state.folder) {
    auto folder = DesktopFolder(true);
    // Without a private folder or a socket nobody could reach the window: it stays unseen.
    if (!folder || !StartServer(state, *folder)) return;
    state.folder = std::move(folder);
    state.serving = true;
  }
  state.published[record.handle] = record;
  if (!WriteRecord(*state.folder, record))
    std::fprintf(stderr, "lumo: the record of window \"%s\" cannot be written in %s\n",
                 ToUtf8(record.title).c_str(), state.folder->c_str());
}

void UnpublishWindow(HWND hwnd) {
  const auto handle = static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(hwnd));
  DesktopState& state = Desktop();
  std::lock_guard lock(state.mutex);
  // Callers waiting on this window learn at once that it is gone instead of running into their
  // timeout.
  FailCalls(state, handle);
  if (state.published.erase(handle) != 0 && state.folder) RemoveRecord(*state.folder, handle);
}

// The message's lParam is the call's number in the state's table, not a pointer, so a stale or
// forged value can at worst fail the lookup.
void RunRemoteCall(const MSG& msg) {
  DesktopState& state = Desktop();
  std::shared_ptr<RemoteCall> call;
  {
    std::lock_guard lock(state.mutex);
    const auto found = state.calls.find(static_cast<std::uint64_t>(msg.lParam));
    // A made-up message that names no waiting call, or another window's, does nothing.
    if (found == state.calls.end() || found->second->done ||
        found->second->request.handle != static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(msg.hwnd)))
      return;
    // The shared pointer keeps the call alive if the service thread times out and erases it from
    // the table while it is being carried out.
    call = found->second;
  }
  // Done without the lock: a window procedure may take long, and PublishWindow and UnpublishWindow
  // need the same mutex, which a thread cannot take twice.
  DesktopReply reply = Carry(call->request);
  {
    std::lock_guard lock(state.mutex);
    // FailCalls may have finished the call in the meantime; the first answer stands and this one
    // is dropped.
    if (!call->done) {
      call->reply = std::move(reply);
      call->done = true;
    }
  }
  state.callDone.notify_all();
}

}  // namespace lumo::platform::detail
