// CPmsPtrList: a circular doubly linked list with a sentinel, storing elements through its element ops.
#pragma once

#include "internal.h"

struct PmsListIterator;

namespace lumo::snmp::detail {

class CPmsPtrList {
 public:
  explicit CPmsPtrList(IPmsListElementOps& ops);
  ~CPmsPtrList();
  CPmsPtrList(const CPmsPtrList&) = delete;
  CPmsPtrList& operator=(const CPmsPtrList&) = delete;

  ECode push_front(void* element);
  ECode push_back(void* element);
  ECode remove_front();
  ECode remove_back();
  void clear();
  std::uint32_t count() const { return count_; }
  PmsListIterator* new_iterator(ECode* code);
  void delete_iterator(PmsListIterator* iterator);
  void* get_at(const PmsListIterator* iterator) const;
  void next(PmsListIterator* iterator);
  void unlink_at(PmsListIterator* iterator);
  IPmsListElementOps* element_ops() const { return &ops_; }

 private:
  struct Node {
    Node* prev;
    Node* next;
    void* element;
  };

  ECode insert_after(Node* where, void* element);
  ECode remove(Node* node);

  IPmsListElementOps& ops_;
  Node sentinel_;
  std::uint32_t count_ = 0;

  friend struct ::PmsListIterator;
};

// Element operations that store pointers as given and release nothing (static factories).
class BorrowingOps final : public IPmsListElementOps {
 public:
  void* acquire(void* element) override { return element; }
  ECode release(void*) override { return NPmcResult::eSuccess; }
};

}  // namespace lumo::snmp::detail
