// The BER encoder against encodings computed by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "snmp_test_support.h"

namespace lumo::snmp::testing {
namespace {

// One row of the value table. make is a factory, not a ready value, so the value is built when the
// test body runs and can be handed straight to the PDU, which takes it over on a successful
// append.
struct ValueCase {
  const char* name;
  std::function<IPmcAsnValue*()> make;
  const char* expected;  // the value's TLV, the last bytes of the message
};

class EncodeValue : public ::testing::TestWithParam<ValueCase> {};

// Builds a 64-bit counter from its two 32-bit halves. Counter64(1, 0) is 2^32, so its content is
// the five bytes 01 00 00 00 00.
IPmcAsnValue* Counter64(std::uint32_t high, std::uint32_t low) {
  IPmcAsnValue* value = pmc_create_asn_value(NPmcAsnValue::eCounter64, nullptr);
  value->set_high(high);
  value->set_low(low);
  return value;
}

// Checks the value by position, counted from the end of the message. The PDU has a single var bind
// and the value is its last field, so nothing follows it, and the headers in front can change
// length without disturbing the comparison.
TEST_P(EncodeValue, EndsTheMessageWithItsTlv) {
  Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(NPmsPdu::eResponse);
  ASSERT_EQ(pdu->append(Oid("1.3.6.1"), GetParam().make()), NPmcResult::eSuccess);
  // SNMPv1 has neither Counter64 nor the noSuchObject, noSuchInstance and endOfMibView values, so
  // the whole table is sent as v2c.
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV2c, "public", 0));
  NPmcResult::ECode code;
  Bytes bytes = Encode(pdu.get(), target.get(), &code);
  ASSERT_EQ(code, NPmcResult::eSuccess);
  Bytes expected = FromHex(GetParam().expected);
  // Must stop the test here: with a shorter message the subtraction below would point before the
  // start of the buffer.
  ASSERT_GE(bytes.size(), expected.size());
  EXPECT_EQ(Hex(bytes.data() + bytes.size() - expected.size(), expected.size()), Hex(expected))
      << "message: " << Hex(bytes);
  // The OID 1.3.6.1 comes just before the value.
  Bytes oid = FromHex("06 03 2B 06 01");
  EXPECT_EQ(Hex(bytes.data() + bytes.size() - expected.size() - oid.size(), oid.size()), Hex(oid));
}

