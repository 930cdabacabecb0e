// Requests for a window of another process and their replies, as they travel over the
// owning process's local socket, and which messages may cross.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "win32/base.h"

namespace lumo::platform::detail {

#ifndef ERROR_INVALID_MESSAGE
#define ERROR_INVALID_MESSAGE 1002L
#endif
#ifndef ERROR_MESSAGE_SYNC_ONLY
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#endif

enum class DesktopOp : std::uint16_t {
  kIsWindow = 1,
  kShowWindow = 2,
  kSetForeground = 3,
  kPostMessage = 4,
  kSendMessage = 5,
  kGetText = 6,
  kGetClassName = 7,
  kIsVisible = 8,
  kThreadProcess = 9,
};

struct DesktopRequest {
  DesktopOp op = DesktopOp::kIsWindow;
  std::uint64_t handle = 0;
  std::uint32_t message = 0;
  std::int32_t command = 0;  // ShowWindow's
  std::uint64_t wParam = 0;
  std::uint64_t lParam = 0;
  std::uint32_t timeoutMs = 0;  // how long the owning thread may take
  std::u16string text;          // WM_SETTEXT's
};

struct DesktopReply {
  std::uint32_t error = 0;  // 0, or the Win32 error the call fails with
  std::uint64_t result = 0;
  std::uint32_t pid = 0;
  std::uint32_t thread = 0;
  std::u16string text;
};

// The longest text a request or reply carries (a window's text is cut to it).
inline constexpr std::size_t kMaxCarriedText = 32767;
// The largest datagram either side reads: a header and the longest text.
inline constexpr std::size_t kMaxDatagram = 64 + 2 * kMaxCarriedText;

std::vector<std::uint8_t> EncodeRequest(const DesktopRequest& request);
std::vector<std::uint8_t> EncodeReply(const DesktopReply& reply);
// Null for bytes that are not a whole, well-formed request or reply.
std::optional<DesktopRequest> DecodeRequest(std::span<const std::uint8_t> bytes);
std::optional<DesktopReply> DecodeReply(std::span<const std::uint8_t> bytes);

// How a message's parameters cross to another process.
enum class Crossing {
  kPlain,    // numbers only: passed as they are
  kTextIn,   // WM_SETTEXT: the text is copied over
  kTextOut,  // WM_GETTEXT: the text is copied back
  kRefused,  // carries pointers the system does not copy
};
Crossing CrossingOf(std::uint32_t message);

// A local socket's address for a file in a folder, usable even when the full path is longer
// than a socket address holds.
class SocketPath {
 public:
  SocketPath(const std::filesystem::path& folder, const std::string& name);
  ~SocketPath();
  SocketPath(const SocketPath&) = delete;
  SocketPath& operator=(const SocketPath&) = delete;
  bool Valid() const { return valid_; }
  const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t Length() const { return length_; }
  // The host path, for chmod and unlink.
  const std::filesystem::path& HostPath() const { return hostPath_; }

 private:
  sockaddr_un address_{};
  socklen_t length_ = 0;
  std::filesystem::path hostPath_;
  int folderFd_ = -1;
  bool valid_ = false;
};

// Sends one request to the process whose tag the handle carries and waits for its reply, at
// most `waitMs` beyond what the request lets the owning thread take (defined in desktop.cpp,
// beside the desktop folder it finds the socket in). The error is
// ERROR_INVALID_WINDOW_HANDLE when nobody answers for that process, ERROR_TIMEOUT when it
// does not answer in time, ERROR_INVALID_DATA for a reply that is no reply.
struct Exchanged {
  DWORD error = 0;
  DesktopReply reply;
};
Exchanged Exchange(const DesktopRequest& request, DWORD waitMs);

}  // namespace lumo::platform::detail
