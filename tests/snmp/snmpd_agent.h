// A private net-snmp agent on a free port of 127.0.0.1, with a configuration written by the test.
#pragma once

#include <string>

#include "snmp_test_support.h"

namespace lumo::snmp::testing {

// Objects the agent serves beside its own MIB-II objects.
inline constexpr const char* kWritableOid = "1.3.6.1.4.1.99999.1.0";  // INTEGER, writable, starts at 5
inline constexpr int kTableSize = 30;                                   // 1.3.6.1.4.1.99999.2.<n>.0, n = 1..30
std::string TableOid(int n);
std::string TableValue(int n);  // 94 bytes each, so 30 of them pass 2 KB

class SnmpdAgent {
 public:
  SnmpdAgent() = default;
  ~SnmpdAgent() { Stop(); }
  // Starts the agent and waits until it answers; false when it never did.
  bool Start();
  void Stop();
  std::uint16_t port() const { return port_; }
  std::string log() const;

 private:
  bool Answers();
  TempDir dir_;
  ChildProcess process_;
  std::uint16_t port_ = 0;
};

}  // namespace lumo::snmp::testing
