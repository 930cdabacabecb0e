// The wire form of desktop requests and replies, and the messages that may cross.
#include "user/desktop_protocol.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "user/desktop_bytes.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

// Request, little-endian:
//   0 u32 magic "LDRQ"   4 u16 version 1   6 u16 operation
//   8 u64 handle        16 u32 message    20 i32 show command
//  24 u64 wParam        32 u64 lParam     40 u32 time the owning thread may take (ms)
//  44 u32 text length in UTF-16 code units, then the text
// Reply:
//   0 u32 magic "LDRP"   4 u32 error      8 u64 result
//  16 u32 process id    20 u32 thread id  24 u32 text length, then the text
constexpr std::uint32_t kRequestMagic = 0x51524C44;
constexpr std::uint32_t kReplyMagic = 0x50524C44;
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kRequestHeader = 48;
constexpr std::size_t kReplyHeader = 28;
constexpr std::uint16_t kLastOp = static_cast<std::uint16_t>(DesktopOp::kThreadProcess);

// The text after a header: its stated length must fill the rest exactly.
std::optional<std::u16string> TrailingText(std::span<const std::uint8_t> bytes, std::size_t header) {
  const auto length = Get<std::uint32_t>(bytes, header - 4);
  if (length > kMaxCarriedText || bytes.size() != header + 2 * std::size_t{length}) return std::nullopt;
  std::u16string text(length, u'\0');
  if (length != 0) std::memcpy(text.data(), bytes.data() + header, 2 * std::size_t{length});
  return text;
}

void PutText(std::vector<std::uint8_t>& out, std::size_t header, std::u16string_view text) {
  text = text.substr(0, kMaxCarriedText);
  out.resize(header + 2 * text.size());
  Put<std::uint32_t>(out, header - 4, static_cast<std::uint32_t>(text.size()));
  if (!text.empty()) std::memcpy(out.data() + header, text.data(), 2 * text.size());
}

}  // namespace

std::vector<std::uint8_t> EncodeRequest(const DesktopRequest& request) {
  std::vector<std::uint8_t> out(kRequestHeader);
  Put<std::uint32_t>(out, 0, kRequestMagic);
  Put<std::uint16_t>(out, 4, kVersion);
  Put<std::uint16_t>(out, 6, static_cast<std::uint16_t>(request.op));
  Put<std::uint64_t>(out, 8, request.handle);
  Put<std::uint32_t>(out, 16, request.message);
  Put<std::int32_t>(out, 20, request.command);
  Put<std::uint64_t>(out, 24, request.wParam);
  Put<std::uint64_t>(out, 32, request.lParam);
  Put<std::uint32_t>(out, 40, request.timeoutMs);
  PutText(out, kRequestHeader, request.text);
  return out;
}

std::vector<std::uint8_t> EncodeReply(const DesktopReply& reply) {
  std::vector<std::uint8_t> out(kReplyHeader);
  Put<std::uint32_t>(out, 0, kReplyMagic);
  Put<std::uint32_t>(out, 4, reply.error);
  Put<std::uint64_t>(out, 8, reply.result);
  Put<std::uint32_t>(out, 16, reply.pid);
  Put<std::uint32_t>(out, 20, reply.thread);
  PutText(out, kReplyHeader, reply.text);
  return out;
}

std::optional<DesktopRequest> DecodeRequest(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kRequestHeader || Get<std::uint32_t>(bytes, 0) != kRequestMagic ||
      Get<std::uint16_t>(bytes, 4) != kVersion)
    return std::nullopt;
  const auto op = Get<std::uint16_t>(bytes, 6);
  if (op == 0 || op > kLastOp) return std::nullopt;
  auto text = TrailingText(bytes, kRequestHeader);
  if (!text) return std::nullopt;
  DesktopRequest request;
  request.op = static_cast<DesktopOp>(op);
  request.handle = Get<std::uint64_t>(bytes, 8);
  request.message = Get<std::uint32_t>(bytes, 16);
  request.command = Get<std::int32_t>(bytes, 20);
  request.wParam = Get<std::uint64_t>(bytes, 24);
  request.lParam = Get<std::uint64_t>(bytes, 32);
  request.timeoutMs = Get<std::uint32_t>(bytes, 40);
  request.text = std::move(*text);
  return request;
}

std::optional<DesktopReply> DecodeReply(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kReplyHeader || Get<std::uint32_t>(bytes, 0) != kReplyMagic) return std::nullopt;
  auto text = TrailingText(bytes, kReplyHeader);
  if (!text) return std::nullopt;
  DesktopReply reply;
  reply.error = Get<std::uint32_t>(bytes, 4);
  reply.result = Get<std::uint64_t>(bytes, 8);
  reply.pid = Get<std::uint32_t>(bytes, 16);
  reply.thread = Get<std::uint32_t>(bytes, 20);
  reply.text = std::move(*text);
  return reply;
}

Crossing CrossingOf(std::uint32_t message) {
  // Applications number their own messages from WM_USER up to the registered ones; the
  // system copies nothing for them, so what they carry must be plain numbers.
  if (message >= WM_USER && message <= 0xFFFF) return Crossing::kPlain;
  switch (message) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_QUIT:
    case WM_COMMAND:  // its lParam is the control's handle, a number in every process
    case WM_SYSCOMMAND:
    case WM_ENABLE:
    case WM_SHOWWINDOW:
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SETREDRAW:
    case WM_GETTEXTLENGTH:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return Crossing::kPlain;
    case WM_SETTEXT: return Crossing::kTextIn;
    case WM_GETTEXT: return Crossing::kTextOut;
    default: return Crossing::kRefused;
  }
}

SocketPath::SocketPath(const std::filesystem::path& folder, const std::string& name) : hostPath_(folder / name) {
  address_.sun_family = AF_UNIX;
  std::string path = hostPath_.string();
  if (path.size() >= sizeof address_.sun_path) {
    // A long machine root: reach the folder through a descriptor of it instead.
    folderFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) return;
    path = "/proc/self/fd/" + std::to_string(folderFd_) + "/" + name;
    if (path.size() >= sizeof address_.sun_path) return;
  }
  std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
  length_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  valid_ = true;
}

SocketPath::~SocketPath() {
  if (folderFd_ >= 0) ::close(folderFd_);
}

}  // namespace lumo::platform::detail
