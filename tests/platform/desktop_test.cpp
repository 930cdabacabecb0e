// Top-level windows across processes: a message box closed by another process, windows of
// another process found, reached and forgotten when it dies, and the desktop folder's records
// and socket kept private and refused when damaged.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "user/desktop_protocol.h"
#include "user/desktop_records.h"
#include "win32/kernel.h"
#include "win32/testing.h"
#include "win32/user.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using lumo::platform::detail::DecodeRecord;
using lumo::platform::detail::EncodeRecord;
using lumo::platform::detail::WindowRecord;

constexpr int kLineWaitMs = 20000;

// The helper program, run on the test's machine root; its output is read line by line.
class Peer {
 public:
  Peer(const fs::path& root, const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<std::string> all = {LUMO_DESKTOP_PEER, root.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, LUMO_DESKTOP_PEER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Peer() {
    Kill();
    if (out_ >= 0) ::close(out_);
  }

  pid_t pid() const { return pid_; }

  // The next line it prints, without its line feed; empty when none comes in time.
  std::string ReadLine() {
    std::string line;
    for (;;) {
      pollfd fd{out_, POLLIN, 0};
      if (::poll(&fd, 1, kLineWaitMs) <= 0) return line;
      char c = 0;
      if (::read(out_, &c, 1) != 1 || c == '\n') return line;
      line.push_back(c);
    }
  }

  // The handle it printed as "ready <hex>".
  HWND ReadyHandle() {
    const std::string line = ReadLine();
    std::uint64_t value = 0;
    if (std::sscanf(line.c_str(), "ready %" SCNx64, &value) != 1) {
      ADD_FAILURE() << "peer said \"" << line << "\"";
      return nullptr;
    }
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
  }

  // Its exit status, or -1 when it was killed.
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    Wait();
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

class DesktopTest : public lumo::testing::PlatformTest {
 protected:
  fs::path Folder() const { return root() / "desktop"; }

  std::vector<std::string> FilesEndingIn(const std::string& suffix) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) {
      const std::string name = entry.path().filename().string();
      if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        names.push_back(name);
    }
    return names;
  }

  static std::string RecordFile(HWND hwnd) {
    return lumo::platform::detail::RecordName(static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(hwnd)));
  }

  static HWND MakeTopLevel(const char16_t* title, HWND parent = nullptr, DWORD style = WS_OVERLAPPED) {
    return CreateWindowExW(0, u"#32770", title, style, 0, 0, 100, 50, parent, nullptr, nullptr, nullptr);
  }
};

std::u16string TextOf(HWND hwnd) {
  WCHAR text[64] = {};
  GetWindowTextW(hwnd, text, 64);
  return text;
}

// ---- A message box ended from another process ----

BOOL LeaveToAnotherProcess(HWND, void*) { return LUMO_OPERATOR_WAIT; }

struct BoxCase {
  UINT style;
  int answer;
  bool post;  // WM_CLOSE posted rather than sent
};

class RemoteCloseTest : public DesktopTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(RemoteCloseTest, AMessageBoxFoundByItsCaptionIsHiddenShownAndClosedFromAnotherProcess) {
  // The launcher's wait: a box whose caption is the request path, closed by the probe.
  std::vector<std::string> args = {"close-box", "C:\\AC154502.TXT"};
  if (GetParam().post) args.push_back("post");
  Peer peer(root(), args);
  ASSERT_GT(peer.pid(), 0);
  LumoSetOperator(LeaveToAnotherProcess, nullptr);
  LumoSetModalWaitLimit(30000);
  EXPECT_EQ(MessageBoxW(nullptr, u"Retrieving printer information", u"C:\\AC154502.TXT", GetParam().style),
            GetParam().answer);
  EXPECT_EQ(peer.ReadLine(), "found class=#32770 pid=" + std::to_string(::getpid()));
  EXPECT_EQ(peer.ReadLine(), "hidden was=1 now=0");
  EXPECT_EQ(peer.ReadLine(), "shown was=0 now=1");
  EXPECT_EQ(peer.ReadLine(), "foreground 1");
  EXPECT_EQ(peer.ReadLine(), "closed 0 error=0");
  EXPECT_EQ(peer.Wait(), 0);
  // The box is gone for everyone.
  EXPECT_EQ(FindWindowW(nullptr, u"C:\\AC154502.TXT"), nullptr);
  EXPECT_TRUE(FilesEndingIn(".rec").empty());
}

