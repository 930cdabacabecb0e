// The SNMP message content as reference objects: octet strings, var binds, lists, PDUs, raw packets,
// targets, packets and pointer lists. Every object dies through its own release().
#pragma once

#include <cstdint>

#include "pmc/asn.h"
#include "pmc/result.h"
#include "pmc/sock.h"

// Declares the abstract objects an SNMP message is built from, plus the exported functions that
// create them. A packet holds a target and a PDU, the PDU holds a list of var binds, and each var
// bind holds an OID and a value; a raw packet holds the encoded bytes that the translator reads or
// fills. Parts are handed to their holder by set or append calls and come back to the caller
// through the detach calls. The creators use C linkage and default visibility, so their names are
// not mangled and cannot be overloaded.
#define PMS_API extern "C" __attribute__((visibility("default")))

// A forward declaration is enough because accept() only takes a reference; the header that defines
// the visitor includes this one, so including it here would be circular.
class IPmsSnmpVisitor;

class IPmsOctetString {
 public:
  virtual void release() = 0;
  virtual std::uint32_t length() const = 0;
  // Null when empty; otherwise followed by a NUL byte.
  virtual const std::uint8_t* data() const = 0;
  virtual NPmcResult::ECode assign(const std::uint8_t* bytes, std::uint32_t n) = 0;
  virtual NPmcResult::ECode assign(const char* text) = 0;
  virtual NPmcResult::ECode append(const std::uint8_t* bytes, std::uint32_t n) = 0;
  // With two one-pointer overloads, append(nullptr) does not compile because the call is
  // ambiguous; a caller with a null must cast it to one of the types. The same holds for equals().
  virtual NPmcResult::ECode append(const char* text) = 0;
  virtual NPmcResult::ECode append(const IPmsOctetString* other) = 0;
  // Unlike the other clone() methods, this one returns the code and delivers the copy through the
  // out-parameter.
  virtual NPmcResult::ECode clone(IPmsOctetString** out) const = 0;
  virtual bool equals(const std::uint8_t* bytes, std::uint32_t n) const = 0;
  virtual bool equals(const char* text) const = 0;
  virtual bool equals(const IPmsOctetString* other) const = 0;

 protected:
  // Being protected, the destructor makes delete through an interface pointer a compile error, so
  // callers have to use release(). It is not virtual, so the implementing class must destroy
  // itself under its own type.
  ~IPmsOctetString() = default;
};

class IPmsVarBind {
 public:
  // Lies above 18, the highest error status the decoder accepts, so it cannot be confused with a
  // status taken from a message.
  static constexpr std::int32_t kNotNamed = 100;  // status of var binds the error index does not name

  virtual void release() = 0;
  virtual IPmsVarBind* clone(NPmcResult::ECode* code = nullptr) const = 0;
  virtual bool equals(const IPmsVarBind* other) const = 0;
  // Takes both; a null value becomes a new NULL value.
  virtual NPmcResult::ECode set(IPmcAsnObjectID* oid, IPmcAsnValue* value) = 0;
  // Hands OID and value to the caller (a null out-parameter releases that part).
  virtual void detach(IPmcAsnObjectID** oid, IPmcAsnValue** value) = 0;
  virtual void set_oid(IPmcAsnObjectID* oid) = 0;
  virtual void set_value(IPmcAsnValue* value) = 0;
  virtual IPmcAsnObjectID* get_oid() const = 0;
  virtual IPmcAsnValue* get_value() const = 0;
  virtual std::int32_t get_status() const = 0;
  virtual void set_status(std::int32_t status) = 0;

 protected:
  ~IPmsVarBind() = default;
};

