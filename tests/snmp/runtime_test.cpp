// The runtime stand-ins: ASN.1 values, sockets and addresses, semaphore, critical section, threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "pmc/asn.h"
#include "pmc/comn.h"
#include "pmc/sock.h"
#include "pmc/thread.h"
#include "snmp_test_support.h"

namespace lumo::snmp::testing {
namespace {

using namespace std::chrono_literals;

TEST(AsnObjectId, ParsesComparesAndEdits) {
  Ptr<IPmcAsnObjectID> oid(pmc_create_asn_object_id(nullptr));
  EXPECT_EQ(oid->size(), 0u);
  ASSERT_EQ(oid->set(".1.3.6.1.2"), NPmcResult::eSuccess);
  EXPECT_EQ(oid->compare("1.3.6.1.2"), 0);
  EXPECT_NE(oid->compare("1.3.6.1"), 0);
  for (const char* bad : {"1..3", "1.3.", "a.b", "1.4294967296", "1 .3"}) {
    EXPECT_EQ(oid->set(bad), NPmcResult::eBadArgument) << bad;
  }
  EXPECT_EQ(Dotted(oid.get()), "1.3.6.1.2");  // unchanged by refused texts
  oid->append(4294967295u);
  oid->remove(1, 2);
  EXPECT_EQ(Dotted(oid.get()), "1.1.2.4294967295");
  Ptr<IPmcAsnObjectID> copy(oid->clone_oid());
  EXPECT_TRUE(copy->equals_oid(oid.get()));
  EXPECT_TRUE(copy->equals(oid.get()));
  EXPECT_EQ(oid->at(99), 0u);
}

TEST(AsnValue, TypesAndTexts) {
  NPmcResult::ECode code = NPmcResult::eSuccess;
  EXPECT_EQ(pmc_create_asn_value(static_cast<NPmcAsnValue::EAsnType>(0x47), &code), nullptr);
  EXPECT_EQ(code, NPmcResult::eBadArgument);
  Ptr<IPmcAsnValue> ip(pmc_create_asn_value("0.0.0.0", NPmcAsnValue::eIpAddress, &code));
  ASSERT_NE(ip, nullptr);
  EXPECT_EQ(ip->get_length(), 4u);
  EXPECT_EQ(pmc_create_asn_value("300.1.1.1", NPmcAsnValue::eIpAddress, &code), nullptr);
  Ptr<IPmcAsnValue> version(pmc_create_asn_value(1, NPmcAsnValue::eInteger, &code));
  EXPECT_EQ(version->get_int32(), 1);
  Ptr<IPmcAsnValue> other(version->clone());
  EXPECT_TRUE(other->equals(version.get()));
  other->set_int32(2);
  EXPECT_FALSE(other->equals(version.get()));
  Ptr<IPmcAsnValue> c64(pmc_create_asn_value(NPmcAsnValue::eCounter64, &code));
  c64->set_high(7);
  c64->set_low(9);
  EXPECT_EQ(c64->get_high(), 7u);
  EXPECT_EQ(c64->get_low(), 9u);
}

TEST(Sock, IpxHasNoTransport) {
  IPmcSocket* socket = reinterpret_cast<IPmcSocket*>(1);
  EXPECT_EQ(pmc_sock_open(NPmcSock::eIpxSocket, &socket), NPmcResult::eNotSupported);
  EXPECT_EQ(socket, nullptr);
  EXPECT_EQ(pmc_sock_open(static_cast<NPmcSock::ESocketKind>(2), &socket), NPmcResult::eBadArgument);
  Ptr<IPmcTransportAddress> ipx(pmc_create_ipx_address("0000ABCD", "00A0B0C0D0E0", 5, nullptr));
  ASSERT_NE(ipx, nullptr);
  EXPECT_EQ(ipx->kind(), NPmcSock::eIpxAddress);
  EXPECT_STREQ(ipx->network_text(), "0000ABCD");
  IPmcSendAddress* send = nullptr;
  EXPECT_EQ(pmc_sock_make_send_address(ipx.get(), &send), NPmcResult::eNotSupported);
  EXPECT_EQ(pmc_create_ipx_address("XYZ", "00A0B0C0D0E0", 5, nullptr), nullptr);
}

TEST(Sock, AddressesCompareHostAndPort) {
  Ptr<IPmcTransportAddress> a(pmc_create_ip_address("127.0.0.1", 161, nullptr));
  Ptr<IPmcTransportAddress> b(pmc_create_ip_address("127.0.0.1", 162, nullptr));
  Ptr<IPmcTransportAddress> c(pmc_create_ip_address("127.0.0.2", 161, nullptr));
  IPmcTransportAddress* copy = nullptr;
  ASSERT_EQ(a->copy(&copy), NPmcResult::eSuccess);
  Ptr<IPmcTransportAddress> d(copy);
  EXPECT_TRUE(a->equals(d.get()));
  EXPECT_FALSE(a->equals(b.get()));
  EXPECT_FALSE(a->equals(c.get()));
  EXPECT_FALSE(a->equals(nullptr));
  EXPECT_EQ(pmc_create_ip_address("localhost", 1, nullptr), nullptr);
}

TEST(Sock, SendsReceivesAndTimesOut) {
  IPmcSocket* raw_server = nullptr;
  ASSERT_EQ(pmc_sock_open_bound(NPmcSock::eUdpSocket, 0, &raw_server), NPmcResult::eSuccess);
  Ptr<IPmcSocket> server(raw_server);
  IPmcTransportAddress* local = nullptr;
  ASSERT_EQ(server->local_address(&local), NPmcResult::eSuccess);
  std::uint16_t port = local->port();
  local->release();
  ASSERT_NE(port, 0);

  IPmcSocket* raw_client = nullptr;
  ASSERT_EQ(pmc_sock_open(NPmcSock::eUdpSocket, &raw_client), NPmcResult::eSuccess);
  Ptr<IPmcSocket> client(raw_client);
  Ptr<IPmcTransportAddress> to(pmc_create_ip_address("127.0.0.1", port, nullptr));
  IPmcSendAddress* send = nullptr;
  ASSERT_EQ(pmc_sock_make_send_address(to.get(), &send), NPmcResult::eSuccess);
  Ptr<IPmcSendAddress> send_to(send);
  // A datagram larger than the old 2,048-byte buffers arrives whole.
  Bytes big(3000, 0x5A);
  ASSERT_EQ(client->send_to(big.data(), static_cast<std::uint32_t>(big.size()), send_to.get()), NPmcResult::eSuccess);
  Bytes buffer(65535);
  std::uint32_t length = 0;
  IPmcTransportAddress* sender = nullptr;
  ASSERT_EQ(server->receive_from(buffer.data(), 65535, 1000, &length, &sender), NPmcResult::eSuccess);
  EXPECT_EQ(length, 3000u);
  EXPECT_STREQ(sender->network_text(), "127.0.0.1");
  sender->release();

  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(server->receive_from(buffer.data(), 65535, 100, &length, nullptr), NPmcResult::eTimeout);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 90ms);

