// The request session against a scripted UDP responder, for what a real agent will not do.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include "snmp_test_support.h"

namespace lumo::snmp::testing {
namespace {

using Reply = UdpResponder::Reply;

std::int32_t RequestIdOf(const Bytes& request) {
  Ptr<IPmsSnmpPacket> packet;
  Decode(request, packet);
  return packet->get_pdu()->get_request_id();
}

std::uint32_t VarBindsOf(const Bytes& request) {
  Ptr<IPmsSnmpPacket> packet;
  Decode(request, packet);
  return packet->get_pdu()->get_var_bind_list()->count();
}

// Answers every var bind with the INTEGER of its OID's last sub-identifier.
Bytes EchoAnswer(const Bytes& request, std::int32_t error_status = 0, std::int32_t error_index = 0) {
  return AnswerTo(request, [&](IPmsPdu& pdu) {
    IPmsVarBindList* list = pdu.get_var_bind_list();
    for (std::uint32_t i = 0; i < list->count(); ++i) {
      IPmsVarBind* vb = list->get(i);
      vb->set_value(Int(static_cast<std::int32_t>(vb->get_oid()->at(vb->get_oid()->size() - 1))));
    }
    pdu.set_error_status(error_status);
    pdu.set_error_index(error_index);
  });
}

Bytes WithRequestId(const Bytes& answer, std::int32_t id) {
  Ptr<IPmsSnmpPacket> packet;
  Decode(answer, packet);
  packet->get_pdu()->set_request_id(id);
  packet->get_target()->set_max_message_size(65507);
  Ptr<IPmsRawPacket> raw(pms_create_raw_packet(nullptr));
  pms_get_snmp_translator()->encode(packet.get(), raw.get());
  return Bytes(raw->get_data(), raw->get_data() + raw->get_data_length());
}

Ptr<IPmsPdu> Numbered(int count) {
  Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(NPmsPdu::eGetRequest);
  for (int i = 1; i <= count; ++i) pdu->append(Oid(("1.3.6.1.4.1.99999.3." + std::to_string(i)).c_str()), nullptr);
  return pdu;
}

void ExpectNumberedAnswers(IPmsPdu* pdu, int count) {
  ASSERT_EQ(pdu->get_var_bind_list()->count(), static_cast<std::uint32_t>(count));
  for (int i = 0; i < count; ++i) {
    IPmsVarBind* vb = pdu->get_var_bind_list()->get(static_cast<std::uint32_t>(i));
    EXPECT_EQ(Dotted(vb->get_oid()), "1.3.6.1.4.1.99999.3." + std::to_string(i + 1));
    ASSERT_NE(vb->get_value(), nullptr);
    EXPECT_EQ(vb->get_value()->get_int32(), i + 1) << "var bind " << i;
  }
}

class Scripted : public ::testing::Test {
 protected:
  NPmcResult::ECode Request(UdpResponder& responder, IPmsPdu* pdu, std::int32_t timeout = 300,
                            std::int32_t retries = 0, std::int32_t max_size = 1472) {
    target_.reset(MakeTarget(NPmsTarget::eV2c, "public", responder.port(), timeout, retries, max_size));
    return session_->request(pdu, target_.get());
  }
  Ptr<IPmsSnmpRequestSession> session_{pms_create_snmp_request_session(nullptr)};
  Ptr<IPmsSnmpTarget> target_;
};

TEST_F(Scripted, RetriesAfterEachTimeOutThenGivesUp) {
  UdpResponder silent([](const Bytes&, int) { return std::vector<Reply>{}; });
  Ptr<IPmsPdu> pdu = Numbered(1);
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Request(silent, pdu.get(), 150, 2), NPmcResult::eTimeout);
  auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(silent.requests(), 3);
  EXPECT_GE(elapsed, std::chrono::milliseconds(440));
  EXPECT_LT(elapsed, std::chrono::milliseconds(1500));
}

TEST_F(Scripted, ATimeOutOfZeroOnlySends) {
  UdpResponder silent([](const Bytes&, int) { return std::vector<Reply>{}; });
  Ptr<IPmsPdu> pdu = Numbered(1);
  EXPECT_EQ(Request(silent, pdu.get(), 0, 1), NPmcResult::eSuccess);
  for (int i = 0; i < 100 && silent.requests() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(silent.requests(), 2);
}

TEST_F(Scripted, AnAnswerWithAnotherRequestIdIsReportedAndIgnored) {
  LogCapture log;
  UdpResponder responder([](const Bytes& request, int) {
    Bytes good = EchoAnswer(request);
    return std::vector<Reply>{{WithRequestId(good, RequestIdOf(request) + 1000)}, {good}};
  });
  Ptr<IPmsPdu> pdu = Numbered(2);
  ASSERT_EQ(Request(responder, pdu.get()), NPmcResult::eSuccess);
  ExpectNumberedAnswers(pdu.get(), 2);
  bool reported = false;
  for (const auto& entry : log.entries()) {
    reported |= entry.first == 4 && entry.second.rfind("request id not match. sended packet[", 0) == 0;
  }
  EXPECT_TRUE(reported);
}

TEST_F(Scripted, AnAnswerFromAnotherAddressIsNoAnswer) {
  UdpResponder responder(
      [](const Bytes& request, int) {
        return std::vector<Reply>{{EchoAnswer(request), 1}};  // from 127.0.0.2
      },
      2);
  Ptr<IPmsPdu> pdu = Numbered(1);
  EXPECT_EQ(Request(responder, pdu.get(), 200), NPmcResult::eTimeout);
  EXPECT_STREQ(target_->get_address()->network_text(), "127.0.0.1");
  EXPECT_EQ(target_->get_address()->port(), responder.port());
  EXPECT_EQ(pdu->get_type(), NPmsPdu::eGetRequest);
}

TEST_F(Scripted, TheRightSenderAfterAForeignOneCompletesTheRequest) {
  UdpResponder responder(
      [](const Bytes& request, int) {
        Bytes forged = AnswerTo(request, [](IPmsPdu& pdu) { pdu.get_var_bind_list()->get(0)->set_value(Int(666)); });
        return std::vector<Reply>{{forged, 1}, {EchoAnswer(request), 0}};
      },
      2);
  Ptr<IPmsPdu> pdu = Numbered(1);
  ASSERT_EQ(Request(responder, pdu.get()), NPmcResult::eSuccess);
  ExpectNumberedAnswers(pdu.get(), 1);
}

TEST_F(Scripted, OnlyAResponsePduIsAnAnswer) {
  UdpResponder responder([](const Bytes& request, int) {
    Bytes echo = request;  // the request itself, same id, type GetRequest
    return std::vector<Reply>{{echo}, {EchoAnswer(request)}};
  });
  Ptr<IPmsPdu> pdu = Numbered(1);
  ASSERT_EQ(Request(responder, pdu.get()), NPmcResult::eSuccess);
  ExpectNumberedAnswers(pdu.get(), 1);
}

TEST_F(Scripted, MalformedAnswersAreDroppedAndWaitingGoesOn) {
  UdpResponder responder([](const Bytes& request, int) {
    Bytes good = EchoAnswer(request);
    Bytes cut(good.begin(), good.end() - 1);
    Bytes bad_value = good;
    bad_value[bad_value.size() - 3] = 0x47;  // unknown value type in the last var bind
    return std::vector<Reply>{{FromHex("30 80 00 00")}, {cut}, {bad_value}, {good}, {good}};
  });
  Ptr<IPmsPdu> pdu = Numbered(2);
  ASSERT_EQ(Request(responder, pdu.get()), NPmcResult::eSuccess);
  ExpectNumberedAnswers(pdu.get(), 2);
}

TEST_F(Scripted, AMalformedAnswerLeavesTheCallersPduUntouched) {
  UdpResponder responder([](const Bytes& request, int) {
    Bytes bad_value = EchoAnswer(request);
    bad_value[bad_value.size() - 3] = 0x47;
    return std::vector<Reply>{{bad_value}};
  });
  Ptr<IPmsPdu> pdu = Numbered(2);
  EXPECT_EQ(Request(responder, pdu.get(), 150), NPmcResult::eTimeout);
  EXPECT_EQ(pdu->get_type(), NPmsPdu::eGetRequest);
  ASSERT_EQ(pdu->get_var_bind_list()->count(), 2u);
  EXPECT_EQ(pdu->get_var_bind_list()->get(0)->get_value()->type(), NPmcAsnValue::eNull);
}

TEST_F(Scripted, TooBigSplitsTheRequestInTwo) {
  std::vector<std::uint32_t> sizes;
  std::mutex mutex;
  UdpResponder responder([&](const Bytes& request, int) {
    std::uint32_t count = VarBindsOf(request);
    {
      std::lock_guard lock(mutex);
      sizes.push_back(count);
    }
    return std::vector<Reply>{{count > 2 ? EchoAnswer(request, 1, 0) : EchoAnswer(request)}};
  });
  Ptr<IPmsPdu> pdu = Numbered(3);
  ASSERT_EQ(Request(responder, pdu.get()), NPmcResult::eSuccess);
  ExpectNumberedAnswers(pdu.get(), 3);
  std::lock_guard lock(mutex);
  EXPECT_EQ(sizes, (std::vector<std::uint32_t>{3, 2, 1}));
}

TEST_F(Scripted, TooBigForOneVarBindEndsWith212AndKeepsIt) {
  LogCapture log;
  UdpResponder responder([](const Bytes& request, int) { return std::vector<Reply>{{EchoAnswer(request, 1, 0)}}; });
  Ptr<IPmsPdu> pdu = Numbered(1);
  EXPECT_EQ(Request(responder, pdu.get()), NPmcResult::eCannotFragment);
  ASSERT_EQ(pdu->get_var_bind_list()->count(), 1u);
  EXPECT_EQ(Dotted(pdu->get_var_bind_list()->get(0)->get_oid()), "1.3.6.1.4.1.99999.3.1");
  bool reported = false;
  for (const auto& entry : log.entries()) reported |= entry.second.rfind("can not fragment a packet[", 0) == 0;
  EXPECT_TRUE(reported);
}

// Each var bind 1.3.6.1.4.1.99999.3.n with NULL is 16 bytes and the var binds are written before
// the headers: in 75 bytes four var binds fit (64) and the fifth does not (80). A part of four then
// needs its headers too (about 26 bytes) and is split again into two and two; parts of three fit.
constexpr std::int32_t kFourVarBinds = 75;

std::uint32_t FirstNumberOf(const Bytes& request) {
  Ptr<IPmsSnmpPacket> packet;
  Decode(request, packet);
  IPmcAsnObjectID* oid = packet->get_pdu()->get_var_bind_list()->get(0)->get_oid();
  return oid->at(oid->size() - 1);
}

TEST_F(Scripted, TenVarBindsOfWhichFourFitGoInThreeParts) {
  std::vector<std::uint32_t> sizes;
  std::set<std::int32_t> ids;
  std::mutex mutex;
  UdpResponder responder([&](const Bytes& request, int) {
    std::lock_guard lock(mutex);
    sizes.push_back(VarBindsOf(request));
    ids.insert(RequestIdOf(request));
    return std::vector<Reply>{{EchoAnswer(request)}};
  });
  Ptr<IPmsPdu> pdu = Numbered(10);
  ASSERT_EQ(Request(responder, pdu.get(), 300, 0, kFourVarBinds), NPmcResult::eSuccess);
  ExpectNumberedAnswers(pdu.get(), 10);
  std::lock_guard lock(mutex);
  // Parts of 4, 3 and 3; the first is split once more.
  EXPECT_EQ(sizes, (std::vector<std::uint32_t>{2, 2, 3, 3}));
  EXPECT_EQ(ids.size(), 4u);
}

TEST_F(Scripted, MergedErrorIndexCountsThePartsBefore) {
  // The second part holds var binds 5 to 7 and reports its first one.
  UdpResponder responder([](const Bytes& request, int) {
    return std::vector<Reply>{{FirstNumberOf(request) == 5 ? EchoAnswer(request, 2, 1) : EchoAnswer(request)}};
  });
  Ptr<IPmsPdu> pdu = Numbered(10);
  ASSERT_EQ(Request(responder, pdu.get(), 300, 0, kFourVarBinds), NPmcResult::eSuccess);
  EXPECT_EQ(pdu->get_error_status(), 2);
  EXPECT_EQ(pdu->get_error_index(), 5);
  EXPECT_EQ(pdu->get_var_bind_list()->count(), 10u);
}

TEST_F(Scripted, AFailedPartGivesTheCallerItsVarBindsBackInOrder) {
  UdpResponder responder([](const Bytes& request, int number) {
    if (number == 1) return std::vector<Reply>{};  // the second part is never answered
    return std::vector<Reply>{{EchoAnswer(request)}};
  });
  Ptr<IPmsPdu> pdu = Numbered(10);
  EXPECT_EQ(Request(responder, pdu.get(), 150, 0, kFourVarBinds), NPmcResult::eTimeout);
  ASSERT_EQ(pdu->get_var_bind_list()->count(), 10u);
  for (std::uint32_t i = 0; i < 10; ++i) {
    IPmsVarBind* vb = pdu->get_var_bind_list()->get(i);
    EXPECT_EQ(Dotted(vb->get_oid()), "1.3.6.1.4.1.99999.3." + std::to_string(i + 1));
    EXPECT_EQ(vb->get_value()->type(), NPmcAsnValue::eNull);
  }
  EXPECT_EQ(pdu->get_type(), NPmsPdu::eGetRequest);
}

TEST_F(Scripted, ARequestThatFitsNoVarBindIsRefusedWithoutSplitting) {
  UdpResponder responder([](const Bytes& request, int) { return std::vector<Reply>{{EchoAnswer(request)}}; });
  Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(NPmsPdu::eSetRequest);
  std::string big(500, 'x');
  pdu->append(Oid("1.3.6.1.4.1.99999.3.1"), Text(big.c_str()));
  pdu->append(Oid("1.3.6.1.4.1.99999.3.2"), Text(big.c_str()));
  EXPECT_EQ(Request(responder, pdu.get(), 150, 0, 100), NPmcResult::eMessageTooBig);
  EXPECT_EQ(pdu->get_var_bind_list()->count(), 2u);
  EXPECT_EQ(responder.requests(), 0);
  EXPECT_EQ(Request(responder, pdu.get(), 150, 0, 0), NPmcResult::eBadArgument);
  EXPECT_EQ(Request(responder, pdu.get(), 150, 0, -5), NPmcResult::eBadArgument);
}

TEST_F(Scripted, RequestIdsIncreaseFromRequestToRequest) {
  std::vector<std::int32_t> ids;
  std::mutex mutex;
  UdpResponder responder([&](const Bytes& request, int) {
    std::lock_guard lock(mutex);
    ids.push_back(RequestIdOf(request));
    return std::vector<Reply>{{EchoAnswer(request)}};
  });
  for (int i = 0; i < 3; ++i) {
    Ptr<IPmsPdu> pdu = Numbered(1);
    ASSERT_EQ(Request(responder, pdu.get()), NPmcResult::eSuccess);
  }
  std::lock_guard lock(mutex);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[1], ids[0] + 1);
  EXPECT_EQ(ids[2], ids[1] + 1);
}

// Run only in a process of its own (below): the request id counter is process-wide.
TEST(DISABLED_FirstRequestOfAProcess, CarriesRequestId0) {
  std::vector<std::int32_t> ids;
  std::mutex mutex;
  UdpResponder responder([&](const Bytes& request, int) {
    std::lock_guard lock(mutex);
    ids.push_back(RequestIdOf(request));
    return std::vector<Reply>{{EchoAnswer(request)}};
  });
  Ptr<IPmsSnmpRequestSession> session(pms_create_snmp_request_session(nullptr));
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV2c, "public", responder.port(), 300, 0));
  for (int i = 0; i < 2; ++i) {
    Ptr<IPmsPdu> pdu = Numbered(1);
    ASSERT_EQ(session->request(pdu.get(), target.get()), NPmcResult::eSuccess);
    EXPECT_EQ(pdu->get_request_id(), i);
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{0, 1}));
}

