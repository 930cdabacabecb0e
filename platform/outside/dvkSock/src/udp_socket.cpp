// UDP datagram sockets with time-outs, broadcast and an interrupt for receiver loops.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>

#include "address.h"

namespace lumo::pmc::detail {
namespace {

class UdpSocket final : public IPmcSocket {
 public:
  UdpSocket(int fd, int wake_fd) : fd_(fd), wake_fd_(wake_fd) {}

  void release() override { delete this; }

  NPmcResult::ECode send_to(const std::uint8_t* data, std::uint32_t length, const IPmcSendAddress* to) override {
    if (to == nullptr || (data == nullptr && length != 0)) return NPmcResult::eBadArgument;
    const sockaddr_in& address = static_cast<const SendAddress*>(to)->sockaddr();
    ssize_t sent;
    do {
      sent = ::sendto(fd_, data, length, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) return NPmcResult::eSocketError;
    return static_cast<std::uint32_t>(sent) == length ? NPmcResult::eSuccess : NPmcResult::eSocketError;
  }

  NPmcResult::ECode receive_from(std::uint8_t* buffer, std::uint32_t size, std::int32_t timeout_ms,
                                 std::uint32_t* length, IPmcTransportAddress** sender) override {
    if (buffer == nullptr || size == 0 || length == nullptr) return NPmcResult::eBadArgument;
    *length = 0;
    if (sender != nullptr) *sender = nullptr;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left < 0) left = 0;
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
      int ready = ::poll(fds, 2, static_cast<int>(left));
      if (ready < 0) {
        if (errno == EINTR) continue;
        return NPmcResult::eSocketError;
      }
      if (fds[1].revents != 0) return NPmcResult::eTimeout;
      if (ready == 0) return NPmcResult::eTimeout;
      sockaddr_in from{};
      socklen_t from_size = sizeof from;
      ssize_t got = ::recvfrom(fd_, buffer, size, MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                               &from_size);
      if (got < 0) {
        // ICMP port-unreachable from an earlier send shows up here; it is no answer.
        if (errno == EINTR || errno == EAGAIN || errno == ECONNREFUSED) continue;
        return NPmcResult::eSocketError;
      }
      if (static_cast<std::size_t>(got) > size) continue;  // cut by the buffer: drop it whole
      *length = static_cast<std::uint32_t>(got);
      if (sender != nullptr) {
        *sender = new (std::nothrow) IpAddress(from);
        if (*sender == nullptr) return NPmcResult::eOutOfMemory;
      }
      return NPmcResult::eSuccess;
    }
  }

  NPmcResult::ECode local_address(IPmcTransportAddress** holder) override {
    if (holder == nullptr) return NPmcResult::eBadArgument;
    *holder = nullptr;
    sockaddr_in local{};
    socklen_t local_size = sizeof local;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &local_size) != 0) return NPmcResult::eSocketError;
    *holder = new (std::nothrow) IpAddress(local);
    return *holder != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory;
  }

  NPmcResult::ECode set_broadcast(std::int32_t on) override {
    int value = on != 0 ? 1 : 0;
    if (::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) != 0) return NPmcResult::eSocketError;
    return NPmcResult::eSuccess;
  }

  void interrupt() override {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wake_fd_, &one, sizeof one);
  }

 private:
  ~UdpSocket() {
    ::close(fd_);
    ::close(wake_fd_);
  }

  int fd_;
  int wake_fd_;
};

NPmcResult::ECode Open(NPmcSock::ESocketKind kind, bool bind_port, std::uint16_t port, IPmcSocket** out) {
  if (out == nullptr) return NPmcResult::eBadArgument;
  *out = nullptr;
  if (kind == NPmcSock::eIpxSocket) return NPmcResult::eNotSupported;
  if (kind != NPmcSock::eUdpSocket) return NPmcResult::eBadArgument;
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return NPmcResult::eSocketError;
  if (bind_port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
      ::close(fd);
      return NPmcResult::eSocketError;
    }
  }
  int wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0) {
    ::close(fd);
    return NPmcResult::eSocketError;
  }
  *out = new (std::nothrow) UdpSocket(fd, wake_fd);
  if (*out == nullptr) {
    ::close(fd);
    ::close(wake_fd);
    return NPmcResult::eOutOfMemory;
  }
  return NPmcResult::eSuccess;
}

}  // namespace
}  // namespace lumo::pmc::detail

extern "C" NPmcResult::ECode pmc_sock_open(NPmcSock::ESocketKind kind, IPmcSocket** socket) {
  return lumo::pmc::detail::Open(kind, false, 0, socket);
}

extern "C" NPmcResult::ECode pmc_sock_open_bound(NPmcSock::ESocketKind kind, std::uint16_t local_port,
                                                 IPmcSocket** socket) {
  return lumo::pmc::detail::Open(kind, true, local_port, socket);
}
