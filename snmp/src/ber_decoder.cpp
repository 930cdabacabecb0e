// CPmsBerDecoder: fills a packet, target and PDU from an SNMP v1 or v2c message, rejecting
// anything malformed with -250 rather than guessing.
#include <new>
#include <string>

#include "ber_coder.h"
#include "ber_stream.h"

namespace lumo::snmp::detail {
namespace {

// Decodes one message from a raw packet into a packet object, creating the parts that are absent
// and reusing those already there. After prepare(), visit_packet() sets up a reader, checks the
// outer sequence and lets the target read version and community; then the PDU header and, unless
// peeking, the var binds follow. All steps share that one reader, so they must run in message
// order. Each value is decoded by a second dispatch, in which the value object calls back the
// method for its type. A failure stops at once and may leave the packet partly filled.
constexpr std::int32_t kMaxErrorStatus = 18;  // inconsistentName, the last SNMPv2 error status

// PDU type of a PDU tag, -1 when the tag is none.
std::int32_t PduTypeOfTag(std::uint8_t tag) {
  // Subtracting the base gives the EType value directly, so 0xA3 becomes 3, eSetRequest. The
  // SNMPv2 trap tag needs its own case to share eTrap with the v1 trap.
  switch (tag) {
    case 0xA0: case 0xA1: case 0xA2: case 0xA3: case 0xA4: case 0xA5: case 0xA6: case 0xA8:
      return tag - ber::kPduBase;
    case ber::kV2Trap: return NPmsPdu::eTrap;
    default: return -1;
  }
}

// Accepts the basic types INTEGER, OCTET STRING, NULL and OID, the SNMP application types, and the
// three v2 exceptions 0x80 to 0x82. It guards the cast of the tag to EAsnType in visit_var_bind().
bool IsValueTag(std::uint8_t tag) {
  switch (tag) {
    case 0x02: case 0x04: case 0x05: case 0x06: case 0x40: case 0x41: case 0x42: case 0x43: case 0x44:
    case 0x46: case 0x80: case 0x81: case 0x82: return true;
    default: return false;
  }
}

// Plays two visitor roles: one walks the message structure, the other receives the typed values
// inside var binds. The state between calls lives in the members, so one decoder cannot serve two
// decodes at the same time.
class CPmsBerDecoder final : public IPmsSnmpVisitor, public IPmcAsnVisitor {
 public:
  ~CPmsBerDecoder() override = default;
  void release() override { delete this; }

  void prepare(IPmsRawPacket* raw, std::int32_t target_kind, bool peek) override {
    // Only borrowed: the raw packet is never released here and must stay alive, with its buffer,
    // through the visit.
    raw_ = raw;
    target_kind_ = target_kind;
    peek_ = peek;
  }
  std::int32_t written_var_binds() const override { return 0; }

  ECode visit_packet(IPmsSnmpPacket& packet) override {
    if (raw_ == nullptr) return NPmcResult::eBadArgument;
    // Missing data becomes an empty reader, so it fails as malformed at the first read and no null
    // pointer is followed.
    CPmsBerReader reader(raw_->get_data(), raw_->get_data() == nullptr ? 0 : raw_->get_data_length());
    reader_ = &reader;
    ECode code = decode_packet(packet);
    // The reader is a local of this call. Clearing the pointer keeps it from dangling and makes a
    // later visit outside a packet return eBadArgument.
    reader_ = nullptr;
    return code;
  }

  ECode visit_target(IPmsSnmpTarget& target) override {
    if (reader_ == nullptr) return NPmcResult::eBadArgument;
    const std::uint8_t* content;
    std::uint32_t length;
    std::int32_t version;
    if (!reader_->get_element(ber::kInteger, content, length) || !DecodeSigned(content, length, version)) {
      return NPmcResult::eMalformed;
    }
    if (version != NPmsTarget::eV1 && version != NPmsTarget::eV2c) {
      PmsReportError(1, "decode error: unsupported snmp version.");
      return NPmcResult::eMalformed;
    }
    // Kept for visit_pdu(), which picks the trap layout by it; the target must therefore be
    // visited first.
    version_ = version;
    target.set_version(version);
    if (!reader_->get_element(ber::kOctetString, content, length)) return NPmcResult::eMalformed;
    auto* community = static_cast<IPmsSnmpCTarget*>(target.get_interface(NPmsTarget::eCommunityInterface));
    if (community == nullptr) return NPmcResult::eBadArgument;
    // The community bytes in the message have no terminating NUL, so they are copied into a string
    // before being passed on as C text.
    std::string text;
    try {
      text.assign(reinterpret_cast<const char*>(content), length);
    } catch (const std::bad_alloc&) {
      return NPmcResult::eOutOfMemory;
    }
    return community->set_community(text.c_str());
  }

