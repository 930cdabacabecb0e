// Request and trap sessions.
#pragma once

#include <cstdint>

#include "dvs/pms_objects.h"

class IPmsSnmpRequestSession {
 public:
  virtual void release() = 0;
  virtual NPmcResult::ECode request(IPmsPdu* pdu, IPmsSnmpTarget* target) = 0;
  virtual NPmcResult::ECode request(IPmsSnmpPacket* packet) = 0;
  virtual NPmcResult::ECode broadcast(IPmsSnmpPacket* packet, IPmsSnmpPacketList** out) = 0;
  virtual NPmcResult::ECode broadcast(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** out) = 0;
  virtual NPmcResult::ECode reserved() = 0;  // always -5

 protected:
  ~IPmsSnmpRequestSession() = default;
};

class IPmsTrapListener {
 public:
  // Called on the dispatcher thread; the packet is lent for the call.
  virtual void on_trap(IPmsSnmpPacket* packet) = 0;

 protected:
  ~IPmsTrapListener() = default;
};

class IPmsSnmpTrapSession {
 public:
  virtual NPmcResult::ECode get_local_address(IPmcTransportAddress** holder) = 0;
  virtual NPmcResult::ECode add_listener(IPmsTrapListener* listener) = 0;
  virtual NPmcResult::ECode remove_listener(IPmsTrapListener* listener) = 0;
  // Stops and joins both threads, then frees the session; no listener is called afterwards.
  // Must not be called from a listener.
  virtual void release() = 0;

 protected:
  ~IPmsSnmpTrapSession() = default;
};

PMS_API IPmsSnmpRequestSession* pms_create_snmp_request_session(NPmcResult::ECode* code);
PMS_API IPmsSnmpTrapSession* pms_create_snmp_trap_session(std::int32_t address_kind, std::uint32_t local_port,
                                                          NPmcResult::ECode* code);
