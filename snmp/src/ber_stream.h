// CPmsBerWriter writes BER backward into a fixed buffer; CPmsBerReader reads it forward, carrying
// the remaining length. Both keep a sticky error so a run of calls is checked once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lumo::snmp::detail {

namespace ber {
inline constexpr std::uint8_t kInteger = 0x02;
inline constexpr std::uint8_t kOctetString = 0x04;
inline constexpr std::uint8_t kNull = 0x05;
inline constexpr std::uint8_t kObjectId = 0x06;
inline constexpr std::uint8_t kSequence = 0x30;
inline constexpr std::uint8_t kIpAddress = 0x40;
inline constexpr std::uint8_t kTimeTicks = 0x43;
inline constexpr std::uint8_t kPduBase = 0xA0;
inline constexpr std::uint8_t kV2Trap = 0xA7;
inline constexpr std::uint32_t kMaxLengthBytes = 4;
}  // namespace ber

class CPmsBerWriter {
 public:
  CPmsBerWriter(std::uint8_t* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  // Bytes written so far, stored or not: the size of what follows the next byte to be written.
  std::size_t position() const { return written_; }
  bool overflow() const { return overflow_; }
  // Offset of the first written byte inside the buffer (valid without overflow).
  std::size_t start_offset() const { return capacity_ - written_; }

  void put_byte(std::uint8_t byte) {
    if (written_ < capacity_) {
      buffer_[capacity_ - written_ - 1] = byte;
    } else {
      overflow_ = true;
    }
    ++written_;
  }

  void put_bytes(const std::uint8_t* bytes, std::size_t n) {
    if (n == 0) return;
    if (written_ <= capacity_ && n <= capacity_ - written_) {
      std::memcpy(buffer_ + capacity_ - written_ - n, bytes, n);
    } else {
      overflow_ = true;
    }
    written_ += n;
  }

  void put_length(std::size_t length) {
    if (length < 0x80) {
      put_byte(static_cast<std::uint8_t>(length));
      return;
    }
    std::uint8_t count = 0;
    for (; length != 0; length >>= 8, ++count) put_byte(static_cast<std::uint8_t>(length));
    put_byte(static_cast<std::uint8_t>(0x80 | count));
  }

  // Closes an element whose content began at content_start (a position()).
  void put_header(std::uint8_t tag, std::size_t content_start) {
    put_length(written_ - content_start);
    put_byte(tag);
  }

  void put_signed(std::uint8_t tag, std::int32_t value) {
    std::size_t start = written_;
    std::int64_t v = value;
    for (;;) {
      std::uint8_t byte = static_cast<std::uint8_t>(v & 0xFF);
      put_byte(byte);
      v >>= 8;
      if ((v == 0 && (byte & 0x80) == 0) || (v == -1 && (byte & 0x80) != 0)) break;
    }
    put_header(tag, start);
  }

  void put_unsigned(std::uint8_t tag, std::uint64_t value) {
    std::size_t start = written_;
    std::uint8_t byte;
    do {
      byte = static_cast<std::uint8_t>(value & 0xFF);
      put_byte(byte);
      value >>= 8;
    } while (value != 0);
    if ((byte & 0x80) != 0) put_byte(0);
    put_header(tag, start);
  }

  // One sub-identifier in base 128, the high bit on all but its last byte.
  void put_sub_identifier(std::uint64_t value) {
    put_byte(static_cast<std::uint8_t>(value & 0x7F));
    for (value >>= 7; value != 0; value >>= 7) put_byte(static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  }

 private:
  std::uint8_t* buffer_;
  std::size_t capacity_;
  std::size_t written_ = 0;
  bool overflow_ = false;
};

class CPmsBerReader {
 public:
  CPmsBerReader(const std::uint8_t* data, std::size_t size) : start_(data), pos_(data), end_(data + size) {}

  std::size_t remaining() const { return static_cast<std::size_t>(end_ - pos_); }
  std::size_t offset() const { return static_cast<std::size_t>(pos_ - start_); }
  const std::uint8_t* position() const { return pos_; }
  bool failed() const { return failed_; }
  void fail() { failed_ = true; }
  // Cuts the data short (trailing bytes after the message).
  void set_end(std::size_t remaining_bytes) {
    if (remaining_bytes <= remaining()) end_ = pos_ + remaining_bytes;
  }

  bool get_byte(std::uint8_t& byte) {
    if (failed_ || pos_ == end_) return fail_false();
    byte = *pos_++;
    return true;
  }

  // A definite length of at most four length bytes; does not compare it with what is left.
  bool get_length(std::uint32_t& length) {
    std::uint8_t first;
    if (!get_byte(first)) return false;
    if (first < 0x80) {
      length = first;
      return true;
    }
    std::uint8_t count = first & 0x7F;
    // 0x80 is the indefinite form, which SNMP forbids; more than four bytes cannot be a datagram length.
    if (count == 0 || count > ber::kMaxLengthBytes) return fail_false();
    std::uint32_t value = 0;
    for (std::uint8_t i = 0; i < count; ++i) {
      std::uint8_t byte;
      if (!get_byte(byte)) return false;
      value = (value << 8) | byte;
    }
    length = value;
    return true;
  }

  // Tag and length of an element whose content lies wholly inside the data.
  bool get_header(std::uint8_t& tag, std::uint32_t& length) {
    if (!get_byte(tag) || !get_length(length)) return false;
    if (length > remaining()) return fail_false();
    return true;
  }

  // An element that must carry the expected tag; content points at its bytes.
  bool get_element(std::uint8_t expected_tag, const std::uint8_t*& content, std::uint32_t& length) {
    std::uint8_t tag;
    if (!get_header(tag, length)) return false;
    if (tag != expected_tag) return fail_false();
    content = pos_;
    pos_ += length;
    return true;
  }

  bool skip(std::uint32_t length) {
    if (failed_ || length > remaining()) return fail_false();
    pos_ += length;
    return true;
  }

 private:
  bool fail_false() {
    failed_ = true;
    return false;
  }

  const std::uint8_t* start_;
  const std::uint8_t* pos_;
  const std::uint8_t* end_;
  bool failed_ = false;
};

// Content of an INTEGER-like element: at most max_bytes bytes, and when it has max_bytes bytes
// and max_bytes exceeds the plain width, the first must be the 0 that keeps an unsigned value positive.
bool DecodeSigned(const std::uint8_t* content, std::uint32_t length, std::int32_t& value);
bool DecodeUnsigned32(const std::uint8_t* content, std::uint32_t length, std::uint32_t& value);
bool DecodeUnsigned64(const std::uint8_t* content, std::uint32_t length, std::uint64_t& value);

}  // namespace lumo::snmp::detail