  ECode visit_pdu(IPmsPdu& pdu) override {
    if (reader_ == nullptr) return NPmcResult::eBadArgument;
    std::uint8_t tag;
    std::uint32_t length;
    if (!reader_->get_byte(tag)) return NPmcResult::eMalformed;
    std::int32_t type = PduTypeOfTag(tag);
    if (type < 0) {
      PmsReportError(1, "decode error: unknown pdu type.");
      return NPmcResult::eMalformed;
    }
    pdu.set_type(type);
    // The PDU is the last element of the message, so its length must equal what remains; a shorter
    // one is as wrong as a longer one.
    if (!reader_->get_length(length) || length != reader_->remaining()) {
      PmsReportError(1, "decode error: pdu length is wrong.");
      return NPmcResult::eMalformed;
    }
    ECode code;
    if (type == NPmsPdu::eTrap) {
      // Both trap tags arrive here as eTrap, so the message version decides which header is
      // expected.
      code = version_ == NPmsTarget::eV1 ? visit_v1_trap_header(pdu) : visit_v2_trap_header(pdu);
    } else {
      code = visit_pdu_header(pdu);
    }
    // Peek mode ends here, with the header stored and the var bind list untouched.
    if (code != NPmcResult::eSuccess || peek_) return code;

    if (pdu.get_var_bind_list() == nullptr) {
      IPmsVarBindList* list = NewVarBindList();
      if (list == nullptr) return NPmcResult::eOutOfMemory;
      pdu.set_var_bind_list(list);
    }
    IPmsVarBindList& list = *pdu.get_var_bind_list();
    code = visit_var_bind_list(list);
    if (code != NPmcResult::eSuccess) return code;
    // A trap header carries no error fields, so its PDU must not be asked for a status. Otherwise,
    // status 2 with index 3 marks the third var bind 2 and the others 100.
    if (type != NPmsPdu::eTrap && pdu.get_error_status() != 0) {
      list.set_status_at(pdu.get_error_status(), pdu.get_error_index());
    } else {
      list.set_status_all(0);
    }
    return NPmcResult::eSuccess;
  }

  ECode visit_var_bind_list(IPmsVarBindList& list) override {
    if (reader_ == nullptr) return NPmcResult::eBadArgument;
    std::uint8_t tag;
    std::uint32_t length;
    if (!reader_->get_byte(tag) || tag != ber::kSequence || !reader_->get_length(length) ||
        length != reader_->remaining()) {
      PmsReportError(1, "decode error: length of var bind list is wrong.");
      return NPmcResult::eMalformed;
    }
    // Existing var binds are overwritten in order and new ones are added only when the list runs
    // out. If the list held five and the message has three, the first three are refilled and the
    // last two removed after the loop.
    std::uint32_t index = 0;
    while (reader_->remaining() != 0) {
      IPmsVarBind* var_bind = list.get(index);
      if (var_bind == nullptr) {
        var_bind = NewVarBind();
        if (var_bind == nullptr) return NPmcResult::eOutOfMemory;
        // Appended before it is decoded, so the list already owns it if decoding fails.
        ECode code = list.append(var_bind);
        if (code != NPmcResult::eSuccess) {
          // The list did not take it, so it would leak without this.
          var_bind->release();
          return code;
        }
      }
      ECode code = visit_var_bind(*var_bind);
      if (code != NPmcResult::eSuccess) return code;
      ++index;
    }
    while (list.count() > index) list.remove(list.count() - 1, nullptr);
    return NPmcResult::eSuccess;
  }