  // A datagram longer than the buffer is dropped whole, never cut.
  client->send_to(big.data(), 3000, send_to.get());
  EXPECT_EQ(server->receive_from(buffer.data(), 100, 100, &length, nullptr), NPmcResult::eTimeout);

  server->interrupt();
  started = std::chrono::steady_clock::now();
  EXPECT_EQ(server->receive_from(buffer.data(), 65535, 5000, &length, nullptr), NPmcResult::eTimeout);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1000ms);
  EXPECT_EQ(client->set_broadcast(1), NPmcResult::eSuccess);
}

TEST(Semaphore, CountsUpToItsMaximum) {
  CPmcSemaphore semaphore(0, 2);
  EXPECT_EQ(semaphore.get(10), CPmcSemaphore::eTimeout);
  EXPECT_TRUE(semaphore.release(2));
  EXPECT_FALSE(semaphore.release(1));
  EXPECT_EQ(semaphore.get(0), CPmcSemaphore::eAcquired);
  EXPECT_EQ(semaphore.get(CPmcSemaphore::kInfinite), CPmcSemaphore::eAcquired);
  EXPECT_EQ(semaphore.get(0), CPmcSemaphore::eTimeout);
  std::thread poster([&] {
    std::this_thread::sleep_for(20ms);
    semaphore.release(1);
  });
  EXPECT_EQ(semaphore.get(CPmcSemaphore::kInfinite), CPmcSemaphore::eAcquired);
  poster.join();
}

