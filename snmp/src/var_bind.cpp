// CPmsVarBind: one OID and its value, with the status the decoder marks.
#include "internal.h"

namespace lumo::snmp {
namespace {

using detail::ECode;

// Pairs an OID with a value, owns both, and compares, copies or gives them away. The setters take
// over the pointer they are given and release the one they replace, while the getters only lend.
// detach is the way to get the parts out before the var bind is released. Either part may be null,
// and two null parts count as equal, but a null and a non-null part do not.
bool SameValue(const IPmcAsnValue* a, const IPmcAsnValue* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->equals(b);
}

class CPmsVarBind final : public IPmsVarBind {
 public:
  void release() override { delete this; }

  IPmsVarBind* clone(ECode* code) const override {
    auto* copy = detail::NewObject<CPmsVarBind>();
    if (copy == nullptr) {
      detail::SetCode(code, NPmcResult::eOutOfMemory);
      return nullptr;
    }
    ECode rc = NPmcResult::eSuccess;
    // A missing part stays missing in the copy. If cloning fails, releasing the copy also frees
    // the parts already cloned.
    if (oid_ != nullptr && (copy->oid_ = oid_->clone_oid(&rc)) == nullptr) {
      copy->release();
      detail::SetCode(code, NPmcResult::eOutOfMemory);
      return nullptr;
    }
    if (value_ != nullptr && (copy->value_ = value_->clone(&rc)) == nullptr) {
      copy->release();
      detail::SetCode(code, NPmcResult::eOutOfMemory);
      return nullptr;
    }
    detail::SetCode(code, NPmcResult::eSuccess);
    return copy;
  }

  bool equals(const IPmsVarBind* other) const override {
    if (other == nullptr) return false;
    return SameValue(value_, other->get_value()) && SameValue(oid_, other->get_oid()) &&
           status_ == other->get_status();
  }

  ECode set(IPmcAsnObjectID* oid, IPmcAsnValue* value) override {
    // A null value is stored as an ASN.1 null object. It is created before either part is
    // replaced, so on failure the var bind is unchanged and the caller still owns oid.
    if (value == nullptr) {
      ECode code = NPmcResult::eSuccess;
      value = pmc_create_asn_value(NPmcAsnValue::eNull, &code);
      if (value == nullptr) return code;
    }
    set_oid(oid);
    set_value(value);
    return NPmcResult::eSuccess;
  }

  void detach(IPmcAsnObjectID** oid, IPmcAsnValue** value) override {
    if (oid != nullptr) {
      *oid = oid_;
      oid_ = nullptr;
    }
    if (value != nullptr) {
      *value = value_;
      value_ = nullptr;
    }
    // A part whose out pointer was null is still held here and is freed, so detach(nullptr,
    // nullptr) empties the var bind.
    detail::Release(oid_);
    detail::Release(value_);
  }

  void set_oid(IPmcAsnObjectID* oid) override {
    // Setting the same pointer again must do nothing, as the release below would free the object
    // about to be stored.
    if (oid == oid_) return;
    detail::Release(oid_);
    oid_ = oid;
  }
  void set_value(IPmcAsnValue* value) override {
    if (value == value_) return;
    detail::Release(value_);
    value_ = value;
  }
  IPmcAsnObjectID* get_oid() const override { return oid_; }
  IPmcAsnValue* get_value() const override { return value_; }
  std::int32_t get_status() const override { return status_; }
  void set_status(std::int32_t status) override { status_ = status; }

 private:
  ~CPmsVarBind() {
    detail::Release(oid_);
    detail::Release(value_);
  }

  IPmcAsnObjectID* oid_ = nullptr;
  IPmcAsnValue* value_ = nullptr;
  std::int32_t status_ = 0;  // a var bind never decoded or set counts as without error
};

}  // namespace

namespace detail {
IPmsVarBind* NewVarBind() { return NewObject<CPmsVarBind>(); }
}  // namespace detail

}  // namespace lumo::snmp

PMS_API IPmsVarBind* pms_create_var_bind(NPmcResult::ECode* code) {
  IPmsVarBind* result = lumo::snmp::detail::NewVarBind();
  lumo::snmp::detail::SetCode(code, result != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return result;
}
