// The process-wide translator (encoding and decoding through the selected factory), the visitor
// interface of encoders and decoders, and the report hook.
#pragma once

#include <cstdint>

#include "dvs/pms_objects.h"

class IPmsSnmpVisitor {
 public:
  virtual NPmcResult::ECode visit_target(IPmsSnmpTarget& target) = 0;
  virtual ~IPmsSnmpVisitor() = default;
  virtual void release() = 0;
  virtual NPmcResult::ECode visit_packet(IPmsSnmpPacket& packet) = 0;
  virtual NPmcResult::ECode visit_pdu(IPmsPdu& pdu) = 0;
  virtual NPmcResult::ECode visit_var_bind_list(IPmsVarBindList& list) = 0;
  virtual NPmcResult::ECode visit_var_bind(IPmsVarBind& var_bind) = 0;
  virtual NPmcResult::ECode visit_pdu_header(IPmsPdu& pdu) = 0;
  virtual NPmcResult::ECode visit_v1_trap_header(IPmsPdu& pdu) = 0;
  virtual NPmcResult::ECode visit_v2_trap_header(IPmsPdu& pdu) = 0;
  // Set by the translator before the visit: the raw packet to write or read, the kind of target a
  // decoder creates when the packet has none (-1: none may be created), and peek mode.
  virtual void prepare(IPmsRawPacket* raw, std::int32_t target_kind, bool peek) = 0;
  // Var binds an encoder wrote completely, counted from the end of the list.
  virtual std::int32_t written_var_binds() const = 0;
};

class IPmsTranslatorFactory {
 public:
  virtual const char* get_name() const = 0;
  virtual IPmsSnmpVisitor* create_encoder(NPmcResult::ECode* code) = 0;
  virtual IPmsSnmpVisitor* create_decoder(NPmcResult::ECode* code) = 0;

 protected:
  ~IPmsTranslatorFactory() = default;
};

class IPmsSnmpTranslator {
 public:
  // A null name deselects; -2 (selection unchanged) when no registered factory has the name.
  virtual NPmcResult::ECode select(const char* name) = 0;
  virtual const char* get_name() const = 0;
  virtual NPmcResult::ECode encode(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsRawPacket* raw,
                                   std::int32_t* written = nullptr) = 0;
  virtual NPmcResult::ECode encode(IPmsSnmpPacket* packet, IPmsRawPacket* raw, std::int32_t* written = nullptr) = 0;
  virtual NPmcResult::ECode decode(IPmsRawPacket* raw, IPmsPdu* pdu, IPmsSnmpTarget* target,
                                   std::int32_t target_kind) = 0;
  virtual NPmcResult::ECode decode(IPmsRawPacket* raw, IPmsSnmpPacket* packet, std::int32_t target_kind) = 0;
  // Reads only the message and PDU header; pdu_type (optional) receives the PDU type.
  virtual NPmcResult::ECode peek(IPmsRawPacket* raw, std::int32_t* error_status, std::int32_t* request_id,
                                 std::int32_t target_kind, std::int32_t* pdu_type = nullptr) = 0;
  // Adds a factory (not owned, must outlive the process's use of it) at the front of the registry.
  virtual NPmcResult::ECode register_factory(IPmsTranslatorFactory* factory) = 0;

 protected:
  ~IPmsSnmpTranslator() = default;
};

// Receives every diagnostic text with its level (1 error, 4 warning).
using PmsLogger = std::int32_t (*)(std::int32_t level, const char* text, void* context);

PMS_API IPmsSnmpTranslator* pms_get_snmp_translator();
// The logger's result, or -8 when none is installed.
PMS_API std::int32_t PmsReportError(std::int32_t level, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Installs (or, with null, removes) the logger. The library itself never installs one.
PMS_API void pms_set_report_logger(PmsLogger logger, void* context);
