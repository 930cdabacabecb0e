// Object identifiers: a sequence of 32-bit sub-identifiers.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "asn_internal.h"

namespace lumo::pmc::detail {
namespace {

// Dotted text into sub-identifiers; false for empty parts, non-digits or values above 32 bits.
bool ParseDotted(const char* text, std::vector<std::uint32_t>& out) {
  out.clear();
  const char* p = text;
  // One leading dot is skipped, so ".1.3" and "1.3" give the same two sub-identifiers.
  if (*p == '.') ++p;
  // Empty text and a lone dot both succeed with no sub-identifiers.
  if (*p == '\0') return true;
  for (;;) {
    // Each part must start with a digit. This refuses "1..3", and also "1.3.", where p stands on
    // the terminator after the last dot.
    if (*p < '0' || *p > '9') return false;
    std::uint64_t value = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(*p - '0');
      // Testing after each digit keeps the 64-bit value from wrapping: it is at most 0xFFFFFFFF
      // before the next multiplication by ten. 4294967295 passes, 4294967296 fails on its last
      // digit.
      if (value > 0xFFFFFFFFu) return false;
      ++p;
    }
    out.push_back(static_cast<std::uint32_t>(value));
    if (*p == '\0') return true;
    if (*p != '.') return false;
    ++p;
  }
}

// Keeps the sub-identifiers in one vector. The accessors meant for other value types answer 0,
// null or eNotSupported and leave the vector alone.
class AsnObjectId final : public IPmcAsnObjectID {
 public:
  AsnObjectId() = default;

  NPmcResult::ECode accept(IPmcAsnVisitor& visitor) override { return visitor.visit_object_id(*this); }
  void release() override { delete this; }
  IPmcAsnValue* clone(NPmcResult::ECode* code) const override { return clone_oid(code); }
  NPmcAsnValue::EAsnType type() const override { return NPmcAsnValue::eObjectId; }
  bool equals(const IPmcAsnValue* other) const override {
    // The type test must come before the cast: static_cast checks nothing at run time and relies
    // on eObjectId being reported only by IPmcAsnObjectID objects.
    if (other == nullptr || other->type() != NPmcAsnValue::eObjectId) return false;
    return equals_oid(static_cast<const IPmcAsnObjectID*>(other));
  }
  std::int32_t get_int32() const override { return 0; }
  NPmcResult::ECode set_int32(std::int32_t) override { return NPmcResult::eNotSupported; }
  std::uint32_t get_uint32() const override { return 0; }
  NPmcResult::ECode set_uint32(std::uint32_t) override { return NPmcResult::eNotSupported; }
  const std::uint8_t* get_bytes() const override { return nullptr; }
  std::uint32_t get_length() const override { return 0; }
  NPmcResult::ECode set_bytes(const std::uint8_t*, std::uint32_t) override { return NPmcResult::eNotSupported; }
  NPmcResult::ECode set_text(const char* text) override { return set(text); }
  std::uint32_t get_high() const override { return 0; }
  std::uint32_t get_low() const override { return 0; }
  NPmcResult::ECode set_high(std::uint32_t) override { return NPmcResult::eNotSupported; }
  NPmcResult::ECode set_low(std::uint32_t) override { return NPmcResult::eNotSupported; }

  std::uint32_t size() const override { return static_cast<std::uint32_t>(ids_.size()); }
  std::uint32_t at(std::uint32_t index) const override { return index < ids_.size() ? ids_[index] : 0; }
  // The pointer goes stale once append, assign, remove, set or release changes or frees the
  // vector.
  const std::uint32_t* data() const override { return ids_.data(); }
  NPmcResult::ECode append(std::uint32_t sub_identifier) override {
    try {
      ids_.push_back(sub_identifier);
    } catch (const std::bad_alloc&) {
      return NPmcResult::eOutOfMemory;
    }
    return NPmcResult::eSuccess;
  }
  NPmcResult::ECode assign(const std::uint32_t* sub_identifiers, std::uint32_t count) override {
    // Null with a count of 0 is accepted and empties the identifier. The source must not lie
    // inside this object's own vector, which vector::assign forbids.
    if (sub_identifiers == nullptr && count != 0) return NPmcResult::eBadArgument;
    try {
      ids_.assign(sub_identifiers, sub_identifiers + count);
    } catch (const std::bad_alloc&) {
      return NPmcResult::eOutOfMemory;
    }
    return NPmcResult::eSuccess;
  }
  NPmcResult::ECode remove(std::uint32_t index, std::uint32_t count) override {
    // An index equal to the size is allowed and removes nothing.
    if (index > ids_.size()) return NPmcResult::eBadArgument;
    // Clamps count to what is left: with 5 sub-identifiers, index 3 and count 10, last is 3 + 2 =
    // 5. Adding index and count directly could wrap in 32 bits.
    std::size_t last = index + std::min<std::size_t>(count, ids_.size() - index);
    ids_.erase(ids_.begin() + index, ids_.begin() + static_cast<std::ptrdiff_t>(last));
    return NPmcResult::eSuccess;
  }
  std::int32_t compare(const char* dotted) const override {
    std::vector<std::uint32_t> other;
    if (dotted == nullptr || !ParseDotted(dotted, other)) return NPmcResult::eBadArgument;
    // The 1 only says "different"; it gives no ordering.
    return other == ids_ ? 0 : 1;
  }
  NPmcResult::ECode set(const char* dotted) override {
    if (dotted == nullptr) return NPmcResult::eBadArgument;
    try {
      // Parsing goes into a local vector and is swapped in only on success, so bad text or lack of
      // memory leaves the old identifier in place.
      std::vector<std::uint32_t> parsed;
      if (!ParseDotted(dotted, parsed)) return NPmcResult::eBadArgument;
      ids_.swap(parsed);
    } catch (const std::bad_alloc&) {
      return NPmcResult::eOutOfMemory;
    }
    return NPmcResult::eSuccess;
  }
  IPmcAsnObjectID* clone_oid(NPmcResult::ECode* code) const override {
    AsnObjectId* copy = nullptr;
    try {
      // Either the object or its copied vector may fail to allocate; both cases leave copy null,
      // which the code below reports.
      copy = new AsnObjectId(*this);
    } catch (const std::bad_alloc&) {
    }
    SetCode(code, copy != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
    return copy;
  }
  bool equals_oid(const IPmcAsnObjectID* other) const override {
    if (other == nullptr || other->size() != ids_.size()) return false;
    // The sizes are equal here. The empty test keeps memcmp from being handed the possibly null
    // data() of an empty vector.
    return ids_.empty() || std::memcmp(other->data(), ids_.data(), ids_.size() * sizeof(std::uint32_t)) == 0;
  }

 private:
  // Private, so instances cannot live on the stack or be deleted from outside; release() is the
  // way to end one.
  ~AsnObjectId() = default;
  AsnObjectId(const AsnObjectId&) = default;

  std::vector<std::uint32_t> ids_;
};

}  // namespace

IPmcAsnObjectID* NewObjectId() { return new (std::nothrow) AsnObjectId(); }

}  // namespace lumo::pmc::detail

extern "C" IPmcAsnObjectID* pmc_create_asn_object_id(NPmcResult::ECode* code) {
  IPmcAsnObjectID* oid = lumo::pmc::detail::NewObjectId();
  lumo::pmc::detail::SetCode(code, oid != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return oid;
}
