// CPmsPdu: type, ids, error fields, v1 trap fields and the var bind list.
#include "internal.h"

namespace lumo::snmp {
namespace {

using detail::ECode;

// Holds the fields of one SNMP PDU and owns its var bind list, timestamp and enterprise. Setters
// take over a pointer they accept, getters lend it, and detach methods hand it back and leave null
// behind. The list may be null; the first append or prepend makes one. The copying methods finish
// every clone that can fail before they change a member, so a failed copy leaves the PDU as it
// was.
class CPmsPdu final : public IPmsPdu {
 public:
  void release() override { delete this; }

  ECode reset() override {
    detail::Release(list_);
    detail::Release(timestamp_);
    detail::Release(enterprise_);
    type_ = NPmsPdu::eUnset;
    error_status_ = -1;
    error_index_ = 0;
    return NPmcResult::eFragmentLeft;
  }

  IPmsPdu* clone(ECode* code) const override {
    return detail::CloneThrough<CPmsPdu>(this, code);
  }

  // Clones the list first, lets copy_header make its own clones, and swaps the list in last. When
  // the other PDU has no list, the one held here is dropped.
  ECode copy_from(const IPmsPdu* other) override {
    if (other == nullptr) return NPmcResult::eBadArgument;
    IPmsVarBindList* list = nullptr;
    if (other->get_var_bind_list() != nullptr) {
      ECode rc = NPmcResult::eSuccess;
      list = other->get_var_bind_list()->clone(&rc);
      if (list == nullptr) return rc;
    }
    ECode rc = copy_header(other);
    if (rc != NPmcResult::eSuccess) {
      // The cloned list belongs to no PDU yet, so it has to be freed here.
      if (list != nullptr) list->release();
      return rc;
    }
    set_var_bind_list(list);
    return NPmcResult::eSuccess;
  }

  // Takes over everything but the var bind list. A timestamp or enterprise that is null in the
  // other PDU does not clear the one held here.
  ECode copy_header(const IPmsPdu* other) override {
    if (other == nullptr) return NPmcResult::eBadArgument;
    if (other == this) return NPmcResult::eSuccess;
    IPmcAsnValue* timestamp = nullptr;
    IPmcAsnObjectID* enterprise = nullptr;
    if (other->get_timestamp() != nullptr && (timestamp = other->get_timestamp()->clone(nullptr)) == nullptr) {
      return NPmcResult::eOutOfMemory;
    }
    if (other->get_enterprise() != nullptr &&
        (enterprise = other->get_enterprise()->clone_oid(nullptr)) == nullptr) {
      if (timestamp != nullptr) timestamp->release();
      return NPmcResult::eOutOfMemory;
    }
    // Nothing from here on can fail, so the members change together or not at all.
    type_ = other->get_type();
    request_id_ = other->get_request_id();
    error_status_ = other->get_error_status();
    error_index_ = other->get_error_index();
    if (timestamp != nullptr) {
      detail::Release(timestamp_);
      timestamp_ = timestamp;
    }
    if (enterprise != nullptr) {
      detail::Release(enterprise_);
      enterprise_ = enterprise;
    }
    return NPmcResult::eSuccess;
  }

  // A PDU of unset type equals nothing, not even itself. Traps are compared by timestamp and
  // enterprise, other types by request id and error fields, and both then by their lists.
  bool equals(const IPmsPdu* other) const override {
    if (other == nullptr || type_ == NPmsPdu::eUnset || other->get_type() != type_) return false;
    if (type_ == NPmsPdu::eTrap) {
      if (!Same(timestamp_, other->get_timestamp()) || !Same(enterprise_, other->get_enterprise())) return false;
    } else if (request_id_ != other->get_request_id() || error_index_ != other->get_error_index() ||
               error_status_ != other->get_error_status()) {
      return false;
    }
    const IPmsVarBindList* theirs = other->get_var_bind_list();
    // A null list matches only another null list, so a PDU with an empty list differs from one
    // with none.
    if (list_ == nullptr || theirs == nullptr) return list_ == theirs;
    return list_->equals(theirs);
  }

  std::int32_t get_type() const override { return type_; }
  void set_type(std::int32_t type) override { type_ = type; }
  IPmsVarBindList* get_var_bind_list() const override { return list_; }
  void set_var_bind_list(IPmsVarBindList* list) override {
    // Without this test, setting the list already held would release it and keep the dangling
    // pointer.
    if (list == list_) return;
    detail::Release(list_);
    list_ = list;
  }
  IPmsVarBindList* detach_var_bind_list() override {
    IPmsVarBindList* list = list_;
    list_ = nullptr;
    return list;
  }

