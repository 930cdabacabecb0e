// Finding top-level windows of every process (FindWindowW/A, FindWindowExW, EnumWindows) and
// the calls that reach a window of another process through its socket.
#include "user/desktop.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include "internal/root.h"
#include "internal/text.h"
#include "user/desktop_state.h"
#include "user/window_table.h"
#include "win32/kernel.h"
#include "win32/testing/desktop.h"

namespace lumo::platform::detail {
namespace {

// Beyond the time the owning thread may take, a reply may be this late before the caller
// gives up on the peer.
constexpr DWORD kTransportMs = 2000;

// Says once per folder why it is not used, so a loop that polls does not flood the log.
void ReportRefusedFolder(const std::filesystem::path& folder, const char* why) {
  static std::mutex mutex;
  static std::set<std::string>* told = new std::set<std::string>;
  std::lock_guard lock(mutex);
  if (told->insert(folder.string()).second)
    std::fprintf(stderr, "lumo: the desktop folder %s %s: no window is published or found there\n",
                 folder.c_str(), why);
}

timeval ToTimeval(DWORD ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  tv.tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
  return tv;
}

std::uint64_t HandleValue(HWND hwnd) { return static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(hwnd)); }
HWND ToHandle(std::uint64_t value) { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value)); }

DWORD CallTimeout() {
  DesktopState& state = Desktop();
  std::lock_guard lock(state.mutex);
  return state.timeoutMs;
}

Exchanged Ask(DesktopOp op, HWND hwnd, DWORD ownerWait = 0) {
  DesktopRequest request;
  request.op = op;
  request.handle = HandleValue(hwnd);
  request.timeoutMs = ownerWait;
  return Exchange(request, kTransportMs);
}

// A window that another process should see, as the finders compare it.
struct Candidate {
  HWND hwnd = nullptr;
  std::uint64_t stamp = 0;
  bool local = false;
  std::u16string className;
  std::u16string title;
};

// Says once per record why it is skipped, so a finder that polls does not flood the log.
void ReportDamaged(std::uint64_t handle, const std::string& why) {
  static std::mutex mutex;
  static std::set<std::uint64_t>* told = new std::set<std::uint64_t>;
  std::lock_guard lock(mutex);
  if (told->insert(handle).second)
    std::fprintf(stderr, "lumo: desktop record %s skipped: %s\n", RecordName(handle).c_str(), why.c_str());
}

bool ProcessIsGone(std::uint32_t pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// This process's top-level windows, with the stamps they were published with.
std::vector<Candidate> LocalCandidates(bool messageOnly) {
  std::vector<Candidate> out;
  std::map<std::uint64_t, std::uint64_t> stamps;
  {
    DesktopState& state = Desktop();
    std::lock_guard lock(state.mutex);
    for (const auto& [handle, record] : state.published) stamps[handle] = record.stamp;
  }
  for (HWND hwnd : AllWindows()) {
    auto window = PeekWindow(hwnd);
    if (!window || window->parent != nullptr || window->messageOnly != messageOnly) continue;
    const auto stamp = stamps.find(HandleValue(hwnd));
    out.push_back({hwnd, stamp != stamps.end() ? stamp->second : 0, true, window->cls->name, window->text});
  }
  return out;
}

// Other processes' windows, from their records; records whose process is gone are removed.
std::vector<Candidate> ForeignCandidates() {
  std::vector<Candidate> out;
  const auto folder = DesktopFolder(false);
  if (!folder) return out;
  // The socket of a process that was killed answers nobody: it goes with the process.
  for (std::uint32_t tag : ListSockets(*folder))
    if (tag != ProcessTag() && PidOfTag(tag) != 0 && ProcessIsGone(PidOfTag(tag)))
      ::unlink((*folder / SocketName(tag)).c_str());
  for (std::uint64_t handle : ListRecords(*folder)) {
    const std::uint32_t tag = TagOfHandle(handle);
    if (tag == ProcessTag()) continue;  // ours are known first-hand, whatever a file says
    if (!IsForeignHandle(ToHandle(handle))) {
      ReportDamaged(handle, "its name is no window handle");
      continue;
    }
    if (ProcessIsGone(PidOfTag(tag))) {
      RemoveRecord(*folder, handle);
      continue;
    }
    DecodedRecord decoded = ReadRecord(*folder, handle);
    if (!decoded.record) {
      ReportDamaged(handle, decoded.error);
      continue;
    }
    out.push_back({ToHandle(handle), decoded.record->stamp, false, std::move(decoded.record->className),
                   std::move(decoded.record->title)});
  }
  return out;
}

// Whether a window found in a record is still there. A record whose process does not answer
// for it is stale and goes; a process that is slow to answer keeps its window.
bool StillThere(const Candidate& candidate) {
  if (candidate.local) return IsWindow(candidate.hwnd) != FALSE;
  const Exchanged answer = Ask(DesktopOp::kIsWindow, candidate.hwnd);
  if (answer.error == ERROR_TIMEOUT) return true;
  if (answer.error == 0 && answer.reply.result != 0) return true;
  if (const auto folder = DesktopFolder(false)) RemoveRecord(*folder, HandleValue(candidate.hwnd));
  return false;
}

// Newest first, as windows lie on the screen with the latest on top.
std::vector<Candidate> TopLevelWindows() {
  std::vector<Candidate> all = LocalCandidates(false);
  std::vector<Candidate> foreign = ForeignCandidates();
  all.insert(all.end(), std::make_move_iterator(foreign.begin()), std::make_move_iterator(foreign.end()));
  std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) { return a.stamp > b.stamp; });
  return all;
}

