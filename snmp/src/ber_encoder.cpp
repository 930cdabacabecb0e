// CPmsBerEncoder: writes a packet as an SNMP v1 or v2c message, backward from its last byte.
#include <cstring>
#include <new>

#include "ber_coder.h"
#include "ber_stream.h"

namespace lumo::snmp::detail {
namespace {

// visit_pdu ORs the type into the PDU tag byte, so any other value is refused before a single byte
// of the PDU is written.
bool IsEncodableType(std::int32_t type) {
  return (type >= NPmsPdu::eGetRequest && type <= NPmsPdu::eInformRequest) || type == NPmsPdu::eReport;
}

// Builds the message from its end towards its start, so each method writes fields in the reverse
// of their order on the wire. An element's content goes first and put_header follows, taking the
// length from how far position() has moved; no length has to be computed beforehand. visit_packet
// drives the run: PDU, then target, then the outer sequence.
class CPmsBerEncoder final : public IPmsSnmpVisitor, public IPmcAsnVisitor {
 public:
  ~CPmsBerEncoder() override = default;
  void release() override { delete this; }

  // Must come before visit_packet, which fails with eBadArgument while raw_ is null. The encoder
  // keeps the pointer but never deletes the packet.
  void prepare(IPmsRawPacket* raw, std::int32_t, bool) override { raw_ = raw; }
  // Var binds are encoded last to first, so after eMessageTooBig this counts the ones at the tail
  // of the list that fitted, not those at its head.
  std::int32_t written_var_binds() const override { return written_var_binds_; }

  ECode visit_packet(IPmsSnmpPacket& packet) override {
    IPmsSnmpTarget* target = packet.get_target();
    IPmsPdu* pdu = packet.get_pdu();
    if (raw_ == nullptr || target == nullptr || pdu == nullptr) return NPmcResult::eBadArgument;
    version_ = target->get_version();
    std::int32_t max_size = target->get_max_message_size();
    // No message fits in nothing; a negative size would turn into a huge allocation.
    if (max_size <= 0) return NPmcResult::eBadArgument;
    if (version_ != NPmsTarget::eV1 && version_ != NPmsTarget::eV2c) return NPmcResult::eBadArgument;
    // The buffer is requested at the target's maximum message size, so running out of room in the
    // writer is reported as eMessageTooBig.
    if (!raw_->allocate(static_cast<std::uint32_t>(max_size))) return NPmcResult::eOutOfMemory;
    CPmsBerWriter writer(raw_->get_buffer(), raw_->get_size());
    writer_ = &writer;
    written_var_binds_ = 0;

    std::size_t start = writer.position();
    // The PDU is the last field of the message, so it is written before the community and version
    // that precede it.
    ECode code = visit_pdu(*pdu);
    if (code == NPmcResult::eSuccess) code = target->accept(*this);
    if (code == NPmcResult::eSuccess) writer.put_header(ber::kSequence, start);
    // writer_ points at a local variable, so it is cleared before any of the returns below.
    writer_ = nullptr;
    if (code != NPmcResult::eSuccess) return code;
    // The writer's overflow flag is sticky. Headers, community and version are written without a
    // check of their own, and this one test covers them.
    if (writer.overflow()) return NPmcResult::eMessageTooBig;
    // The finished message sits at the end of the buffer. With a capacity of 1500 and 40 bytes
    // written, it starts at offset 1460.
    return raw_->set_data_offset(static_cast<std::uint32_t>(writer.start_offset()));
  }

