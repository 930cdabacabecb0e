// The request session against a real net-snmp agent.
#include <gtest/gtest.h>

#include <chrono>

#include "snmpd_agent.h"

namespace lumo::snmp::testing {
namespace {

// Each test gets its own agent, started in SetUp and stopped in TearDown, so a value written by
// one test cannot be seen by another.
class AgentRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here ends SetUp and the test body is skipped, and the agent's log is printed to
    // explain why it did not start.
    ASSERT_TRUE(agent_.Start()) << agent_.log();
    session_.reset(pms_create_snmp_request_session(nullptr));
    ASSERT_NE(session_, nullptr);
  }
  void TearDown() override { agent_.Stop(); }

  // Builds a new target for each call, with the port of the running agent, and keeps it in target_
  // so that a test can look at it afterwards. On success the session turns the caller's PDU into
  // the response, so requests must not reuse it unchanged.
  NPmcResult::ECode Request(IPmsPdu* pdu, std::int32_t version, const char* community = "public",
                            std::int32_t max_size = 1472, std::int32_t timeout = 1000, std::int32_t retries = 1) {
    target_.reset(MakeTarget(version, community, agent_.port(), timeout, retries, max_size));
    return session_->request(pdu, target_.get());
  }

  // A missing value or one of another type gives a marker text, so the comparison fails with a
  // readable message. The index must lie within the list, as get returns null beyond it.
  static std::string StringAt(IPmsPdu* pdu, std::uint32_t index) {
    IPmcAsnValue* value = pdu->get_var_bind_list()->get(index)->get_value();
    if (value == nullptr || value->type() != NPmcAsnValue::eOctetString) return "(not a string)";
    return std::string(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
  }

  SnmpdAgent agent_;
  Ptr<IPmsSnmpRequestSession> session_;
  Ptr<IPmsSnmpTarget> target_;
};

class AgentGet : public AgentRequest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(AgentGet, ReadsSysDescrAndATableValue) {
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetRequest, {"1.3.6.1.2.1.1.1.0", TableOid(3).c_str()}));
  ASSERT_EQ(Request(pdu.get(), GetParam()), NPmcResult::eSuccess);
  EXPECT_EQ(pdu->get_type(), NPmsPdu::eResponse);
  EXPECT_EQ(pdu->get_error_status(), 0);
  ASSERT_EQ(pdu->get_var_bind_list()->count(), 2u);
  EXPECT_EQ(StringAt(pdu.get(), 0), "lumo test agent");
  EXPECT_EQ(StringAt(pdu.get(), 1), TableValue(3));
  EXPECT_EQ(Dotted(pdu->get_var_bind_list()->get(1)->get_oid()), TableOid(3));
  // The target still names the agent asked.
  EXPECT_EQ(target_->get_address()->port(), agent_.port());
}

INSTANTIATE_TEST_SUITE_P(Versions, AgentGet, ::testing::Values(NPmsTarget::eV1, NPmsTarget::eV2c));

// GetNext replaces the requested OID by the one that follows it, so both the OID and the value are
// checked.
TEST_F(AgentRequest, GetNextWalksToTheNextObject) {
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetNextRequest, {TableOid(4).c_str()}));
  ASSERT_EQ(Request(pdu.get(), NPmsTarget::eV2c), NPmcResult::eSuccess);
  EXPECT_EQ(Dotted(pdu->get_var_bind_list()->get(0)->get_oid()), TableOid(5));
  EXPECT_EQ(StringAt(pdu.get(), 0), TableValue(5));
}

// In v2c the end of the MIB is shown in the value of the var bind while the error status stays 0.
// Looking only at the status would miss it.
TEST_F(AgentRequest, GetNextPastTheEndGivesEndOfMibViewInV2c) {
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetNextRequest, {"1.3.6.1.9.9"}));
  ASSERT_EQ(Request(pdu.get(), NPmsTarget::eV2c), NPmcResult::eSuccess);
  EXPECT_EQ(pdu->get_error_status(), 0);
  EXPECT_EQ(pdu->get_var_bind_list()->get(0)->get_value()->type(), NPmcAsnValue::eEndOfMibView);
}

// v1 has no such value and reports error status 2 with index 1 instead. The request itself still
// succeeds, because an answer arrived: callers must check the error status as well as the returned
// code.
TEST_F(AgentRequest, GetNextPastTheEndGivesNoSuchNameInV1) {
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetNextRequest, {"1.3.6.1.9.9"}));
  ASSERT_EQ(Request(pdu.get(), NPmsTarget::eV1), NPmcResult::eSuccess);
  EXPECT_EQ(pdu->get_error_status(), 2);
  EXPECT_EQ(pdu->get_error_index(), 1);
  EXPECT_EQ(pdu->get_var_bind_list()->get(0)->get_status(), 2);
}

// GetBulk carries its two parameters in the fields that hold error status and error index in other
// PDUs. With no non-repeaters, one OID and five repetitions give 1 * 5 = 5 var binds, starting
// with the first object after the OID asked for.
TEST_F(AgentRequest, GetBulkReturnsRepetitions) {
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetBulkRequest, {"1.3.6.1.4.1.99999.2"}));
  pdu->set_error_status(0);  // non-repeaters
  pdu->set_error_index(5);   // max-repetitions
  ASSERT_EQ(Request(pdu.get(), NPmsTarget::eV2c), NPmcResult::eSuccess);
  ASSERT_EQ(pdu->get_var_bind_list()->count(), 5u);
  for (std::uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Dotted(pdu->get_var_bind_list()->get(i)->get_oid()), TableOid(static_cast<int>(i) + 1));
    EXPECT_EQ(StringAt(pdu.get(), i), TableValue(static_cast<int>(i) + 1));
  }
}

