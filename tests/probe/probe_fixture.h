// Fixtures of the probe program's tests: printers' SNMP agents (net-snmp's snmpd) on loopback
// addresses, a relay that plays the network's broadcast for them, the probe program installed
// in a fresh machine root, and a test operator that leaves progress dialogs to their workers.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform_fixture.h"
#include "snmp_test_support.h"
#include "win32/base.h"

namespace lumo::probe::testing {

// The identifiers the launcher writes for the launcher family's two models.
inline constexpr char kFirstModelLong[] = "1.3.6.1.4.1.32473.2.1.3.1.1.30.100.1";
inline constexpr char kSecondModelLong[] = "1.3.6.1.4.1.32473.2.1.3.1.1.31.100.1";
inline constexpr char kFirstModelShort[] = "1.3.6.1.4.1.32473.1.1.30.1";
// A model of the table outside the launcher family.
inline constexpr char kOtherModel[] = "1.3.6.1.4.1.32473.1.1.10.1";

// What a printer's agent answers.
struct PrinterProfile {
  std::string sysObjectId = kFirstModelLong;
  std::string descr = "Lumo LX 5200";
  bool stapler = false;
  bool highCapacityFeeder = false;
  std::vector<std::string> extraLines;  // further snmpd.conf lines
};

// net-snmp's snmpd at host:port, answering as the profile's printer.
class PrinterAgent {
 public:
  PrinterAgent() = default;
  ~PrinterAgent() { Stop(); }
  // false when it never answered.
  bool Start(const std::string& host, std::uint16_t port, const PrinterProfile& profile);
  void Stop() { process_.Stop(); }
  std::string log() const;

 private:
  lumo::snmp::testing::TempDir dir_;
  lumo::snmp::testing::ChildProcess process_;
};

// A UDP port free on every host given.
std::uint16_t FreePortOn(const std::vector<std::string>& hosts);

// Plays the network's broadcast for agents on loopback addresses, which a real broadcast cannot
// reach: each datagram to address:port goes to every member at member:port, from a socket bound
// to that member's address, and each answer comes back from that socket.
class BroadcastRelay {
 public:
  BroadcastRelay(const std::string& address, std::uint16_t port, const std::vector<std::string>& members);
  ~BroadcastRelay();
  bool listening() const { return listen_ >= 0; }

 private:
  void Loop();
  std::uint16_t port_;
  int listen_ = -1;
  std::vector<int> members_;
  std::vector<std::string> memberHosts_;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

// The plug-in's settings in the machine root's registry.
void WritePluginSettings(std::uint16_t port, DWORD timeoutMs, DWORD retries, const char* broadcast = nullptr,
                         DWORD version = 0);

// The program, its plug-in and the resource module installed in the version-3 driver folder
// of the machine root, as the driver's setup installs them; the folder, without its trailing
// backslash.
std::u16string InstallProbeProgram();

// The test program's own module: it carries the probe program's dialogs and strings.
HINSTANCE ProbeResources();

// An operator that leaves the launcher's box to run (LUMO_OPERATOR_WAIT), hands progress
// dialogs to `progress` (without one they run too) and every other window to `act`; each
// answers as an operator does.
class ProbeOperator {
 public:
  using Act = std::function<BOOL(HWND window)>;
  explicit ProbeOperator(Act act = nullptr, Act progress = nullptr);
  ~ProbeOperator();

 private:
  static BOOL Call(HWND window, void* context);
  Act act_;
  Act progress_;
};

// The window's caption.
std::u16string WindowText(HWND window);
// Clicks the child with the id; false when it is not there.
bool ClickChild(HWND window, int id);

// A machine root with the program installed and the plug-in told where the agents listen.
class ProbeTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::u16string programFolder;
};

std::string HostFile(const std::u16string& windowsPath);
std::string ReadHostFile(const std::u16string& windowsPath);
bool HostFileExists(const std::u16string& windowsPath);
void WriteHostFile(const std::u16string& windowsPath, const std::string& bytes);

}  // namespace lumo::probe::testing
