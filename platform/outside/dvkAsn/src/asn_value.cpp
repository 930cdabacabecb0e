// Scalar and string ASN.1 values: one class for every type but the object identifier.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "asn_internal.h"

namespace lumo::pmc::detail {
namespace {

// The types whose content is in bytes_; the numeric ones use number_.
bool IsStringType(NPmcAsnValue::EAsnType type) {
  return type == NPmcAsnValue::eOctetString || type == NPmcAsnValue::eIpAddress || type == NPmcAsnValue::eOpaque;
}

bool IsUnsignedType(NPmcAsnValue::EAsnType type) {
  return type == NPmcAsnValue::eCounter32 || type == NPmcAsnValue::eGauge32 || type == NPmcAsnValue::eTimeTicks;
}

// Dotted decimal into four bytes; false for anything else.
bool ParseIpv4(const char* text, std::uint8_t out[4]) {
  unsigned part[4];
  char tail;
  if (std::sscanf(text, "%u.%u.%u.%u%c", &part[0], &part[1], &part[2], &part[3], &tail) != 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (part[i] > 255) return false;
    out[i] = static_cast<std::uint8_t>(part[i]);
  }
  return true;
}

// Holds either a number in number_ or bytes in bytes_, depending on type_, which is fixed at
// construction. The numeric setters and set_bytes do not consult type_, so the caller must pick
// the one that fits.
class AsnValue final : public IPmcAsnValue {
 public:
  explicit AsnValue(NPmcAsnValue::EAsnType type) : type_(type) {}

