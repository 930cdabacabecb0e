// Starts and stops net-snmp's snmpd for the request session tests.
#include "snmpd_agent.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace lumo::snmp::testing {

std::string TableOid(int n) { return "1.3.6.1.4.1.99999.2." + std::to_string(n) + ".0"; }

std::string TableValue(int n) {
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "v%02d-", n);
  return prefix + std::string(90, static_cast<char>('a' + n % 26));
}

bool SnmpdAgent::Start() {
  const std::filesystem::path conf = dir_.path() / "snmpd.conf";
  {
    std::ofstream out(conf);
    out << "rocommunity public 127.0.0.1\n"
        << "rwcommunity private 127.0.0.1\n"
        << "sysDescr lumo test agent\n"
        << "sysContact nobody\n"
        << "sysLocation nowhere\n"
        << "override -rw ." << kWritableOid << " integer 5\n";
    for (int n = 1; n <= kTableSize; ++n) {
      out << "override ." << TableOid(n) << " octet_str \"" << TableValue(n) << "\"\n";
    }
  }
  // A port can be taken between choosing and binding it: try a few.
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = FreeUdpPort();
    std::vector<std::string> argv = {"/usr/sbin/snmpd",
                                     "-f",
                                     "-Lo",
                                     "-C",
                                     "-c",
                                     conf.string(),
                                     "-p",
                                     (dir_.path() / "snmpd.pid").string(),
                                     "-M",
                                     (dir_.path() / "conf").string(),
                                     "udp:127.0.0.1:" + std::to_string(port_)};
    if (!process_.Start(argv, NetSnmpEnvironment(dir_.path()), dir_.path() / "snmpd.log")) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Answers()) return true;
      if (process_.Wait(0).has_value()) break;  // it exited (port taken?)
    }
    process_.Stop();
  }
  return false;
}

void SnmpdAgent::Stop() { process_.Stop(); }

std::string SnmpdAgent::log() const {
  std::ifstream in(dir_.path() / "snmpd.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool SnmpdAgent::Answers() {
  Ptr<IPmsSnmpRequestSession> session(pms_create_snmp_request_session(nullptr));
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV2c, "public", port_, 100, 0, 1472));
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetRequest, {"1.3.6.1.2.1.1.1.0"}));
  return session->request(pdu.get(), target.get()) == NPmcResult::eSuccess;
}

}  // namespace lumo::snmp::testing
