// CPmsVarBindList: an ordered, owning array of var binds.
#include <algorithm>
#include <vector>

#include "internal.h"

namespace lumo::snmp {
namespace {

using detail::ECode;

// Stores var binds in order as pointers and releases those still held when the list ends. Every
// append and prepend ends in one insert routine, which takes ownership only on success. Items
// leave by remove, pop_front or split_front, which pass the same objects on, whereas clone and
// sub_list make new ones. Positions count from 0, except in set_status_at, which counts from 1.
class CPmsVarBindList final : public IPmsVarBindList {
 public:
  void release() override { delete this; }

  IPmsVarBindList* clone(ECode* code) const override {
    // Skips the range check in sub_list, so an empty list clones to an empty list instead of
    // failing.
    return sub_list_of(0, static_cast<std::uint32_t>(items_.size()), code);
  }

  bool equals(const IPmsVarBindList* other) const override {
    if (other == nullptr || other->count() != items_.size()) return false;
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
      if (!items_[i]->equals(other->get(i))) return false;
    }
    return true;
  }

  std::uint32_t count() const override { return static_cast<std::uint32_t>(items_.size()); }

  ECode append(IPmcAsnObjectID* oid, IPmcAsnValue* value) override { return insert(oid, value, false); }
  ECode append(IPmsVarBind* var_bind) override { return insert(var_bind, false); }
  ECode prepend(IPmcAsnObjectID* oid, IPmcAsnValue* value) override { return insert(oid, value, true); }
  ECode prepend(IPmsVarBind* var_bind) override { return insert(var_bind, true); }

  // The removed item goes to the caller through out, or is released when out is null. A bad index
  // leaves *out untouched.
  ECode remove(std::uint32_t index, IPmsVarBind** out) override {
    if (index >= items_.size()) return NPmcResult::eBadArgument;
    IPmsVarBind* taken = items_[index];
    items_.erase(items_.begin() + index);
    if (out != nullptr) {
      *out = taken;
    } else {
      taken->release();
    }
    return NPmcResult::eSuccess;
  }

  void pop_front(IPmcAsnObjectID** oid, IPmcAsnValue** value) override {
    IPmsVarBind* first = pop_front();
    if (first == nullptr) return;
    // Takes the parts out before the var bind is released. A part with a null out pointer is
    // freed, and on an empty list neither output is written.
    first->detach(oid, value);
    first->release();
  }

  IPmsVarBind* pop_front() override {
    if (items_.empty()) return nullptr;
    IPmsVarBind* first = items_.front();
    items_.erase(items_.begin());
    return first;
  }

  // The list still owns the returned item, so the caller must not release it.
  IPmsVarBind* get(std::uint32_t index) const override { return index < items_.size() ? items_[index] : nullptr; }

  // A start at or past the end is an error, but a number that reaches too far is cut to what is
  // there.
  IPmsVarBindList* sub_list(std::uint32_t first, std::uint32_t number, ECode* code) const override {
    if (first >= items_.size()) {
      detail::SetCode(code, NPmcResult::eBadArgument);
      return nullptr;
    }
    return sub_list_of(first, number, code);
  }

  IPmsVarBindList* split_front(std::uint32_t number, ECode* code) override {
    auto* front = detail::NewObject<CPmsVarBindList>();
    if (front == nullptr) {
      detail::SetCode(code, NPmcResult::eOutOfMemory);
      return nullptr;
    }
    // Asking for 5 of 3 items moves all 3.
    std::size_t moved = std::min<std::size_t>(number, items_.size());
    try {
      // The pointers are copied before they are erased here, so running out of memory leaves this
      // list whole. The front list is then still empty, and releasing it frees no var bind.
      front->items_.assign(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(moved));
    } catch (const std::bad_alloc&) {
      front->release();
      detail::SetCode(code, NPmcResult::eOutOfMemory);
      return nullptr;
    }
    // Erasing drops the pointers without releasing the items, which now belong to the front list.
    items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(moved));
    detail::SetCode(code, NPmcResult::eSuccess);
    return front;
  }

