// Helpers for the SNMP library's tests: owners, builders, a log capture, child processes,
// a private net-snmp agent and a scripted UDP responder.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dvs/snmp.h"

namespace lumo::snmp::testing {

using Bytes = std::vector<std::uint8_t>;

struct Releaser {
  template <typename T>
  void operator()(T* object) const {
    if (object != nullptr) object->release();
  }
};
template <typename T>
using Ptr = std::unique_ptr<T, Releaser>;

IPmcAsnObjectID* Oid(const char* dotted);
IPmcAsnValue* Int(std::int32_t value);
IPmcAsnValue* Text(const char* text);
IPmcAsnValue* Unsigned(NPmcAsnValue::EAsnType type, std::uint32_t value);
std::string Dotted(const IPmcAsnObjectID* oid);
std::string Hex(const std::uint8_t* bytes, std::size_t n);
inline std::string Hex(const Bytes& bytes) { return Hex(bytes.data(), bytes.size()); }
Bytes FromHex(const std::string& text);

// A community target for 127.0.0.1:port (no address when port is 0).
IPmsSnmpTarget* MakeTarget(std::int32_t version, const char* community, std::uint16_t port,
                           std::int32_t timeout_ms = 500, std::int32_t retries = 0,
                           std::int32_t max_size = 1472);
IPmsPdu* MakePdu(std::int32_t type, std::initializer_list<const char*> oids);

// The message bytes, or an empty vector with code set.
Bytes Encode(IPmsPdu* pdu, IPmsSnmpTarget* target, NPmcResult::ECode* code = nullptr,
             std::int32_t* written = nullptr);
// Decodes bytes into a new packet (target kind 0).
NPmcResult::ECode Decode(const Bytes& bytes, Ptr<IPmsSnmpPacket>& packet);

// Collects every text of the report hook while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::pair<int, std::string>> entries() const;
  bool contains(int level, const std::string& text) const;

 private:
  static std::int32_t Log(std::int32_t level, const char* text, void* context);
  mutable std::mutex mutex_;
  std::vector<std::pair<int, std::string>> entries_;
};

std::uint16_t FreeUdpPort();

// A child process with its own environment, ended by Stop() or its destructor.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::filesystem::path& output);
  // Waits at most timeout_ms; the exit status, or nullopt when it did not end in time.
  std::optional<int> Wait(int timeout_ms);
  void Stop();
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// A temporary directory removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Environment for net-snmp's programs that keeps them inside dir (no MIBs, no system config).
std::vector<std::string> NetSnmpEnvironment(const std::filesystem::path& dir);

// Runs snmptrap with the arguments after the destination and waits for it.
bool RunSnmpTrap(const std::filesystem::path& dir, std::uint16_t port, const std::vector<std::string>& args);

// Listens on a free loopback port and returns the first datagram, or empty on time-out.
class DatagramCapture {
 public:
  DatagramCapture();
  ~DatagramCapture();
  std::uint16_t port() const { return port_; }
  Bytes Receive(int timeout_ms);

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A scripted agent: for each request the script returns the datagrams to send back, each from
// one of the responder's source addresses (127.0.0.1, 127.0.0.2, ... by index).
class UdpResponder {
 public:
  struct Reply {
    Bytes bytes;
    int from = 0;  // index of the source address
  };
  using Script = std::function<std::vector<Reply>(const Bytes& request, int request_number)>;

  explicit UdpResponder(Script script, int sources = 1);
  ~UdpResponder();
  std::uint16_t port() const { return port_; }
  int requests() const { return requests_.load(); }

 private:
  void Loop();
  Script script_;
  std::vector<int> fds_;
  std::uint16_t port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// Builds a Response to a request: same version, community, request id and var binds, with
// the values and error fields the caller sets.
Bytes AnswerTo(const Bytes& request, const std::function<void(IPmsPdu&)>& edit);

}  // namespace lumo::snmp::testing
