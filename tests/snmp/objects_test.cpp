// Var binds, lists, PDUs, octet strings, raw packets, targets, packets, pointer lists and the translator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "snmp_test_support.h"

namespace lumo::snmp::testing {
namespace {

// The var bind at index i has the OID 1.3.6.1.(i + 1) and the value i + 1, so the tests below can
// tell from an OID which element they hold and whether the order was kept.
Ptr<IPmsVarBindList> ThreeVarBinds() {
  Ptr<IPmsVarBindList> list(pms_create_var_bind_list(nullptr));
  for (int i = 1; i <= 3; ++i) list->append(Oid(("1.3.6.1." + std::to_string(i)).c_str()), Int(i));
  return list;
}

// Collects the statuses in list order, so one comparison covers the whole list and a failure
// prints all of them.
std::vector<std::int32_t> Statuses(IPmsVarBindList* list) {
  std::vector<std::int32_t> out;
  for (std::uint32_t i = 0; i < list->count(); ++i) out.push_back(list->get(i)->get_status());
  return out;
}

// The position counts from 1, like the error index of an SNMP response: position 2 is the element
// at index 1. The others get 100, which marks them as not at fault. Both arguments are 2 here, so
// the call does not show which is the position and which the status.
TEST(VarBindList, SetStatusAtMarksTheOthers100) {
  auto list = ThreeVarBinds();
  list->set_status_at(2, 2);
  EXPECT_EQ(Statuses(list.get()), (std::vector<std::int32_t>{100, 2, 100}));
  list->set_status_all(0);
  EXPECT_EQ(Statuses(list.get()), (std::vector<std::int32_t>{0, 0, 0}));
}

// Asking for more than the list holds is no error: all three var binds move and the source is left
// empty. Taking two from the front then leaves the third, 1.3.6.1.3, as the new first element.
TEST(VarBindList, SplitFrontMovesAtMostWhatIsThere) {
  auto list = ThreeVarBinds();
  NPmcResult::ECode code;
  Ptr<IPmsVarBindList> front(list->split_front(5, &code));
  ASSERT_EQ(code, NPmcResult::eSuccess);
  EXPECT_EQ(front->count(), 3u);
  EXPECT_EQ(list->count(), 0u);
  Ptr<IPmsVarBindList> two(front->split_front(2, &code));
  EXPECT_EQ(two->count(), 2u);
  EXPECT_EQ(Dotted(front->get(0)->get_oid()), "1.3.6.1.3");
}

// The index counts from 0, unlike the position in set_status_at. Ten are asked for but only two
// follow index 0, so two are returned. A start equal to the count is refused with null; it does
// not give an empty list.
TEST(VarBindList, SubListClonesFromTheIndexOn) {
  auto list = ThreeVarBinds();
  NPmcResult::ECode code;
  Ptr<IPmsVarBindList> sub(list->sub_list(1, 10, &code));
  ASSERT_EQ(code, NPmcResult::eSuccess);
  ASSERT_EQ(sub->count(), 2u);
  // Different pointers with equal content: the new list holds clones, and the source keeps its own
  // elements.
  EXPECT_NE(sub->get(0), list->get(1));
  EXPECT_TRUE(sub->get(0)->equals(list->get(1)));
  EXPECT_TRUE(sub->get(1)->equals(list->get(2)));
  EXPECT_EQ(list->sub_list(3, 1, &code), nullptr);
  EXPECT_EQ(code, NPmcResult::eBadArgument);
}

// The valid indexes are 0 to count - 1, so 3 is refused in a list of three and leaves it as it
// was.
TEST(VarBindList, RemoveAndGetCheckTheIndex) {
  auto list = ThreeVarBinds();
  EXPECT_EQ(list->remove(3), NPmcResult::eBadArgument);
  EXPECT_EQ(list->get(3), nullptr);
  IPmsVarBind* taken = nullptr;
  // With the second argument the removed var bind is handed to the caller, who must release it.
  ASSERT_EQ(list->remove(1, &taken), NPmcResult::eSuccess);
  EXPECT_EQ(Dotted(taken->get_oid()), "1.3.6.1.2");
  taken->release();
  EXPECT_EQ(list->count(), 2u);
  Ptr<IPmcAsnValue> kept(Int(1));  // a refused append leaves the value with its caller
  EXPECT_EQ(list->append(nullptr, kept.get()), NPmcResult::eBadArgument);
  // The cast selects the overload that takes a complete var bind.
  EXPECT_EQ(list->append(static_cast<IPmsVarBind*>(nullptr)), NPmcResult::eBadArgument);
}

// Covers both forms of pop_front. One splits the var bind into OID and value, the other returns it
// whole; either way the caller becomes the owner. On an empty list the second form returns null.
TEST(VarBindList, PrependAndPopFrontKeepOrder) {
  auto list = ThreeVarBinds();
  // A null value is stored as an SNMP NULL, which is why the value popped below is an object and
  // not a null pointer.
  list->prepend(Oid("1.3.6.1.0"), nullptr);
  IPmcAsnObjectID* oid = nullptr;
  IPmcAsnValue* value = nullptr;
  list->pop_front(&oid, &value);
  EXPECT_EQ(Dotted(oid), "1.3.6.1.0");
  EXPECT_EQ(value->type(), NPmcAsnValue::eNull);
  oid->release();
  value->release();
  Ptr<IPmsVarBind> first(list->pop_front());
  EXPECT_EQ(Dotted(first->get_oid()), "1.3.6.1.1");
  Ptr<IPmsVarBindList> empty(pms_create_var_bind_list(nullptr));
  EXPECT_EQ(empty->pop_front(), nullptr);
  Ptr<IPmsVarBindList> copy(list->clone());
  EXPECT_TRUE(copy->equals(list.get()));
  // Only the status of one element differs now, so equals covers the status as well as OID and
  // value. That the original still has the old status shows the clone shares no var binds with it.
  copy->get(0)->set_status(5);
  EXPECT_FALSE(copy->equals(list.get()));
}

// After set, get_value gives an object even when null was passed in, so readers can ask for its
// type without a check. That no longer holds after detach.
TEST(VarBind, ANullValueBecomesNull) {
  Ptr<IPmsVarBind> vb(pms_create_var_bind(nullptr));
  ASSERT_EQ(vb->set(Oid("1.3.6.1"), nullptr), NPmcResult::eSuccess);
  ASSERT_NE(vb->get_value(), nullptr);
  EXPECT_EQ(vb->get_value()->type(), NPmcAsnValue::eNull);
  Ptr<IPmsVarBind> copy(vb->clone());
  EXPECT_TRUE(copy->equals(vb.get()));
  copy->set_value(Int(3));
  EXPECT_FALSE(copy->equals(vb.get()));
  IPmcAsnObjectID* oid = nullptr;
  // Passing null for the value does not keep it in the var bind: both fields are empty afterwards,
  // and only the OID comes back to be released by the caller.
  vb->detach(&oid, nullptr);
  EXPECT_EQ(vb->get_oid(), nullptr);
  EXPECT_EQ(vb->get_value(), nullptr);
  oid->release();
}

// A new PDU has no var bind list at all, not an empty one, so get_var_bind_list must be checked
// for null before use. pop_front copes with the missing list and returns null.
TEST(Pdu, NewPduDefaults) {
  Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
  EXPECT_EQ(pdu->get_type(), NPmsPdu::eUnset);
  EXPECT_EQ(pdu->get_var_bind_list(), nullptr);
  EXPECT_EQ(pdu->get_error_status(), 0);
  EXPECT_EQ(pdu->get_error_index(), 0);
  EXPECT_EQ(pdu->get_timestamp(), nullptr);
  EXPECT_EQ(pdu->get_enterprise(), nullptr);
  EXPECT_EQ(pdu->pop_front(), nullptr);
}

// A clone keeps the request id, which is why the two are equal until it changes. A PDU with no
// type set equals nothing, not even itself.
TEST(Pdu, EqualsComparesRequestIdsOfNonTraps) {
  Ptr<IPmsPdu> a(MakePdu(NPmsPdu::eResponse, {"1.3.6.1.1"}));
  Ptr<IPmsPdu> b(a->clone());
  EXPECT_TRUE(a->equals(b.get()));
  b->set_request_id(a->get_request_id() + 1);
  EXPECT_FALSE(a->equals(b.get()));
  Ptr<IPmsPdu> unset(pms_create_pdu(nullptr));
  EXPECT_FALSE(unset->equals(unset.get()));
}

// The returned -1 is what reset gives in normal use, not a sign of failure. The error status also
// becomes -1, while a new PDU has 0, so a reset PDU is not in the same state as a new one.
TEST(Pdu, ResetReturnsMinusOneAndClearsEverything) {
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eTrap, {"1.3.6.1.1"}));
  pdu->set_enterprise(Oid("1.3.6.1.4.1.1.0.1"));
  pdu->set_timestamp(Unsigned(NPmcAsnValue::eTimeTicks, 5));
  EXPECT_EQ(pdu->reset(), -1);
  EXPECT_EQ(pdu->get_type(), NPmsPdu::eUnset);
  EXPECT_EQ(pdu->get_error_status(), -1);
  EXPECT_EQ(pdu->get_error_index(), 0);
  EXPECT_EQ(pdu->get_var_bind_list(), nullptr);
  EXPECT_EQ(pdu->get_enterprise(), nullptr);
}