  // In a list of three, position 2 gives status to the item at index 1 and kNotNamed to the other
  // two. Position 0, or one past the end, marks every item kNotNamed.
  void set_status_at(std::int32_t status, std::int32_t position) override {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      items_[i]->set_status(static_cast<std::int64_t>(i) + 1 == position ? status : IPmsVarBind::kNotNamed);
    }
  }

  void set_status_all(std::int32_t status) override {
    for (IPmsVarBind* item : items_) item->set_status(status);
  }

 private:
  ~CPmsVarBindList() {
    for (IPmsVarBind* item : items_) item->release();
  }

  IPmsVarBindList* sub_list_of(std::uint32_t first, std::uint32_t number, ECode* code) const {
    auto* copy = detail::NewObject<CPmsVarBindList>();
    if (copy == nullptr) {
      detail::SetCode(code, NPmcResult::eOutOfMemory);
      return nullptr;
    }
    // With 5 items, first 3 and number 10, the smaller of 10 and 2 is added to 3, so last is 5.
    // first must not exceed the size, or the unsigned subtraction wraps round.
    std::size_t last = first + std::min<std::size_t>(number, items_.size() - first);
    try {
      // Room is reserved up front so that push_back below can't fail and lose a fresh clone.
      copy->items_.reserve(last - first);
    } catch (const std::bad_alloc&) {
      copy->release();
      detail::SetCode(code, NPmcResult::eOutOfMemory);
      return nullptr;
    }
    for (std::size_t i = first; i < last; ++i) {
      IPmsVarBind* item = items_[i]->clone(nullptr);
      if (item == nullptr) {
        // Frees the clones made so far along with the list.
        copy->release();
        detail::SetCode(code, NPmcResult::eOutOfMemory);
        return nullptr;
      }
      copy->items_.push_back(item);
    }
    detail::SetCode(code, NPmcResult::eSuccess);
    return copy;
  }

  // On success the list owns oid and value; on failure both stay with the caller. A null value is
  // allowed and becomes an ASN.1 null.
  ECode insert(IPmcAsnObjectID* oid, IPmcAsnValue* value, bool front) {
    if (oid == nullptr) return NPmcResult::eBadArgument;
    IPmsVarBind* item = detail::NewVarBind();
    if (item == nullptr) return NPmcResult::eOutOfMemory;
    ECode code = item->set(oid, value);
    if (code != NPmcResult::eSuccess) {
      item->detach(nullptr, nullptr);
      // The caller keeps what it passed when the var bind could not be made.
      item->release();
      return code;
    }
    code = insert(item, front);
    if (code != NPmcResult::eSuccess) {
      // Hand the parts back untouched: the caller still owns them on failure.
      IPmcAsnObjectID* o = nullptr;
      IPmcAsnValue* v = nullptr;
      item->detach(&o, &v);
      // When the caller passed a null value, v is the null object made by set(), which nobody else
      // owns, so it is released here. Otherwise v is the caller's own and is left alone.
      if (v != value) v->release();
      item->release();
    }
    return code;
  }

  ECode insert(IPmsVarBind* item, bool front) {
    if (item == nullptr) return NPmcResult::eBadArgument;
    try {
      if (items_.size() == items_.capacity()) {
        // Doubles the capacity, for example from 0 to 1 or from 4 to 8. Reserving one more slot
        // each time could move the whole array on every insert.
        items_.reserve(items_.size() + std::max<std::size_t>(items_.size(), 1));
      }
      // The room is already there, so inserting a pointer can't fail. An allocation failure comes
      // from the reserve above, before the list takes the item.
      items_.insert(front ? items_.begin() : items_.end(), item);
    } catch (const std::bad_alloc&) {
      return NPmcResult::eOutOfMemory;
    }
    return NPmcResult::eSuccess;
  }

  std::vector<IPmsVarBind*> items_;
};

}  // namespace

namespace detail {
IPmsVarBindList* NewVarBindList() { return NewObject<CPmsVarBindList>(); }
}  // namespace detail

}  // namespace lumo::snmp

PMS_API IPmsVarBindList* pms_create_var_bind_list(NPmcResult::ECode* code) {
  IPmsVarBindList* result = lumo::snmp::detail::NewVarBindList();
  lumo::snmp::detail::SetCode(code, result != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return result;
}
