// CPmsPtrList and the owning packet and PDU lists built on it.
#include "ptr_list.h"

// Keeps untyped elements in a ring of nodes closed by a sentinel, so linking and unlinking need no
// special case for an empty list or its ends. Elements come in through acquire of the element ops
// and are given back through release; the owning lists plug in ops that keep the pointer and
// release the object. An iterator is just a node pointer, and standing on the sentinel means the
// end. Removing a node other than through its iterator leaves that iterator dangling.
struct PmsListIterator {
  void* node;
};

namespace lumo::snmp::detail {

// The sentinel starts linked to itself, which is how an empty list looks. ops is held by reference
// and must outlive the list, as the destructor still calls it through clear.
CPmsPtrList::CPmsPtrList(IPmsListElementOps& ops) : ops_(ops), sentinel_{&sentinel_, &sentinel_, nullptr} {}

CPmsPtrList::~CPmsPtrList() { clear(); }

// The node is linked only after acquire has returned an element, so a failure leaves the ring and
// the count as they were.
ECode CPmsPtrList::insert_after(Node* where, void* element) {
  if (element == nullptr) return NPmcResult::eBadArgument;
  auto* node = new (std::nothrow) Node{where, where->next, nullptr};
  if (node == nullptr) return NPmcResult::eOutOfMemory;
  node->element = ops_.acquire(element);
  if (node->element == nullptr) {
    delete node;
    return NPmcResult::eOutOfMemory;
  }
  where->next->prev = node;
  where->next = node;
  ++count_;
  return NPmcResult::eSuccess;
}

ECode CPmsPtrList::remove(Node* node) {
  // In an empty list both neighbours of the sentinel are the sentinel itself, so remove_front and
  // remove_back end here with success.
  if (node == &sentinel_) return NPmcResult::eSuccess;
  node->prev->next = node->next;
  node->next->prev = node->prev;
  --count_;
  // The element is read before its node is deleted, and released last, when the ring and the count
  // are already right.
  void* element = node->element;
  delete node;
  return ops_.release(element);
}

ECode CPmsPtrList::push_front(void* element) { return insert_after(&sentinel_, element); }
ECode CPmsPtrList::push_back(void* element) { return insert_after(sentinel_.prev, element); }
ECode CPmsPtrList::remove_front() { return remove(sentinel_.next); }
ECode CPmsPtrList::remove_back() { return remove(sentinel_.prev); }

void CPmsPtrList::clear() {
  while (count_ != 0) remove(sentinel_.next);
}

PmsListIterator* CPmsPtrList::new_iterator(ECode* code) {
  auto* iterator = new (std::nothrow) PmsListIterator{sentinel_.next};
  SetCode(code, iterator != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return iterator;
}

void CPmsPtrList::delete_iterator(PmsListIterator* iterator) { delete iterator; }

void* CPmsPtrList::get_at(const PmsListIterator* iterator) const {
  if (iterator == nullptr) return nullptr;
  auto* node = static_cast<const Node*>(iterator->node);
  return node == &sentinel_ ? nullptr : node->element;
}

void CPmsPtrList::next(PmsListIterator* iterator) {
  if (iterator == nullptr) return;
  auto* node = static_cast<Node*>(iterator->node);
  // An iterator at the end stays there; moving on would wrap round to the first node.
  if (node != &sentinel_) iterator->node = node->next;
}

// Takes the node out without releasing the element, so fetch it with get_at first and take charge
// of it. The iterator already moves to the following node, so a loop that also calls next would
// skip one.
void CPmsPtrList::unlink_at(PmsListIterator* iterator) {
  if (iterator == nullptr) return;
  auto* node = static_cast<Node*>(iterator->node);
  if (node == &sentinel_) return;
  iterator->node = node->next;
  node->prev->next = node->next;
  node->next->prev = node->prev;
  --count_;
  delete node;
}

namespace {

// Owning lists: the element is stored as given and released when the list removes it.
template <typename Element>
class OwningOps final : public IPmsListElementOps {
 public:
  void* acquire(void* element) override { return element; }
  ECode release(void* element) override {
    // The void pointer must have been made from an Element pointer; one made from a derived class
    // pointer may hold another address.
    static_cast<Element*>(element)->release();
    return NPmcResult::eSuccess;
  }
};

template <typename Interface, typename Element>
class OwningList final : public Interface {
 public:
  ECode push_front(void* element) override { return list_.push_front(element); }
  ECode push_back(void* element) override { return list_.push_back(element); }
  ECode remove_front() override { return list_.remove_front(); }
  ECode remove_back() override { return list_.remove_back(); }
  void clear() override { list_.clear(); }
  std::uint32_t count() const override { return list_.count(); }
  PmsListIterator* new_iterator(ECode* code) override { return list_.new_iterator(code); }
  void delete_iterator(PmsListIterator* iterator) override { list_.delete_iterator(iterator); }
  void* get_at(const PmsListIterator* iterator) const override { return list_.get_at(iterator); }
  void next(PmsListIterator* iterator) override { list_.next(iterator); }
  void unlink_at(PmsListIterator* iterator) override { list_.unlink_at(iterator); }
  IPmsListElementOps* element_ops() const override { return list_.element_ops(); }
  void destroy() override { delete this; }

 private:
  ~OwningList() = default;

  // Declared before list_ and so destroyed after it: the list's destructor still releases its
  // elements through these ops.
  OwningOps<Element> ops_;
  CPmsPtrList list_{ops_};
};

using PacketList = OwningList<IPmsSnmpPacketList, IPmsSnmpPacket>;
using PduList = OwningList<IPmsPduList, IPmsPdu>;

}  // namespace
}  // namespace lumo::snmp::detail

PMS_API IPmsSnmpPacketList* pms_create_snmp_packet_list(NPmcResult::ECode* code) {
  using namespace lumo::snmp::detail;
  IPmsSnmpPacketList* result = NewObject<PacketList>();
  SetCode(code, result != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return result;
}

PMS_API IPmsPduList* pms_create_pdu_list(NPmcResult::ECode* code) {
  using namespace lumo::snmp::detail;
  IPmsPduList* result = NewObject<PduList>();
  SetCode(code, result != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return result;
}