  ECode visit_var_bind(IPmsVarBind& var_bind) override {
    if (reader_ == nullptr) return NPmcResult::eBadArgument;
    std::uint8_t tag;
    std::uint32_t length;
    if (!reader_->get_header(tag, length) || tag != ber::kSequence) {
      PmsReportError(1, "decode error: length of var bind is wrong.");
      return NPmcResult::eMalformed;
    }
    // Computed now because length is reused for the value's header below; OID and value together
    // must end exactly at this offset.
    std::size_t end = reader_->offset() + length;
    if (var_bind.get_oid() == nullptr) {
      ECode code = NPmcResult::eSuccess;
      IPmcAsnObjectID* oid = pmc_create_asn_object_id(&code);
      if (oid == nullptr) return code;
      var_bind.set_oid(oid);
    }
    ECode code = read_oid(*var_bind.get_oid());
    if (code != NPmcResult::eSuccess) return code;

    if (!reader_->get_header(tag, length)) return NPmcResult::eMalformed;
    if (!IsValueTag(tag)) {
      PmsReportError(1, "decode error: unknown asn type.");
      return NPmcResult::eMalformed;
    }
    // The value callbacks receive only the value object, so they find their bytes through these
    // two members, which must be set before accept().
    content_ = reader_->position();
    content_length_ = length;
    // The reader moves past the content before it is decoded; the callbacks work on the saved
    // pointer and do not move the reader.
    reader_->skip(length);
    IPmcAsnValue* value = var_bind.get_value();
    // A value object of the same type is refilled; with another type it could not hold the
    // content, so a new one takes its place.
    if (value == nullptr || value->type() != tag) {
      value = pmc_create_asn_value(static_cast<NPmcAsnValue::EAsnType>(tag), &code);
      if (value == nullptr) return code;
      var_bind.set_value(value);
    }
    code = value->accept(*this);
    if (code != NPmcResult::eSuccess) return code;
    // Catches bytes left over after the value as well as a value that runs past the end of its var
    // bind.
    if (reader_->offset() != end) {
      PmsReportError(1, "decode error: length of var bind is wrong.");
      return NPmcResult::eMalformed;
    }
    return NPmcResult::eSuccess;
  }

  ECode visit_pdu_header(IPmsPdu& pdu) override {
    if (reader_ == nullptr) return NPmcResult::eBadArgument;
    std::int32_t request_id, error_status, error_index;
    if (!read_integer(request_id) || !read_integer(error_status)) return NPmcResult::eMalformed;
    if (error_status < 0 || error_status > kMaxErrorStatus) {
      PmsReportError(1, "decode error: error_status's value is wrong.");
      return NPmcResult::eMalformed;
    }
    if (!read_integer(error_index)) return NPmcResult::eMalformed;
    // Stored only after all three fields have been read and checked, so a malformed header leaves
    // the PDU's old numbers in place.
    pdu.set_request_id(request_id);
    pdu.set_error_status(error_status);
    pdu.set_error_index(error_index);
    return NPmcResult::eSuccess;
  }