// Integers take the fewest two's complement bytes that keep the sign. 128 needs a leading 00,
// because 80 alone would read as -128, and -129 is FF 7F. The unsigned types follow the same rule,
// so the largest Counter32 takes five bytes and the largest Counter64 nine. In an OID the first
// two numbers share one byte, 1.3 giving 40 + 3 = 2B, and the others are split into groups of
// seven bits: 2680 = 20 * 128 + 120 gives 94 78.
INSTANTIATE_TEST_SUITE_P(
    Tables, EncodeValue,
    ::testing::Values(
        ValueCase{"Int127", [] { return Int(127); }, "02 01 7F"},
        ValueCase{"Int128", [] { return Int(128); }, "02 02 00 80"},
        ValueCase{"IntMinus129", [] { return Int(-129); }, "02 02 FF 7F"},
        ValueCase{"IntZero", [] { return Int(0); }, "02 01 00"},
        ValueCase{"IntMinus1", [] { return Int(-1); }, "02 01 FF"},
        ValueCase{"IntMin", [] { return Int(INT32_MIN); }, "02 04 80 00 00 00"},
        ValueCase{"IntMax", [] { return Int(INT32_MAX); }, "02 04 7F FF FF FF"},
        ValueCase{"Counter32Max", [] { return Unsigned(NPmcAsnValue::eCounter32, 0xFFFFFFFFu); },
                  "41 05 00 FF FF FF FF"},
        ValueCase{"Gauge32High", [] { return Unsigned(NPmcAsnValue::eGauge32, 0x80); }, "42 02 00 80"},
        ValueCase{"TimeTicksZero", [] { return Unsigned(NPmcAsnValue::eTimeTicks, 0); }, "43 01 00"},
        ValueCase{"Counter64Small", [] { return Counter64(1, 0); }, "46 05 01 00 00 00 00"},
        ValueCase{"Counter64Max", [] { return Counter64(0xFFFFFFFFu, 0xFFFFFFFFu); },
                  "46 09 00 FF FF FF FF FF FF FF FF"},
        ValueCase{"OctetString", [] { return Text("ab"); }, "04 02 61 62"},
        ValueCase{"EmptyOctetString", [] { return Text(""); }, "04 00"},
        ValueCase{"Null", [] { return pmc_create_asn_value(NPmcAsnValue::eNull, nullptr); }, "05 00"},
        ValueCase{"IpAddress", [] { return pmc_create_asn_value("127.0.0.1", NPmcAsnValue::eIpAddress); },
                  "40 04 7F 00 00 01"},
        ValueCase{"Opaque", [] {
                    // Opaque content is not interpreted: the two bytes given here follow tag 44
                    // and length 02 unchanged.
                    IPmcAsnValue* v = pmc_create_asn_value(NPmcAsnValue::eOpaque, nullptr);
                    const std::uint8_t b[] = {0x9F, 0x78};
                    v->set_bytes(b, 2);
                    return v;
                  }, "44 02 9F 78"},
        ValueCase{"ObjectIdValue", [] { return static_cast<IPmcAsnValue*>(Oid("1.3.6.1.4.1.2680")); },
                  "06 07 2B 06 01 04 01 94 78"},
        ValueCase{"EmptyObjectId", [] { return static_cast<IPmcAsnValue*>(Oid("")); }, "06 00"},
        ValueCase{"NoSuchObject", [] { return pmc_create_asn_value(NPmcAsnValue::eNoSuchObject, nullptr); }, "80 00"},
        ValueCase{"NoSuchInstance", [] { return pmc_create_asn_value(NPmcAsnValue::eNoSuchInstance, nullptr); },
                  "81 00"},
        ValueCase{"EndOfMibView", [] { return pmc_create_asn_value(NPmcAsnValue::eEndOfMibView, nullptr); },
                  "82 00"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// A content length and the tag and length bytes that must precede content of that size.
struct LengthCase {
  std::uint32_t length;
  const char* header;
};

class EncodeLength : public ::testing::TestWithParam<LengthCase> {};

// Lengths up to 127 fit in one byte. From 128 on, a first byte of 80 plus the number of length
// bytes comes before them, so 200 is 81 C8 and 300, which is 0x012C, is 82 01 2C.
TEST_P(EncodeLength, UsesTheShortestDefiniteForm) {
  // The filler has no NUL in it, so passing it on as a C string keeps the full length.
  std::string content(GetParam().length, 'x');
  Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(NPmsPdu::eSetRequest);
  pdu->append(Oid("1.3.6.1"), Text(content.c_str()));
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV1, "public", 0));
  Bytes bytes = Encode(pdu.get(), target.get());
  Bytes header = FromHex(GetParam().header);
  // Strictly greater, because version, community and PDU fields come before the string. It also
  // keeps the pointer below inside the buffer.
  ASSERT_GT(bytes.size(), content.size() + header.size());
  EXPECT_EQ(Hex(bytes.data() + bytes.size() - content.size() - header.size(), header.size()), Hex(header));
}

// The rows sit on both sides of each change of form: 127 and 128, then 255 and 256.
INSTANTIATE_TEST_SUITE_P(Tables, EncodeLength,
                         ::testing::Values(LengthCase{0, "04 00"}, LengthCase{127, "04 7F"},
                                           LengthCase{128, "04 81 80"}, LengthCase{200, "04 81 C8"},
                                           LengthCase{255, "04 81 FF"}, LengthCase{256, "04 82 01 00"},
                                           LengthCase{300, "04 82 01 2C"}));

TEST(BerEncoder, WritesAWholeGetRequest) {
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetRequest, {"1.3.6.1.2.1.1.1.0"}));
  // A fixed id makes the whole message predictable, and being above 255 it shows the high byte
  // going first.
  pdu->set_request_id(0x1234);
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV1, "public", 0));
  Bytes bytes = Encode(pdu.get(), target.get());
  // The lengths nest and can be checked from the inside out. The var bind holds 10 + 2 = 12 bytes,
  // the list 2 + 12 = 14, the PDU 4 + 3 + 3 + 16 = 26 and the message 3 + 8 + 28 = 39. A change to
  // any field changes every length around it.
  EXPECT_EQ(Hex(bytes), Hex(FromHex("30 27"                       // message, 39 bytes
                                    "02 01 00"                    // version 0 (v1)
                                    "04 06 70 75 62 6C 69 63"     // community "public"
                                    "A0 1A"                       // GetRequest, 26 bytes
                                    "02 02 12 34"                 // request id 0x1234
                                    "02 01 00"                    // error status 0
                                    "02 01 00"                    // error index 0
                                    "30 0E"                       // var bind list
                                    "30 0C"                       // var bind
                                    "06 08 2B 06 01 02 01 01 01 00"  // 1.3.6.1.2.1.1.1.0
                                    "05 00")));                   // NULL
}