TEST_F(AgentRequest, SetChangesAWritableObject) {
  Ptr<IPmsPdu> set(pms_create_pdu(nullptr));
  set->set_type(NPmsPdu::eSetRequest);
  set->append(Oid(kWritableOid), Int(42));
  ASSERT_EQ(Request(set.get(), NPmsTarget::eV2c, "private"), NPmcResult::eSuccess);
  EXPECT_EQ(set->get_error_status(), 0);
  // Read back with the other community and the other version, so the 42 comes from the agent's
  // stored value and not from an echo in the set response.
  Ptr<IPmsPdu> get(MakePdu(NPmsPdu::eGetRequest, {kWritableOid}));
  ASSERT_EQ(Request(get.get(), NPmsTarget::eV1), NPmcResult::eSuccess);
  EXPECT_EQ(get->get_var_bind_list()->get(0)->get_value()->get_int32(), 42);
}

// The agent's error index counts from 1, so 2 means the OID in the middle. The session passes the
// error on to the var binds: that one gets status 2 and its neighbours 100.
TEST_F(AgentRequest, NoSuchNameAtIndexTwoMarksTheVarBinds) {
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetRequest, {"1.3.6.1.2.1.1.1.0", "1.3.6.1.4.1.99999.1.5", TableOid(1).c_str()}));
  ASSERT_EQ(Request(pdu.get(), NPmsTarget::eV1), NPmcResult::eSuccess);
  EXPECT_EQ(pdu->get_error_status(), 2);
  EXPECT_EQ(pdu->get_error_index(), 2);
  IPmsVarBindList* list = pdu->get_var_bind_list();
  ASSERT_EQ(list->count(), 3u);
  EXPECT_EQ(list->get(0)->get_status(), 100);
  EXPECT_EQ(list->get(1)->get_status(), 2);
  EXPECT_EQ(list->get(2)->get_status(), 100);
}

// Asks for the whole table in ascending order, so the answer for row n belongs at index n - 1.
Ptr<IPmsPdu> ThirtyVarBinds() {
  Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(NPmsPdu::eGetRequest);
  for (int n = 1; n <= kTableSize; ++n) pdu->append(Oid(TableOid(n).c_str()), nullptr);
  return pdu;
}

TEST_F(AgentRequest, ThirtyVarBindsAnsweredInMoreThanTwoKilobytes) {
  Ptr<IPmsPdu> pdu = ThirtyVarBinds();
  // The answer itself is measured by encoding it again.
  ASSERT_EQ(Request(pdu.get(), NPmsTarget::eV2c, "public", 65507), NPmcResult::eSuccess);
  ASSERT_EQ(pdu->get_var_bind_list()->count(), static_cast<std::uint32_t>(kTableSize));
  for (int n = 1; n <= kTableSize; ++n) EXPECT_EQ(StringAt(pdu.get(), static_cast<std::uint32_t>(n - 1)), TableValue(n));
  Bytes answer = Encode(pdu.get(), target_.get());
  EXPECT_GT(answer.size(), 2048u);
}

// Two retries after the first try make three waits of 150 ms, 450 ms in all. The lower bound of
// 440 leaves a little room for timer inaccuracy; the upper one only catches a request that hangs.
TEST_F(AgentRequest, AWrongCommunityTimesOutAfterEveryTry) {
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetRequest, {"1.3.6.1.2.1.1.1.0"}));
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Request(pdu.get(), NPmsTarget::eV2c, "wrong", 1472, 150, 2), NPmcResult::eTimeout);
  auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_GE(elapsed, std::chrono::milliseconds(440));
  EXPECT_LT(elapsed, std::chrono::milliseconds(2000));
  // Nothing was answered: the PDU is as it was sent.
  EXPECT_EQ(pdu->get_type(), NPmsPdu::eGetRequest);
}

// Thirty var binds do not fit in 200 bytes, so the session sends several requests and joins the
// answers into the caller's PDU. The checks demand the full count and the original order, as if
// there had been one request.
TEST_F(AgentRequest, ASmallMaximumMessageSizeFragmentsTheRequest) {
  LogCapture log;
  Ptr<IPmsPdu> pdu = ThirtyVarBinds();
  ASSERT_EQ(Request(pdu.get(), NPmsTarget::eV2c, "public", 200), NPmcResult::eSuccess);
  ASSERT_EQ(pdu->get_var_bind_list()->count(), static_cast<std::uint32_t>(kTableSize));
  for (int n = 1; n <= kTableSize; ++n) {
    EXPECT_EQ(Dotted(pdu->get_var_bind_list()->get(static_cast<std::uint32_t>(n - 1))->get_oid()), TableOid(n));
    EXPECT_EQ(StringAt(pdu.get(), static_cast<std::uint32_t>(n - 1)), TableValue(n));
  }
  EXPECT_EQ(pdu->get_type(), NPmsPdu::eResponse);
  bool fragmented = false;
  // The joined result looks like an unfragmented one, so the log message is the only evidence here
  // that the request was split.
  for (const auto& entry : log.entries()) fragmented |= entry.second.find("is fragmented to") != std::string::npos;
  EXPECT_TRUE(fragmented);
}

}  // namespace
}  // namespace lumo::snmp::testing
