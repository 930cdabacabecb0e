// CPmsSocketHolder: the socket part of both session kinds, and what they share about sockets.
#pragma once

#include "internal.h"

namespace lumo::snmp::detail {

// A whole UDP datagram fits: a shorter buffer would drop large answers from real agents.
inline constexpr std::uint32_t kDatagramBufferSize = 65535;

class CPmsSocketHolder {
 public:
  virtual ~CPmsSocketHolder() { set_socket(nullptr); }
  virtual void release_session() = 0;

 protected:
  IPmcSocket* socket() const { return socket_; }
  void set_socket(IPmcSocket* socket) {
    if (socket_ != nullptr) socket_->release();
    socket_ = socket;
  }

 private:
  IPmcSocket* socket_ = nullptr;
};

// Socket kind for a transport address kind, -2 for any other.
inline ECode SocketKindFor(std::int32_t address_kind, NPmcSock::ESocketKind& kind) {
  if (address_kind == NPmcSock::eIpAddress) {
    kind = NPmcSock::eUdpSocket;
  } else if (address_kind == NPmcSock::eIpxAddress) {
    kind = NPmcSock::eIpxSocket;
  } else {
    return NPmcResult::eBadArgument;
  }
  return NPmcResult::eSuccess;
}

}  // namespace lumo::snmp::detail
