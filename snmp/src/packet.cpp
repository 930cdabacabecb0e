// CPmsSnmpPacket: one target with one PDU, as one message.
#include "internal.h"

namespace lumo::snmp {
namespace {

using detail::ECode;

// Pairs one target with one PDU and owns both: what the setters take in is released when it is
// replaced or when the packet goes, unless a detach method hands it back first. The getters lend
// pointers that stay the packet's own. Either half may be null, and clone and equals allow for
// that. The destructor is private, so a packet ends through release.
class CPmsSnmpPacket final : public IPmsSnmpPacket {
 public:
  void release() override { delete this; }

  IPmsSnmpPacket* clone(ECode* code) const override {
    auto* copy = detail::NewObject<CPmsSnmpPacket>();
    ECode rc = copy != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory;
    // A null half stays null in the copy. When a half fails to clone, rc carries the code that
    // clone reported, and releasing the copy also frees a target cloned before the PDU failed.
    if (copy != nullptr && target_ != nullptr && (copy->target_ = target_->clone(&rc)) == nullptr) {
      copy->release();
      copy = nullptr;
    }
    if (copy != nullptr && pdu_ != nullptr && (copy->pdu_ = pdu_->clone(&rc)) == nullptr) {
      copy->release();
      copy = nullptr;
    }
    detail::SetCode(code, rc);
    return copy;
  }

  bool equals(const IPmsSnmpPacket* other) const override {
    if (other == nullptr) return false;
    const IPmsPdu* pdu = other->get_pdu();
    const IPmsSnmpTarget* target = other->get_target();
    bool same_pdu = pdu_ == nullptr || pdu == nullptr ? pdu_ == pdu : pdu_->equals(pdu);
    bool same_target = target_ == nullptr || target == nullptr ? target_ == target : target_->equals(target);
    return same_pdu && same_target;
  }

  void set_target(IPmsSnmpTarget* target) override {
    // Setting the same target again must not release it, or the packet would keep a dead pointer.
    if (target == target_) return;
    detail::Release(target_);
    target_ = target;
  }
  void set_pdu(IPmsPdu* pdu) override {
    if (pdu == pdu_) return;
    detail::Release(pdu_);
    pdu_ = pdu;
  }
  IPmsSnmpTarget* detach_target() override {
    IPmsSnmpTarget* target = target_;
    target_ = nullptr;
    return target;
  }
  IPmsPdu* detach_pdu() override {
    IPmsPdu* pdu = pdu_;
    pdu_ = nullptr;
    return pdu;
  }
  IPmsSnmpTarget* get_target() const override { return target_; }
  IPmsPdu* get_pdu() const override { return pdu_; }

 private:
  ~CPmsSnmpPacket() {
    detail::Release(target_);
    detail::Release(pdu_);
  }

  IPmsPdu* pdu_ = nullptr;
  IPmsSnmpTarget* target_ = nullptr;
};

}  // namespace
}  // namespace lumo::snmp

PMS_API IPmsSnmpPacket* pms_create_snmp_packet(NPmcResult::ECode* code) {
  IPmsSnmpPacket* result = lumo::snmp::detail::NewObject<lumo::snmp::CPmsSnmpPacket>();
  lumo::snmp::detail::SetCode(code, result != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return result;
}
