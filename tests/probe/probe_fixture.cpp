// Fixtures of the probe program's tests.
#include "probe_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "win32/kernel.h"
#include "win32/registry.h"
#include "win32/testing.h"
#include "win32/user.h"
#include "worker.h"

namespace lumo::probe::testing {
namespace {

using lumo::snmp::testing::MakeTarget;
using lumo::snmp::testing::MakePdu;
using lumo::snmp::testing::NetSnmpEnvironment;
using lumo::snmp::testing::Ptr;

// Each printer has two trays: tray 1 (500 sheets, half full) and the manual feed.
constexpr const char* kTrayLines[] = {
    "override .1.3.6.1.2.1.43.8.2.1.2.1.1 integer 4",
    "override .1.3.6.1.2.1.43.8.2.1.9.1.1 integer 500",
    "override .1.3.6.1.2.1.43.8.2.1.10.1.1 integer 250",
    "override .1.3.6.1.2.1.43.8.2.1.13.1.1 octet_str \"Tray 1\"",
    "override .1.3.6.1.2.1.43.8.2.1.18.1.1 octet_str \"Standard tray\"",
    "override .1.3.6.1.2.1.43.8.2.1.2.1.2 integer 5",
    "override .1.3.6.1.2.1.43.8.2.1.9.1.2 integer 100",
};
constexpr const char* kFeederLines[] = {
    "override .1.3.6.1.2.1.43.8.2.1.2.1.3 integer 4",
    "override .1.3.6.1.2.1.43.8.2.1.9.1.3 integer 2000",
};
constexpr const char* kStaplerLines[] = {
    "override .1.3.6.1.2.1.43.30.1.1.2.1.1 integer 3",
};

int BoundSocket(const std::string& host, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

bool AgentAnswers(const std::string& host, std::uint16_t port) {
  Ptr<IPmsSnmpRequestSession> session(pms_create_snmp_request_session(nullptr));
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV1, "public", 0, 100, 0));
  Ptr<IPmcTransportAddress> address(pmc_create_ip_address(host.c_str(), port, nullptr));
  target->set_address(address.get());
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetRequest, {"1.3.6.1.2.1.1.2.0"}));
  return session->request(pdu.get(), target.get()) == NPmcResult::eSuccess;
}

}  // namespace

bool PrinterAgent::Start(const std::string& host, std::uint16_t port, const PrinterProfile& profile) {
  const std::filesystem::path conf = dir_.path() / "snmpd.conf";
  {
    std::ofstream out(conf);
    out << "rocommunity public 127.0.0.0/8\n"
        << "sysDescr " << profile.descr << "\n"
        << "sysObjectID ." << profile.sysObjectId << "\n"
        << "sysContact nobody\n"
        << "sysLocation nowhere\n";
    for (const char* line : kTrayLines) out << line << "\n";
    if (profile.highCapacityFeeder) {
      for (const char* line : kFeederLines) out << line << "\n";
    }
    if (profile.stapler) {
      for (const char* line : kStaplerLines) out << line << "\n";
    }
    for (const std::string& line : profile.extraLines) out << line << "\n";
  }
  const std::vector<std::string> argv = {"/usr/sbin/snmpd", "-f", "-Lo", "-C", "-c", conf.string(), "-p",
                                         (dir_.path() / "snmpd.pid").string(), "-M", (dir_.path() / "conf").string(),
                                         "udp:" + host + ":" + std::to_string(port)};
  if (!process_.Start(argv, NetSnmpEnvironment(dir_.path()), dir_.path() / "snmpd.log")) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (AgentAnswers(host, port)) return true;
    if (process_.Wait(0).has_value()) break;
  }
  process_.Stop();
  return false;
}

std::string PrinterAgent::log() const {
  std::ifstream in(dir_.path() / "snmpd.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::uint16_t FreePortOn(const std::vector<std::string>& hosts) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const std::uint16_t port = lumo::snmp::testing::FreeUdpPort();
    std::vector<int> taken;
    bool free = true;
    for (const std::string& host : hosts) {
      const int fd = BoundSocket(host, port);
      if (fd < 0) free = false;
      if (fd >= 0) taken.push_back(fd);
    }
    for (int fd : taken) ::close(fd);
    if (free) return port;
  }
  return 0;
}

BroadcastRelay::BroadcastRelay(const std::string& address, std::uint16_t port, const std::vector<std::string>& members)
    : port_(port), memberHosts_(members) {
  listen_ = BoundSocket(address, port);
  for (const std::string& member : members) members_.push_back(BoundSocket(member, 0));
  [[maybe_unused]] const int piped = ::pipe2(wake_, O_CLOEXEC);
  thread_ = std::thread(&BroadcastRelay::Loop, this);
}

