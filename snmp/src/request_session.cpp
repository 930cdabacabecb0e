// CPmsSnmpRequestSession: one SNMP request at a time on the caller's thread, with retries,
// time-out, fragmentation of messages that are too big, and broadcast.
#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include "dvs/pms_session.h"
#include "dvs/pms_translator.h"
#include "socket_holder.h"

namespace lumo::snmp {
namespace {

using detail::ECode;
using Clock = std::chrono::steady_clock;

// Sends one SNMP request from the calling thread and waits for its answer, or gathers the answers
// to a broadcast. A request opens or reuses the socket, encodes under a new request id, sends, and
// reads datagrams until one matches or the time runs out, then sends again as often as the target
// allows. When the message or its answer is too big, the PDU is split, the parts take the same
// path, and their answers are merged into the caller's PDU. The calls share one socket and one
// receive buffer, so a busy flag admits one at a time.
constexpr std::int32_t kTooBig = 1;

// Process-wide: the first request id is 0.
std::atomic<std::uint32_t> g_request_id{0xFFFFFFFFu};

// fetch_add returns the value before the addition, so 1 is added again: 0xFFFFFFFF wraps to 0.
// Past 0x7FFFFFFF the ids are negative, but here they are only compared for equality.
std::int32_t NextRequestId() { return static_cast<std::int32_t>(g_request_id.fetch_add(1) + 1); }

// Releases an object of the library at the end of a scope.
template <typename T>
class Owned {
 public:
  explicit Owned(T* object = nullptr) : object_(object) {}
  ~Owned() { reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  T* take() {
    T* object = object_;
    object_ = nullptr;
    return object;
  }
  void reset(T* object = nullptr) {
    if (object_ != nullptr) object_->release();
    object_ = object;
  }

 private:
  T* object_;
};

// Marks a session busy for one public call; a second call at the same time would share its socket.
class BusyGuard {
 public:
  explicit BusyGuard(std::atomic<bool>& busy) : busy_(busy), entered_(!busy.exchange(true)) {}
  ~BusyGuard() {
    // A refused guard must leave the flag alone, or it would open the session while the first call
    // still runs.
    if (entered_) busy_.store(false);
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
  bool entered() const { return entered_; }

 private:
  std::atomic<bool>& busy_;
  bool entered_;
};

std::int32_t ElapsedMs(Clock::time_point since) {
  return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

class CPmsSnmpRequestSession final : public IPmsSnmpRequestSession, public detail::CPmsSocketHolder {
 public:
  void release() override { delete this; }
  void release_session() override { delete this; }

  // On success the caller's PDU holds the answer, its type included, so it needs a request type
  // again before it is sent anew. A call made while another runs is refused at once, not queued.
  ECode request(IPmsPdu* pdu, IPmsSnmpTarget* target) override {
    if (pdu == nullptr || target == nullptr || target->get_address() == nullptr) return NPmcResult::eBadArgument;
    BusyGuard guard(busy_);
    if (!guard.entered()) return NPmcResult::eBadArgument;
    return request_in_parts(*pdu, *target);
  }

  // Takes no guard itself: the call it forwards to does, and would be refused if the flag were
  // already set. That call also tests the PDU and target for null.
  ECode request(IPmsSnmpPacket* packet) override {
    if (packet == nullptr) return NPmcResult::eBadArgument;
    return request(packet->get_pdu(), packet->get_target());
  }

  ECode broadcast(IPmsSnmpPacket* packet, IPmsSnmpPacketList** out) override {
    if (packet == nullptr) return NPmcResult::eBadArgument;
    return broadcast(packet->get_pdu(), packet->get_target(), out);
  }

  ECode broadcast(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** out) override;

  ECode reserved() override { return NPmcResult::eNotSupported; }

 private:
  ~CPmsSnmpRequestSession() override = default;

  // parts stays 0 unless the message did not fit or the agent answered that its reply was too big;
  // then the first code is dropped and the split decides the result. fragment calls back here, so
  // a part that is still too big is split again.
  ECode request_in_parts(IPmsPdu& pdu, IPmsSnmpTarget& target) {
    std::int32_t parts = 0;
    ECode code = single_request(pdu, target, parts);
    if (parts == 0) return code;
    return fragment(pdu, target, parts);
  }

  // The socket of the previous request is kept when it is of the same kind: opening one per
  // request costs more than the round trip to a local agent, and a late answer to an earlier
  // request is told apart by its request id anyway.
  ECode open_socket(const IPmsSnmpTarget& target) {
    NPmcSock::ESocketKind kind;
    ECode code = detail::SocketKindFor(target.get_address()->kind(), kind);
    if (code != NPmcResult::eSuccess) return code;
    if (socket() != nullptr && kind == socket_kind_) return NPmcResult::eSuccess;
    // The old socket is given up first and socket_kind_ changes only after a successful open, so
    // after a failure the next call tries to open one again.
    set_socket(nullptr);
    IPmcSocket* socket = nullptr;
    code = pmc_sock_open(kind, &socket);
    if (code != NPmcResult::eSuccess) return code;
    set_socket(socket);
    socket_kind_ = kind;
    return NPmcResult::eSuccess;
  }

  // The buffer is allocated on first use and kept for later calls. The exception becomes a code
  // because the callers only look at codes.
  ECode ensure_buffer() {
    try {
      if (buffer_.empty()) buffer_.resize(detail::kDatagramBufferSize);
    } catch (const std::bad_alloc&) {
      return NPmcResult::eOutOfMemory;
    }
    return NPmcResult::eSuccess;
  }

  // Encodes the PDU under a fresh request id; parts receives how many parts a too-big message needs.
  ECode encode(IPmsPdu& pdu, IPmsSnmpTarget& target, IPmsRawPacket& raw, std::int32_t& parts) {
    // The id goes into the caller's PDU, where accept_answer reads it to match the answer.
    pdu.set_request_id(NextRequestId());
    std::int32_t written = 0;
    ECode code = pms_get_snmp_translator()->encode(&pdu, &target, &raw, &written);
    if (code == NPmcResult::eMessageTooBig) {
      std::int32_t count = pdu.get_var_bind_list() != nullptr ? static_cast<std::int32_t>(pdu.get_var_bind_list()->count()) : 0;
      // Not even one var bind fits: no split can help, and the count would divide by zero.
      if (written <= 0) return code;
      // written serves as the number of var binds that fit, and the division rounds up: 10 var
      // binds with 4 fitting give (10 + 3) / 4 = 3 parts. The result is at least 2.
      parts = written >= count ? 2 : (count + written - 1) / written;
    }
    return code;
  }

  // Encodes once and sends the same bytes on every attempt, so a late answer to the first still
  // matches during the second. A failure to send or receive ends the request at once; only a
  // time-out leads to a retry.
  ECode single_request(IPmsPdu& pdu, IPmsSnmpTarget& target, std::int32_t& parts) {
    ECode code = open_socket(target);
    if (code == NPmcResult::eSuccess) code = ensure_buffer();
    if (code != NPmcResult::eSuccess) return code;
    Owned<IPmsRawPacket> raw(pms_create_raw_packet(&code));
    if (!raw) return code;
    code = encode(pdu, target, *raw.get(), parts);
    if (code != NPmcResult::eSuccess) return code;
    IPmcSendAddress* send_address = nullptr;
    code = pmc_sock_make_send_address(target.get_address(), &send_address);
    if (code != NPmcResult::eSuccess) return code;
    Owned<IPmcSendAddress> to(send_address);

    const std::int32_t timeout = target.get_timeout();
    // Retries come on top of the first send: 2 retries mean 3 sends, and a negative count still
    // means 1.
    const std::int32_t tries = target.get_retries() < 0 ? 1 : target.get_retries() + 1;
    for (std::int32_t attempt = 0; attempt < tries; ++attempt) {
      code = socket()->send_to(raw->get_data(), raw->get_data_length(), to.get());
      if (code != NPmcResult::eSuccess) return code;
      const Clock::time_point started = Clock::now();
      // The rest of the wait is worked out anew after each datagram, so strays cannot prolong it:
      // with a time-out of 1000 ms and a stray after 300 ms, 700 ms remain.
      for (std::int32_t remaining = timeout; remaining > 0; remaining = timeout - ElapsedMs(started)) {
        std::uint32_t length = 0;
        IPmcTransportAddress* sender = nullptr;
        code = socket()->receive_from(buffer_.data(), detail::kDatagramBufferSize, remaining, &length, &sender);
        Owned<IPmcTransportAddress> from(sender);
        if (code == NPmcResult::eTimeout) break;
        if (code != NPmcResult::eSuccess) return code;
        // Only the agent asked may answer; anyone else's datagram is no answer.
        if (!target.get_address()->equals(from.get())) continue;
        code = accept_answer(pdu, target, length, parts);
        if (code != NPmcResult::eRequestIdMismatch) return code;
      }
    }
    // Without a time-out a request only sends.
    return timeout <= 0 ? NPmcResult::eSuccess : NPmcResult::eTimeout;
  }

  // eRequestIdMismatch: the datagram is no answer to this request; waiting goes on.
  ECode accept_answer(IPmsPdu& pdu, IPmsSnmpTarget& target, std::uint32_t length, std::int32_t& parts) {
    ECode code = NPmcResult::eSuccess;
    Owned<IPmsRawPacket> answer(pms_create_raw_packet(&code));
    if (!answer) return code;
    // The bytes belong to buffer_, so they are only lent; otherwise the raw packet would free them
    // when it goes.
    answer->set_buffer(buffer_.data(), length, NPmsRawPacket::eLent);
    IPmsSnmpTranslator* translator = pms_get_snmp_translator();
    std::int32_t error_status = 0, request_id = 0, type = NPmsPdu::eUnset;
    code = translator->peek(answer.get(), &error_status, &request_id, target.get_kind(), &type);
    if (code != NPmcResult::eSuccess) return NPmcResult::eRequestIdMismatch;
    if (request_id != pdu.get_request_id()) {
      PmsReportError(4, "request id not match. sended packet[%ud]:received packet[%ud].",
                     static_cast<unsigned>(pdu.get_request_id()), static_cast<unsigned>(request_id));
      return NPmcResult::eRequestIdMismatch;
    }
    if (type != NPmsPdu::eResponse) return NPmcResult::eRequestIdMismatch;
    if (error_status == kTooBig) {
      // Makes request_in_parts halve the PDU, which still holds the var binds of the request
      // because nothing has been copied into it yet.
      parts = 2;
      return NPmcResult::eTooBig;
    }
    // Decode into fresh objects so that a damaged answer never touches the caller's PDU.
    Owned<IPmsPdu> decoded(pms_create_pdu(&code));
    if (!decoded) return code;
    Owned<IPmsSnmpTarget> from(pms_create_snmp_target(target.get_kind(), &code));
    if (!from) return code;
    code = translator->decode(answer.get(), decoded.get(), from.get(), NPmsTarget::eNone);
    // A damaged datagram does not end the request, since a good answer may still come in the time
    // left.
    if (code == NPmcResult::eMalformed) return NPmcResult::eRequestIdMismatch;
    if (code != NPmcResult::eSuccess) return code;
    auto* community = static_cast<IPmsSnmpCTarget*>(target.get_interface(NPmsTarget::eCommunityInterface));
    auto* answered = static_cast<IPmsSnmpCTarget*>(from->get_interface(NPmsTarget::eCommunityInterface));
    // The answer's community replaces the one in the caller's target only when both targets offer
    // the interface. Parts sent later use the same target and so the new community.
    if (community != nullptr && answered != nullptr) {
      code = community->set_community(answered->get_community());
      if (code != NPmcResult::eSuccess) return code;
    }
    // This can fail, so it comes before the version and the list are replaced.
    code = pdu.copy_header(decoded.get());
    if (code != NPmcResult::eSuccess) return code;
    target.set_version(from->get_version());
    // Detaching moves the list without a copy, and the setter releases the list of the request.
    pdu.set_var_bind_list(decoded->detach_var_bind_list());
    return NPmcResult::eSuccess;
  }

  ECode fragment(IPmsPdu& pdu, IPmsSnmpTarget& target, std::int32_t parts);

  std::vector<std::uint8_t> buffer_;
  std::atomic<bool> busy_{false};
  NPmcSock::ESocketKind socket_kind_ = NPmcSock::eUdpSocket;
};

// Spreads the var binds over new PDUs, runs each as a request of its own and merges the answers
// into the caller's PDU.
ECode CPmsSnmpRequestSession::fragment(IPmsPdu& pdu, IPmsSnmpTarget& target, std::int32_t parts) {
  IPmsVarBindList* original = pdu.get_var_bind_list();
  const std::uint32_t count = original != nullptr ? original->count() : 0;
  const std::uint32_t share = count / static_cast<std::uint32_t>(parts);
  // This ends the repeated splitting: a part with a single var bind, to be split in 2, has a share
  // of 0.
  if (share == 0) {
    PmsReportError(1, "can not fragment a packet[%d] any more.", pdu.get_request_id());
    return NPmcResult::eCannotFragment;
  }
  ECode code = NPmcResult::eSuccess;
  Owned<IPmsPduList> parts_list(pms_create_pdu_list(&code));
  if (!parts_list) return code;
  // The parts carry copies: the caller's var binds stay in its PDU, untouched, should any part fail.
  std::uint32_t first = 0;
  for (std::int32_t i = 0; i < parts; ++i) {
    // The remainder goes to the first parts, one var bind each: 7 over 3 parts gives a share of 2
    // and the sizes 3, 2 and 2.
    std::uint32_t take = share + (static_cast<std::uint32_t>(i) < count % static_cast<std::uint32_t>(parts) ? 1 : 0);
    Owned<IPmsPdu> part(pms_create_pdu(&code));
    if (!part) return code;
    code = part->copy_header(&pdu);
    if (code != NPmcResult::eSuccess) return code;
    IPmsVarBindList* list = original->sub_list(first, take, &code);
    if (list == nullptr) return code;
    part->set_var_bind_list(list);
    first += take;
    code = parts_list->push_back(part.get());
    if (code != NPmcResult::eSuccess) return code;
    // The list owns the part from here on; until push_back succeeds, Owned would free it.
    part.take();
  }
  if (first != count) {
    PmsReportError(1, "vb size of a fragmented packet is zero.");
    return NPmcResult::eFragmentLeft;
  }
  PmsReportError(4, "packet[%d] is fragmented to %d.", pdu.get_request_id(), parts);

  PmsListIterator* it = parts_list->new_iterator(&code);
  if (it == nullptr) return code;
  // The parts go out one after another and the first failure stops the rest. The agent may by then
  // have acted on earlier parts, whose answers go with parts_list.
  for (IPmsPdu* part; (part = parts_list->pdu_at(it)) != nullptr; parts_list->next(it)) {
    code = request_in_parts(*part, target);
    if (code != NPmcResult::eSuccess) break;
  }
  parts_list->delete_iterator(it);
  if (code != NPmcResult::eSuccess) return code;

  // Merge the answers in order; error indexes count from the start of the caller's PDU.
  Owned<IPmsVarBindList> merged(pms_create_var_bind_list(&code));
  if (!merged) return code;
  it = parts_list->new_iterator(&code);
  if (it == nullptr) return code;
  std::int32_t type = NPmsPdu::eUnset, error_status = 0, error_index = 0;
  std::int32_t before = 0;
  for (IPmsPdu* part; (part = parts_list->pdu_at(it)) != nullptr; parts_list->next(it)) {
    if (type == NPmsPdu::eUnset) type = part->get_type();
    // Only the first error is reported. If the first part brought 3 var binds and the second
    // reports index 1, the merged index is 1 + 3 = 4.
    if (error_status == 0 && part->get_error_status() != 0) {
      error_status = part->get_error_status();
      error_index = part->get_error_index() + before;
    }
    IPmsVarBindList* answers = part->get_var_bind_list();
    while (answers != nullptr && answers->count() != 0) {
      IPmsVarBind* item = answers->pop_front();
      code = merged->append(item);
      if (code != NPmcResult::eSuccess) {
        item->release();
        parts_list->delete_iterator(it);
        return code;
      }
      ++before;
    }
  }
  parts_list->delete_iterator(it);
  // The type, error fields and list of the caller's PDU change only now that every part is merged.
  // Its request id stays the one from its own encoding.
  pdu.set_type(type);
  pdu.set_error_status(error_status);
  pdu.set_error_index(error_index);
  pdu.set_var_bind_list(merged.take());
  return NPmcResult::eSuccess;
}

// An answer does not end the wait: every attempt listens for the full time-out, so 2 retries with
// 1000 ms take about 3 seconds. Silence is no error and gives an empty list. A message that is too
// big is reported, not split. A failure after the argument checks leaves null in out and releases
// the answers gathered so far.
ECode CPmsSnmpRequestSession::broadcast(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** out) {
  if (pdu == nullptr || target == nullptr || out == nullptr || target->get_address() == nullptr) {
    return NPmcResult::eBadArgument;
  }
  *out = nullptr;
  BusyGuard guard(busy_);
  if (!guard.entered()) return NPmcResult::eBadArgument;
  ECode code = open_socket(*target);
  if (code == NPmcResult::eSuccess) code = socket()->set_broadcast(1);
  if (code == NPmcResult::eSuccess) code = ensure_buffer();
  if (code != NPmcResult::eSuccess) return code;
  Owned<IPmsRawPacket> raw(pms_create_raw_packet(&code));
  if (!raw) return code;
  std::int32_t parts = 0;
  code = encode(*pdu, *target, *raw.get(), parts);
  if (code != NPmcResult::eSuccess) return code;
  Owned<IPmsSnmpPacketList> list(pms_create_snmp_packet_list(&code));
  if (!list) return code;
  IPmcSendAddress* send_address = nullptr;
  code = pmc_sock_make_send_address(target->get_address(), &send_address);
  if (code != NPmcResult::eSuccess) return code;
  Owned<IPmcSendAddress> to(send_address);
  const IPmcTransportAddress* asked = target->get_address();
  IPmsSnmpTranslator* translator = pms_get_snmp_translator();

  const std::int32_t timeout = target->get_timeout();
  const std::int32_t tries = target->get_retries() < 0 ? 1 : target->get_retries() + 1;
  for (std::int32_t attempt = 0; attempt < tries; ++attempt) {
    code = socket()->send_to(raw->get_data(), raw->get_data_length(), to.get());
    if (code != NPmcResult::eSuccess) return code;
    const Clock::time_point started = Clock::now();
    for (std::int32_t remaining = timeout; remaining > 0; remaining = timeout - ElapsedMs(started)) {
      std::uint32_t length = 0;
      IPmcTransportAddress* sender = nullptr;
      code = socket()->receive_from(buffer_.data(), detail::kDatagramBufferSize, remaining, &length, &sender);
      Owned<IPmcTransportAddress> from(sender);
      if (code == NPmcResult::eTimeout) break;
      if (code != NPmcResult::eSuccess) return code;
      // Answers come from the agents' own addresses, so the sender is not compared with the whole
      // address asked. For IPX the first 8 characters of the network text must agree, unless those
      // asked for are all zeros.
      if (asked->kind() == NPmcSock::eIpxAddress && std::strncmp(asked->network_text(), "00000000", 8) != 0 &&
          std::strncmp(asked->network_text(), from->network_text(), 8) != 0) {
        continue;
      }
      // Already listed?
      PmsListIterator* it = list->new_iterator(&code);
      if (it == nullptr) return code;
      bool listed = false;
      // An agent may answer every resend; only its first accepted answer is kept.
      for (IPmsSnmpPacket* known; !listed && (known = list->packet_at(it)) != nullptr; list->next(it)) {
        listed = from->equals(known->get_target()->get_address());
      }
      list->delete_iterator(it);
      if (listed) continue;

      Owned<IPmsRawPacket> answer(pms_create_raw_packet(&code));
      if (!answer) return code;
      answer->set_buffer(buffer_.data(), length, NPmsRawPacket::eLent);
      std::int32_t error_status = 0, request_id = 0, type = NPmsPdu::eUnset;
      if (translator->peek(answer.get(), &error_status, &request_id, target->get_kind(), &type) !=
              NPmcResult::eSuccess ||
          request_id != pdu->get_request_id() || type != NPmsPdu::eResponse) {
        continue;  // only answers to this broadcast are gathered
      }
      Owned<IPmsSnmpPacket> packet(pms_create_snmp_packet(&code));
      if (!packet) return code;
      code = translator->decode(answer.get(), packet.get(), target->get_kind());
      // Lack of memory ends the broadcast, while a datagram that fails to decode for another
      // reason is skipped.
      if (code == NPmcResult::eOutOfMemory) return code;
      if (code != NPmcResult::eSuccess) continue;
      // The address must be set before the packet is listed, because the search for known senders
      // reads it from the listed packets.
      code = packet->get_target()->set_address(from.get());
      if (code != NPmcResult::eSuccess) return code;
      code = list->push_back(packet.get());
      if (code != NPmcResult::eSuccess) return code;
      packet.take();
    }
  }
  *out = list.take();
  return NPmcResult::eSuccess;
}

}  // namespace
}  // namespace lumo::snmp

// The socket and the receive buffer are set up by the first call that needs them, not here.
PMS_API IPmsSnmpRequestSession* pms_create_snmp_request_session(NPmcResult::ECode* code) {
  IPmsSnmpRequestSession* result = lumo::snmp::detail::NewObject<lumo::snmp::CPmsSnmpRequestSession>();
  lumo::snmp::detail::SetCode(code, result != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return result;
}
