// CPmsSnmpTrapSession: receives traps on a local port and posts each decoded one to the dispatcher.
#include <chrono>
#include <thread>
#include <vector>

#include "dvs/pms_translator.h"
#include "socket_holder.h"
#include "trap_dispatcher.h"

namespace lumo::snmp {
namespace {

using detail::ECode;

// Receives datagrams on one thread and hands the decoded traps to a second thread that calls the
// listeners. The session is itself the receiver thread: run() waits on the socket, decodes what
// arrives and posts the packet to the dispatcher it owns. open() must succeed before the session
// is used, and it starts the dispatcher before the receiver. The destructor goes the other way,
// ending the receiver first and the dispatcher after it. The socket and buffer are set up before
// the receiver starts and stay until it has been joined.
constexpr std::int32_t kReceiveSliceMs = 1000;

class CPmsSnmpTrapSession final : public IPmsSnmpTrapSession, public CPmcThread, public detail::CPmsSocketHolder {
 public:
  // May stop halfway and leave some parts set up; the caller then releases the session, and the
  // destructor copes with parts that are missing. Only the low 16 bits of local_port count, so
  // 65698 binds port 162.
  ECode open(std::int32_t address_kind, std::uint32_t local_port) {
    NPmcSock::ESocketKind kind;
    ECode code = detail::SocketKindFor(address_kind, kind);
    if (code != NPmcResult::eSuccess) return code;
    try {
      buffer_.resize(detail::kDatagramBufferSize);
    } catch (const std::bad_alloc&) {
      return NPmcResult::eOutOfMemory;
    }
    IPmcSocket* socket = nullptr;
    // Port 0 binds a port of the system's choosing: an unbound socket would never receive a trap,
    // and get_local_address could not tell senders where to send.
    code = pmc_sock_open_bound(kind, static_cast<std::uint16_t>(local_port & 0xFFFF), &socket);
    if (code != NPmcResult::eSuccess) return code;
    // Ownership passes to the base here, so the later error returns need not release the socket.
    set_socket(socket);

    dispatcher_ = detail::NewObject<detail::CPmsTrapDispatcher>();
    if (dispatcher_ == nullptr) return NPmcResult::eOutOfMemory;
    // Both threads are owned and joined here: the session must know they have ended before it frees
    // what they use.
    if (dispatcher_->_initialize(nullptr, IPmcThread::eOwned) != NPmcResult::eSuccess) {
      return NPmcResult::eFragmentLeft;
    }
    code = dispatcher_->start();
    if (code != NPmcResult::eSuccess) return code;
    code = _initialize(nullptr, IPmcThread::eOwned);
    if (code != NPmcResult::eSuccess) return code;
    // Comes last because run() uses the socket, the buffer and the dispatcher at once.
    return start();
  }

  void run() override {
    IPmsSnmpTranslator* translator = pms_get_snmp_translator();
    while (!is_cancelation()) {
      std::uint32_t length = 0;
      IPmcTransportAddress* sender = nullptr;
      // Waits at most one slice, so the loop looks at the cancelation flag at least about once a
      // second even when no trap arrives.
      ECode code = socket()->receive_from(buffer_.data(), detail::kDatagramBufferSize, kReceiveSliceMs, &length,
                                          &sender);
      if (code != NPmcResult::eSuccess) {
        if (sender != nullptr) sender->release();
        // A failing socket would otherwise spin this thread.
        if (code != NPmcResult::eTimeout) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      IPmsSnmpPacket* packet = decode(*translator, length, sender);
      if (sender != nullptr) sender->release();
      // A datagram that can't be decoded is dropped, and the loop goes on with the next.
      if (packet == nullptr) continue;
      if (is_cancelation()) {
        packet->release();
        break;
      }
      // The dispatcher owns the packet from here, and post releases it itself when it can't be
      // queued, so the result needs no handling.
      dispatcher_->post(detail::CPmsTrapDispatcher::kTrap, packet);
    }
  }

  ECode get_local_address(IPmcTransportAddress** holder) override {
    if (holder == nullptr) return NPmcResult::eBadArgument;
    if (socket() == nullptr) return NPmcResult::eBadArgument;
    return socket()->local_address(holder);
  }

  ECode add_listener(IPmsTrapListener* listener) override {
    return dispatcher_ != nullptr ? dispatcher_->add_listener(listener) : NPmcResult::eBadArgument;
  }

  // The dispatcher holds its listener lock during a delivery, so a call from another thread waits
  // for the delivery under way. Once it returns, the listener is not called again.
  ECode remove_listener(IPmsTrapListener* listener) override {
    return dispatcher_ != nullptr ? dispatcher_->remove_listener(listener) : NPmcResult::eBadArgument;
  }

  // Blocks until both threads have ended. It must not be called from a listener's callback, which
  // runs on the dispatcher thread that the destructor joins.
  void release() override { delete this; }
  void release_session() override { delete this; }

  ~CPmsSnmpTrapSession() override {
    // The receiver first, so nothing is posted after the stop message.
    stop();
    // Wakes a receiver still waiting in receive_from. The stop request comes first, so the woken
    // loop finds the flag set and ends.
    if (socket() != nullptr) socket()->interrupt();
    join();
    if (dispatcher_ != nullptr) {
      // A dispatcher that never started has no loop to read the stop. A running one first delivers
      // the traps already queued, so the join can last as long as their callbacks.
      if (dispatcher_->get_status() != IPmcThread::eNotRunning) dispatcher_->post_stop();
      dispatcher_->join();
      delete dispatcher_;
    }
    set_socket(nullptr);
  }

 private:
  IPmsSnmpPacket* decode(IPmsSnmpTranslator& translator, std::uint32_t length, IPmcTransportAddress* sender) {
    ECode code = NPmcResult::eSuccess;
    IPmsRawPacket* raw = pms_create_raw_packet(&code);
    if (raw == nullptr) return nullptr;
    // The raw packet only borrows buffer_, which the next receive overwrites, so it is released
    // before this method returns.
    raw->set_buffer(buffer_.data(), length, NPmsRawPacket::eLent);
    IPmsSnmpPacket* packet = pms_create_snmp_packet(&code);
    if (packet != nullptr) {
      code = translator.decode(raw, packet, NPmsTarget::eCommunity);
      // The decoded target gets the sender's address, so listeners can tell where the trap came
      // from.
      if (code == NPmcResult::eSuccess) code = packet->get_target()->set_address(sender);
      if (code != NPmcResult::eSuccess) {
        packet->release();
        packet = nullptr;
      }
    }
    raw->release();
    return packet;
  }

  detail::CPmsTrapDispatcher* dispatcher_ = nullptr;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace
}  // namespace lumo::snmp

PMS_API IPmsSnmpTrapSession* pms_create_snmp_trap_session(std::int32_t address_kind, std::uint32_t local_port,
                                                          NPmcResult::ECode* code) {
  using namespace lumo::snmp;
  auto* session = detail::NewObject<CPmsSnmpTrapSession>();
  if (session == nullptr) {
    detail::SetCode(code, NPmcResult::eOutOfMemory);
    return nullptr;
  }
  ECode rc = session->open(address_kind, local_port);
  if (rc != NPmcResult::eSuccess) {
    // Also undoes a partly finished open, including joining a dispatcher that was already started.
    session->release();
    detail::SetCode(code, rc);
    return nullptr;
  }
  detail::SetCode(code, NPmcResult::eSuccess);
  return session;
}