// BER folds the first two numbers of an OID into one byte, so a single number has no encoding. An
// empty OID is a different case: the value table expects it as 06 00.
TEST(BerEncoder, RefusesAnOidOfOneSubIdentifier) {
  // Has to exist before the call to Encode, or the message would not be captured.
  LogCapture log;
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetRequest, {"1"}));
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV1, "public", 0));
  NPmcResult::ECode code;
  Encode(pdu.get(), target.get(), &code);
  EXPECT_EQ(code, NPmcResult::eBadArgument);
  EXPECT_TRUE(log.contains(1, "encode error:oid size is 1."));
}

// A message that is too big still yields a count, which tells the caller how many var binds to put
// in one fragment. The count leaves out the headers: four var binds and the 26 header bytes would
// need 74 bytes, more than the limit set here.
TEST(BerEncoder, ReportsHowManyVarBindsFitFromTheEnd) {
  Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(NPmsPdu::eGetRequest);
  // Each var bind is 30 0A 06 06 2B 06 01 04 01 xx 05 00 = 12 bytes; headers take 13 + 11 + 2.
  for (int i = 1; i <= 10; ++i) pdu->append(Oid(("1.3.6.1.4.1." + std::to_string(i)).c_str()), nullptr);
  // The limit is 53 bytes. Four var binds use 48 of them and a fifth would need 60, so the
  // expected count is 4.
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV1, "public", 0, 500, 0, 4 * 12 + 5));
  NPmcResult::ECode code;
  // Starts at a value that is no valid count, so a call that leaves it unset fails the check.
  std::int32_t written = -1;
  Encode(pdu.get(), target.get(), &code, &written);
  EXPECT_EQ(code, NPmcResult::eMessageTooBig);
  EXPECT_EQ(written, 4);
}

// Zero does not mean "no limit". A new target starts with a maximum size of 0, so a size must be
// set before anything can be encoded for it.
TEST(BerEncoder, RefusesAMaximumMessageSizeOfZeroOrLess) {
  for (std::int32_t size : {0, -1, INT32_MIN}) {
    Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetRequest, {"1.3.6.1"}));
    Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV1, "public", 0, 500, 0, size));
    NPmcResult::ECode code;
    Encode(pdu.get(), target.get(), &code);
    EXPECT_EQ(code, NPmcResult::eBadArgument) << size;
  }
}

// enterprise is the full trap OID as set on the PDU. The enterprise field in header is shorter,
// because the encoder takes the last two numbers off.
struct TrapCase {
  const char* enterprise;
  const char* header;  // enterprise, agent address, generic, specific, time stamp
};

class EncodeV1Trap : public ::testing::TestWithParam<TrapCase> {};