TEST(Pdu, TrapFieldsTakeOnlyTheirTypes) {
  Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
  // Held in a Ptr because both setters refuse it, and a refused value stays with its caller.
  Ptr<IPmcAsnValue> integer(Int(3));
  EXPECT_EQ(pdu->set_timestamp(integer.get()), NPmcResult::eBadArgument);
  EXPECT_EQ(pdu->set_enterprise(integer.get()), NPmcResult::eBadArgument);
  EXPECT_EQ(pdu->set_enterprise(Oid("1.3.6.1")), NPmcResult::eSuccess);
  Ptr<IPmsPdu> copy(pms_create_pdu(nullptr));
  // Works although no time stamp was set. The enterprise OID is cloned, as the differing pointers
  // below show, so each PDU can release its own.
  EXPECT_EQ(copy->copy_header(pdu.get()), NPmcResult::eSuccess);
  EXPECT_EQ(Dotted(copy->get_enterprise()), "1.3.6.1");
  EXPECT_NE(copy->get_enterprise(), pdu->get_enterprise());
  EXPECT_EQ(copy->copy_header(nullptr), NPmcResult::eBadArgument);
}

// A new string has no buffer, so data is null, and it equals a null pointer of length 0.
TEST(OctetString, AssignsAppendsAndCompares) {
  Ptr<IPmsOctetString> text(pms_create_octet_string(nullptr));
  EXPECT_EQ(text->data(), nullptr);
  EXPECT_TRUE(text->equals(nullptr, 0));
  text->assign("abc");
  // The length must be given because the first byte is a NUL, at which a C string would end. The
  // result is a, b, c, NUL, d: 3 + 2 = 5 bytes.
  text->append(reinterpret_cast<const std::uint8_t*>("\0d"), 2);
  EXPECT_EQ(text->length(), 5u);
  EXPECT_EQ(text->data()[5], 0);  // always followed by a NUL
  IPmsOctetString* copy = nullptr;
  ASSERT_EQ(text->clone(&copy), NPmcResult::eSuccess);
  EXPECT_TRUE(copy->equals(text.get()));
  copy->append("e");
  EXPECT_FALSE(copy->equals(text.get()));
  copy->release();
  // A null C string does not count as equal to a string with content. The cast selects the C
  // string overload.
  EXPECT_FALSE(text->equals(static_cast<const char*>(nullptr)));
  text->assign(nullptr, 0);
  EXPECT_EQ(text->length(), 0u);
}

