// CPmsSnmpCTarget: where and how a PDU travels, with the community string.
#include <cstring>
#include <string>

#include "dvs/pms_translator.h"
#include "internal.h"

namespace lumo::snmp {
namespace {

using detail::ECode;

// Keeps one destination's address, version, timing limits and community string, and serves them
// through two interfaces of the same object. Callers that hold one interface reach the other
// through get_interface or target(), and copy_from uses that route to read the community of
// another target. The address is a private copy that the target releases itself, while the numbers
// are stored as given. Objects live on the heap and end through release(), since the destructor is
// private.
class CPmsSnmpCTarget final : public IPmsSnmpTarget, public IPmsSnmpCTarget {
 public:
  ECode accept(IPmsSnmpVisitor& visitor) override { return visitor.visit_target(*this); }
  void release() override { delete this; }
  // Drops the community only; address, version, timeout, retries and message size stay as they
  // were.
  void clear() override {
    community_.clear();
    has_community_ = false;
  }

  IPmsSnmpTarget* clone(ECode* code) const override {
    return detail::CloneThrough<CPmsSnmpCTarget>(this, code);
  }

  ECode copy_from(const IPmsSnmpTarget* other) override {
    // The checks run before anything is changed, so a null source, or one with no community
    // interface, leaves this target as it was.
    if (other == nullptr) return NPmcResult::eBadArgument;
    if (other == this) return NPmcResult::eSuccess;
    auto* community = static_cast<IPmsSnmpCTarget*>(
        const_cast<IPmsSnmpTarget*>(other)->get_interface(NPmsTarget::eCommunityInterface));
    if (community == nullptr) return NPmcResult::eBadArgument;
    // The address goes first because copying it can fail, and at that point no other field has
    // been touched.
    ECode rc = set_address(other->get_address());
    if (rc != NPmcResult::eSuccess) return rc;
    version_ = other->get_version();
    timeout_ = other->get_timeout();
    retries_ = other->get_retries();
    max_message_size_ = other->get_max_message_size();
    return set_community(community->get_community());
  }

  bool equals(const IPmsSnmpTarget* other) const override {
    if (other == nullptr) return false;
    auto* community = static_cast<IPmsSnmpCTarget*>(
        const_cast<IPmsSnmpTarget*>(other)->get_interface(NPmsTarget::eCommunityInterface));
    const char* theirs = community != nullptr ? community->get_community() : nullptr;
    const char* ours = get_community();
    // Null means no community is set, which differs from an empty one: null equals null, but null
    // does not equal "".
    if (ours == nullptr || theirs == nullptr) return ours == theirs;
    return std::strcmp(ours, theirs) == 0;
  }

  std::int32_t get_kind() const override { return NPmsTarget::eCommunity; }
  // The result is a void pointer, so each case first casts to the exact base. The two bases sit at
  // different addresses in the object, and a caller must cast back to the interface that the kind
  // names.
  void* get_interface(std::int32_t kind) override {
    switch (kind) {
      case NPmsTarget::eTargetInterface:
      case NPmsTarget::eTargetPart: return static_cast<IPmsSnmpTarget*>(this);
      case NPmsTarget::eCommunityInterface:
      case NPmsTarget::eCommunityTarget: return static_cast<IPmsSnmpCTarget*>(this);
      default: return nullptr;
    }
  }

  std::int32_t set_version(std::int32_t version) override { return version_ = version; }
  std::int32_t set_timeout(std::int32_t timeout_ms) override { return timeout_ = timeout_ms; }
  std::int32_t set_retries(std::int32_t retries) override { return retries_ = retries; }
  std::int32_t set_max_message_size(std::int32_t size) override { return max_message_size_ = size; }
  std::int32_t get_version() const override { return version_; }
  std::int32_t get_timeout() const override { return timeout_; }
  std::int32_t get_retries() const override { return retries_; }
  std::int32_t get_max_message_size() const override { return max_message_size_; }

  ECode set_address(const IPmcTransportAddress* address) override {
    IPmcTransportAddress* copy = nullptr;
    if (address != nullptr) {
      // The new copy is made before the old address is released. A failed copy therefore keeps the
      // old address, and passing this target's own address works too. A null address just clears
      // the field.
      ECode rc = address->copy(&copy);
      if (rc != NPmcResult::eSuccess) return rc;
    }
    if (address_ != nullptr) address_->release();
    address_ = copy;
    return NPmcResult::eSuccess;
  }
  IPmcTransportAddress* get_address() const override { return address_; }

  ECode set_community(const char* text) override {
    try {
      if (text == nullptr) {
        community_.clear();
      } else {
        community_.assign(text);
      }
    } catch (const std::bad_alloc&) {
      return NPmcResult::eOutOfMemory;
    }
    // Set last, so running out of memory leaves both the old text and the old flag. After
    // set_community("") the getter returns an empty string; after set_community(nullptr) it
    // returns null.
    has_community_ = text != nullptr;
    return NPmcResult::eSuccess;
  }
  // The pointer leads into community_ and holds only until the community is next changed or the
  // target is released.
  const char* get_community() const override { return has_community_ ? community_.c_str() : nullptr; }
  IPmsSnmpTarget* target() override { return this; }

 private:
  ~CPmsSnmpCTarget() {
    if (address_ != nullptr) address_->release();
  }

  std::int32_t version_ = NPmsTarget::eUnset;
  std::int32_t timeout_ = -1;
  std::int32_t retries_ = 0;
  std::int32_t max_message_size_ = 0;
  IPmcTransportAddress* address_ = nullptr;
  std::string community_;
  bool has_community_ = false;
};

}  // namespace
}  // namespace lumo::snmp

PMS_API IPmsSnmpTarget* pms_create_snmp_target(std::int32_t kind, NPmcResult::ECode* code) {
  using namespace lumo::snmp;
  if (kind != NPmsTarget::eCommunity) {
    detail::SetCode(code, NPmcResult::eBadArgument);
    return nullptr;
  }
  IPmsSnmpTarget* result = detail::NewObject<CPmsSnmpCTarget>();
  detail::SetCode(code, result != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return result;
}

PMS_API IPmsSnmpCTarget* pms_create_snmp_c_target(NPmcResult::ECode* code) {
  using namespace lumo::snmp;
  IPmsSnmpCTarget* result = detail::NewObject<CPmsSnmpCTarget>();
  detail::SetCode(code, result != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return result;
}