class IPmsVarBindList {
 public:
  virtual void release() = 0;
  virtual IPmsVarBindList* clone(NPmcResult::ECode* code = nullptr) const = 0;
  virtual bool equals(const IPmsVarBindList* other) const = 0;
  virtual std::uint32_t count() const = 0;
  virtual NPmcResult::ECode append(IPmcAsnObjectID* oid, IPmcAsnValue* value) = 0;
  // The decoder releases the var bind itself when this fails, so ownership may pass to the list
  // only on success.
  virtual NPmcResult::ECode append(IPmsVarBind* var_bind) = 0;
  virtual NPmcResult::ECode prepend(IPmcAsnObjectID* oid, IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode prepend(IPmsVarBind* var_bind) = 0;
  virtual NPmcResult::ECode remove(std::uint32_t index, IPmsVarBind** out = nullptr) = 0;
  virtual void pop_front(IPmcAsnObjectID** oid, IPmcAsnValue** value) = 0;
  virtual IPmsVarBind* pop_front() = 0;
  // Must return null for an index equal to count(): the decoder walks the list this way and
  // appends a new var bind at the first null.
  virtual IPmsVarBind* get(std::uint32_t index) const = 0;
  virtual IPmsVarBindList* sub_list(std::uint32_t first, std::uint32_t number, NPmcResult::ECode* code) const = 0;
  virtual IPmsVarBindList* split_front(std::uint32_t number, NPmcResult::ECode* code) = 0;
  // Var bind number position (1-based) gets the status, every other one 100.
  virtual void set_status_at(std::int32_t status, std::int32_t position) = 0;
  virtual void set_status_all(std::int32_t status) = 0;

 protected:
  ~IPmsVarBindList() = default;
};

namespace NPmsPdu {
// The values follow the SNMP tag numbers, so tag 0xA5 gives 5. There is no 7 because the decoder
// turns the SNMPv2 trap tag into eTrap, the same type as the v1 trap.
enum EType : std::int32_t {
  eUnset = -1,
  eGetRequest = 0,
  eGetNextRequest = 1,
  eResponse = 2,
  eSetRequest = 3,
  eTrap = 4,
  eGetBulkRequest = 5,
  eInformRequest = 6,
  eReport = 8,
};
}  // namespace NPmsPdu

class IPmsPdu {
 public:
  virtual void release() = 0;
  // Drops list, time stamp and enterprise; type -1, error status -1, error index 0; returns -1.
  virtual NPmcResult::ECode reset() = 0;
  virtual IPmsPdu* clone(NPmcResult::ECode* code = nullptr) const = 0;
  virtual NPmcResult::ECode copy_from(const IPmsPdu* other) = 0;
  virtual NPmcResult::ECode copy_header(const IPmsPdu* other) = 0;
  virtual bool equals(const IPmsPdu* other) const = 0;
  virtual std::int32_t get_type() const = 0;
  virtual void set_type(std::int32_t type) = 0;
  // Null until a list is set; the decoder tests for this and supplies its own list.
  virtual IPmsVarBindList* get_var_bind_list() const = 0;
  virtual void set_var_bind_list(IPmsVarBindList* list) = 0;
  virtual IPmsVarBindList* detach_var_bind_list() = 0;
  virtual NPmcResult::ECode append(IPmcAsnObjectID* oid, IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode append(IPmsVarBind* var_bind) = 0;
  virtual NPmcResult::ECode prepend(IPmcAsnObjectID* oid, IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode prepend(IPmsVarBind* var_bind) = 0;
  virtual void pop_front(IPmcAsnObjectID** oid, IPmcAsnValue** value) = 0;
  virtual IPmsVarBind* pop_front() = 0;
  virtual std::int32_t get_request_id() const = 0;
  virtual std::int32_t get_error_status() const = 0;
  virtual std::int32_t get_error_index() const = 0;
  virtual void set_request_id(std::int32_t id) = 0;
  virtual void set_error_status(std::int32_t status) = 0;
  virtual void set_error_index(std::int32_t index) = 0;
  virtual IPmcAsnValue* get_timestamp() const = 0;
  // After a v1 trap is decoded this holds the mapped trap OID and not the enterprise as sent:
  // enterprise E with specific trap 5 is stored as E.0.5.
  virtual IPmcAsnObjectID* get_enterprise() const = 0;
  virtual IPmcAsnValue* detach_timestamp() = 0;
  virtual IPmcAsnObjectID* detach_enterprise() = 0;
  // -2 unless a TimeTicks value; takes it.
  virtual NPmcResult::ECode set_timestamp(IPmcAsnValue* value) = 0;
  // -2 unless an OID; takes it.
  virtual NPmcResult::ECode set_enterprise(IPmcAsnValue* value) = 0;

 protected:
  ~IPmsPdu() = default;
};

namespace NPmsRawPacket {
// Tells how a buffer has to be freed: memory from new[] needs delete[] and memory from malloc
// needs free(), and mixing them is undefined behaviour.
enum EOwnership : std::int32_t {
  eLent = 0,     // the caller keeps the buffer; never freed here
  eLibrary = 1,  // allocated by this library (new[])
  eMalloc = 2,   // allocated with malloc
};
}  // namespace NPmsRawPacket

class IPmsRawPacket {
 public:
  virtual void release() = 0;
  // With eLent the caller's memory must outlive every use of this packet, or the buffer must be
  // replaced first.
  virtual void set_buffer(std::uint8_t* bytes, std::uint32_t size, std::int32_t ownership) = 0;
  // Only the size is reported, not the ownership kind, so the caller must already know how to free
  // what it receives.
  virtual std::uint8_t* detach_buffer(std::uint32_t* size) = 0;
  virtual void free_buffer() = 0;
  virtual std::uint8_t* get_buffer() const = 0;
  virtual std::uint32_t get_size() const = 0;
  virtual bool allocate(std::uint32_t size) = 0;
  // The decoder reads from here for get_data_length() bytes and not from get_buffer(), so a data
  // offset that is set moves the place where decoding starts.
  virtual std::uint8_t* get_data() const = 0;
  // -2 when the offset is past the buffer.
  virtual NPmcResult::ECode set_data_offset(std::uint32_t offset) = 0;
  virtual std::uint32_t get_data_length() const = 0;

 protected:
  ~IPmsRawPacket() = default;
};

// The generic list behind the factory registry, packet lists and PDU lists.
class IPmsListElementOps {
 public:
  // The element to store; null means out of memory.
  virtual void* acquire(void* element) = 0;
  virtual NPmcResult::ECode release(void* element) = 0;

 protected:
  ~IPmsListElementOps() = default;
};

// Left incomplete so callers can hold only pointers to it; they get one from new_iterator() and
// give it back to delete_iterator().
struct PmsListIterator;

class IPmsPtrList {
 public:
  virtual NPmcResult::ECode push_front(void* element) = 0;
  virtual NPmcResult::ECode push_back(void* element) = 0;
  virtual NPmcResult::ECode remove_front() = 0;
  virtual NPmcResult::ECode remove_back() = 0;
  virtual void clear() = 0;
  virtual std::uint32_t count() const = 0;
  virtual PmsListIterator* new_iterator(NPmcResult::ECode* code = nullptr) = 0;
  virtual void delete_iterator(PmsListIterator* iterator) = 0;
  virtual void* get_at(const PmsListIterator* iterator) const = 0;
  // In a loop, call either this or unlink_at() for a node, not both: unlink_at() has already moved
  // on, and a further step would skip an element.
  virtual void next(PmsListIterator* iterator) = 0;
  // Takes the node out without releasing its element; the iterator moves to the following node.
  virtual void unlink_at(PmsListIterator* iterator) = 0;
  virtual IPmsListElementOps* element_ops() const = 0;
  virtual void destroy() = 0;
  // Not virtual; it gives lists the same closing call as the other objects, while destroy() is
  // what an implementation overrides.
  void release() { destroy(); }

 protected:
  ~IPmsPtrList() = default;
};

namespace NPmsTarget {
// Passed as the target kind of a decode, eNone forbids creating a target, so the packet must
// already have one.
enum EKind : std::int32_t { eNone = -1, eCommunity = 0 };
enum EInterface : std::int32_t { eTargetInterface = 0, eTargetPart = 1, eCommunityInterface = 2, eCommunityTarget = 3 };
// These are the version numbers as they stand in the message, 0 for v1 and 1 for v2c; the decoder
// stores the integer it read without translating it.
enum EVersion : std::int32_t { eUnset = -1, eV1 = 0, eV2c = 1 };
}  // namespace NPmsTarget

class IPmsSnmpTarget {
 public:
  // Hands the target back to the visitor's visit_target(); the decoder depends on this to get the
  // version and community read before the PDU.
  virtual NPmcResult::ECode accept(IPmsSnmpVisitor& visitor) = 0;
  virtual void release() = 0;
  virtual void clear() = 0;
  virtual IPmsSnmpTarget* clone(NPmcResult::ECode* code = nullptr) const = 0;
  virtual NPmcResult::ECode copy_from(const IPmsSnmpTarget* other) = 0;
  virtual bool equals(const IPmsSnmpTarget* other) const = 0;
  virtual std::int32_t get_kind() const = 0;
  // The result is untyped and is cast straight to the interface asked for, so it must point to
  // exactly that interface: eCommunityInterface has to yield an IPmsSnmpCTarget pointer. The
  // decoder treats null as a target without a community.
  virtual void* get_interface(std::int32_t kind) = 0;
  virtual std::int32_t set_version(std::int32_t version) = 0;
  virtual std::int32_t set_timeout(std::int32_t timeout_ms) = 0;
  virtual std::int32_t set_retries(std::int32_t retries) = 0;
  virtual std::int32_t set_max_message_size(std::int32_t size) = 0;
  virtual std::int32_t get_version() const = 0;
  virtual std::int32_t get_timeout() const = 0;
  virtual std::int32_t get_retries() const = 0;
  virtual std::int32_t get_max_message_size() const = 0;
  // Stores a copy the address makes of itself; null leaves no address.
  virtual NPmcResult::ECode set_address(const IPmcTransportAddress* address) = 0;
  virtual IPmcTransportAddress* get_address() const = 0;

 protected:
  ~IPmsSnmpTarget() = default;
};

// Not derived from IPmsSnmpTarget, so the two pointers cannot be converted by a cast; target()
// leads one way and get_interface() the other.
class IPmsSnmpCTarget {
 public:
  virtual NPmcResult::ECode set_community(const char* text) = 0;
  virtual const char* get_community() const = 0;
  virtual void release() = 0;
  virtual IPmsSnmpTarget* target() = 0;

 protected:
  ~IPmsSnmpCTarget() = default;
};

class IPmsSnmpPacket {
 public:
  virtual void release() = 0;
  virtual IPmsSnmpPacket* clone(NPmcResult::ECode* code = nullptr) const = 0;
  virtual bool equals(const IPmsSnmpPacket* other) const = 0;
  virtual void set_target(IPmsSnmpTarget* target) = 0;
  virtual void set_pdu(IPmsPdu* pdu) = 0;
  virtual IPmsSnmpTarget* detach_target() = 0;
  virtual IPmsPdu* detach_pdu() = 0;
  // Null until a target is set, and likewise get_pdu(); the decoder fills in whichever part is
  // absent and reuses the one that is present.
  virtual IPmsSnmpTarget* get_target() const = 0;
  virtual IPmsPdu* get_pdu() const = 0;

 protected:
  ~IPmsSnmpPacket() = default;
};

// Lists that own their packets or PDUs: removing or clearing releases the element, unlink_at does not.
class IPmsSnmpPacketList : public IPmsPtrList {
 public:
  // The cast from void* makes no pointer adjustment, so elements must be pushed as IPmsSnmpPacket
  // pointers and not as pointers to an implementing class.
  IPmsSnmpPacket* packet_at(const PmsListIterator* iterator) const {
    return static_cast<IPmsSnmpPacket*>(get_at(iterator));
  }

 protected:
  ~IPmsSnmpPacketList() = default;
};

class IPmsPduList : public IPmsPtrList {
 public:
  // Valid only if the element was stored as an IPmsPdu pointer, since the list itself keeps no
  // type.
  IPmsPdu* pdu_at(const PmsListIterator* iterator) const { return static_cast<IPmsPdu*>(get_at(iterator)); }

 protected:
  ~IPmsPduList() = default;
};

PMS_API IPmsOctetString* pms_create_octet_string(NPmcResult::ECode* code);
PMS_API IPmsVarBind* pms_create_var_bind(NPmcResult::ECode* code);
PMS_API IPmsVarBindList* pms_create_var_bind_list(NPmcResult::ECode* code);
PMS_API IPmsPdu* pms_create_pdu(NPmcResult::ECode* code);
PMS_API IPmsRawPacket* pms_create_raw_packet(NPmcResult::ECode* code);
// The kind is a value of NPmsTarget::EKind. On a null result the decoder returns the code written
// here as its own result.
PMS_API IPmsSnmpTarget* pms_create_snmp_target(std::int32_t kind, NPmcResult::ECode* code);
PMS_API IPmsSnmpCTarget* pms_create_snmp_c_target(NPmcResult::ECode* code);
PMS_API IPmsSnmpPacket* pms_create_snmp_packet(NPmcResult::ECode* code);
PMS_API IPmsSnmpPacketList* pms_create_snmp_packet_list(NPmcResult::ECode* code);
PMS_API IPmsPduList* pms_create_pdu_list(NPmcResult::ECode* code);