TEST(RequestIds, TheFirstRequestOfAProcessHasId0) {
  const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() +
                              "' --gtest_also_run_disabled_tests "
                              "--gtest_filter=DISABLED_FirstRequestOfAProcess.CarriesRequestId0 >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(Scripted, MissingArgumentsAreRefused) {
  Ptr<IPmsPdu> pdu = Numbered(1);
  Ptr<IPmsSnmpTarget> no_address(MakeTarget(NPmsTarget::eV2c, "public", 0));
  EXPECT_EQ(session_->request(pdu.get(), no_address.get()), NPmcResult::eBadArgument);
  EXPECT_EQ(session_->request(nullptr, no_address.get()), NPmcResult::eBadArgument);
  EXPECT_EQ(session_->request(static_cast<IPmsSnmpPacket*>(nullptr)), NPmcResult::eBadArgument);
  EXPECT_EQ(session_->reserved(), NPmcResult::eNotSupported);
}

TEST_F(Scripted, AnIpxTargetIsNotSupported) {
  Ptr<IPmsPdu> pdu = Numbered(1);
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV2c, "public", 0));
  Ptr<IPmcTransportAddress> ipx(pmc_create_ipx_address("00000001", "00A0B0C0D0E0", 0x900F, nullptr));
  target->set_address(ipx.get());
  EXPECT_EQ(session_->request(pdu.get(), target.get()), NPmcResult::eNotSupported);
}