// The data window runs from the offset to the end of the buffer: 16 bytes with offset 10 leave 6.
// An offset beyond the end, such as 17, is refused.
TEST(RawPacket, DataWindowStaysInsideTheBuffer) {
  Ptr<IPmsRawPacket> raw(pms_create_raw_packet(nullptr));
  EXPECT_EQ(raw->get_data_length(), 0u);
  ASSERT_TRUE(raw->allocate(16));
  EXPECT_EQ(raw->get_data_length(), 16u);
  EXPECT_EQ(raw->set_data_offset(10), NPmcResult::eSuccess);
  EXPECT_EQ(raw->get_data_length(), 6u);
  EXPECT_EQ(raw->set_data_offset(17), NPmcResult::eBadArgument);
  auto* bytes = static_cast<std::uint8_t*>(std::malloc(8));
  // The packet takes over the buffer, and eMalloc records how it was allocated, so it has to match
  // the malloc above. The new buffer also sets the offset back from 10 to 0, since get_data now
  // returns its first byte.
  raw->set_buffer(bytes, 8, NPmsRawPacket::eMalloc);
  EXPECT_EQ(raw->get_data(), bytes);
  std::uint32_t size = 0;
  // Ownership goes back to the caller together with the size. The packet no longer refers to the
  // buffer, so the free at the end is the only one.
  std::uint8_t* taken = raw->detach_buffer(&size);
  EXPECT_EQ(taken, bytes);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(raw->get_buffer(), nullptr);
  std::free(taken);
}

