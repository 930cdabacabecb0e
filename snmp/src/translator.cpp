// The process-wide translator: the factory registry and the front door for encoding and decoding.
#include <cstring>

#include "dvs/pms_translator.h"
#include "ptr_list.h"

namespace lumo::snmp {
namespace {

using detail::ECode;

// Owns one encoder or decoder for the length of one call.
class VisitorHolder {
 public:
  // Accepts null, so a failed create call can be passed straight in; test the holder with operator
  // bool before using the arrow.
  explicit VisitorHolder(IPmsSnmpVisitor* visitor) : visitor_(visitor) {}
  ~VisitorHolder() {
    if (visitor_ != nullptr) visitor_->release();
  }
  // A copy would release the same visitor a second time.
  VisitorHolder(const VisitorHolder&) = delete;
  VisitorHolder& operator=(const VisitorHolder&) = delete;
  IPmsSnmpVisitor* operator->() const { return visitor_; }
  explicit operator bool() const { return visitor_ != nullptr; }

 private:
  IPmsSnmpVisitor* visitor_;
};

// Lends a PDU and target to a packet for one call and takes them back after. A PDU or target
// that the call made in place of a missing one is the packet's, and goes with it.
class LentPacket {
 public:
  // The packet holds the caller's pointers only while this object lives, so it must stay in scope
  // until the encode or decode call has returned.
  LentPacket(IPmsSnmpPacket* packet, IPmsPdu* pdu, IPmsSnmpTarget* target)
      : packet_(packet), pdu_(pdu), target_(target) {
    if (packet_ != nullptr) {
      packet_->set_pdu(pdu);
      packet_->set_target(target);
    }
  }
  ~LentPacket() {
    if (packet_ == nullptr) return;
    // The caller's own objects go back to the caller; anything else stays with the packet.
    if (packet_->get_pdu() == pdu_) packet_->detach_pdu();
    if (packet_->get_target() == target_) packet_->detach_target();
    // Comes after both detach calls, as releasing the packet first would take the caller's PDU and
    // target with it.
    packet_->release();
  }
  LentPacket(const LentPacket&) = delete;
  LentPacket& operator=(const LentPacket&) = delete;

 private:
  IPmsSnmpPacket* packet_;
  IPmsPdu* pdu_;
  IPmsSnmpTarget* target_;
};

// Encoding and decoding go through the factory in selected_. A factory has to be registered and
// then selected by name first; until then these calls return eNotSelected. Each call creates its
// own encoder or decoder, so none is carried over to the next.
class CPmsSnmpTranslator final : public IPmsSnmpTranslator {
 public:
  // Null clears the selection. An unknown name returns eBadArgument and leaves the earlier
  // selection in force.
  ECode select(const char* name) override {
    if (name == nullptr) {
      selected_ = nullptr;
      return NPmcResult::eSuccess;
    }
    ECode code = NPmcResult::eSuccess;
    PmsListIterator* it = factories_.new_iterator(&code);
    if (it == nullptr) return code;
    IPmsTranslatorFactory* found = nullptr;
    // A null element marks the end of the list, which is why register_factory must refuse null.
    for (void* element; (element = factories_.get_at(it)) != nullptr; factories_.next(it)) {
      auto* factory = static_cast<IPmsTranslatorFactory*>(element);
      if (std::strcmp(factory->get_name(), name) == 0) {
        found = factory;
        break;
      }
    }
    // Reached both after a match and after a full walk, so the iterator is freed either way.
    factories_.delete_iterator(it);
    if (found == nullptr) return NPmcResult::eBadArgument;
    selected_ = found;
    return NPmcResult::eSuccess;
  }

  const char* get_name() const override { return selected_ != nullptr ? selected_->get_name() : nullptr; }

  ECode encode(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsRawPacket* raw, std::int32_t* written) override {
    if (selected_ == nullptr) return NPmcResult::eNotSelected;
    ECode code = NPmcResult::eSuccess;
    IPmsSnmpPacket* packet = pms_create_snmp_packet(&code);
    if (packet == nullptr) return code;
    LentPacket lent(packet, pdu, target);
    // The result is computed before lent is destroyed, so the caller's objects are detached only
    // once the encoder has finished with them.
    return encode(packet, raw, written);
  }

