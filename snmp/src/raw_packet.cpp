// CPmsRawPacket: a byte buffer with a data window, owned by the mode it was made with.
#include <cstdlib>

#include "internal.h"

namespace lumo::snmp {
namespace {

using detail::ECode;

// Holds a byte buffer and a pointer into it that marks where the data begins; the data runs from
// there to the end of the buffer. The mode stored with the buffer decides how free_buffer gives it
// back: with delete[], with free, or not at all for any other mode. Detaching hands the bytes to
// the caller without freeing them.
class CPmsRawPacket final : public IPmsRawPacket {
 public:
  void release() override { delete this; }

  void set_buffer(std::uint8_t* bytes, std::uint32_t size, std::int32_t ownership) override {
    // Runs before ownership_ changes, since the old buffer must be freed under the mode it came
    // with.
    free_buffer();
    buffer_ = bytes;
    size_ = bytes != nullptr ? size : 0;
    data_ = buffer_;
    ownership_ = ownership;
  }

  std::uint8_t* detach_buffer(std::uint32_t* size) override {
    std::uint8_t* buffer = buffer_;
    if (size != nullptr) *size = size_;
    buffer_ = data_ = nullptr;
    size_ = 0;
    return buffer;
  }

  void free_buffer() override {
    if (buffer_ != nullptr) {
      if (ownership_ == NPmsRawPacket::eLibrary) {
        delete[] buffer_;
      } else if (ownership_ == NPmsRawPacket::eMalloc) {
        std::free(buffer_);
      }
    }
    buffer_ = data_ = nullptr;
    size_ = 0;
  }

  std::uint8_t* get_buffer() const override { return buffer_; }
  std::uint32_t get_size() const override { return size_; }

  bool allocate(std::uint32_t size) override {
    // The encoder asks for the same size message after message: keep a buffer that already fits.
    if (buffer_ != nullptr && ownership_ == NPmsRawPacket::eLibrary && size_ == size) {
      data_ = buffer_;
      return true;
    }
    auto* bytes = new (std::nothrow) std::uint8_t[size == 0 ? 1 : size];
    // The old buffer is still in place here, so a failed allocation leaves the packet as it was.
    if (bytes == nullptr) return false;
    set_buffer(bytes, size, NPmsRawPacket::eLibrary);
    return true;
  }

  std::uint8_t* get_data() const override { return data_; }

  ECode set_data_offset(std::uint32_t offset) override {
    // An offset equal to the size is allowed and leaves a data length of 0.
    if (offset > size_) return NPmcResult::eBadArgument;
    data_ = buffer_ + offset;
    return NPmcResult::eSuccess;
  }

  std::uint32_t get_data_length() const override {
    // A buffer of 100 bytes with an offset of 30 gives 70.
    return buffer_ == nullptr ? 0 : static_cast<std::uint32_t>(buffer_ + size_ - data_);
  }

 private:
  ~CPmsRawPacket() { free_buffer(); }

  std::uint8_t* buffer_ = nullptr;
  std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::int32_t ownership_ = NPmsRawPacket::eLibrary;
};

}  // namespace
}  // namespace lumo::snmp

PMS_API IPmsRawPacket* pms_create_raw_packet(NPmcResult::ECode* code) {
  IPmsRawPacket* result = lumo::snmp::detail::NewObject<lumo::snmp::CPmsRawPacket>();
  lumo::snmp::detail::SetCode(code, result != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return result;
}