// A new target is not ready for use: version and timeout are -1, the maximum message size is 0,
// which the encoder refuses, and there is no address.
TEST(Target, OnlyTheCommunityKindExists) {
  NPmcResult::ECode code = NPmcResult::eSuccess;
  EXPECT_EQ(pms_create_snmp_target(1, &code), nullptr);
  EXPECT_EQ(code, NPmcResult::eBadArgument);
  Ptr<IPmsSnmpTarget> target(pms_create_snmp_target(0, &code));
  EXPECT_EQ(target->get_kind(), 0);
  EXPECT_EQ(target->get_version(), -1);
  EXPECT_EQ(target->get_timeout(), -1);
  EXPECT_EQ(target->get_retries(), 0);
  EXPECT_EQ(target->get_max_message_size(), 0);
  EXPECT_EQ(target->get_address(), nullptr);
  EXPECT_EQ(target->get_interface(4), nullptr);
}

// Version, port and timeout differ between the two targets, yet they are equal because the
// community is the same. Equality therefore cannot tell two agents apart.
TEST(Target, EqualsComparesOnlyTheCommunity) {
  Ptr<IPmsSnmpTarget> a(MakeTarget(1, "public", 161, 100));
  Ptr<IPmsSnmpTarget> b(MakeTarget(0, "public", 162, 900));
  EXPECT_TRUE(a->equals(b.get()));
  static_cast<IPmsSnmpCTarget*>(b->get_interface(3))->set_community("private");
  EXPECT_FALSE(a->equals(b.get()));
  EXPECT_FALSE(a->equals(nullptr));
}

// Interface numbers 2 and 3 both give the community side of the same object. The pointer is a view
// with no ownership of its own: it is not released here, and it is valid only as long as the
// target.
TEST(Target, CommunityInterfaceSharesTheObject) {
  Ptr<IPmsSnmpTarget> target(pms_create_snmp_target(0, nullptr));
  auto* community = static_cast<IPmsSnmpCTarget*>(target->get_interface(3));
  ASSERT_NE(community, nullptr);
  community->set_community("abc");
  EXPECT_STREQ(static_cast<IPmsSnmpCTarget*>(target->get_interface(2))->get_community(), "abc");
  target->clear();
  EXPECT_EQ(community->get_community(), nullptr);
  // The link works from the other side too: the target reached from a community object leads back
  // to that same object.
  Ptr<IPmsSnmpCTarget> direct(pms_create_snmp_c_target(nullptr));
  EXPECT_EQ(direct->target()->get_interface(2), direct.get());
}

