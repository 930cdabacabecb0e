// The trap session with real snmptrap datagrams: listeners, order, bursts and teardown.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "snmp_test_support.h"

namespace lumo::snmp::testing {
namespace {

using namespace std::chrono_literals;

struct Seen {
  std::string name;
  std::thread::id thread;
  std::string enterprise;
  std::string community;
  std::string sender;
};

// Records every trap it is given; optionally holds the first delivery for a while.
class Recorder : public IPmsTrapListener {
 public:
  Recorder(std::string name, std::vector<Seen>& log, std::mutex& mutex, std::condition_variable& cv)
      : name_(std::move(name)), log_(log), mutex_(mutex), cv_(cv) {}
  void on_trap(IPmsSnmpPacket* packet) override {
    if (hold_first_ != 0ms && calls_++ == 0) std::this_thread::sleep_for(hold_first_);
    IPmsSnmpTarget* target = packet->get_target();
    auto* community = static_cast<IPmsSnmpCTarget*>(target->get_interface(2));
    Seen seen{name_, std::this_thread::get_id(), Dotted(packet->get_pdu()->get_enterprise()),
              community->get_community() != nullptr ? community->get_community() : "",
              target->get_address() != nullptr ? target->get_address()->network_text() : ""};
    std::lock_guard lock(mutex_);
    log_.push_back(seen);
    cv_.notify_all();
  }
  std::chrono::milliseconds hold_first_{0};

 private:
  std::string name_;
  std::vector<Seen>& log_;
  std::mutex& mutex_;
  std::condition_variable& cv_;
  int calls_ = 0;
};

class TrapSession : public ::testing::Test {
 protected:
  void SetUp() override {
    NPmcResult::ECode code;
    session_.reset(pms_create_snmp_trap_session(NPmcSock::eIpAddress, 0, &code));
    ASSERT_EQ(code, NPmcResult::eSuccess);
    IPmcTransportAddress* local = nullptr;
    ASSERT_EQ(session_->get_local_address(&local), NPmcResult::eSuccess);
    port_ = local->port();
    local->release();
  }

  bool WaitFor(std::size_t count, std::chrono::milliseconds timeout = 5000ms) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return log_.size() >= count; });
  }

  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return log_.size();
  }

  bool SendColdStart(const char* community = "public") {
    return RunSnmpTrap(dir_.path(), port_, {"-v1", "-c", community, "1.3.6.1.4.1.8072.3.2.10", "127.0.0.1", "0", "0",
                                            "100"});
  }

  // Sends the same datagram count times, as fast as the socket takes them.
  void Burst(const Bytes& datagram, int count) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port_);
    for (int i = 0; i < count; ++i) {
      ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    ::close(fd);
  }

  Bytes CapturedColdStart() {
    DatagramCapture capture;
    EXPECT_TRUE(RunSnmpTrap(dir_.path(), capture.port(),
                            {"-v1", "-c", "burst", "1.3.6.1.4.1.8072.3.2.10", "127.0.0.1", "0", "0", "100"}));
    return capture.Receive(3000);
  }

  TempDir dir_;
  Ptr<IPmsSnmpTrapSession> session_;
  std::uint16_t port_ = 0;
  std::vector<Seen> log_;
  std::mutex mutex_;
  std::condition_variable cv_;
};

TEST(TrapSessionCreate, AnUnknownAddressKindIsRefused) {
  NPmcResult::ECode code = NPmcResult::eSuccess;
  EXPECT_EQ(pms_create_snmp_trap_session(3, 0, &code), nullptr);
  EXPECT_EQ(code, NPmcResult::eBadArgument);
}

TEST(TrapSessionCreate, IpxHasNoTransport) {
  NPmcResult::ECode code = NPmcResult::eSuccess;
  EXPECT_EQ(pms_create_snmp_trap_session(NPmcSock::eIpxAddress, 0, &code), nullptr);
  EXPECT_EQ(code, NPmcResult::eNotSupported);
}