BroadcastRelay::~BroadcastRelay() {
  [[maybe_unused]] const ssize_t written = ::write(wake_[1], "x", 1);
  thread_.join();
  if (listen_ >= 0) ::close(listen_);
  for (int fd : members_) {
    if (fd >= 0) ::close(fd);
  }
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void BroadcastRelay::Loop() {
  std::vector<std::uint8_t> buffer(65535);
  sockaddr_in client{};
  socklen_t clientSize = 0;
  for (;;) {
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
    for (int fd : members_) fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 10000) <= 0 || fds[0].revents != 0) return;
    if (fds[1].revents != 0) {
      clientSize = sizeof client;
      const ssize_t got = ::recvfrom(listen_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&client),
                                     &clientSize);
      for (std::size_t i = 0; got > 0 && i < members_.size(); ++i) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port_);
        inet_pton(AF_INET, memberHosts_[i].c_str(), &to.sin_addr);
        ::sendto(members_[i], buffer.data(), static_cast<std::size_t>(got), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
      }
    }
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (fds[i + 2].revents == 0) continue;
      const ssize_t got = ::recv(members_[i], buffer.data(), buffer.size(), 0);
      if (got > 0 && clientSize != 0) {
        ::sendto(members_[i], buffer.data(), static_cast<std::size_t>(got), 0, reinterpret_cast<sockaddr*>(&client),
                 clientSize);
      }
    }
  }
}

void WritePluginSettings(std::uint16_t port, DWORD timeoutMs, DWORD retries, const char* broadcast, DWORD version) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Lumo\\lumoplug", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const DWORD portValue = port;
  RegSetValueExA(key, "Port", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&portValue), sizeof portValue);
  RegSetValueExA(key, "Timeout", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&timeoutMs), sizeof timeoutMs);
  RegSetValueExA(key, "Retries", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&retries), sizeof retries);
  RegSetValueExA(key, "Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version), sizeof version);
  if (broadcast != nullptr) {
    RegSetValueExA(key, "Broadcast", 0, REG_SZ, reinterpret_cast<const BYTE*>(broadcast),
                   static_cast<DWORD>(std::strlen(broadcast) + 1));
  }
  RegCloseKey(key);
}

std::string HostFile(const std::u16string& windowsPath) {
  char host[4096] = {};
  const DWORD length = LumoHostPath(windowsPath.c_str(), host, sizeof host);
  return length > 0 && length < sizeof host ? std::string(host, length) : std::string();
}

std::string ReadHostFile(const std::u16string& windowsPath) {
  std::ifstream in(HostFile(windowsPath), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HostFileExists(const std::u16string& windowsPath) {
  std::error_code ignored;
  return std::filesystem::exists(HostFile(windowsPath), ignored);
}

void WriteHostFile(const std::u16string& windowsPath, const std::string& bytes) {
  const std::filesystem::path path = HostFile(windowsPath);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

namespace {

void Stage(const char* hostFile, const std::u16string& windowsPath, bool program) {
  const std::filesystem::path target = HostFile(windowsPath);
  ASSERT_FALSE(target.empty());
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(hostFile, target, std::filesystem::copy_options::overwrite_existing);
  if (program) {
    std::filesystem::permissions(target, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
  }
}

}  // namespace

std::u16string InstallProbeProgram() {
  const std::u16string folder = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3";
  Stage(LUMO_PROBE_PROGRAM, folder + u"\\LUMOPROBE.EXE", true);
  Stage(LUMO_PLUGIN_LIBRARY, folder + u"\\LUMOPLUG.DLL", false);
  Stage(LUMO_RES_LIBRARY, folder + u"\\LUMORES.DLL", false);
  return folder;
}

HINSTANCE ProbeResources() { return GetModuleHandleW(nullptr); }

ProbeOperator::ProbeOperator(Act act, Act progress) : act_(std::move(act)), progress_(std::move(progress)) {
  LumoSetOperator(&ProbeOperator::Call, this);
}

ProbeOperator::~ProbeOperator() { LumoSetOperator(nullptr, nullptr); }

BOOL ProbeOperator::Call(HWND window, void* context) {
  auto* self = static_cast<ProbeOperator*>(context);
  if (IsProgressDialog(window)) return self->progress_ ? self->progress_(window) : LUMO_OPERATOR_WAIT;
  const std::u16string title = WindowText(window);
  // The launcher's box is titled with its request path; the probe program closes it.
  if (title.size() > 4 && title.substr(title.size() - 4) == u".TXT") return LUMO_OPERATOR_WAIT;
  return self->act_ ? self->act_(window) : FALSE;
}

std::u16string WindowText(HWND window) {
  WCHAR text[512] = {};
  const int length = GetWindowTextW(window, text, 512);
  return std::u16string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

bool ClickChild(HWND window, int id) {
  const HWND child = GetDlgItem(window, id);
  return child != nullptr && LumoClick(child);
}

void ProbeTest::SetUp() {
  PlatformTest::SetUp();
  programFolder = InstallProbeProgram();
}

void ProbeTest::TearDown() {
  LumoSetOperator(nullptr, nullptr);
  PlatformTest::TearDown();
}

}  // namespace lumo::probe::testing