  ECode visit_target(IPmsSnmpTarget& target) override {
    if (writer_ == nullptr) return NPmcResult::eBadArgument;  // only inside visit_packet
    auto* community = static_cast<IPmsSnmpCTarget*>(target.get_interface(NPmsTarget::eCommunityInterface));
    if (community == nullptr) return NPmcResult::eBadArgument;
    const char* text = community->get_community();
    std::size_t start = writer_->position();
    // A null community is sent as an empty string, 04 00.
    if (text != nullptr) writer_->put_bytes(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
    writer_->put_header(ber::kOctetString, start);
    writer_->put_signed(ber::kInteger, version_);
    return NPmcResult::eSuccess;
  }

  ECode visit_pdu(IPmsPdu& pdu) override {
    if (writer_ == nullptr) return NPmcResult::eBadArgument;  // only inside visit_packet
    std::int32_t type = pdu.get_type();
    if (!IsEncodableType(type)) return NPmcResult::eBadArgument;
    // A PDU without a list has an empty one set on it, so encoding can change the caller's PDU.
    // The message then carries an empty sequence, 30 00.
    if (pdu.get_var_bind_list() == nullptr) {
      IPmsVarBindList* empty = NewVarBindList();
      if (empty == nullptr) return NPmcResult::eOutOfMemory;
      pdu.set_var_bind_list(empty);
    }
    std::size_t start = writer_->position();
    ECode code = visit_var_bind_list(*pdu.get_var_bind_list());
    if (code != NPmcResult::eSuccess) return code;
    if (type == NPmsPdu::eTrap) {
      code = version_ == NPmsTarget::eV1 ? visit_v1_trap_header(pdu) : visit_v2_trap_header(pdu);
    } else {
      code = visit_pdu_header(pdu);
    }
    if (code != NPmcResult::eSuccess) return code;
    // The type supplies the low bits of the tag: a type of 3 gives 0xA3.
    writer_->put_header(static_cast<std::uint8_t>(ber::kPduBase | type), start);
    return NPmcResult::eSuccess;
  }

  ECode visit_var_bind_list(IPmsVarBindList& list) override {
    if (writer_ == nullptr) return NPmcResult::eBadArgument;  // only inside visit_packet
    std::size_t start = writer_->position();
    // The test comes before the decrement takes effect, so the unsigned index is never used below
    // zero: a count of 3 visits 2, 1, 0, and an empty list visits nothing.
    for (std::uint32_t i = list.count(); i-- > 0;) {
      ECode code = visit_var_bind(*list.get(i));
      if (code != NPmcResult::eSuccess) return code;
      // Once the buffer is full nothing further is stored; the count tells how many fit.
      if (writer_->overflow()) return NPmcResult::eMessageTooBig;
      ++written_var_binds_;
    }
    writer_->put_header(ber::kSequence, start);
    return NPmcResult::eSuccess;
  }

  ECode visit_var_bind(IPmsVarBind& var_bind) override {
    if (writer_ == nullptr) return NPmcResult::eBadArgument;  // only inside visit_packet
    std::size_t start = writer_->position();
    ECode code = NPmcResult::eSuccess;
    if (var_bind.get_value() != nullptr) {
      code = var_bind.get_value()->accept(*this);
    } else {
      // A var bind without a value is sent as NULL, 05 00. The length byte is written first
      // because the tag must end up in front of it.
      writer_->put_byte(0);
      writer_->put_byte(ber::kNull);
    }
    if (code != NPmcResult::eSuccess) return code;
    if (var_bind.get_oid() == nullptr) return NPmcResult::eBadArgument;
    code = visit_object_id(*var_bind.get_oid());
    if (code != NPmcResult::eSuccess) return code;
    writer_->put_header(ber::kSequence, start);
    return NPmcResult::eSuccess;
  }

  ECode visit_pdu_header(IPmsPdu& pdu) override {
    if (writer_ == nullptr) return NPmcResult::eBadArgument;  // only inside visit_packet
    // On the wire the order is request id, error status, error index.
    writer_->put_signed(ber::kInteger, pdu.get_error_index());
    writer_->put_signed(ber::kInteger, pdu.get_error_status());
    writer_->put_signed(ber::kInteger, pdu.get_request_id());
    return NPmcResult::eSuccess;
  }

  ECode visit_v1_trap_header(IPmsPdu& pdu) override {
    if (writer_ == nullptr) return NPmcResult::eBadArgument;  // only inside visit_packet
    IPmcAsnObjectID* enterprise = pdu.get_enterprise();
    IPmcAsnValue* timestamp = pdu.get_timestamp();
    if (enterprise == nullptr || timestamp == nullptr || enterprise->size() < 2) return NPmcResult::eBadArgument;
    std::uint32_t size = enterprise->size();
    // The OID must read prefix, 0, trap number. For 1.3.6.1.3.5.0.12 the size is 8, last is 12 and
    // the prefix is the first 6 identifiers, which gives generic 6 and specific 12.
    if (enterprise->at(size - 2) != 0) return NPmcResult::eBadArgument;
    std::uint32_t last = enterprise->at(size - 1);
    std::uint32_t prefix = size - 2;
    // The size is compared first, so an OID that merely begins with the generic prefix counts as
    // enterprise-specific.
    bool generic_trap = prefix == kSnmpTrapsPrefixSize &&
                        std::memcmp(enterprise->data(), kSnmpTrapsPrefix, sizeof kSnmpTrapsPrefix) == 0;
    std::int32_t generic;
    std::int32_t specific;
    if (generic_trap) {
      // Generic numbers 0 to 5 only: 6 means enterprise-specific and would not come back as sent.
      if (last < 1 || last > 6) return NPmcResult::eBadArgument;
      generic = static_cast<std::int32_t>(last - 1);
      specific = 0;
    } else {
      // The specific number travels as a signed 32-bit INTEGER, and a larger value would turn
      // negative in the cast below.
      if (last > 0x7FFFFFFFu) return NPmcResult::eBadArgument;
      generic = 6;
      specific = static_cast<std::int32_t>(last);
    }
    // On the wire the order is enterprise, agent address, generic, specific, timestamp.
    writer_->put_unsigned(ber::kTimeTicks, timestamp->get_uint32());
    writer_->put_signed(ber::kInteger, specific);
    writer_->put_signed(ber::kInteger, generic);
    static constexpr std::uint8_t kNoAgentAddress[] = {ber::kIpAddress, 4, 0, 0, 0, 0};
    // The array is in wire order, tag and length included, so it is written from its last byte to
    // its first. The address sent is 0.0.0.0.
    for (std::size_t i = sizeof kNoAgentAddress; i-- > 0;) writer_->put_byte(kNoAgentAddress[i]);
    return put_oid(enterprise->data(), prefix);
  }

  ECode visit_v2_trap_header(IPmsPdu&) override { return NPmcResult::eNotSupported; }

  // Values, by their own type tag.
  ECode visit_object_id(IPmcAsnObjectID& oid) override { return put_oid(oid.data(), oid.size()); }

  // The value visitors use writer_ without testing it, so they rely on visit_packet having set it.
  // The tag comes from the value, which lets several types share one content form.
  ECode visit_octet_string(IPmcAsnValue& value) override {
    std::size_t start = writer_->position();
    writer_->put_bytes(value.get_bytes(), value.get_length());
    writer_->put_header(static_cast<std::uint8_t>(value.type()), start);
    return NPmcResult::eSuccess;
  }

  ECode visit_integer(IPmcAsnValue& value) override {
    writer_->put_signed(static_cast<std::uint8_t>(value.type()), value.get_int32());
    return NPmcResult::eSuccess;
  }

  ECode visit_null(IPmcAsnValue& value) override { return visit_exception(value); }

  // put_unsigned adds a leading 0 when the top bit is set, so 0x80000000 takes five content bytes
  // and does not read as negative.
  ECode visit_unsigned(IPmcAsnValue& value) override {
    writer_->put_unsigned(static_cast<std::uint8_t>(value.type()), value.get_uint32());
    return NPmcResult::eSuccess;
  }

  ECode visit_counter64(IPmcAsnValue& value) override {
    // The high half is widened before the shift, so its bits survive: high 1 and low 5 give
    // 4294967301.
    std::uint64_t v = (static_cast<std::uint64_t>(value.get_high()) << 32) | value.get_low();
    writer_->put_unsigned(static_cast<std::uint8_t>(value.type()), v);
    return NPmcResult::eSuccess;
  }

  ECode visit_exception(IPmcAsnValue& value) override {
    writer_->put_byte(0);
    writer_->put_byte(static_cast<std::uint8_t>(value.type()));
    return NPmcResult::eSuccess;
  }

 private:
  // An empty OID is written as 06 00. A single identifier is refused because the first encoded
  // number needs two.
  ECode put_oid(const std::uint32_t* ids, std::uint32_t count) {
    if (count == 1) {
      PmsReportError(1, "encode error:oid size is 1.");
      return NPmcResult::eBadArgument;
    }
    // The first two sub-identifiers share one number; other pairs would decode as a different OID.
    if (count >= 2 && (ids[0] > 2 || (ids[0] < 2 && ids[1] >= 40))) return NPmcResult::eBadArgument;
    std::size_t start = writer_->position();
    for (std::uint32_t i = count; i-- > 2;) writer_->put_sub_identifier(ids[i]);
    // 1.3 becomes 43, the byte 2B; 2.999 becomes 1079, the bytes 88 37. The sum is done in 64 bits
    // because 80 plus a large second identifier can exceed 32.
    if (count >= 2) writer_->put_sub_identifier(std::uint64_t{ids[0]} * 40 + ids[1]);
    writer_->put_header(ber::kObjectId, start);
    return NPmcResult::eSuccess;
  }

  IPmsRawPacket* raw_ = nullptr;
  std::int32_t version_ = -1;
  std::int32_t written_var_binds_ = 0;
  // Non-null only while visit_packet is encoding; the structural visitors test it to refuse calls
  // made outside that time.
  CPmsBerWriter* writer_ = nullptr;
};

}  // namespace

// Gives null when memory runs out, which the factory's Made turns into eOutOfMemory.
IPmsSnmpVisitor* NewBerEncoder() { return new (std::nothrow) CPmsBerEncoder(); }

}  // namespace lumo::snmp::detail