// A class given by atom is named by the local class of that atom; no class has it, no window.
std::optional<std::u16string> ClassWanted(LPCWSTR className) {
  if (className == nullptr) return std::u16string();
  if (!IS_INTRESOURCE(className)) return FoldCase(std::u16string_view(className, Length16(className)));
  const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className));
  EnsureSystemClasses();
  std::lock_guard lock(ClassMutex());
  for (const auto& cls : Classes())
    if (cls->atom == atom) return FoldCase(cls->name);
  return std::nullopt;
}

bool Matches(const Candidate& candidate, LPCWSTR className, const std::u16string& wantedClass, LPCWSTR title) {
  if (className != nullptr && FoldCase(candidate.className) != wantedClass) return false;
  return title == nullptr || FoldCase(candidate.title) == FoldCase(std::u16string_view(title, Length16(title)));
}

HWND FindAmong(const std::vector<Candidate>& candidates, HWND after, LPCWSTR className, LPCWSTR title) {
  const auto wantedClass = ClassWanted(className);
  if (!wantedClass) return nullptr;
  auto from = candidates.begin();
  if (after != nullptr) {
    from = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) { return c.hwnd == after; });
    if (from == candidates.end()) return nullptr;
    ++from;
  }
  for (auto it = from; it != candidates.end(); ++it)
    if (Matches(*it, className, *wantedClass, title) && StillThere(*it)) return it->hwnd;
  return nullptr;
}

// The Win32 result of an exchange: the reply, or 0 with the error set.
bool Succeeded(const Exchanged& answer) {
  const DWORD error = answer.error != 0 ? answer.error : answer.reply.error;
  if (error == 0) return true;
  SetLastError(error);
  return false;
}

int CopyOut(const std::u16string& text, LPWSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(text.begin(), count, buffer);
  buffer[count] = 0;
  return static_cast<int>(count);
}

}  // namespace

std::optional<std::filesystem::path> DesktopFolder(bool create) {
  const std::filesystem::path folder = RootDir() / "desktop";
  if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    ReportRefusedFolder(folder, "cannot be made");
    return std::nullopt;
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return std::nullopt;
  if (!S_ISDIR(st.st_mode)) {
    ReportRefusedFolder(folder, "is no folder");
    return std::nullopt;
  }
  // Records and sockets are reachable by this user alone; a folder others can enter or that
  // another user owns could hand us their files.
  if (st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    ReportRefusedFolder(folder, "is not private to this user (it must be 0700 and ours)");
    return std::nullopt;
  }
  return folder;
}

