// Datagram sockets and transport addresses of the runtime, over the system's UDP sockets.
//
// The SNMP library imports three functions of this library by ordinal; here they have names:
//   ordinal 2 -> pmc_sock_make_send_address  (transport address -> send address)
//   ordinal 3 -> pmc_sock_open               (unbound datagram socket)
//   ordinal 4 -> pmc_sock_open_bound         (datagram socket bound to a local port)
// IPX addresses can be made and compared, but IPX has no transport here: opening an IPX socket
// answers eNotSupported.
#pragma once

#include <cstdint>

#include "pmc/result.h"

namespace NPmcSock {
enum EAddressKind : std::int32_t { eIpAddress = 1, eIpxAddress = 2 };
enum ESocketKind : std::int32_t { eUdpSocket = 1, eIpxSocket = 3 };
}  // namespace NPmcSock

class IPmcTransportAddress {
 public:
  virtual void release() = 0;
  virtual NPmcSock::EAddressKind kind() const = 0;
  // The network part as text: the dotted IPv4 host, or the 8 hex digits of an IPX network.
  virtual const char* network_text() const = 0;
  // Same kind, host and port.
  virtual bool equals(const IPmcTransportAddress* other) const = 0;
  // Stores a new copy of this address into *holder (which the caller then owns).
  virtual NPmcResult::ECode copy(IPmcTransportAddress** holder) const = 0;
  // Port (IP) or socket number (IPX).
  virtual std::uint16_t port() const = 0;

 protected:
  ~IPmcTransportAddress() = default;
};

class IPmcSendAddress {
 public:
  virtual void release() = 0;

 protected:
  ~IPmcSendAddress() = default;
};

class IPmcSocket {
 public:
  virtual void release() = 0;
  virtual NPmcResult::ECode send_to(const std::uint8_t* data, std::uint32_t length, const IPmcSendAddress* to) = 0;
  // Waits at most timeout_ms for one datagram (eTimeout when none came). A datagram longer than
  // the buffer is dropped and waiting goes on, so a caller never sees a cut datagram.
  virtual NPmcResult::ECode receive_from(std::uint8_t* buffer, std::uint32_t size, std::int32_t timeout_ms,
                                         std::uint32_t* length, IPmcTransportAddress** sender) = 0;
  virtual NPmcResult::ECode local_address(IPmcTransportAddress** holder) = 0;
  virtual NPmcResult::ECode set_broadcast(std::int32_t on) = 0;
  // Makes a waiting receive_from, and every later one, return eTimeout at once (to end a receiver loop).
  virtual void interrupt() = 0;

 protected:
  ~IPmcSocket() = default;
};

extern "C" {
PMC_EXPORT NPmcResult::ECode pmc_sock_make_send_address(const IPmcTransportAddress* address,
                                                        IPmcSendAddress** send_address);
PMC_EXPORT NPmcResult::ECode pmc_sock_open(NPmcSock::ESocketKind kind, IPmcSocket** socket);
PMC_EXPORT NPmcResult::ECode pmc_sock_open_bound(NPmcSock::ESocketKind kind, std::uint16_t local_port,
                                                 IPmcSocket** socket);
// An IP transport address from a dotted IPv4 host and a port.
PMC_EXPORT IPmcTransportAddress* pmc_create_ip_address(const char* host, std::uint16_t port,
                                                       NPmcResult::ECode* code);
// An IPX transport address: network as 8 hex digits, node as 12 hex digits, socket number.
PMC_EXPORT IPmcTransportAddress* pmc_create_ipx_address(const char* network, const char* node,
                                                        std::uint16_t socket_number, NPmcResult::ECode* code);
}