  ECode encode(IPmsSnmpPacket* packet, IPmsRawPacket* raw, std::int32_t* written) override {
    if (selected_ == nullptr) return NPmcResult::eNotSelected;
    if (packet == nullptr || raw == nullptr) return NPmcResult::eBadArgument;
    ECode code = NPmcResult::eSuccess;
    VisitorHolder encoder(selected_->create_encoder(&code));
    if (!encoder) return code;
    // The encoder must be given its output buffer before it visits the packet.
    encoder->prepare(raw, NPmsTarget::eNone, false);
    code = encoder->visit_packet(*packet);
    // Stored even when visit_packet failed, so the caller can see how many var binds were written.
    // The earlier returns leave *written untouched.
    if (written != nullptr) *written = encoder->written_var_binds();
    return code;
  }

  // Fills the caller's own PDU and target through a temporary packet. If either is null, whatever
  // the decoder creates in its place is released with that packet and never reaches the caller.
  ECode decode(IPmsRawPacket* raw, IPmsPdu* pdu, IPmsSnmpTarget* target, std::int32_t target_kind) override {
    if (selected_ == nullptr) return NPmcResult::eNotSelected;
    ECode code = NPmcResult::eSuccess;
    IPmsSnmpPacket* packet = pms_create_snmp_packet(&code);
    if (packet == nullptr) return code;
    LentPacket lent(packet, pdu, target);
    return decode(raw, packet, target_kind);
  }

  ECode decode(IPmsRawPacket* raw, IPmsSnmpPacket* packet, std::int32_t target_kind) override {
    return run_decoder(raw, packet, target_kind, false);
  }

  // Decodes into a temporary packet in peek mode and copies out a few fields. pdu_type may be
  // null; the other two outputs may not.
  ECode peek(IPmsRawPacket* raw, std::int32_t* error_status, std::int32_t* request_id, std::int32_t target_kind,
             std::int32_t* pdu_type) override {
    if (selected_ == nullptr) return NPmcResult::eNotSelected;
    if (raw == nullptr || error_status == nullptr || request_id == nullptr) return NPmcResult::eBadArgument;
    ECode code = NPmcResult::eSuccess;
    IPmsSnmpPacket* packet = pms_create_snmp_packet(&code);
    if (packet == nullptr) return code;
    code = run_decoder(raw, packet, target_kind, true);
    // The outputs are written only when decoding succeeded and produced a PDU, so a caller should
    // give them initial values.
    if (code == NPmcResult::eSuccess && packet->get_pdu() != nullptr) {
      *error_status = packet->get_pdu()->get_error_status();
      *request_id = packet->get_pdu()->get_request_id();
      if (pdu_type != nullptr) *pdu_type = packet->get_pdu()->get_type();
    }
    packet->release();
    return code;
  }

  // The list borrows the factory, so it must outlive its use here.
  ECode register_factory(IPmsTranslatorFactory* factory) override {
    if (factory == nullptr) return NPmcResult::eBadArgument;
    return factories_.push_front(factory);
  }

 private:
  // Shared by decode and peek, which differ only in the flag handed to prepare.
  ECode run_decoder(IPmsRawPacket* raw, IPmsSnmpPacket* packet, std::int32_t target_kind, bool peek) {
    if (selected_ == nullptr) return NPmcResult::eNotSelected;
    if (packet == nullptr || raw == nullptr) return NPmcResult::eBadArgument;
    ECode code = NPmcResult::eSuccess;
    VisitorHolder decoder(selected_->create_decoder(&code));
    if (!decoder) return code;
    decoder->prepare(raw, target_kind, peek);
    return decoder->visit_packet(*packet);
  }

  // Declared before factories_, which is initialised from it; members are built in declaration
  // order.
  detail::BorrowingOps ops_;
  detail::CPmsPtrList factories_{ops_};
  IPmsTranslatorFactory* selected_ = nullptr;
};

// Built on first use; never destroyed before process exit, so static factories outlive every call.
CPmsSnmpTranslator& Translator() {
  // The language makes this initialisation happen once, even when several threads make the first
  // call together.
  static CPmsSnmpTranslator translator;
  return translator;
}

}  // namespace

namespace detail {
IPmsSnmpTranslator& TheTranslator() { return Translator(); }
}  // namespace detail

}  // namespace lumo::snmp

// Every caller gets the same object, so a select() made by one changes the encoding used by all.
PMS_API IPmsSnmpTranslator* pms_get_snmp_translator() { return &lumo::snmp::Translator(); }