TEST(TrapSessionCreate, BindsTheLocalPortGiven) {
  std::uint16_t port = FreeUdpPort();
  NPmcResult::ECode code;
  Ptr<IPmsSnmpTrapSession> session(pms_create_snmp_trap_session(NPmcSock::eIpAddress, 0x10000u | port, &code));
  ASSERT_EQ(code, NPmcResult::eSuccess);
  IPmcTransportAddress* local = nullptr;
  ASSERT_EQ(session->get_local_address(&local), NPmcResult::eSuccess);
  EXPECT_EQ(local->port(), port);
  local->release();
  EXPECT_EQ(session->get_local_address(nullptr), NPmcResult::eBadArgument);
}

TEST_F(TrapSession, ListenersAreCalledInOrderOnTheDispatcherThread) {
  Recorder a("A", log_, mutex_, cv_), b("B", log_, mutex_, cv_);
  ASSERT_EQ(session_->add_listener(&a), NPmcResult::eSuccess);
  ASSERT_EQ(session_->add_listener(&b), NPmcResult::eSuccess);
  EXPECT_EQ(session_->add_listener(nullptr), NPmcResult::eBadArgument);
  ASSERT_TRUE(SendColdStart("tcomm"));
  ASSERT_TRUE(WaitFor(2));
  std::lock_guard lock(mutex_);
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[0].name, "A");
  EXPECT_EQ(log_[1].name, "B");
  EXPECT_EQ(log_[0].thread, log_[1].thread);
  EXPECT_NE(log_[0].thread, std::this_thread::get_id());
  EXPECT_EQ(log_[0].enterprise, "1.3.6.1.6.3.1.1.5.0.1");
  EXPECT_EQ(log_[0].community, "tcomm");
  EXPECT_EQ(log_[0].sender, "127.0.0.1");
}

TEST_F(TrapSession, AListenerAddedTwiceIsCalledTwiceAndRemovedOnce) {
  Recorder a("A", log_, mutex_, cv_), b("B", log_, mutex_, cv_);
  session_->add_listener(&a);
  session_->add_listener(&a);
  ASSERT_TRUE(SendColdStart());
  ASSERT_TRUE(WaitFor(2));
  ASSERT_EQ(session_->remove_listener(&a), NPmcResult::eSuccess);
  EXPECT_EQ(session_->remove_listener(nullptr), NPmcResult::eBadArgument);
  session_->add_listener(&b);
  ASSERT_TRUE(SendColdStart());
  ASSERT_TRUE(WaitFor(3));
  std::this_thread::sleep_for(100ms);
  std::lock_guard lock(mutex_);
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[2].name, "B");
}

TEST_F(TrapSession, AV2cTrapNeverReachesTheListeners) {
  Recorder a("A", log_, mutex_, cv_);
  session_->add_listener(&a);
  ASSERT_TRUE(RunSnmpTrap(dir_.path(), port_, {"-v2c", "-c", "v2", "555", "1.3.6.1.6.3.1.1.5.1"}));
  ASSERT_TRUE(SendColdStart("after"));
  ASSERT_TRUE(WaitFor(1));
  std::this_thread::sleep_for(100ms);
  std::lock_guard lock(mutex_);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].community, "after");
}

TEST_F(TrapSession, ABurstOfFiftyTrapsIsDeliveredWhole) {
  Bytes datagram = CapturedColdStart();
  ASSERT_FALSE(datagram.empty());
  Recorder a("A", log_, mutex_, cv_);
  a.hold_first_ = 200ms;  // lets the queue grow past the semaphore's maximum of 10
  session_->add_listener(&a);
  Burst(datagram, 50);
  ASSERT_TRUE(WaitFor(50)) << Count();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(Count(), 50u);
}

TEST_F(TrapSession, ReleaseDeliversWhatIsQueuedThenJoins) {
  Bytes datagram = CapturedColdStart();
  ASSERT_FALSE(datagram.empty());
  Recorder a("A", log_, mutex_, cv_);
  a.hold_first_ = 800ms;
  session_->add_listener(&a);
  Burst(datagram, 20);
  std::this_thread::sleep_for(400ms);  // the receiver has queued them; the listener is still busy
  session_.reset();
  std::size_t at_release = Count();
  EXPECT_EQ(at_release, 20u);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Count(), at_release);  // nothing is called after release returned
}