  ECode visit_v1_trap_header(IPmsPdu& pdu) override {
    if (reader_ == nullptr) return NPmcResult::eBadArgument;
    if (pdu.get_enterprise() == nullptr) {
      ECode code = NPmcResult::eSuccess;
      IPmcAsnObjectID* oid = pmc_create_asn_object_id(&code);
      if (oid == nullptr) return code;
      pdu.set_enterprise(oid);
    }
    IPmcAsnObjectID& enterprise = *pdu.get_enterprise();
    ECode code = read_oid(enterprise);
    if (code != NPmcResult::eSuccess) return code;
    const std::uint8_t* content;
    std::uint32_t length;
    // The agent address has to be present with the right tag, but its bytes are not kept.
    if (!reader_->get_element(ber::kIpAddress, content, length)) return NPmcResult::eMalformed;
    std::int32_t generic, specific;
    if (!read_integer(generic) || !read_integer(specific)) return NPmcResult::eMalformed;
    // Generic trap 6 means enterprise specific, so the enterprise just read is extended in place:
    // specific 5 appends 0 and 5.
    if (generic == 6) {
      code = enterprise.append(0);
      if (code == NPmcResult::eSuccess) code = enterprise.append(static_cast<std::uint32_t>(specific));
    } else if (generic >= 0 && generic < 6) {
      // Replaces the enterprise that read_oid() stored, so for the generic traps 0 to 5 the one
      // sent in the message is not kept.
      code = enterprise.assign(kSnmpTrapsPrefix, kSnmpTrapsPrefixSize);
      if (code == NPmcResult::eSuccess) code = enterprise.append(0);
      if (code == NPmcResult::eSuccess) code = enterprise.append(static_cast<std::uint32_t>(generic + 1));
    } else {
      PmsReportError(1, "decode error: generic trap No. > 6. ");
      return NPmcResult::eMalformed;
    }
    if (code != NPmcResult::eSuccess) return code;
    std::uint32_t ticks;
    if (!reader_->get_element(ber::kTimeTicks, content, length) || !DecodeUnsigned32(content, length, ticks)) {
      return NPmcResult::eMalformed;
    }
    // A time stamp left from earlier use is refilled; otherwise a TimeTicks value is made, the
    // type set_timestamp() requires.
    if (pdu.get_timestamp() == nullptr) {
      IPmcAsnValue* value = pmc_create_asn_value(NPmcAsnValue::eTimeTicks, &code);
      if (value == nullptr) return code;
      pdu.set_timestamp(value);
    }
    return pdu.get_timestamp()->set_uint32(ticks);
  }

  ECode visit_v2_trap_header(IPmsPdu&) override { return NPmcResult::eNotSupported; }

  // Value contents: content_ and content_length_ hold the element the value is read from.
  ECode visit_object_id(IPmcAsnObjectID& oid) override { return decode_oid(content_, content_length_, oid); }

  ECode visit_octet_string(IPmcAsnValue& value) override { return value.set_bytes(content_, content_length_); }

  ECode visit_integer(IPmcAsnValue& value) override {
    std::int32_t v;
    if (!DecodeSigned(content_, content_length_, v)) return NPmcResult::eMalformed;
    return value.set_int32(v);
  }

  ECode visit_null(IPmcAsnValue& value) override { return visit_exception(value); }

  ECode visit_unsigned(IPmcAsnValue& value) override {
    std::uint32_t v;
    if (!DecodeUnsigned32(content_, content_length_, v)) return NPmcResult::eMalformed;
    return value.set_uint32(v);
  }

  ECode visit_counter64(IPmcAsnValue& value) override {
    std::uint64_t v;
    if (!DecodeUnsigned64(content_, content_length_, v)) {
      PmsReportError(1, "decode error: counter64 format is wrong.");
      return NPmcResult::eMalformed;
    }
    // The value object takes the number as two 32-bit halves: 0x100000002 becomes high 1 and low
    // 2.
    value.set_high(static_cast<std::uint32_t>(v >> 32));
    return value.set_low(static_cast<std::uint32_t>(v));
  }

  // Also serves NULL. These types say everything by their tag, so content of any length is
  // malformed.
  ECode visit_exception(IPmcAsnValue&) override {
    return content_length_ == 0 ? NPmcResult::eSuccess : NPmcResult::eMalformed;
  }

