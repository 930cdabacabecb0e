// CPmsOctetString: a byte string that moves octet-string contents in and out of the library.
#include <cstring>
#include <vector>

#include "internal.h"

namespace lumo::snmp {
namespace {

using detail::ECode;

// Holds counted bytes, so zeros inside the data are kept when a length is passed, while the char*
// overloads stop at the first NUL. assign and append build a new vector and swap it in, so a
// failed allocation leaves the old contents and length untouched.
class CPmsOctetString final : public IPmsOctetString {
 public:
  void release() override { delete this; }
  std::uint32_t length() const override { return length_; }
  // An empty string gives null rather than a pointer to a NUL, so callers must go by length().
  const std::uint8_t* data() const override { return length_ == 0 ? nullptr : bytes_.data(); }
  ECode assign(const std::uint8_t* bytes, std::uint32_t n) override {
    if (bytes == nullptr && n != 0) return NPmcResult::eBadArgument;
    try {
      std::vector<std::uint8_t> copy;
      if (n != 0) {
        copy.assign(bytes, bytes + n);
        // The NUL is not counted: three bytes assigned give length_ 3 and a vector of 4.
        copy.push_back(0);
      }
      // The swap comes after the copy, so bytes may point into this object's own data.
      bytes_.swap(copy);
    } catch (const std::bad_alloc&) {
      return NPmcResult::eOutOfMemory;
    }
    length_ = n;
    return NPmcResult::eSuccess;
  }
  ECode assign(const char* text) override {
    // Null text clears the string here, whereas append rejects it.
    if (text == nullptr) return assign(nullptr, 0);
    return assign(reinterpret_cast<const std::uint8_t*>(text), static_cast<std::uint32_t>(std::strlen(text)));
  }
  ECode append(const std::uint8_t* bytes, std::uint32_t n) override {
    if (bytes == nullptr && n != 0) return NPmcResult::eBadArgument;
    if (n == 0) return NPmcResult::eSuccess;
    if (n > 0xFFFFFFFEu - length_) return NPmcResult::eBadArgument;
    try {
      // The vector starts zero-filled, so the extra last element is already the NUL: 3 bytes plus
      // 2 make a vector of 6.
      std::vector<std::uint8_t> joined(length_ + n + 1);
      if (length_ != 0) std::memcpy(joined.data(), bytes_.data(), length_);
      std::memcpy(joined.data() + length_, bytes, n);
      bytes_.swap(joined);
    } catch (const std::bad_alloc&) {
      return NPmcResult::eOutOfMemory;
    }
    length_ += n;
    return NPmcResult::eSuccess;
  }
  ECode append(const char* text) override {
    if (text == nullptr) return NPmcResult::eBadArgument;
    return append(reinterpret_cast<const std::uint8_t*>(text), static_cast<std::uint32_t>(std::strlen(text)));
  }
  ECode append(const IPmsOctetString* other) override {
    if (other == nullptr) return NPmcResult::eBadArgument;
    // Appending a string to itself works, because the joined copy is complete before the old bytes
    // go. An empty other passes null with 0, which succeeds.
    return append(other->data(), other->length());
  }
  ECode clone(IPmsOctetString** out) const override {
    if (out == nullptr) return NPmcResult::eBadArgument;
    *out = nullptr;
    auto* copy = detail::NewObject<CPmsOctetString>();
    if (copy == nullptr) return NPmcResult::eOutOfMemory;
    // For an empty string this passes null with 0, which assign accepts.
    ECode code = copy->assign(data(), length_);
    if (code != NPmcResult::eSuccess) {
      copy->release();
      return code;
    }
    *out = copy;
    return NPmcResult::eSuccess;
  }
  bool equals(const std::uint8_t* bytes, std::uint32_t n) const override {
    // With n of 0 the pointer is not looked at, so null bytes equal an empty string.
    if (n == 0) return length_ == 0;
    return bytes != nullptr && n == length_ && std::memcmp(bytes, bytes_.data(), n) == 0;
  }
  bool equals(const char* text) const override {
    if (text == nullptr) return false;
    return equals(reinterpret_cast<const std::uint8_t*>(text), static_cast<std::uint32_t>(std::strlen(text)));
  }
  bool equals(const IPmsOctetString* other) const override {
    return other != nullptr && equals(other->data(), other->length());
  }

 private:
  // Private, so outside code has to end the object through release().
  ~CPmsOctetString() = default;

  std::uint32_t length_ = 0;
  std::vector<std::uint8_t> bytes_;  // the bytes and a NUL; empty when length_ is 0
};

}  // namespace
}  // namespace lumo::snmp

// The caller ends the returned object with release(). code may be null.
PMS_API IPmsOctetString* pms_create_octet_string(NPmcResult::ECode* code) {
  IPmsOctetString* result = lumo::snmp::detail::NewObject<lumo::snmp::CPmsOctetString>();
  lumo::snmp::detail::SetCode(code, result != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return result;
}