  // If no list can be made, the code is returned before the arguments are touched, so they stay
  // the caller's.
  ECode append(IPmcAsnObjectID* oid, IPmcAsnValue* value) override {
    ECode rc = ensure_list();
    return rc != NPmcResult::eSuccess ? rc : list_->append(oid, value);
  }
  ECode append(IPmsVarBind* var_bind) override {
    ECode rc = ensure_list();
    return rc != NPmcResult::eSuccess ? rc : list_->append(var_bind);
  }
  ECode prepend(IPmcAsnObjectID* oid, IPmcAsnValue* value) override {
    ECode rc = ensure_list();
    return rc != NPmcResult::eSuccess ? rc : list_->prepend(oid, value);
  }
  ECode prepend(IPmsVarBind* var_bind) override {
    ECode rc = ensure_list();
    return rc != NPmcResult::eSuccess ? rc : list_->prepend(var_bind);
  }
  void pop_front(IPmcAsnObjectID** oid, IPmcAsnValue** value) override {
    // Cleared first, so the caller reads null and not a stale pointer when there is no list.
    if (oid != nullptr) *oid = nullptr;
    if (value != nullptr) *value = nullptr;
    if (list_ != nullptr) list_->pop_front(oid, value);
  }
  IPmsVarBind* pop_front() override { return list_ != nullptr ? list_->pop_front() : nullptr; }

  std::int32_t get_request_id() const override { return request_id_; }
  std::int32_t get_error_status() const override { return error_status_; }
  std::int32_t get_error_index() const override { return error_index_; }
  void set_request_id(std::int32_t id) override { request_id_ = id; }
  void set_error_status(std::int32_t status) override { error_status_ = status; }
  void set_error_index(std::int32_t index) override { error_index_ = index; }

  IPmcAsnValue* get_timestamp() const override { return timestamp_; }
  IPmcAsnObjectID* get_enterprise() const override { return enterprise_; }
  IPmcAsnValue* detach_timestamp() override {
    IPmcAsnValue* value = timestamp_;
    timestamp_ = nullptr;
    return value;
  }
  IPmcAsnObjectID* detach_enterprise() override {
    IPmcAsnObjectID* value = enterprise_;
    enterprise_ = nullptr;
    return value;
  }
  ECode set_timestamp(IPmcAsnValue* value) override {
    // A value of another type is refused and stays the caller's; an accepted one belongs to the
    // PDU from then on.
    if (value == nullptr || value->type() != NPmcAsnValue::eTimeTicks) return NPmcResult::eBadArgument;
    if (value != timestamp_) {
      detail::Release(timestamp_);
      timestamp_ = value;
    }
    return NPmcResult::eSuccess;
  }
  ECode set_enterprise(IPmcAsnValue* value) override {
    if (value == nullptr || value->type() != NPmcAsnValue::eObjectId) return NPmcResult::eBadArgument;
    // The type test above is what makes this downcast valid.
    auto* oid = static_cast<IPmcAsnObjectID*>(value);
    if (oid != enterprise_) {
      detail::Release(enterprise_);
      enterprise_ = oid;
    }
    return NPmcResult::eSuccess;
  }

 private:
  ~CPmsPdu() {
    detail::Release(list_);
    detail::Release(timestamp_);
    detail::Release(enterprise_);
  }

  // Two missing values count as equal; a missing one differs from any that is present.
  static bool Same(const IPmcAsnValue* a, const IPmcAsnValue* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->equals(b);
  }

  ECode ensure_list() {
    if (list_ == nullptr && (list_ = detail::NewVarBindList()) == nullptr) return NPmcResult::eOutOfMemory;
    return NPmcResult::eSuccess;
  }

  std::int32_t type_ = NPmsPdu::eUnset;
  IPmsVarBindList* list_ = nullptr;
  std::int32_t request_id_ = 0;
  std::int32_t error_status_ = 0;
  std::int32_t error_index_ = 0;
  IPmcAsnValue* timestamp_ = nullptr;
  IPmcAsnObjectID* enterprise_ = nullptr;
};

}  // namespace

namespace detail {
// The class sits in an unnamed namespace, so code elsewhere makes PDUs through this function,
// which gives null when memory runs out.
IPmsPdu* NewPdu() { return NewObject<CPmsPdu>(); }
}  // namespace detail

}  // namespace lumo::snmp

PMS_API IPmsPdu* pms_create_pdu(NPmcResult::ECode* code) {
  IPmsPdu* result = lumo::snmp::detail::NewPdu();
  lumo::snmp::detail::SetCode(code, result != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return result;
}