// An SNMPv1 trap has no field for a full trap OID, so the encoder derives three fields from it.
// With no var binds added, the trap fields lie directly before the empty list at the end, where
// they can be compared.
TEST_P(EncodeV1Trap, MapsTheOidToGenericAndSpecificNumbers) {
  Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(NPmsPdu::eTrap);
  pdu->set_enterprise(Oid(GetParam().enterprise));
  pdu->set_timestamp(Unsigned(NPmcAsnValue::eTimeTicks, 1000));
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV1, "public", 0));
  Bytes bytes = Encode(pdu.get(), target.get());
  Bytes header = FromHex(GetParam().header);
  Bytes tail = FromHex("30 00");  // empty var bind list
  ASSERT_GE(bytes.size(), header.size() + tail.size());
  EXPECT_EQ(Hex(bytes.data() + bytes.size() - header.size() - tail.size(), header.size()), Hex(header))
      << Hex(bytes);
}

// Both OIDs end in 0 and a number N, and what comes before becomes the enterprise. Under snmpTraps
// the generic number is N - 1, so 3 gives 2. Elsewhere generic is 6 and N is the specific number,
// so 17 gives 02 01 11. The time stamp 1000 is 03 E8.
INSTANTIATE_TEST_SUITE_P(
    Tables, EncodeV1Trap,
    ::testing::Values(
        // 1.3.6.1.6.3.1.1.5.0.3 -> snmpTraps, generic 2 (linkDown), specific 0
        TrapCase{"1.3.6.1.6.3.1.1.5.0.3",
                 "06 08 2B 06 01 06 03 01 01 05  40 04 00 00 00 00  02 01 02  02 01 00  43 02 03 E8"},
        // enterprise-specific: generic 6, specific 17
        TrapCase{"1.3.6.1.4.1.99999.0.17",
                 "06 08 2B 06 01 04 01 86 8D 1F  40 04 00 00 00 00  02 01 06  02 01 11  43 02 03 E8"}));

// The first OID has a 1 where the 0 is required. Under snmpTraps, 0 would give generic -1, and 7
// would give 6, the number reserved for enterprise-specific traps. The last OID is too short to
// split.
TEST(BerEncoder, RefusesV1TrapOidsThatDoNotMap) {
  for (const char* enterprise : {"1.3.6.1.4.1.99999.1.17", "1.3.6.1.6.3.1.1.5.0.0", "1.3.6.1.6.3.1.1.5.0.7", "1"}) {
    Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
    pdu->set_type(NPmsPdu::eTrap);
    pdu->set_enterprise(Oid(enterprise));
    pdu->set_timestamp(Unsigned(NPmcAsnValue::eTimeTicks, 1));
    Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV1, "public", 0));
    NPmcResult::ECode code;
    Encode(pdu.get(), target.get(), &code);
    EXPECT_EQ(code, NPmcResult::eBadArgument) << enterprise;
  }
}

// The same PDU type is encoded for v1, so the refusal depends on type and version together. It has
// its own code, distinct from the one for bad arguments.
TEST(BerEncoder, AV2TrapIsNotSupported) {
  Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(NPmsPdu::eTrap);
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV2c, "public", 0));
  NPmcResult::ECode code;
  Encode(pdu.get(), target.get(), &code);
  EXPECT_EQ(code, NPmcResult::eNotSupported);
}

// Leaves out one setting at a time, so that each refusal has a single cause: first the PDU type
// with a valid version, then the version with a valid type.
TEST(BerEncoder, RefusesAnUnsetTypeOrVersion) {
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eUnset, {"1.3.6.1"}));
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV1, "public", 0));
  NPmcResult::ECode code;
  Encode(pdu.get(), target.get(), &code);
  EXPECT_EQ(code, NPmcResult::eBadArgument);
  pdu->set_type(NPmsPdu::eGetRequest);
  target->set_version(NPmsTarget::eUnset);
  Encode(pdu.get(), target.get(), &code);
  EXPECT_EQ(code, NPmcResult::eBadArgument);
}

}  // namespace
}  // namespace lumo::snmp::testing