 private:
  ECode decode_packet(IPmsSnmpPacket& packet) {
    std::uint8_t tag;
    std::uint32_t length;
    if (!reader_->get_byte(tag) || tag != ber::kSequence || !reader_->get_length(length)) {
      return NPmcResult::eMalformed;
    }
    // A message that claims more bytes than arrived cannot be completed, so it is rejected;
    // surplus bytes after it are only cut off.
    if (length > reader_->remaining()) {
      PmsReportError(1, "decode error: lack of received packet. can't go on decoding any more.");
      return NPmcResult::eMalformed;
    }
    if (length < reader_->remaining()) {
      PmsReportError(4, "received packet is redundancy. be cut down.");
      // Without the cut, the exact-length checks on the PDU and the var bind list would fail on
      // the surplus bytes. With length 90 and 100 bytes left, the last 10 are ignored.
      reader_->set_end(length);
    }
    if (packet.get_target() == nullptr) {
      if (target_kind_ == NPmsTarget::eNone) {
        PmsReportError(1, "decode error: unknown translate type.");
        return NPmcResult::eBadArgument;
      }
      ECode code = NPmcResult::eSuccess;
      IPmsSnmpTarget* target = pms_create_snmp_target(target_kind_, &code);
      if (target == nullptr) return code;
      // The packet owns the new target from here on, so the error returns below need no cleanup;
      // the same goes for the PDU.
      packet.set_target(target);
    }
    if (packet.get_pdu() == nullptr) {
      IPmsPdu* pdu = NewPdu();
      if (pdu == nullptr) return NPmcResult::eOutOfMemory;
      packet.set_pdu(pdu);
    }
    // Leads back to visit_target(), and must come before the PDU because version and community
    // precede it in the message.
    ECode code = packet.get_target()->accept(*this);
    if (code != NPmcResult::eSuccess) return code;
    return visit_pdu(*packet.get_pdu());
  }

  bool read_integer(std::int32_t& value) {
    const std::uint8_t* content;
    std::uint32_t length;
    return reader_->get_element(ber::kInteger, content, length) && DecodeSigned(content, length, value);
  }

  // For OIDs still unread in the stream; an OID that is a var bind's value goes from
  // visit_object_id() straight to decode_oid(), since the reader has already passed it.
  ECode read_oid(IPmcAsnObjectID& oid) {
    const std::uint8_t* content;
    std::uint32_t length;
    if (!reader_->get_element(ber::kObjectId, content, length)) {
      PmsReportError(1, "decode error. oid format is wrong.");
      return NPmcResult::eMalformed;
    }
    return decode_oid(content, length, oid);
  }

  static ECode decode_oid(const std::uint8_t* content, std::uint32_t length, IPmcAsnObjectID& oid) {
    std::uint32_t ids[128];
    std::uint32_t count = 0;
    std::uint64_t value = 0;
    bool inside = false;
    for (std::uint32_t i = 0; i < length; ++i) {
      // Each byte adds seven bits, the highest first: 0x83 0x07 gives 3 * 128 + 7 = 391. The value
      // is at most 32 bits before the shift, so 64 bits cannot overflow.
      value = (value << 7) | (content[i] & 0x7F);
      // A sub-identifier above 32 bits has no place in the OID object.
      if (value > 0xFFFFFFFFu) return NPmcResult::eMalformed;
      inside = (content[i] & 0x80) != 0;
      if (inside) continue;
      if (count == 0) {
        // The first encoded number packs two arcs as 40 * first + second: 43 gives 1.3. Only first
        // arc 2 allows a second arc of 40 or more, so everything from 80 up belongs to it, and 120
        // gives 2.40.
        std::uint32_t first = value < 40 ? 0 : value < 80 ? 1 : 2;
        ids[count++] = first;
        ids[count++] = static_cast<std::uint32_t>(value - first * 40);
      } else {
        // SNMP allows at most 128 sub-identifiers.
        if (count == 128) return NPmcResult::eMalformed;
        ids[count++] = static_cast<std::uint32_t>(value);
      }
      value = 0;
    }
    // The last byte still announced a continuation, so the final sub-identifier is cut short.
    if (inside) return NPmcResult::eMalformed;
    return oid.assign(ids, count);
  }

  IPmsRawPacket* raw_ = nullptr;
  std::int32_t target_kind_ = NPmsTarget::eNone;
  bool peek_ = false;
  std::int32_t version_ = -1;
  // Non-null only while visit_packet() runs, which is how the other visits tell that they are
  // called within a message.
  CPmsBerReader* reader_ = nullptr;
  // Points into the raw packet's buffer, is not owned, and describes only the var bind value
  // decoded last.
  const std::uint8_t* content_ = nullptr;
  std::uint32_t content_length_ = 0;
};

}  // namespace

// Returns null when memory runs out, where plain new would throw; the caller ends the decoder with
// release().
IPmsSnmpVisitor* NewBerDecoder() { return new (std::nothrow) CPmsBerDecoder(); }

}  // namespace lumo::snmp::detail
