// The BER decoder against messages written by hand, malformed ones, and real datagrams from snmptrap.
#include <gtest/gtest.h>

#include "snmp_test_support.h"

namespace lumo::snmp::testing {
namespace {

// A TLV with the shortest definite length.
Bytes Tlv(std::uint8_t tag, const Bytes& content) {
  // From 0x80 on, the length needs a prefix byte, because a first length byte with its high bit
  // set means "this many length bytes follow". 127 bytes of content give 7F, 200 give 81 C8, and
  // 300 give 82 01 2C. Content must stay below 65536 bytes, as the last branch keeps just the low
  // 16 bits of the size.
  Bytes out{tag};
  std::size_t n = content.size();
  if (n < 0x80) {
    out.push_back(static_cast<std::uint8_t>(n));
  } else if (n < 0x100) {
    out.insert(out.end(), {0x81, static_cast<std::uint8_t>(n)});
  } else {
    out.insert(out.end(), {0x82, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

// Joins the parts in the order given, with no framing of its own, so a damaged part reaches the
// decoder byte for byte. An empty part adds nothing.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// v2c Response, request id 7, with the given var bind list content.
Bytes Response(const Bytes& var_binds, const Bytes& header = FromHex("02 01 07 02 01 00 02 01 00")) {
  // The header is three INTEGERs: request id, error status, error index. Because Tlv computes the
  // lengths of the outer layers from the actual bytes, a fault placed in var_binds or header stays
  // the single fault in the message, and a test knows what was rejected.
  return Tlv(0x30, Cat({FromHex("02 01 01"), Tlv(0x04, FromHex("70 75 62 6C 69 63")),
                        Tlv(0xA2, Cat({header, Tlv(0x30, var_binds)}))}));
}

Bytes VarBind(const Bytes& value) { return Tlv(0x30, Cat({FromHex("06 03 2B 06 01"), value})); }

// Call this after a successful decode that produced at least one var bind, as nothing on the path
// is checked for null. The tests hold the packet while they use the plain pointer.
IPmcAsnValue* FirstValue(const Ptr<IPmsSnmpPacket>& packet) {
  return packet->get_pdu()->get_var_bind_list()->get(0)->get_value();
}

// One row of the value table. The type decides which expectation is read: number for the integer
// kinds, bytes for the rest.
struct DecodeCase {
  const char* name;
  const char* value;  // TLV of the value
  std::int32_t type;
  std::uint64_t number;  // integers; Counter64 as high << 32 | low
  // For eObjectId this is dotted text instead, compared directly with what Dotted returns.
  const char* bytes;     // string-like values, hex
};

// Carries no state; it exists so that the table can be bound to the test below.
class DecodeValue : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeValue, ReadsTheValueOfItsType) {
  const DecodeCase& c = GetParam();
  Ptr<IPmsSnmpPacket> packet;
  // Has to be fatal: FirstValue goes through the packet without checks, and a failed decode may
  // leave nothing to go through.
  ASSERT_EQ(Decode(Response(VarBind(FromHex(c.value))), packet), NPmcResult::eSuccess);
  IPmcAsnValue* value = FirstValue(packet);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->type(), c.type);
  switch (c.type) {
    // Negative expectations are stored as their 32-bit pattern, so -129 sits in the table as
    // 0xFFFFFF7F and this cast turns it back.
    case NPmcAsnValue::eInteger: EXPECT_EQ(value->get_int32(), static_cast<std::int32_t>(c.number)); break;
    case NPmcAsnValue::eCounter32:
    case NPmcAsnValue::eGauge32:
    case NPmcAsnValue::eTimeTicks: EXPECT_EQ(value->get_uint32(), static_cast<std::uint32_t>(c.number)); break;
    // The value is read as two 32-bit halves: 0x100000002 must come back as high 1 and low 2.
    case NPmcAsnValue::eCounter64:
      EXPECT_EQ(value->get_high(), static_cast<std::uint32_t>(c.number >> 32));
      EXPECT_EQ(value->get_low(), static_cast<std::uint32_t>(c.number));
      break;
    case NPmcAsnValue::eObjectId:
      EXPECT_EQ(Dotted(static_cast<IPmcAsnObjectID*>(value)), c.bytes);
      break;
    // Null and the three exception values land here too; their empty text makes the test require a
    // length of zero. Passing the expectation through FromHex and Hex puts both sides into the
    // same notation.
    default: EXPECT_EQ(Hex(value->get_bytes(), value->get_length()), Hex(FromHex(c.bytes)));
  }
}

// The rows sit on the edges of the encodings. A leading 00 keeps 00 80 at 128, while FF 7F is
// -129. Unsigned kinds may use one extra 00 byte, hence five bytes for Counter32Max and nine for
// Counter64Max. OID bytes carry seven bits apiece: 94 78 is 20 * 128 + 120 = 2680, and a first
// byte of 51 is 81 = 2 * 40 + 1, giving 2.1. The names become part of the test names, so they must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Tables, DecodeValue,
    ::testing::Values(
        DecodeCase{"Int127", "02 01 7F", NPmcAsnValue::eInteger, 127, ""},
        DecodeCase{"Int128", "02 02 00 80", NPmcAsnValue::eInteger, 128, ""},
        DecodeCase{"IntMinus129", "02 02 FF 7F", NPmcAsnValue::eInteger, static_cast<std::uint32_t>(-129), ""},
        DecodeCase{"IntEmpty", "02 00", NPmcAsnValue::eInteger, 0, ""},
        DecodeCase{"IntMin", "02 04 80 00 00 00", NPmcAsnValue::eInteger, 0x80000000u, ""},
        DecodeCase{"Counter32Max", "41 05 00 FF FF FF FF", NPmcAsnValue::eCounter32, 0xFFFFFFFFu, ""},
        DecodeCase{"Gauge32", "42 02 00 80", NPmcAsnValue::eGauge32, 128, ""},
        DecodeCase{"TimeTicks", "43 02 03 E8", NPmcAsnValue::eTimeTicks, 1000, ""},
        DecodeCase{"Counter64", "46 05 01 00 00 00 02", NPmcAsnValue::eCounter64, 0x100000002ull, ""},
        DecodeCase{"Counter64Max", "46 09 00 FF FF FF FF FF FF FF FF", NPmcAsnValue::eCounter64, ~0ull, ""},
        DecodeCase{"OctetString", "04 02 61 62", NPmcAsnValue::eOctetString, 0, "61 62"},
        DecodeCase{"EmptyOctetString", "04 00", NPmcAsnValue::eOctetString, 0, ""},
        DecodeCase{"IpAddress", "40 04 7F 00 00 01", NPmcAsnValue::eIpAddress, 0, "7F 00 00 01"},
        DecodeCase{"Opaque", "44 02 9F 78", NPmcAsnValue::eOpaque, 0, "9F 78"},
        DecodeCase{"Oid", "06 07 2B 06 01 04 01 94 78", NPmcAsnValue::eObjectId, 0, "1.3.6.1.4.1.2680"},
        DecodeCase{"OidFirstTwo", "06 01 51", NPmcAsnValue::eObjectId, 0, "2.1"},
        DecodeCase{"OidMax32", "06 06 2B 8F FF FF FF 7F", NPmcAsnValue::eObjectId, 0, "1.3.4294967295"},
        DecodeCase{"EmptyOid", "06 00", NPmcAsnValue::eObjectId, 0, ""},
        DecodeCase{"Null", "05 00", NPmcAsnValue::eNull, 0, ""},
        DecodeCase{"NoSuchObject", "80 00", NPmcAsnValue::eNoSuchObject, 0, ""},
        DecodeCase{"NoSuchInstance", "81 00", NPmcAsnValue::eNoSuchInstance, 0, ""},
        DecodeCase{"EndOfMibView", "82 00", NPmcAsnValue::eEndOfMibView, 0, ""}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// One row of the rejection table. Unlike DecodeCase it holds a whole message, since the fault may
// be in any layer.
struct MalformedCase {
  const char* name;
  Bytes message;
  const char* text;  // the error text reported, or "" when none is specified
};

// Stateless as well; binds the rejection table to its test.
class DecodeMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(DecodeMalformed, IsRejectedWith250) {
  // Must exist before Decode runs, or the error text would be logged with nobody capturing it.
  LogCapture log;
  Ptr<IPmsSnmpPacket> packet;
  EXPECT_EQ(Decode(GetParam().message, packet), NPmcResult::eMalformed) << Hex(GetParam().message);
  // Rows without a text pin down just the result code, so the wording of those errors can change
  // freely. Errors are looked up under 1, the warning about trailing bytes under 4.
  if (*GetParam().text != '\0') {
    EXPECT_TRUE(log.contains(1, GetParam().text));
  }
}

// The baseline message, carrying the integer 5 that later tests look for. It is 36 bytes long:
// tag, one length byte (34) and 34 bytes of content.
Bytes Good() { return Response(VarBind(FromHex("02 01 05"))); }

// A TLV whose length takes `count` bytes (leading zero bytes as needed).
Bytes LongTlv(std::uint8_t tag, const Bytes& content, std::size_t count) {
  // The low seven bits of this byte give the number of length bytes that follow.
  Bytes out{tag, static_cast<std::uint8_t>(0x80 | count)};
  // Goes from the most significant byte down. The 34 bytes of GoodContent with a count of 3 give
  // 83 00 00 22. The test before the decrement ends the unsigned loop after index 0.
  for (std::size_t i = count; i-- > 0;) {
    // Positions beyond the width of size_t are written as zero, because shifting by the full width
    // or more is undefined.
    out.push_back(i < sizeof(std::size_t) ? static_cast<std::uint8_t>(content.size() >> (8 * i)) : 0);
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

// The good message's content, to be framed again with another length form.
Bytes GoodContent() {
  // Both iterators must come from the same vector, hence the named copy. Skipping 2 bytes relies
  // on the good message having a one-byte length; if its content grew to 128 bytes or more, the
  // offset would have to grow too.
  Bytes message = Good();
  return Bytes(message.begin() + 2, message.end());
}

// Drops the last n bytes and leaves the lengths inside untouched, so the outer length then
// promises more than is there. n must not exceed the size, or the subtraction wraps around.
Bytes Cut(Bytes bytes, std::size_t n) {
  bytes.resize(bytes.size() - n);
  return bytes;
}

// A row should break one rule and keep the rest of the message consistent. PduLengthWrong claims 1
// byte for a longer PDU, VarBindListLengthWrong claims 3 where 2 follow, and VarBindLengthWrong
// leaves a second Null after the value. OidEndsInsideSubIdentifier ends on 86, whose high bit
// announces another byte. Error status 13 hex is 19, and FF is -1. The integer rows show that five
// bytes are refused even when the value is just 1, and that a counter's extra leading byte must be
// 00.
INSTANTIATE_TEST_SUITE_P(
    Tables, DecodeMalformed,
    ::testing::Values(
        MalformedCase{"Empty", {}, ""},
        MalformedCase{"NotASequence", FromHex("31 03 02 01 00"), ""},
        MalformedCase{"IndefiniteLength", FromHex("30 80 02 01 00 00 00"), ""},
        MalformedCase{"FiveLengthBytes", FromHex("30 85 00 00 00 00 03 02 01 00"), ""},
        // Each of these would decode whole if its length form were taken.
        MalformedCase{"FiveLengthBytesOfAWholeMessage", LongTlv(0x30, GoodContent(), 5), ""},
        MalformedCase{"EightLengthBytesOfAWholeMessage", LongTlv(0x30, GoodContent(), 8), ""},
        MalformedCase{"IndefiniteLengthNull", Response(VarBind(FromHex("05 80"))), ""},
        MalformedCase{"IndefiniteLengthOctetString", Response(VarBind(FromHex("04 80"))), ""},
        MalformedCase{"FiveLengthBytesInteger", Response(VarBind(FromHex("02 85 00 00 00 00 01 05"))), ""},
        MalformedCase{"OneByteMissing", Cut(Good(), 1),
                      "decode error: lack of received packet. can't go on decoding any more."},
        MalformedCase{"InnerLengthBeyondData",
                      Tlv(0x30, Cat({FromHex("02 01 01 04 7F 70")})), ""},
        MalformedCase{"VersionThree", Tlv(0x30, FromHex("02 01 03 04 00 A2 00")),
                      "decode error: unsupported snmp version."},
        MalformedCase{"VersionOfFiveBytes", Tlv(0x30, FromHex("02 05 00 00 00 00 01 04 00 A2 00")), ""},
        MalformedCase{"UnknownPduTag", Tlv(0x30, FromHex("02 01 01 04 00 A9 00")), "decode error: unknown pdu type."},
        MalformedCase{"PduLengthWrong", Tlv(0x30, FromHex("02 01 01 04 00 A2 01 02 01 00 02 01 00")),
                      "decode error: pdu length is wrong."},
        MalformedCase{"ErrorStatus19", Response(VarBind(FromHex("05 00")), FromHex("02 01 07 02 01 13 02 01 00")),
                      "decode error: error_status's value is wrong."},
        MalformedCase{"ErrorStatusNegative",
                      Response(VarBind(FromHex("05 00")), FromHex("02 01 07 02 01 FF 02 01 00")),
                      "decode error: error_status's value is wrong."},
        MalformedCase{"IntegerOfFiveBytes", Response(VarBind(FromHex("02 05 00 00 00 00 01"))), ""},
        MalformedCase{"RequestIdOfFiveBytes",
                      Response(VarBind(FromHex("05 00")), FromHex("02 05 01 00 00 00 00 02 01 00 02 01 00")), ""},
        MalformedCase{"Counter32FiveBytesNoZero", Response(VarBind(FromHex("41 05 01 FF FF FF FF"))), ""},
        MalformedCase{"Counter32SixBytes", Response(VarBind(FromHex("41 06 00 00 FF FF FF FF"))), ""},
        MalformedCase{"Counter64TenBytes", Response(VarBind(FromHex("46 0A 00 00 FF FF FF FF FF FF FF FF"))),
                      "decode error: counter64 format is wrong."},
        MalformedCase{"Counter64NineBytesNoZero", Response(VarBind(FromHex("46 09 01 FF FF FF FF FF FF FF FF"))),
                      "decode error: counter64 format is wrong."},
        MalformedCase{"OidSubIdentifierAbove32Bits", Response(VarBind(FromHex("06 07 2B 90 80 80 80 80 00"))), ""},
        MalformedCase{"OidEndsInsideSubIdentifier", Response(VarBind(FromHex("06 02 2B 86"))), ""},
        MalformedCase{"UnknownValueType", Response(VarBind(FromHex("47 01 00"))), "decode error: unknown asn type."},
        MalformedCase{"NullWithContent", Response(VarBind(FromHex("05 01 00"))), ""},
        MalformedCase{"VarBindListLengthWrong",
                      Tlv(0x30, Cat({FromHex("02 01 01 04 00"),
                                     Tlv(0xA2, FromHex("02 01 07 02 01 00 02 01 00 30 03 30 00"))})),
                      "decode error: length of var bind list is wrong."},
        MalformedCase{"VarBindLengthWrong", Response(Tlv(0x30, FromHex("06 03 2B 06 01 05 00 05 00"))),
                      "decode error: length of var bind is wrong."},
        MalformedCase{"VarBindLengthBeyondList", Response(FromHex("30 7F 06 03 2B 06 01 05 00")), ""},
        MalformedCase{"GenericTrapSeven",
                      Tlv(0x30, Cat({FromHex("02 01 00 04 00"),
                                     Tlv(0xA4, FromHex("06 03 2B 06 01 40 04 00 00 00 00 02 01 07 02 01 00 "
                                                       "43 01 00 30 00"))})),
                      "decode error: generic trap No. > 6. "}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// The accepting side of the limit whose refusing side is the rows with five and eight length
// bytes.
TEST(BerDecoder, LengthsOfUpToFourBytesAreRead) {
  // The content length 34 fits in one byte, so the counts 2 to 4 test zero padding and not large
  // messages.
  for (std::size_t count : {1u, 2u, 3u, 4u}) {
    Ptr<IPmsSnmpPacket> packet;
    ASSERT_EQ(Decode(LongTlv(0x30, GoodContent(), count), packet), NPmcResult::eSuccess) << count;
    EXPECT_EQ(FirstValue(packet)->get_int32(), 5);
  }
  Ptr<IPmsSnmpPacket> packet;
  // The same limit holds for a value inside the message: 84 00 00 00 01 is a length of 1 in four
  // bytes.
  ASSERT_EQ(Decode(Response(VarBind(FromHex("02 84 00 00 00 01 05"))), packet), NPmcResult::eSuccess);
  EXPECT_EQ(FirstValue(packet)->get_int32(), 5);
}

// Extra bytes are tolerated where missing ones are an error: the outer length still says 34, so
// the three bytes after the message lie outside it and are dropped.
TEST(BerDecoder, CutsTrailingBytesWithAWarning) {
  LogCapture log;
  Bytes message = Good();
  message.insert(message.end(), {0xDE, 0xAD, 0xBE});
  Ptr<IPmsSnmpPacket> packet;
  ASSERT_EQ(Decode(message, packet), NPmcResult::eSuccess);
  EXPECT_EQ(FirstValue(packet)->get_int32(), 5);
  EXPECT_TRUE(log.contains(4, "received packet is redundancy. be cut down."));
}

// The error index counts from 1. With error status 2 and index 2, the bind at position 1 takes the
// status 2, and its neighbours keep 100.
TEST(BerDecoder, MarksVarBindsByTheErrorIndex) {
  Bytes binds = Cat({VarBind(FromHex("05 00")), VarBind(FromHex("05 00")), VarBind(FromHex("05 00"))});
  Ptr<IPmsSnmpPacket> packet;
  ASSERT_EQ(Decode(Response(binds, FromHex("02 01 07 02 01 02 02 01 02")), packet), NPmcResult::eSuccess);
  IPmsVarBindList* list = packet->get_pdu()->get_var_bind_list();
  ASSERT_EQ(list->count(), 3u);
  EXPECT_EQ(list->get(0)->get_status(), 100);
  EXPECT_EQ(list->get(1)->get_status(), 2);
  EXPECT_EQ(list->get(2)->get_status(), 100);
  EXPECT_EQ(packet->get_pdu()->get_error_status(), 2);
  EXPECT_EQ(packet->get_pdu()->get_error_index(), 2);
}

// Decoding into a PDU that already has three var binds from a message that has one: the first
// object is refilled in place and the other two are removed.
TEST(BerDecoder, ReusesAndTrimsTheVarBindsOfThePdu) {
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetRequest, {"1.3.6.1.1", "1.3.6.1.2", "1.3.6.1.3"}));
  // Remembered before decoding, so that the pointer comparison below can tell a reused var bind
  // from a new one with equal content.
  IPmsVarBind* first = pdu->get_var_bind_list()->get(0);
  Ptr<IPmsSnmpTarget> target(pms_create_snmp_target(0, nullptr));
  Ptr<IPmsRawPacket> raw(pms_create_raw_packet(nullptr));
  Bytes message = Good();
  raw->set_buffer(message.data(), static_cast<std::uint32_t>(message.size()), NPmsRawPacket::eLent);
  // -1 names no target kind, which is enough here because the caller supplies the target to fill.
  ASSERT_EQ(pms_get_snmp_translator()->decode(raw.get(), pdu.get(), target.get(), -1), NPmcResult::eSuccess);
  EXPECT_EQ(pdu->get_var_bind_list()->count(), 1u);
  EXPECT_EQ(pdu->get_var_bind_list()->get(0), first);
  // Was 1.3.6.1.1 before the call, so the reused var bind really took its name from the message.
  // The type likewise changes from GetRequest to Response.
  EXPECT_EQ(Dotted(first->get_oid()), "1.3.6.1");
  EXPECT_EQ(pdu->get_type(), NPmsPdu::eResponse);
  EXPECT_EQ(pdu->get_request_id(), 7);
  EXPECT_EQ(target->get_version(), NPmsTarget::eV2c);
  EXPECT_STREQ(static_cast<IPmsSnmpCTarget*>(target->get_interface(2))->get_community(), "public");
}

// The message itself is good; the call fails because the packet has no target and -1 gives the
// decoder no kind to create one from.
TEST(BerDecoder, NeedsATargetKindWhenThePacketHasNoTarget) {
  LogCapture log;
  Ptr<IPmsSnmpPacket> packet(pms_create_snmp_packet(nullptr));
  Ptr<IPmsRawPacket> raw(pms_create_raw_packet(nullptr));
  Bytes message = Good();
  raw->set_buffer(message.data(), static_cast<std::uint32_t>(message.size()), NPmsRawPacket::eLent);
  EXPECT_EQ(pms_get_snmp_translator()->decode(raw.get(), packet.get(), -1), NPmcResult::eBadArgument);
  EXPECT_TRUE(log.contains(1, "decode error: unknown translate type."));
}

// Without a PDU and target of the caller's, what the decoder makes for them is freed with the
// call (the leak checker reports it otherwise).
TEST(BerDecoder, DecodeWithoutPduOrTargetKeepsNothing) {
  // One raw packet serves the three decodes below, so a decode must leave its bytes readable for
  // the next.
  Ptr<IPmsRawPacket> raw(pms_create_raw_packet(nullptr));
  Bytes message = Good();
  raw->set_buffer(message.data(), static_cast<std::uint32_t>(message.size()), NPmsRawPacket::eLent);
  IPmsSnmpTranslator* translator = pms_get_snmp_translator();
  // With no target passed, the kind must be given, here 0; the next call passes a target and can
  // use -1.
  EXPECT_EQ(translator->decode(raw.get(), nullptr, nullptr, 0), NPmcResult::eSuccess);
  Ptr<IPmsSnmpTarget> target(pms_create_snmp_target(0, nullptr));
  EXPECT_EQ(translator->decode(raw.get(), nullptr, target.get(), -1), NPmcResult::eSuccess);
  // The target is filled in even though the decoded PDU is thrown away.
  EXPECT_EQ(target->get_version(), NPmsTarget::eV2c);
  Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
  EXPECT_EQ(translator->decode(raw.get(), pdu.get(), nullptr, 0), NPmcResult::eSuccess);
  EXPECT_EQ(pdu->get_request_id(), 7);
}

// Peek reads the PDU type, request id and error status without building a PDU.
TEST(BerDecoder, PeeksAtTheHeaderOnly) {
  // The var bind list is damaged, but peek stops before it.
  Bytes message = Response(FromHex("31 00"), FromHex("02 02 01 00 02 01 01 02 01 00"));
  Ptr<IPmsRawPacket> raw(pms_create_raw_packet(nullptr));
  raw->set_buffer(message.data(), static_cast<std::uint32_t>(message.size()), NPmsRawPacket::eLent);
  // Start at a value that none of the expectations has, so an output left unwritten fails the
  // checks.
  std::int32_t status = -1, id = -1, type = -1;
  // Status comes before id in the arguments, the reverse of their order in the message. The header
  // holds 02 02 01 00, an id of 256, so a swap or a one-byte read would show.
  ASSERT_EQ(pms_get_snmp_translator()->peek(raw.get(), &status, &id, 0, &type), NPmcResult::eSuccess);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(id, 256);
  EXPECT_EQ(type, NPmsPdu::eResponse);
  // A null status pointer is refused, although the id could still be delivered.
  EXPECT_EQ(pms_get_snmp_translator()->peek(raw.get(), nullptr, &id, 0), NPmcResult::eBadArgument);
}

// The generic and specific numbers of a v1 trap, and the OID the decoder must report as the
// enterprise.
struct TrapMapCase {
  std::int32_t generic;
  std::int32_t specific;
  const char* oid;
};

// Stateless; binds the trap table to its test.
class DecodeV1Trap : public ::testing::TestWithParam<TrapMapCase> {};

TEST_P(DecodeV1Trap, MapsGenericAndSpecificNumbersToAnOid) {
  Bytes header = Cat({FromHex("06 06 2B 06 01 04 01 07 40 04 0A 00 00 01"),
                      Tlv(0x02, {static_cast<std::uint8_t>(GetParam().generic)}),
                      Tlv(0x02, {static_cast<std::uint8_t>(GetParam().specific)}), FromHex("43 02 03 E8")});
  // Version 0 is v1, and A4 is the tag of its trap PDU. The empty var bind list 30 00 must be
  // accepted.
  Bytes message = Tlv(0x30, Cat({FromHex("02 01 00 04 01 70"), Tlv(0xA4, Cat({header, FromHex("30 00")}))}));
  Ptr<IPmsSnmpPacket> packet;
  ASSERT_EQ(Decode(message, packet), NPmcResult::eSuccess);
  EXPECT_EQ(packet->get_pdu()->get_type(), NPmsPdu::eTrap);
  EXPECT_EQ(Dotted(packet->get_pdu()->get_enterprise()), GetParam().oid);
  EXPECT_EQ(packet->get_pdu()->get_timestamp()->get_uint32(), 1000u);
}

// In the rows below 6, the generic number plus one is appended to 1.3.6.1.6.3.1.1.5.0, so 2 ends
// in 3. The row 5, 9 shows that the specific number is then ignored. Generic 6 takes the message's
// own enterprise instead and appends 0 and the specific number: 1.3.6.1.4.1.7 with 17 gives
// 1.3.6.1.4.1.7.0.17.
INSTANTIATE_TEST_SUITE_P(Tables, DecodeV1Trap,
                         ::testing::Values(TrapMapCase{0, 0, "1.3.6.1.6.3.1.1.5.0.1"},
                                           TrapMapCase{2, 0, "1.3.6.1.6.3.1.1.5.0.3"},
                                           TrapMapCase{5, 9, "1.3.6.1.6.3.1.1.5.0.6"},
                                           TrapMapCase{6, 17, "1.3.6.1.4.1.7.0.17"}));

// Guards the encoder and decoder against drifting apart: the OID must survive the split into v1
// trap numbers and the way back. The first two have the form of generic traps, the third that of
// an enterprise's trap number 42.
TEST(BerDecoder, TrapMappingRoundTrips) {
  for (const char* oid : {"1.3.6.1.6.3.1.1.5.0.1", "1.3.6.1.6.3.1.1.5.0.3", "1.3.6.1.4.1.99999.0.42"}) {
    Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
    pdu->set_type(NPmsPdu::eTrap);
    pdu->set_enterprise(Oid(oid));
    pdu->set_timestamp(Unsigned(NPmcAsnValue::eTimeTicks, 77));
    Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV1, "public", 0));
    Ptr<IPmsSnmpPacket> packet;
    ASSERT_EQ(Decode(Encode(pdu.get(), target.get()), packet), NPmcResult::eSuccess) << oid;
    EXPECT_EQ(Dotted(packet->get_pdu()->get_enterprise()), oid);
  }
}

// The message is well formed, so the tag A7 alone decides the result. It must stay distinct from
// an unknown tag such as A9, which is reported as eMalformed.
TEST(BerDecoder, AV2TrapIsNotSupported) {
  Bytes message = Tlv(0x30, Cat({FromHex("02 01 01 04 01 70"),
                                 Tlv(0xA7, FromHex("02 01 01 02 01 00 02 01 00 30 00"))}));
  Ptr<IPmsSnmpPacket> packet;
  EXPECT_EQ(Decode(message, packet), NPmcResult::eNotSupported);
}

// Real datagrams from net-snmp's snmptrap.
class SnmpTrapDatagram : public ::testing::Test {
 protected:
  // The capture is opened before snmptrap starts, since its port is an argument of the run. The
  // check is EXPECT because a fatal ASSERT cannot be used in a function that returns a value;
  // callers test for an empty result instead.
  Bytes Capture(const std::vector<std::string>& args) {
    DatagramCapture capture;
    EXPECT_TRUE(RunSnmpTrap(dir_.path(), capture.port(), args));
    return capture.Receive(3000);
  }
  // A fresh directory for each test, as the fixture is constructed anew.
  TempDir dir_;
};

// After the enterprise and agent address come generic 0, specific 0 and the uptime 1234. The
// enterprise given here does not show up in the result, because a generic trap is reported under
// its standard OID.
TEST_F(SnmpTrapDatagram, V1ColdStart) {
  Bytes bytes = Capture({"-v1", "-c", "tcomm", "1.3.6.1.4.1.8072.3.2.10", "127.0.0.1", "0", "0", "1234"});
  ASSERT_FALSE(bytes.empty());
  Ptr<IPmsSnmpPacket> packet;
  ASSERT_EQ(Decode(bytes, packet), NPmcResult::eSuccess) << Hex(bytes);
  EXPECT_EQ(packet->get_target()->get_version(), NPmsTarget::eV1);
  EXPECT_STREQ(static_cast<IPmsSnmpCTarget*>(packet->get_target()->get_interface(2))->get_community(), "tcomm");
  EXPECT_EQ(packet->get_pdu()->get_type(), NPmsPdu::eTrap);
  EXPECT_EQ(Dotted(packet->get_pdu()->get_enterprise()), "1.3.6.1.6.3.1.1.5.0.1");
  EXPECT_EQ(packet->get_pdu()->get_timestamp()->get_uint32(), 1234u);
  EXPECT_EQ(packet->get_pdu()->get_var_bind_list()->count(), 0u);
}

// Generic 6 with specific 17 keeps the sender's enterprise and yields 1.3.6.1.4.1.99999.0.17. The
// trailing three arguments are one var bind: name, type s for a string, and text.
TEST_F(SnmpTrapDatagram, V1EnterpriseSpecificWithAVarBind) {
  Bytes bytes = Capture({"-v1", "-c", "public", "1.3.6.1.4.1.99999", "127.0.0.1", "6", "17", "555",
                         "1.3.6.1.4.1.99999.1.0", "s", "hello"});
  ASSERT_FALSE(bytes.empty());
  Ptr<IPmsSnmpPacket> packet;
  ASSERT_EQ(Decode(bytes, packet), NPmcResult::eSuccess) << Hex(bytes);
  EXPECT_EQ(Dotted(packet->get_pdu()->get_enterprise()), "1.3.6.1.4.1.99999.0.17");
  IPmsVarBindList* list = packet->get_pdu()->get_var_bind_list();
  ASSERT_EQ(list->count(), 1u);
  EXPECT_EQ(Dotted(list->get(0)->get_oid()), "1.3.6.1.4.1.99999.1.0");
  IPmcAsnValue* value = list->get(0)->get_value();
  ASSERT_EQ(value->type(), NPmcAsnValue::eOctetString);
  // Built from pointer and length, so the comparison does not rely on a terminating zero after the
  // bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(value->get_bytes()), value->get_length()), "hello");
}

TEST_F(SnmpTrapDatagram, V2cTrapIsNotSupported) {
  Bytes bytes = Capture({"-v2c", "-c", "public", "555", "1.3.6.1.6.3.1.1.5.1"});
  ASSERT_FALSE(bytes.empty());
  // Shows that a BER sequence arrived, so the refusal below concerns the kind of trap and not a
  // garbled datagram.
  ASSERT_EQ(bytes[0], 0x30);
  Ptr<IPmsSnmpPacket> packet;
  EXPECT_EQ(Decode(bytes, packet), NPmcResult::eNotSupported) << Hex(bytes);
}

}  // namespace
}  // namespace lumo::snmp::testing