TEST(Target, CopyFromCopiesTheAddressSeparately) {
  Ptr<IPmsSnmpTarget> source(MakeTarget(1, "public", 1161, 250, 2, 600));
  Ptr<IPmsSnmpTarget> copy(pms_create_snmp_target(0, nullptr));
  ASSERT_EQ(copy->copy_from(source.get()), NPmcResult::eSuccess);
  EXPECT_NE(copy->get_address(), source->get_address());
  // The source goes away before the copy is read, so the checks below depend on the copy having
  // its own address and community.
  source.reset();
  EXPECT_EQ(copy->get_address()->port(), 1161);
  EXPECT_EQ(copy->get_timeout(), 250);
  EXPECT_EQ(copy->get_retries(), 2);
  EXPECT_EQ(copy->get_max_message_size(), 600);
  EXPECT_STREQ(static_cast<IPmsSnmpCTarget*>(copy->get_interface(2))->get_community(), "public");
  copy->set_address(nullptr);
  EXPECT_EQ(copy->get_address(), nullptr);
}

// A missing PDU is allowed: clone leaves it missing, and equals treats two packets without one as
// equal there. The target is cloned, not shared.
TEST(Packet, CloneOfAPacketWithoutPdu) {
  Ptr<IPmsSnmpPacket> packet(pms_create_snmp_packet(nullptr));
  packet->set_target(MakeTarget(1, "public", 0));
  Ptr<IPmsSnmpPacket> copy(packet->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->get_pdu(), nullptr);
  EXPECT_NE(copy->get_target(), packet->get_target());
  EXPECT_TRUE(copy->equals(packet.get()));
}

// A packet that counts its releases, to watch the lists.
class CountedPacket : public IPmsSnmpPacket {
 public:
  explicit CountedPacket(int& released) : released_(released) {}
  // Counts but deletes nothing, because the tests create these packets on the stack.
  void release() override { ++released_; }
  IPmsSnmpPacket* clone(NPmcResult::ECode*) const override { return nullptr; }
  bool equals(const IPmsSnmpPacket*) const override { return false; }
  void set_target(IPmsSnmpTarget*) override {}
  void set_pdu(IPmsPdu*) override {}
  IPmsSnmpTarget* detach_target() override { return nullptr; }
  IPmsPdu* detach_pdu() override { return nullptr; }
  IPmsSnmpTarget* get_target() const override { return nullptr; }
  IPmsPdu* get_pdu() const override { return nullptr; }

 private:
  // A reference to the test's own counter, shared by all packets built on it: it tells how many
  // releases took place, not which packet was released.
  int& released_;
};

// The list takes over each packet it accepts. The refused null is not counted, so two entries lead
// to two releases. A plain pointer holds the list because the test ends it with destroy itself.
TEST(PacketList, DestroyReleasesEveryPacket) {
  int released = 0;
  CountedPacket a(released), b(released);
  IPmsSnmpPacketList* list = pms_create_snmp_packet_list(nullptr);
  EXPECT_EQ(list->push_back(&a), NPmcResult::eSuccess);
  EXPECT_EQ(list->push_front(&b), NPmcResult::eSuccess);
  EXPECT_EQ(list->push_back(nullptr), NPmcResult::eBadArgument);
  EXPECT_EQ(list->count(), 2u);
  list->destroy();
  EXPECT_EQ(released, 2);
}

// Unlinking takes a packet out and leaves it with the caller, while remove_back and remove_front
// also release it. After b is unlinked, a is the last entry, so remove_back brings the counter to
// 1.
TEST(PacketList, UnlinkAtTheLastNodeLeavesTheIteratorAtTheEnd) {
  int released = 0;
  CountedPacket a(released), b(released);
  Ptr<IPmsSnmpPacketList> list(pms_create_snmp_packet_list(nullptr));
  list->push_back(&a);
  list->push_back(&b);
  // A new iterator stands on the first packet, not before it. It belongs to the caller, who has to
  // give it back through delete_iterator.
  PmsListIterator* it = list->new_iterator(nullptr);
  EXPECT_EQ(list->packet_at(it), &a);
  list->next(it);
  EXPECT_EQ(list->packet_at(it), &b);
  list->unlink_at(it);
  EXPECT_EQ(list->get_at(it), nullptr);
  EXPECT_EQ(list->count(), 1u);
  EXPECT_EQ(released, 0);  // unlinking releases nothing
  list->delete_iterator(it);
  EXPECT_EQ(list->remove_back(), NPmcResult::eSuccess);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(list->remove_front(), NPmcResult::eSuccess);  // empty: nothing to do
}