TEST_F(Scripted, BroadcastGathersOneAnswerPerAgent) {
  std::atomic<std::int32_t> sent_id{-1};
  UdpResponder responder(
      [&](const Bytes& request, int) {
        sent_id = RequestIdOf(request);
        Bytes good = EchoAnswer(request);
        Bytes other_request = WithRequestId(EchoAnswer(request, 0, 0), RequestIdOf(request) + 7);
        return std::vector<Reply>{{good, 0},
                                  {good, 1},
                                  {good, 0},           // duplicate
                                  {other_request, 2},  // another request's answer, then the right one
                                  {request, 2},        // not a Response
                                  {FromHex("30 03 02 01"), 2},  // malformed
                                  {good, 2},
                                  {other_request, 3},  // a sender that only answers another request
                                  {request, 4}};       // one that only sends a request back
      },
      5);
  Ptr<IPmsPdu> pdu = Numbered(1);
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV2c, "public", responder.port(), 200, 0));
  IPmsSnmpPacketList* raw_list = nullptr;
  ASSERT_EQ(session_->broadcast(pdu.get(), target.get(), &raw_list), NPmcResult::eSuccess);
  Ptr<IPmsSnmpPacketList> list(raw_list);
  ASSERT_EQ(list->count(), 3u);
  std::vector<std::string> senders;
  PmsListIterator* it = list->new_iterator(nullptr);
  for (IPmsSnmpPacket* packet; (packet = list->packet_at(it)) != nullptr; list->next(it)) {
    senders.push_back(packet->get_target()->get_address()->network_text());
    EXPECT_EQ(packet->get_target()->get_address()->port(), responder.port());
    EXPECT_EQ(packet->get_pdu()->get_request_id(), sent_id.load());
    EXPECT_EQ(packet->get_pdu()->get_type(), NPmsPdu::eResponse);
    EXPECT_EQ(packet->get_pdu()->get_var_bind_list()->get(0)->get_value()->get_int32(), 1);
  }
  list->delete_iterator(it);
  EXPECT_EQ(senders, (std::vector<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
}

TEST_F(Scripted, BroadcastWithoutAnswersGivesAnEmptyList) {
  UdpResponder silent([](const Bytes&, int) { return std::vector<Reply>{}; });
  Ptr<IPmsPdu> pdu = Numbered(1);
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV2c, "public", silent.port(), 100, 1));
  IPmsSnmpPacketList* raw_list = nullptr;
  ASSERT_EQ(session_->broadcast(pdu.get(), target.get(), &raw_list), NPmcResult::eSuccess);
  Ptr<IPmsSnmpPacketList> list(raw_list);
  EXPECT_EQ(list->count(), 0u);
  EXPECT_EQ(silent.requests(), 2);
  EXPECT_EQ(session_->broadcast(pdu.get(), target.get(), nullptr), NPmcResult::eBadArgument);
}

}  // namespace
}  // namespace lumo::snmp::testing