  NPmcResult::ECode accept(IPmcAsnVisitor& visitor) override {
    switch (type_) {
      case NPmcAsnValue::eOctetString:
      case NPmcAsnValue::eIpAddress: return visitor.visit_octet_string(*this);
      case NPmcAsnValue::eOpaque: return visitor.visit_opaque(*this);
      case NPmcAsnValue::eInteger: return visitor.visit_integer(*this);
      case NPmcAsnValue::eNull: return visitor.visit_null(*this);
      case NPmcAsnValue::eCounter32: return visitor.visit_counter32(*this);
      case NPmcAsnValue::eGauge32: return visitor.visit_unsigned(*this);
      case NPmcAsnValue::eTimeTicks: return visitor.visit_time_ticks(*this);
      case NPmcAsnValue::eCounter64: return visitor.visit_counter64(*this);
      // Reached by noSuchObject, noSuchInstance and endOfMibView. Object identifiers do not get
      // here, because pmc_create_asn_value builds them as another class.
      default: return visitor.visit_exception(*this);
    }
  }
  void release() override { delete this; }
  IPmcAsnValue* clone(NPmcResult::ECode* code) const override {
    auto* copy = new (std::nothrow) AsnValue(*this);
    SetCode(code, copy != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
    return copy;
  }
  NPmcAsnValue::EAsnType type() const override { return type_; }
  bool equals(const IPmcAsnValue* other) const override {
    if (other == nullptr || other->type() != type_) return false;
    if (IsStringType(type_)) {
      return other->get_length() == bytes_.size() &&
             (bytes_.empty() || std::memcmp(other->get_bytes(), bytes_.data(), bytes_.size()) == 0);
    }
    // Comparing both halves covers Counter64; the 32-bit setters leave the high half 0, so for the
    // smaller types the low half decides.
    return other->get_high() == get_high() && other->get_low() == get_low();
  }
  std::int32_t get_int32() const override { return static_cast<std::int32_t>(number_); }
  NPmcResult::ECode set_int32(std::int32_t value) override {
    // Going through uint32_t prevents sign extension: -1 is stored as 0x00000000FFFFFFFF, so
    // get_high() stays 0 and get_int32() still gives -1 back.
    number_ = static_cast<std::uint32_t>(value);
    return NPmcResult::eSuccess;
  }
  std::uint32_t get_uint32() const override { return static_cast<std::uint32_t>(number_); }
  NPmcResult::ECode set_uint32(std::uint32_t value) override {
    number_ = value;
    return NPmcResult::eSuccess;
  }
  const std::uint8_t* get_bytes() const override {
    // The pointer refers to bytes_ itself and is valid only until the value is changed or
    // released.
    return bytes_.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(bytes_.data());
  }
  std::uint32_t get_length() const override { return static_cast<std::uint32_t>(bytes_.size()); }
  NPmcResult::ECode set_bytes(const std::uint8_t* bytes, std::uint32_t length) override {
    // Null with length 0 is a valid way to empty the value.
    if (bytes == nullptr && length != 0) return NPmcResult::eBadArgument;
    try {
      bytes_.assign(reinterpret_cast<const char*>(bytes), length);
    } catch (const std::bad_alloc&) {
      return NPmcResult::eOutOfMemory;
    }
    return NPmcResult::eSuccess;
  }
  NPmcResult::ECode set_text(const char* text) override {
    if (text == nullptr) return NPmcResult::eBadArgument;
    if (type_ == NPmcAsnValue::eIpAddress) {
      std::uint8_t address[4];
      // Parsing finishes before set_bytes runs, so a bad address leaves the old bytes untouched.
      if (!ParseIpv4(text, address)) return NPmcResult::eBadArgument;
      return set_bytes(address, 4);
    }
    if (type_ == NPmcAsnValue::eInteger || IsUnsignedType(type_)) {
      char* end = nullptr;
      // long long covers both the signed and the unsigned 32-bit range, so "-5" for an INTEGER and
      // "4294967295" for a Gauge32 take the same path.
      long long value = std::strtoll(text, &end, 10);
      // end == text means no digits were found; a character left at end means trailing text, as in
      // "12x".
      if (end == text || *end != '\0') return NPmcResult::eBadArgument;
      number_ = static_cast<std::uint32_t>(value);
      return NPmcResult::eSuccess;
    }
    // What remains here besides the string types, such as NULL, Counter64 and the exception
    // values, takes no text.
    if (!IsStringType(type_)) return NPmcResult::eBadArgument;
    // The terminator is not stored: "abc" gives length 3.
    return set_bytes(reinterpret_cast<const std::uint8_t*>(text), static_cast<std::uint32_t>(std::strlen(text)));
  }
  std::uint32_t get_high() const override { return static_cast<std::uint32_t>(number_ >> 32); }
  std::uint32_t get_low() const override { return static_cast<std::uint32_t>(number_); }
  NPmcResult::ECode set_high(std::uint32_t value) override {
    // Widening before the shift is required, as shifting a 32-bit value by 32 is undefined. Each
    // half setter keeps the other half, so their order is free: high 1 and low 5 give 4294967301
    // either way.
    number_ = (static_cast<std::uint64_t>(value) << 32) | (number_ & 0xFFFFFFFFu);
    return NPmcResult::eSuccess;
  }
  NPmcResult::ECode set_low(std::uint32_t value) override {
    number_ = (number_ & 0xFFFFFFFF00000000u) | value;
    return NPmcResult::eSuccess;
  }

 private:
  // Private, so the object must come from new and end through release().
  ~AsnValue() = default;
  AsnValue(const AsnValue&) = default;

  NPmcAsnValue::EAsnType type_;
  std::uint64_t number_ = 0;
  std::string bytes_;
};

}  // namespace

// Takes a plain integer so that values outside the enum can be tested. A new tag must be added
// here, or pmc_create_asn_value refuses it.
bool IsKnownType(std::int32_t type) {
  switch (type) {
    case NPmcAsnValue::eInteger: case NPmcAsnValue::eOctetString: case NPmcAsnValue::eNull:
    case NPmcAsnValue::eObjectId: case NPmcAsnValue::eIpAddress: case NPmcAsnValue::eCounter32:
    case NPmcAsnValue::eGauge32: case NPmcAsnValue::eTimeTicks: case NPmcAsnValue::eOpaque:
    case NPmcAsnValue::eCounter64: case NPmcAsnValue::eNoSuchObject: case NPmcAsnValue::eNoSuchInstance:
    case NPmcAsnValue::eEndOfMibView: return true;
    default: return false;
  }
}

// Does not check the type; pmc_create_asn_value does so first. Null means out of memory.
IPmcAsnValue* NewScalarValue(NPmcAsnValue::EAsnType type) { return new (std::nothrow) AsnValue(type); }

}  // namespace lumo::pmc::detail

using namespace lumo::pmc::detail;

// The type is checked before anything is allocated, so a null from either constructor function can
// only mean lack of memory. The caller owns the result and ends it with release().
extern "C" IPmcAsnValue* pmc_create_asn_value(NPmcAsnValue::EAsnType type, NPmcResult::ECode* code) {
  if (!IsKnownType(type)) {
    SetCode(code, NPmcResult::eBadArgument);
    return nullptr;
  }
  IPmcAsnValue* value = type == NPmcAsnValue::eObjectId ? static_cast<IPmcAsnValue*>(NewObjectId())
                                                         : NewScalarValue(type);
  SetCode(code, value != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return value;
}

extern "C" IPmcAsnValue* pmc_create_asn_value_int(std::int32_t value, NPmcAsnValue::EAsnType type,
                                                  NPmcResult::ECode* code) {
  // Strings, NULL, object identifiers and exception values are refused before anything is created.
  if (type != NPmcAsnValue::eInteger && !IsUnsignedType(type) && type != NPmcAsnValue::eCounter64) {
    SetCode(code, NPmcResult::eBadArgument);
    return nullptr;
  }
  IPmcAsnValue* result = pmc_create_asn_value(type, code);
  if (result != nullptr) result->set_int32(value);
  // A Counter64 gets the 32-bit pattern without sign extension: -1 becomes 4294967295.
  if (result != nullptr && type == NPmcAsnValue::eCounter64) result->set_high(0);
  return result;
}

extern "C" IPmcAsnValue* pmc_create_asn_value_text(const char* text, NPmcAsnValue::EAsnType type,
                                                   NPmcResult::ECode* code) {
  if (text == nullptr) {
    SetCode(code, NPmcResult::eBadArgument);
    return nullptr;
  }
  IPmcAsnValue* result = pmc_create_asn_value(type, code);
  if (result == nullptr) return nullptr;
  // The cast holds because pmc_create_asn_value returns an IPmcAsnObjectID for this type.
  NPmcResult::ECode rc = type == NPmcAsnValue::eObjectId ? static_cast<IPmcAsnObjectID*>(result)->set(text)
                                                         : result->set_text(text);
  if (rc != NPmcResult::eSuccess) {
    // The half-built value is freed here, and code is written again because the creation above had
    // already set it to eSuccess.
    result->release();
    SetCode(code, rc);
    return nullptr;
  }
  return result;
}