TEST_F(TrapSession, ReleaseIsPromptWithoutTraffic) {
  auto started = std::chrono::steady_clock::now();
  session_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);
}

// A listener that changes the listener list from its own callback (the lock is re-entrant).
class SelfRemover : public IPmsTrapListener {
 public:
  explicit SelfRemover(IPmsSnmpTrapSession* session, IPmsTrapListener* other) : session_(session), other_(other) {}
  void on_trap(IPmsSnmpPacket*) override {
    ++calls;
    session_->add_listener(other_);
    session_->remove_listener(this);
  }
  std::atomic<int> calls{0};

 private:
  IPmsSnmpTrapSession* session_;
  IPmsTrapListener* other_;
};

TEST_F(TrapSession, AListenerMayChangeTheListenersFromItsCallback) {
  Recorder b("B", log_, mutex_, cv_);
  SelfRemover remover(session_.get(), &b);
  session_->add_listener(&remover);
  ASSERT_TRUE(SendColdStart());
  for (int i = 0; i < 500 && remover.calls.load() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(remover.calls.load(), 1);
  ASSERT_TRUE(SendColdStart());
  ASSERT_TRUE(WaitFor(1));  // B, added by the remover, gets the second trap
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(remover.calls.load(), 1);
  EXPECT_EQ(Count(), 1u);
}

// Removes itself on its first trap, from its own callback.
class OneShot : public IPmsTrapListener {
 public:
  explicit OneShot(IPmsSnmpTrapSession* session) : session_(session) {}
  void on_trap(IPmsSnmpPacket*) override {
    ++calls;
    session_->remove_listener(this);
  }
  std::atomic<int> calls{0};

 private:
  IPmsSnmpTrapSession* session_;
};

TEST_F(TrapSession, AListenerRemovingItselfLetsTheNextOnesHaveTheTrap) {
  OneShot first(session_.get());
  Recorder a("A", log_, mutex_, cv_), b("B", log_, mutex_, cv_);
  session_->add_listener(&first);
  session_->add_listener(&a);
  session_->add_listener(&b);
  ASSERT_TRUE(SendColdStart("one"));
  ASSERT_TRUE(WaitFor(2)) << Count();
  ASSERT_TRUE(SendColdStart("two"));
  ASSERT_TRUE(WaitFor(4)) << Count();
  std::this_thread::sleep_for(100ms);
  std::lock_guard lock(mutex_);
  ASSERT_EQ(log_.size(), 4u);
  const char* expected[][2] = {{"A", "one"}, {"B", "one"}, {"A", "two"}, {"B", "two"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(log_[i].name, expected[i][0]) << i;
    EXPECT_EQ(log_[i].community, expected[i][1]) << i;
  }
  EXPECT_EQ(first.calls.load(), 1);
}

// Released while traps keep arriving: the receiver must have ended before the socket, the buffer
// and the dispatcher it uses are freed (the address sanitizer reports any use after).
TEST(TrapSessionTeardown, ReleaseUnderAFloodOfTraps) {
  TempDir dir;
  DatagramCapture capture;
  ASSERT_TRUE(RunSnmpTrap(dir.path(), capture.port(),
                          {"-v1", "-c", "flood", "1.3.6.1.4.1.8072.3.2.10", "127.0.0.1", "0", "0", "100"}));
  const Bytes datagram = capture.Receive(3000);
  ASSERT_FALSE(datagram.empty());
  for (int round = 0; round < 20; ++round) {
    NPmcResult::ECode code;
    Ptr<IPmsSnmpTrapSession> session(pms_create_snmp_trap_session(NPmcSock::eIpAddress, 0, &code));
    ASSERT_EQ(code, NPmcResult::eSuccess);
    IPmcTransportAddress* local = nullptr;
    ASSERT_EQ(session->get_local_address(&local), NPmcResult::eSuccess);
    const std::uint16_t port = local->port();
    local->release();
    std::atomic<bool> flooding{true};
    std::thread sender([&] {
      int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      to.sin_port = htons(port);
      while (flooding.load()) {
        ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      }
      ::close(fd);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10 + round));
    session.reset();
    flooding = false;
    sender.join();
  }
}

}  // namespace
}  // namespace lumo::snmp::testing