// WM_CLOSE ends a box as its close box does: Cancel where it has one, else its only OK.
INSTANTIATE_TEST_SUITE_P(Boxes, RemoteCloseTest,
                         ::testing::Values(BoxCase{MB_OKCANCEL, IDCANCEL, false}, BoxCase{MB_OK, IDOK, false},
                                           BoxCase{MB_YESNOCANCEL | MB_DEFBUTTON1, IDCANCEL, false},
                                           BoxCase{MB_OKCANCEL, IDCANCEL, true}, BoxCase{MB_OK, IDOK, true}));

TEST_F(DesktopTest, ABoxLeftToAnotherProcessEndsAsCancelWhenNoneComesInTime) {
  LumoFixClock(1700000000000);
  LumoSetOperator(LeaveToAnotherProcess, nullptr);
  LumoSetModalWaitLimit(2000);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, u"Waiting", u"C:\\AC000000.TXT", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"Waiting", u"C:\\AC000001.TXT", MB_OK), IDOK);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("no other process ended the modal message box \"C:\\AC000000.TXT\" within 2000 ms: it ends as "
                      "Cancel would"),
            std::string::npos)
      << said;
}

// ---- Windows of another process ----

TEST_F(DesktopTest, AnotherProcesssWindowIsFoundByClassOrTitleAndAnswersLikeALocalOne) {
  Peer peer(root(), {"hold", "LumoPeerClass", "Peer Window"});
  const HWND hwnd = peer.ReadyHandle();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(FindWindowW(u"LumoPeerClass", nullptr), hwnd);
  EXPECT_EQ(FindWindowW(nullptr, u"peer WINDOW"), hwnd);  // without regard to case
  EXPECT_EQ(FindWindowW(u"lumopeerclass", u"Peer Window"), hwnd);
  EXPECT_EQ(FindWindowA("LumoPeerClass", "Peer Window"), hwnd);
  EXPECT_EQ(FindWindowExW(nullptr, nullptr, u"LumoPeerClass", nullptr), hwnd);
  EXPECT_EQ(FindWindowExW(nullptr, hwnd, u"LumoPeerClass", nullptr), nullptr);  // none after it
  // No match leaves the last error alone.
  SetLastError(1234);
  EXPECT_EQ(FindWindowW(u"LumoPeerClass", u"Another Title"), nullptr);
  EXPECT_EQ(FindWindowW(u"NoSuchClass", nullptr), nullptr);
  EXPECT_EQ(GetLastError(), 1234u);

  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(TextOf(hwnd), u"Peer Window");
  WCHAR cls[32] = {};
  EXPECT_EQ(GetClassNameW(hwnd, cls, 32), 13);
  EXPECT_EQ(std::u16string(cls), u"LumoPeerClass");
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(hwnd, &pid), 0u);
  EXPECT_EQ(pid, static_cast<DWORD>(peer.pid()));

  // Plain numbers cross both ways; text is copied both ways.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 21, 0), 42);
  EXPECT_TRUE(SetWindowTextW(hwnd, u"Renamed"));
  EXPECT_EQ(FindWindowW(nullptr, u"Renamed"), hwnd);
  EXPECT_EQ(FindWindowW(nullptr, u"Peer Window"), nullptr);
  WCHAR cut[4] = {};
  EXPECT_EQ(SendMessageW(hwnd, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(cut)), 3);
  EXPECT_EQ(std::u16string(cut), u"Ren");
  EXPECT_EQ(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0), 7);

  std::vector<HWND> listed;
  EXPECT_TRUE(EnumWindows(
      [](HWND each, LPARAM found) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(each);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&listed)));
  EXPECT_EQ(listed, std::vector<HWND>{hwnd});

  // WM_CLOSE posted from here ends the peer's window and with it the peer.
  EXPECT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
  EXPECT_EQ(peer.ReadLine(), "done");
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_EQ(FindWindowW(u"LumoPeerClass", nullptr), nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(FilesEndingIn(".rec").empty());
}

