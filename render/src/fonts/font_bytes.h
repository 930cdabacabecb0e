// A bounded view of font data: big-endian reads that check the view's length, the TrueType tag
// helper and the padding rule of font tables. Every read of a font file goes through it, since
// the file comes from outside and its offsets and lengths are not to be trusted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/base.h"

namespace lumo::render::fonts {

// A table tag as the font stores it, from its four characters.
constexpr DWORD Tag(const char (&s)[5]) {
  return (DWORD(BYTE(s[0])) << 24) | (DWORD(BYTE(s[1])) << 16) | (DWORD(BYTE(s[2])) << 8) | DWORD(BYTE(s[3]));
}

// Lengths rounded up to whole 32-bit words, as tables are laid out and summed; 64-bit so that a
// length near 4 GiB cannot wrap to a small one.
constexpr std::uint64_t PaddedLength(std::uint64_t length) { return (length + 3) & ~std::uint64_t{3}; }

// A view of `size` bytes; reads outside it answer 0 and mark the view failed (sticky), so a run
// of reads is checked once at its end.
class FontBytes {
 public:
  FontBytes() = default;
  FontBytes(const BYTE* data, std::size_t size) : data_(data), size_(data == nullptr ? 0 : size) {}

  const BYTE* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool failed() const { return failed_; }
  bool empty() const { return size_ == 0; }

  // True when [offset, offset + length) lies inside the view.
  bool Holds(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  BYTE U8(std::uint64_t offset) {
    if (!Check(offset, 1)) return 0;
    return data_[offset];
  }
  WORD U16(std::uint64_t offset) {
    if (!Check(offset, 2)) return 0;
    return static_cast<WORD>((data_[offset] << 8) | data_[offset + 1]);
  }
  SHORT S16(std::uint64_t offset) { return static_cast<SHORT>(U16(offset)); }
  DWORD U32(std::uint64_t offset) {
    if (!Check(offset, 4)) return 0;
    return (DWORD{data_[offset]} << 24) | (DWORD{data_[offset + 1]} << 16) | (DWORD{data_[offset + 2]} << 8) |
           DWORD{data_[offset + 3]};
  }

  // The part [offset, offset + length), or an empty failed view when it does not fit.
  FontBytes Sub(std::uint64_t offset, std::uint64_t length) {
    if (!Check(offset, length)) {
      FontBytes none;
      none.failed_ = true;
      return none;
    }
    return FontBytes(data_ + offset, static_cast<std::size_t>(length));
  }

 private:
  bool Check(std::uint64_t offset, std::uint64_t length) {
    if (failed_ || !Holds(offset, length)) {
      failed_ = true;
      return false;
    }
    return true;
  }

  const BYTE* data_ = nullptr;
  std::size_t size_ = 0;
  bool failed_ = false;
};

}  // namespace lumo::render::fonts
