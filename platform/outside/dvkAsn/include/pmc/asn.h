// ASN.1 value objects of the runtime: typed SNMP values and object identifiers.
#pragma once

#include <cstdint>

#include "pmc/result.h"

namespace NPmcAsnValue {
// The BER tag numbers.
enum EAsnType : std::int32_t {
  eInteger = 0x02,
  eOctetString = 0x04,
  eNull = 0x05,
  eObjectId = 0x06,
  eIpAddress = 0x40,
  eCounter32 = 0x41,
  eGauge32 = 0x42,
  eTimeTicks = 0x43,
  eOpaque = 0x44,
  eCounter64 = 0x46,
  eNoSuchObject = 0x80,
  eNoSuchInstance = 0x81,
  eEndOfMibView = 0x82,
};
}  // namespace NPmcAsnValue

class IPmcAsnValue;
class IPmcAsnObjectID;

// Called back by a value according to its type. Which type reaches which slot:
// OID -> visit_object_id; OCTET STRING, IpAddress -> visit_octet_string; Opaque -> visit_opaque;
// INTEGER -> visit_integer; NULL -> visit_null; Counter32 -> visit_counter32; Gauge32 -> visit_unsigned;
// TimeTicks -> visit_time_ticks; Counter64 -> visit_counter64; the exception values -> visit_exception.
class IPmcAsnVisitor {
 public:
  virtual NPmcResult::ECode visit_object_id(IPmcAsnObjectID& value) = 0;
  virtual NPmcResult::ECode visit_octet_string(IPmcAsnValue& value) = 0;
  virtual NPmcResult::ECode visit_integer(IPmcAsnValue& value) = 0;
  virtual NPmcResult::ECode visit_null(IPmcAsnValue& value) = 0;
  virtual NPmcResult::ECode visit_counter32(IPmcAsnValue& value) { return visit_unsigned(value); }
  virtual NPmcResult::ECode visit_unsigned(IPmcAsnValue& value) = 0;
  virtual NPmcResult::ECode visit_time_ticks(IPmcAsnValue& value) { return visit_unsigned(value); }
  virtual NPmcResult::ECode visit_counter64(IPmcAsnValue& value) = 0;
  virtual NPmcResult::ECode visit_opaque(IPmcAsnValue& value) { return visit_octet_string(value); }
  virtual NPmcResult::ECode visit_float(IPmcAsnValue&) { return NPmcResult::eNotSupported; }
  virtual NPmcResult::ECode visit_double(IPmcAsnValue&) { return NPmcResult::eNotSupported; }
  virtual NPmcResult::ECode visit_exception(IPmcAsnValue& value) = 0;

 protected:
  ~IPmcAsnVisitor() = default;
};

class IPmcAsnValue {
 public:
  virtual NPmcResult::ECode accept(IPmcAsnVisitor& visitor) = 0;
  virtual void release() = 0;
  virtual IPmcAsnValue* clone(NPmcResult::ECode* code = nullptr) const = 0;
  virtual NPmcAsnValue::EAsnType type() const = 0;
  virtual bool equals(const IPmcAsnValue* other) const = 0;
  // INTEGER; the unsigned types answer their value reinterpreted.
  virtual std::int32_t get_int32() const = 0;
  virtual NPmcResult::ECode set_int32(std::int32_t value) = 0;
  // Counter32, Gauge32, TimeTicks.
  virtual std::uint32_t get_uint32() const = 0;
  virtual NPmcResult::ECode set_uint32(std::uint32_t value) = 0;
  // OCTET STRING, IpAddress, Opaque: the bytes (null when empty) and their number.
  virtual const std::uint8_t* get_bytes() const = 0;
  virtual std::uint32_t get_length() const = 0;
  virtual NPmcResult::ECode set_bytes(const std::uint8_t* bytes, std::uint32_t length) = 0;
  // OCTET STRING: the text's bytes; IpAddress: dotted decimal ("0.0.0.0").
  virtual NPmcResult::ECode set_text(const char* text) = 0;
  // Counter64.
  virtual std::uint32_t get_high() const = 0;
  virtual std::uint32_t get_low() const = 0;
  virtual NPmcResult::ECode set_high(std::uint32_t value) = 0;
  virtual NPmcResult::ECode set_low(std::uint32_t value) = 0;

 protected:
  ~IPmcAsnValue() = default;
};

class IPmcAsnObjectID : public IPmcAsnValue {
 public:
  virtual std::uint32_t size() const = 0;
  // The sub-identifier at index; 0 past the end.
  virtual std::uint32_t at(std::uint32_t index) const = 0;
  virtual const std::uint32_t* data() const = 0;
  virtual NPmcResult::ECode append(std::uint32_t sub_identifier) = 0;
  virtual NPmcResult::ECode assign(const std::uint32_t* sub_identifiers, std::uint32_t count) = 0;
  // Removes up to count sub-identifiers starting at index.
  virtual NPmcResult::ECode remove(std::uint32_t index, std::uint32_t count) = 0;
  // 0 when equal to the dotted text, else non-zero (-2 for text that is no OID).
  virtual std::int32_t compare(const char* dotted) const = 0;
  // From dotted text ("1.3.6.1", a leading dot allowed); -2 and unchanged when it is no OID.
  virtual NPmcResult::ECode set(const char* dotted) = 0;
  virtual IPmcAsnObjectID* clone_oid(NPmcResult::ECode* code = nullptr) const = 0;
  virtual bool equals_oid(const IPmcAsnObjectID* other) const = 0;

 protected:
  ~IPmcAsnObjectID() = default;
};

extern "C" {
// A new empty value of the type (0, empty, or no sub-identifiers); -2 for an unknown type.
PMC_EXPORT IPmcAsnValue* pmc_create_asn_value(NPmcAsnValue::EAsnType type, NPmcResult::ECode* code);
// A value of the type holding value (the integer and unsigned types).
PMC_EXPORT IPmcAsnValue* pmc_create_asn_value_int(std::int32_t value, NPmcAsnValue::EAsnType type,
                                                  NPmcResult::ECode* code);
// A value of the type parsed from text (OCTET STRING bytes, IpAddress dotted, OID dotted).
PMC_EXPORT IPmcAsnValue* pmc_create_asn_value_text(const char* text, NPmcAsnValue::EAsnType type,
                                                   NPmcResult::ECode* code);
PMC_EXPORT IPmcAsnObjectID* pmc_create_asn_object_id(NPmcResult::ECode* code);
}

inline IPmcAsnValue* pmc_create_asn_value(std::int32_t value, NPmcAsnValue::EAsnType type,
                                          NPmcResult::ECode* code = nullptr) {
  return pmc_create_asn_value_int(value, type, code);
}
inline IPmcAsnValue* pmc_create_asn_value(const char* text, NPmcAsnValue::EAsnType type,
                                          NPmcResult::ECode* code = nullptr) {
  return pmc_create_asn_value_text(text, type, code);
}
