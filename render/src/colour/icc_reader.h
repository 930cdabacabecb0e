// A bounded reader of big-endian profile data: every read checks the remaining length, and a
// failure is sticky, so a run of reads is checked once at the end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumo::render::colour {

class IccReader {
 public:
  IccReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t size() const { return size_; }
  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return size_ - offset_; }
  bool failed() const { return failed_; }

  std::uint8_t u8() {
    if (!has(1)) return 0;
    return data_[offset_++];
  }
  std::uint16_t u16() {
    if (!has(2)) return 0;
    const std::uint16_t v = static_cast<std::uint16_t>((data_[offset_] << 8) | data_[offset_ + 1]);
    offset_ += 2;
    return v;
  }
  std::uint32_t u32() {
    if (!has(4)) return 0;
    const std::uint32_t v = (std::uint32_t{data_[offset_]} << 24) | (std::uint32_t{data_[offset_ + 1]} << 16) |
                            (std::uint32_t{data_[offset_ + 2]} << 8) | std::uint32_t{data_[offset_ + 3]};
    offset_ += 4;
    return v;
  }
  // s15Fixed16Number.
  double s15f16() { return static_cast<double>(static_cast<std::int32_t>(u32())) / 65536.0; }

  // The next n bytes, or null (and failed) when fewer remain.
  const std::uint8_t* bytes(std::size_t n) {
    if (!has(n)) return nullptr;
    const std::uint8_t* p = data_ + offset_;
    offset_ += n;
    return p;
  }
  void skip(std::size_t n) { bytes(n); }
  void seek(std::size_t offset) {
    if (failed_ || offset > size_) {
      failed_ = true;
      return;
    }
    offset_ = offset;
  }

 private:
  bool has(std::size_t n) {
    if (failed_ || n > size_ - offset_) {
      failed_ = true;
      return false;
    }
    return true;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
  bool failed_ = false;
};

// Four-character signatures as the profile stores them.
constexpr std::uint32_t Signature(const char (&s)[5]) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

}  // namespace lumo::render::colour