TEST_F(DesktopTest, MessagesWithPointersTheSystemDoesNotCopyAreRefused) {
  Peer peer(root(), {"hold", "LumoPeerClass", "Peer Window"});
  const HWND hwnd = peer.ReadyHandle();
  ASSERT_NE(hwnd, nullptr);
  RECT rect{};
  EXPECT_EQ(SendMessageW(hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&rect)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MESSAGE));
  EXPECT_FALSE(PostMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
  EXPECT_FALSE(PostMessageW(hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&rect)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
  // The window is unharmed and still answers.
  EXPECT_EQ(TextOf(hwnd), u"Peer Window");
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 5, 0), 10);
}

TEST_F(DesktopTest, AWindowOfAKilledProcessIsNotFoundAndItsRecordGoes) {
  Peer peer(root(), {"hold", "LumoPeerClass", "Doomed"});
  const HWND hwnd = peer.ReadyHandle();
  ASSERT_NE(hwnd, nullptr);
  ASSERT_EQ(FindWindowW(nullptr, u"Doomed"), hwnd);
  ASSERT_TRUE(fs::exists(Folder() / RecordFile(hwnd)));
  peer.Kill();  // kill -9: nothing of it runs to clean up
  EXPECT_TRUE(fs::exists(Folder() / RecordFile(hwnd)));
  EXPECT_EQ(FilesEndingIn(".sock").size(), 1u);
  EXPECT_EQ(FindWindowW(nullptr, u"Doomed"), nullptr);
  EXPECT_FALSE(fs::exists(Folder() / RecordFile(hwnd)));
  EXPECT_TRUE(FilesEndingIn(".sock").empty());
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(DesktopTest, AProcessThatEndsTakesItsRecordsAndSocketWithIt) {
  Peer peer(root(), {"leave", "LumoPeerClass", "Left behind"});
  const HWND hwnd = peer.ReadyHandle();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_TRUE(FilesEndingIn(".rec").empty());
  EXPECT_TRUE(FilesEndingIn(".sock").empty());
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(DesktopTest, ACallOnAHungProcesssWindowGivesUpAfterTheTimeout) {
  Peer peer(root(), {"hang", "LumoPeerClass", "Hung"});
  const HWND hwnd = peer.ReadyHandle();
  ASSERT_NE(hwnd, nullptr);
  LumoSetDesktopTimeout(200);
  SetLastError(0);
  EXPECT_EQ(SendMessageW(hwnd, WM_NULL, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_FALSE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  // A hung window is still there: found, and its process answers for it.
  EXPECT_EQ(FindWindowW(nullptr, u"Hung"), hwnd);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));
}

// ---- The desktop folder ----

TEST_F(DesktopTest, TopLevelWindowsArePublishedPrivatelyAndKeptCurrent) {
  const HWND hwnd = MakeTopLevel(u"First title");
  ASSERT_NE(hwnd, nullptr);
  const HWND child = CreateWindowExW(0, u"Button", u"Child", WS_CHILD, 0, 0, 10, 10, hwnd, nullptr, nullptr, nullptr);
  const HWND messageOnly = MakeTopLevel(u"Message only", HWND_MESSAGE);
  ASSERT_NE(child, nullptr);
  ASSERT_NE(messageOnly, nullptr);
  EXPECT_EQ(FilesEndingIn(".rec"), std::vector<std::string>{RecordFile(hwnd)});

  struct stat st {};
  ASSERT_EQ(::stat(Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((Folder() / RecordFile(hwnd)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::vector<std::string> sockets = FilesEndingIn(".sock");
  ASSERT_EQ(sockets.size(), 1u);
  ASSERT_EQ(::stat((Folder() / sockets[0]).c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto read = [&] {
    return lumo::platform::detail::ReadRecord(Folder(), static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(hwnd)));
  };
  auto record = read();
  ASSERT_TRUE(record.record) << record.error;
  EXPECT_EQ(record.record->title, u"First title");
  EXPECT_EQ(record.record->className, u"#32770");
  EXPECT_EQ(record.record->pid, static_cast<std::uint32_t>(::getpid()));
  EXPECT_FALSE(record.record->visible);
  SetWindowTextW(hwnd, u"Second title");
  ShowWindow(hwnd, SW_SHOW);
  record = read();
  ASSERT_TRUE(record.record) << record.error;
  EXPECT_EQ(record.record->title, u"Second title");
  EXPECT_TRUE(record.record->visible);

  // The window's own process finds it too, and not by its old title.
  EXPECT_EQ(FindWindowW(nullptr, u"Second title"), hwnd);
  EXPECT_EQ(FindWindowW(nullptr, u"First title"), nullptr);
  EXPECT_EQ(FindWindowW(nullptr, u"Child"), nullptr);
  EXPECT_EQ(FindWindowW(nullptr, u"Message only"), nullptr);
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, nullptr, u"Message only"), messageOnly);
  EXPECT_EQ(FindWindowExW(hwnd, nullptr, u"button", nullptr), child);

  DestroyWindow(hwnd);
  EXPECT_TRUE(FilesEndingIn(".rec").empty());
  MakeTopLevel(u"Another");
  EXPECT_EQ(FilesEndingIn(".rec").size(), 1u);
  LumoResetPlatform();
  EXPECT_TRUE(FilesEndingIn(".rec").empty());
  EXPECT_TRUE(FilesEndingIn(".sock").empty());
}

TEST_F(DesktopTest, AFolderThatOthersCanReachIsNotUsed) {
  ASSERT_EQ(::mkdir(Folder().c_str(), 0755), 0);
  ::testing::internal::CaptureStderr();
  const HWND hwnd = MakeTopLevel(u"Unseen");
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(hwnd, nullptr);  // the window works, only nobody else sees it
  EXPECT_TRUE(FilesEndingIn(".rec").empty());
  EXPECT_TRUE(FilesEndingIn(".sock").empty());
  EXPECT_NE(said.find("is not private to this user"), std::string::npos) << said;
}

WindowRecord SampleRecord(std::uint64_t handle) {
  WindowRecord record;
  record.handle = handle;
  record.pid = lumo::platform::detail::PidOfTag(lumo::platform::detail::TagOfHandle(handle));
  record.thread = 77;
  record.visible = true;
  record.stamp = 1;
  record.className = u"#32770";
  record.title = u"Forged";
  return record;
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DesktopTest, ARecordNamingAWindowItsProcessDoesNotOwnIsRefusedAndRemoved) {
  Peer peer(root(), {"hold", "LumoPeerClass", "Real"});
  const HWND real = peer.ReadyHandle();
  ASSERT_NE(real, nullptr);
  // A handle of the peer's process that names no window of it.
  const auto forgedValue = (static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(real)) & ~0xFFFFull) | 0x7777;
  const auto forged = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(forgedValue));
  WriteBytes(Folder() / RecordFile(forged), EncodeRecord(SampleRecord(forgedValue)));
  EXPECT_EQ(FindWindowW(nullptr, u"Forged"), nullptr);
  EXPECT_FALSE(fs::exists(Folder() / RecordFile(forged)));
  EXPECT_FALSE(IsWindow(forged));
  EXPECT_FALSE(ShowWindow(forged, SW_HIDE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SendMessageW(forged, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  // A stale handle: the window was there and is gone.
  EXPECT_EQ(SendMessageW(real, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(peer.ReadLine(), "done");
  EXPECT_FALSE(IsWindow(real));
}

TEST_F(DesktopTest, DamagedRecordsAreSkippedAndTheRealWindowsStillFound) {
  Peer peer(root(), {"hold", "LumoPeerClass", "Real"});
  const HWND real = peer.ReadyHandle();
  ASSERT_NE(real, nullptr);
  const auto base = static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(real)) & ~0xFFFFull;
  std::vector<std::vector<std::uint8_t>> damaged;
  std::vector<std::uint8_t> good = EncodeRecord(SampleRecord(base | 0x101));
  damaged.push_back({good.begin(), good.begin() + 20});  // cut inside the header
  auto magic = good;
  magic[0] = 'X';
  damaged.push_back(magic);
  auto longer = good;
  longer.push_back(0);
  damaged.push_back(longer);
  auto titleLength = good;
  titleLength[32] = 0xFF;  // says far more title than there is
  titleLength[33] = 0xFF;
  damaged.push_back(titleLength);
  auto otherPid = good;
  otherPid[16] ^= 1;
  damaged.push_back(otherPid);
  damaged.push_back(std::vector<std::uint8_t>(70000, 0x41));
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    const auto handle = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(base | (0x101 + i)));
    WriteBytes(Folder() / RecordFile(handle), damaged[i]);
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(FindWindowW(nullptr, u"Forged"), nullptr);
  EXPECT_EQ(FindWindowW(u"LumoPeerClass", nullptr), real);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("shorter than its 44-byte header"), std::string::npos) << said;
  EXPECT_NE(said.find("does not start with LUMOWND1"), std::string::npos) << said;
  EXPECT_NE(said.find("is not the one its handle names"), std::string::npos) << said;
}

TEST_F(DesktopTest, ADamagedRequestIsRefusedAndTheServiceGoesOn) {
  Peer peer(root(), {"hold", "LumoPeerClass", "Real"});
  const HWND real = peer.ReadyHandle();
  ASSERT_NE(real, nullptr);
  const std::uint32_t tag = lumo::platform::detail::TagOfHandle(static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(real)));
  const lumo::platform::detail::SocketPath path(Folder(), lumo::platform::detail::SocketName(tag));
  ASSERT_TRUE(path.Valid());
  lumo::platform::detail::DesktopRequest request;
  request.handle = static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(real));
  std::vector<std::uint8_t> whole = lumo::platform::detail::EncodeRequest(request);
  std::vector<std::vector<std::uint8_t>> requests = {
      {1, 2, 3},                                    // no header
      std::vector<std::uint8_t>(whole.begin(), whole.end() - 4),  // cut short
      whole,                                        // then a text it does not have
      whole,                                        // an operation that does not exist
  };
  requests[2][44] = 9;
  requests[3][6] = 0x55;
  for (const auto& bytes : requests) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::connect(fd, path.Address(), path.Length()), 0);
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    std::vector<std::uint8_t> answer(256);
    const ssize_t n = ::recv(fd, answer.data(), answer.size(), 0);
    ::close(fd);
    ASSERT_GT(n, 0);
    const auto reply = lumo::platform::detail::DecodeReply(std::span(answer.data(), static_cast<std::size_t>(n)));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->error, static_cast<std::uint32_t>(ERROR_INVALID_DATA));
  }
  EXPECT_TRUE(IsWindow(real));
  EXPECT_EQ(TextOf(real), u"Real");
}

TEST(DesktopRecordTest, ARecordReadsBackAsItWasWritten) {
  WindowRecord record = SampleRecord(0x0000000500010001ull);
  record.title = u"C:\\AC154502.TXT";
  const auto decoded = DecodeRecord(EncodeRecord(record));
  ASSERT_TRUE(decoded.record) << decoded.error;
  EXPECT_EQ(*decoded.record, record);
}

}  // namespace