TEST(CriticalSection, IsReentrantOnItsThread) {
  CPmcCriticalSection section;
  section.enter();
  section.enter();
  std::atomic<bool> other_got_it{true};
  std::thread([&] { other_got_it = section.try_enter(); }).join();
  EXPECT_FALSE(other_got_it.load());
  section.leave();
  section.leave();
  std::thread([&] {
    other_got_it = section.try_enter();
    if (other_got_it) section.leave();
  }).join();
  EXPECT_TRUE(other_got_it.load());
}

class Counter final : public CPmcThread {
 public:
  explicit Counter(std::atomic<int>& runs, std::atomic<bool>* destroyed = nullptr)
      : runs_(runs), destroyed_(destroyed) {}
  ~Counter() override {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }
  void run() override {
    ++runs_;
    while (!is_cancelation()) std::this_thread::sleep_for(1ms);
  }

 private:
  std::atomic<int>& runs_;
  std::atomic<bool>* destroyed_;
};

TEST(Thread, InitializeDoesNotStartStartDoes) {
  std::atomic<int> runs{0};
  Counter thread(runs);
  ASSERT_EQ(thread._initialize(nullptr, IPmcThread::eOwned), NPmcResult::eSuccess);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(runs.load(), 0);
  EXPECT_EQ(thread.get_status(), IPmcThread::eNotRunning);
  ASSERT_EQ(thread.start(), NPmcResult::eSuccess);
  EXPECT_NE(thread.get_status(), IPmcThread::eNotRunning);
  EXPECT_EQ(thread.start(), NPmcResult::eBadArgument);  // already started
  for (int i = 0; i < 500 && runs.load() == 0; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(runs.load(), 1);
  thread.stop();
  EXPECT_EQ(thread.join(), NPmcResult::eSuccess);
  EXPECT_EQ(thread.get_status(), IPmcThread::eNotRunning);
  EXPECT_EQ(thread.get_destroy_type(), IPmcThread::eOwned);
  EXPECT_EQ(thread.get_runnable(), nullptr);
}

TEST(Thread, ASelfDestroyingThreadFreesItselfAfterRun) {
  std::atomic<int> runs{0};
  std::atomic<bool> destroyed{false};
  auto* thread = new Counter(runs, &destroyed);
  ASSERT_EQ(thread->_initialize(nullptr, IPmcThread::eSelfDestroy), NPmcResult::eSuccess);
  ASSERT_EQ(thread->start(), NPmcResult::eSuccess);
  for (int i = 0; i < 500 && runs.load() == 0; ++i) std::this_thread::sleep_for(1ms);
  thread->stop();
  for (int i = 0; i < 1000 && !destroyed.load(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(destroyed.load());
}

TEST(Thread, SuspendPausesAtTheNextCheck) {
  std::atomic<int> runs{0};
  Counter thread(runs);
  thread._initialize(nullptr, IPmcThread::eOwned);
  thread.start();
  EXPECT_EQ(thread.suspend(), NPmcResult::eSuccess);
  EXPECT_EQ(thread.get_status(), IPmcThread::eSuspended);
  EXPECT_EQ(thread.resume(), NPmcResult::eSuccess);
  EXPECT_EQ(thread.resume(), NPmcResult::eBadArgument);
  thread.suspend();
  thread.stop();  // a stop ends a pause too
  EXPECT_EQ(thread.join(), NPmcResult::eSuccess);
}

}  // namespace
}  // namespace lumo::snmp::testing
