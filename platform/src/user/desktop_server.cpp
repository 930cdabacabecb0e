// The service thread that answers other processes' requests for this process's top-level
// windows over a local socket in ROOT/desktop/.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "user/desktop.h"
#include "user/desktop_state.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// A client that neither sends its request nor takes its reply within this time is dropped,
// so one stuck peer cannot hold the service for the others.
constexpr int kClientIoMs = 1000;
// The longest a request may keep the service waiting for a window's thread.
constexpr DWORD kMaxServedWaitMs = 60000;
constexpr int kBacklog = 16;

void SetIoTimeouts(int fd) {
  timeval tv{};
  tv.tv_sec = kClientIoMs / 1000;
  tv.tv_usec = (kClientIoMs % 1000) * 1000;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

DesktopReply Refusal(DWORD error) {
  DesktopReply reply;
  reply.error = error;
  return reply;
}

// Hands the request to the window's thread and waits for it to be carried out.
DesktopReply CallOnOwnerThread(const DesktopRequest& request) {
  DesktopState& state = Desktop();
  auto call = std::make_shared<RemoteCall>();
  call->request = request;
  std::uint64_t id = 0;
  {
    std::lock_guard lock(state.mutex);
    id = state.nextCall++;
    state.calls[id] = call;
  }
  const auto hwnd = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(request.handle));
  DesktopReply reply;
  if (!PostMessageW(hwnd, kRemoteCallMessage, 0, static_cast<LPARAM>(id))) {
    reply = Refusal(ERROR_INVALID_WINDOW_HANDLE);
  } else {
    std::unique_lock lock(state.mutex);
    const DWORD wait = std::min(request.timeoutMs, kMaxServedWaitMs);
    if (state.callDone.wait_for(lock, std::chrono::milliseconds(wait), [&] { return call->done; }))
      reply = call->reply;
    else
      reply = Refusal(ERROR_TIMEOUT);
  }
  // A call that timed out is withdrawn: the window's thread finds nothing when it gets there.
  std::lock_guard lock(state.mutex);
  state.calls.erase(id);
  return reply;
}

void Answer(int fd) {
  SetIoTimeouts(fd);
  DesktopReply reply;
  ucred peer{};
  socklen_t length = sizeof peer;
  std::vector<std::uint8_t> bytes(kMaxDatagram);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
    // Only this user's processes are served, whatever reached the socket.
    reply = Refusal(ERROR_ACCESS_DENIED);
  } else {
    ssize_t n = -1;
    do {
      n = ::recv(fd, bytes.data(), bytes.size(), MSG_TRUNC);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return;
    auto request = static_cast<std::size_t>(n) <= bytes.size()
                       ? DecodeRequest(std::span(bytes.data(), static_cast<std::size_t>(n)))
                       : std::nullopt;
    reply = request ? Serve(*request) : Refusal(ERROR_INVALID_DATA);
  }
  const std::vector<std::uint8_t> out = EncodeReply(reply);
  ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
}

void ServeLoop(int listenFd, int stopFd) {
  for (;;) {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Answer(fd);
    ::close(fd);
  }
}

}  // namespace

DesktopReply Serve(const DesktopRequest& request) {
  // Only windows this process owns and publishes are served: a handle of another process,
  // a child or a window gone meanwhile is refused as a stale handle.
  if (TagOfHandle(request.handle) != ProcessTag()) return Refusal(ERROR_INVALID_WINDOW_HANDLE);
  DesktopState& state = Desktop();
  WindowRecord record;
  {
    std::lock_guard lock(state.mutex);
    const auto found = state.published.find(request.handle);
    if (found == state.published.end()) return Refusal(ERROR_INVALID_WINDOW_HANDLE);
    record = found->second;
  }
  DesktopReply reply;
  switch (request.op) {
    case DesktopOp::kIsWindow: reply.result = TRUE; break;
    case DesktopOp::kGetText:
      reply.text = record.title;
      reply.result = record.title.size();
      break;
    case DesktopOp::kGetClassName:
      reply.text = record.className;
      reply.result = record.className.size();
      break;
    case DesktopOp::kIsVisible: reply.result = record.visible ? TRUE : FALSE; break;
    case DesktopOp::kThreadProcess: reply.result = record.thread; break;
    case DesktopOp::kPostMessage: {
      // Nothing is copied for a posted message: one that carries pointers cannot be posted.
      if (CrossingOf(request.message) != Crossing::kPlain) return Refusal(ERROR_MESSAGE_SYNC_ONLY);
      const auto hwnd = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(request.handle));
      if (!PostMessageW(hwnd, request.message, request.wParam, static_cast<LPARAM>(request.lParam)))
        return Refusal(ERROR_INVALID_WINDOW_HANDLE);
      reply.result = TRUE;
      break;
    }
    case DesktopOp::kSendMessage:
      if (CrossingOf(request.message) == Crossing::kRefused) return Refusal(ERROR_INVALID_MESSAGE);
      reply = CallOnOwnerThread(request);
      break;
    case DesktopOp::kShowWindow:
    case DesktopOp::kSetForeground: reply = CallOnOwnerThread(request); break;
  }
  reply.pid = record.pid;
  reply.thread = record.thread;
  return reply;
}

bool StartServer(DesktopState& state, const std::filesystem::path& folder) {
  const SocketPath path(folder, SocketName(ProcessTag()));
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  auto fail = [&](const char* what) {
    std::fprintf(stderr, "lumo: cannot %s the desktop socket %s (errno %d): this process's windows stay unseen\n",
                 what, path.HostPath().c_str(), errno);
    if (fd >= 0) ::close(fd);
    return false;
  };
  if (!path.Valid() || fd < 0) return fail("make");
  // A socket of ours left by an interrupted run of this very process id and salt.
  ::unlink(path.HostPath().c_str());
  if (::bind(fd, path.Address(), path.Length()) != 0) return fail("bind");
  // The folder already keeps others out; the socket itself says the same.
  if (::chmod(path.HostPath().c_str(), 0600) != 0 || ::listen(fd, kBacklog) != 0) {
    ::unlink(path.HostPath().c_str());
    return fail("open");
  }
  int stop[2];
  if (::pipe2(stop, O_CLOEXEC) != 0) {
    ::unlink(path.HostPath().c_str());
    return fail("watch");
  }
  state.server.listenFd = fd;
  state.server.stopPipe[0] = stop[0];
  state.server.stopPipe[1] = stop[1];
  state.server.socketPath = path.HostPath();
  state.server.thread = std::thread(ServeLoop, fd, stop[0]);
  return true;
}

void StopServer(DesktopServer& server) {
  if (!server.thread.joinable()) return;
  const char stop = 1;
  while (::write(server.stopPipe[1], &stop, 1) < 0 && errno == EINTR) {
  }
  server.thread.join();
  ::close(server.listenFd);
  ::close(server.stopPipe[0]);
  ::close(server.stopPipe[1]);
  ::unlink(server.socketPath.c_str());
  server = DesktopServer{};
}

}  // namespace lumo::platform::detail