Exchanged Exchange(const DesktopRequest& request, DWORD waitMs) {
  Exchanged exchanged;
  exchanged.error = ERROR_INVALID_WINDOW_HANDLE;
  const std::uint32_t tag = TagOfHandle(request.handle);
  const auto folder = DesktopFolder(false);
  if (!folder) return exchanged;
  const SocketPath path(*folder, SocketName(tag));
  if (!path.Valid()) return exchanged;
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return exchanged;
  const timeval send = ToTimeval(waitMs);
  const timeval receive = ToTimeval(request.timeoutMs + waitMs);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);
  auto finish = [&](DWORD error) {
    ::close(fd);
    exchanged.error = error;
    return exchanged;
  };
  if (::connect(fd, path.Address(), path.Length()) != 0)
    return finish(errno == EAGAIN || errno == EINPROGRESS ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
  // The socket must be the named process's own: a later process that got the same id, or
  // another user, answers for nobody.
  ucred peer{};
  socklen_t peerLength = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 || peer.uid != ::getuid() ||
      static_cast<std::uint32_t>(peer.pid) != PidOfTag(tag))
    return finish(ERROR_INVALID_WINDOW_HANDLE);
  const std::vector<std::uint8_t> bytes = EncodeRequest(request);
  if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
    return finish(errno == EAGAIN ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
  std::vector<std::uint8_t> answer(kMaxDatagram);
  ssize_t n = -1;
  do {
    n = ::recv(fd, answer.data(), answer.size(), MSG_TRUNC);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return finish(errno == EAGAIN ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
  // The peer closed without a word: it went away while the request was under way.
  if (n == 0) return finish(ERROR_INVALID_WINDOW_HANDLE);
  if (static_cast<std::size_t>(n) > answer.size()) return finish(ERROR_INVALID_DATA);
  auto reply = DecodeReply(std::span(answer.data(), static_cast<std::size_t>(n)));
  if (!reply) return finish(ERROR_INVALID_DATA);
  exchanged.reply = std::move(*reply);
  return finish(0);
}

BOOL RemoteIsWindow(HWND hwnd) {
  const Exchanged answer = Ask(DesktopOp::kIsWindow, hwnd);
  return answer.error == 0 && answer.reply.error == 0 && answer.reply.result != 0 ? TRUE : FALSE;
}

BOOL RemoteShowWindow(HWND hwnd, int command) {
  DesktopRequest request;
  request.op = DesktopOp::kShowWindow;
  request.handle = HandleValue(hwnd);
  request.command = command;
  request.timeoutMs = CallTimeout();
  const Exchanged answer = Exchange(request, kTransportMs);
  return Succeeded(answer) && answer.reply.result != 0 ? TRUE : FALSE;
}

BOOL RemoteSetForegroundWindow(HWND hwnd) {
  const Exchanged answer = Ask(DesktopOp::kSetForeground, hwnd, CallTimeout());
  return Succeeded(answer) && answer.reply.result != 0 ? TRUE : FALSE;
}

BOOL RemotePostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CrossingOf(message) != Crossing::kPlain) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  DesktopRequest request;
  request.op = DesktopOp::kPostMessage;
  request.handle = HandleValue(hwnd);
  request.message = message;
  request.wParam = wParam;
  request.lParam = static_cast<std::uint64_t>(lParam);
  return Succeeded(Exchange(request, kTransportMs)) ? TRUE : FALSE;
}

LRESULT RemoteSendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const Crossing crossing = CrossingOf(message);
  if (crossing == Crossing::kRefused) {
    SetLastError(ERROR_INVALID_MESSAGE);
    return 0;
  }
  DesktopRequest request;
  request.op = DesktopOp::kSendMessage;
  request.handle = HandleValue(hwnd);
  request.message = message;
  request.timeoutMs = CallTimeout();
  if (crossing == Crossing::kTextIn) {
    const auto* text = reinterpret_cast<LPCWSTR>(lParam);
    request.text = text != nullptr ? std::u16string(text, std::min(Length16(text), kMaxCarriedText)) : u"";
  } else if (crossing == Crossing::kTextOut) {
    if (lParam == 0) return 0;
    request.wParam = wParam;
  } else {
    request.wParam = wParam;
    request.lParam = static_cast<std::uint64_t>(lParam);
  }
  const Exchanged answer = Exchange(request, kTransportMs);
  if (!Succeeded(answer)) return 0;
  if (crossing == Crossing::kTextOut)
    return CopyOut(answer.reply.text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
  return static_cast<LRESULT>(answer.reply.result);
}