TEST(PduList, OwnsItsPdus) {
  Ptr<IPmsPduList> list(pms_create_pdu_list(nullptr));
  // The new PDU goes straight into the list with no Ptr around it, so the list is its only owner.
  list->push_back(MakePdu(NPmsPdu::eGetRequest, {"1.3.6.1.1"}));
  list->push_back(MakePdu(NPmsPdu::eGetRequest, {"1.3.6.1.2"}));
  PmsListIterator* it = list->new_iterator(nullptr);
  list->next(it);
  EXPECT_EQ(Dotted(list->pdu_at(it)->get_var_bind_list()->get(0)->get_oid()), "1.3.6.1.2");
  list->delete_iterator(it);
  list->clear();
  EXPECT_EQ(list->count(), 0u);
}

// The translator is one object shared by the whole process, so a selection made in one test would
// last into the next. Every test of this fixture therefore ends by selecting TransStream again;
// without that, a test that deselects it would leave later calls with eNotSelected.
class Translator : public ::testing::Test {
 protected:
  void TearDown() override { pms_get_snmp_translator()->select("TransStream"); }
};

// Names are matched by exact case. A name that is not found leaves the current selection in place,
// whereas null is accepted and clears it. After that, encode and peek answer eNotSelected even
// though their arguments are valid.
TEST_F(Translator, SelectsOnlyRegisteredFactories) {
  IPmsSnmpTranslator* translator = pms_get_snmp_translator();
  EXPECT_EQ(translator, pms_get_snmp_translator());
  EXPECT_STREQ(translator->get_name(), "TransStream");
  EXPECT_EQ(translator->select("TransStream"), NPmcResult::eSuccess);
  EXPECT_EQ(translator->select("transstream"), NPmcResult::eBadArgument);
  EXPECT_STREQ(translator->get_name(), "TransStream");
  EXPECT_EQ(translator->select(nullptr), NPmcResult::eSuccess);
  EXPECT_EQ(translator->get_name(), nullptr);
  Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetRequest, {"1.3.6.1"}));
  Ptr<IPmsSnmpTarget> target(MakeTarget(1, "public", 0));
  Ptr<IPmsRawPacket> raw(pms_create_raw_packet(nullptr));
  EXPECT_EQ(translator->encode(pdu.get(), target.get(), raw.get()), NPmcResult::eNotSelected);
  std::int32_t status, id;
  EXPECT_EQ(translator->peek(raw.get(), &status, &id, 0), NPmcResult::eNotSelected);
}

// A packet that exists but has neither target nor PDU is refused with the same code as a missing
// packet.
TEST_F(Translator, RefusesMissingPacketOrRawPacket) {
  IPmsSnmpTranslator* translator = pms_get_snmp_translator();
  Ptr<IPmsRawPacket> raw(pms_create_raw_packet(nullptr));
  Ptr<IPmsSnmpPacket> packet(pms_create_snmp_packet(nullptr));
  EXPECT_EQ(translator->encode(static_cast<IPmsSnmpPacket*>(nullptr), raw.get()), NPmcResult::eBadArgument);
  EXPECT_EQ(translator->encode(packet.get(), nullptr), NPmcResult::eBadArgument);
  EXPECT_EQ(translator->encode(packet.get(), raw.get()), NPmcResult::eBadArgument);  // no target, no PDU
  EXPECT_EQ(translator->decode(nullptr, packet.get(), 0), NPmcResult::eBadArgument);
}

TEST(ReportHook, WithoutALoggerReportsMinusEight) {
  // Must come before the LogCapture below, which installs the logger: the first call is to find
  // none.
  EXPECT_EQ(PmsReportError(1, "text %d", 1), NPmcResult::eNotSelected);
  LogCapture log;
  EXPECT_EQ(PmsReportError(4, "packet[%d] is fragmented to %d.", 7, 2), 0);
  EXPECT_TRUE(log.contains(4, "packet[7] is fragmented to 2."));
}

}  // namespace
}  // namespace lumo::snmp::testing