int RemoteGetWindowText(HWND hwnd, LPWSTR buffer, int size) {
  if (buffer != nullptr && size > 0) buffer[0] = 0;
  const Exchanged answer = Ask(DesktopOp::kGetText, hwnd);
  if (!Succeeded(answer)) return 0;
  return CopyOut(answer.reply.text, buffer, size);
}

int RemoteGetClassName(HWND hwnd, LPWSTR buffer, int size) {
  const Exchanged answer = Ask(DesktopOp::kGetClassName, hwnd);
  if (!Succeeded(answer)) return 0;
  if (buffer == nullptr || size <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return CopyOut(answer.reply.text, buffer, size);
}

BOOL RemoteIsWindowVisible(HWND hwnd) {
  const Exchanged answer = Ask(DesktopOp::kIsVisible, hwnd);
  return answer.error == 0 && answer.reply.error == 0 && answer.reply.result != 0 ? TRUE : FALSE;
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow) {
  if (hWndParent == nullptr) return FindAmong(TopLevelWindows(), hWndChildAfter, lpszClass, lpszWindow);
  if (hWndParent == HWND_MESSAGE) return FindAmong(LocalCandidates(true), hWndChildAfter, lpszClass, lpszWindow);
  if (IsForeignHandle(hWndParent)) {
    // Only top-level windows cross processes: another process's children are not published.
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto parent = FindWindowByHandle(hWndParent);
  if (!parent) return nullptr;
  std::vector<Candidate> children;
  for (HWND child : parent->children)
    if (auto window = PeekWindow(child)) children.push_back({child, 0, true, window->cls->name, window->text});
  return FindAmong(children, hWndChildAfter, lpszClass, lpszWindow);
}

LUMO_API HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  // FindWindow leaves the last error as it was, found or not.
  const DWORD error = GetLastError();
  const HWND found = FindAmong(TopLevelWindows(), nullptr, lpClassName, lpWindowName);
  SetLastError(error);
  return found;
}

LUMO_API HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  auto widen = [](LPCSTR text) -> std::optional<std::u16string> {
    const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::u16string wide(static_cast<std::size_t>(size), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size);
    wide.resize(static_cast<std::size_t>(size - 1));
    return wide;
  };
  std::optional<std::u16string> cls;
  std::optional<std::u16string> title;
  if (lpClassName != nullptr && !IS_INTRESOURCE(lpClassName) && !(cls = widen(lpClassName))) return nullptr;
  if (lpWindowName != nullptr && !(title = widen(lpWindowName))) return nullptr;
  const LPCWSTR classArgument = lpClassName == nullptr ? nullptr
                                : IS_INTRESOURCE(lpClassName)
                                    ? reinterpret_cast<LPCWSTR>(lpClassName)
                                    : cls->c_str();
  return FindWindowW(classArgument, title ? title->c_str() : nullptr);
}

LUMO_API BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (lpEnumFunc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A snapshot first: the callback may make or destroy windows.
  for (const Candidate& candidate : TopLevelWindows())
    if (StillThere(candidate) && !lpEnumFunc(candidate.hwnd, lParam)) return FALSE;
  return TRUE;
}

LUMO_API DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  if (IsForeignHandle(hWnd)) {
    const Exchanged answer = Ask(DesktopOp::kThreadProcess, hWnd);
    if (!Succeeded(answer)) return 0;
    if (lpdwProcessId != nullptr) *lpdwProcessId = answer.reply.pid;
    return answer.reply.thread;
  }
  auto window = FindWindowByHandle(hWnd);
  if (!window) return 0;
  if (lpdwProcessId != nullptr) *lpdwProcessId = GetCurrentProcessId();
  return window->thread;
}

LUMO_API void LumoSetDesktopTimeout(DWORD milliseconds) {
  DesktopState& state = Desktop();
  std::lock_guard lock(state.mutex);
  state.timeoutMs = milliseconds;
}
