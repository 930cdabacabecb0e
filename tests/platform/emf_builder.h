// Enhanced metafiles built record by record for tests: a header over a reference device of 10
// pixels a millimetre, records given as 32-bit words, and the end-of-file record added last.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "win32/gdi.h"

namespace lumo::testing {

class EmfBuilder {
 public:
  // frame in 0.01 mm; the default is 4 x 4 mm, 40 x 40 reference pixels.
  explicit EmfBuilder(RECTL frame = {0, 0, 400, 400}, WORD handles = 8) : handles_(handles), frame_(frame) {}

  static std::uint32_t Float(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }
  // Two 16-bit values in one word, as the 16-bit point records hold them.
  static std::uint32_t Pair16(int x, int y) {
    return static_cast<std::uint16_t>(x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
  }

  // A record of `type` whose contents after its type and size are `words`.
  EmfBuilder& Add(DWORD type, std::initializer_list<std::uint32_t> words) {
    return Add(type, std::vector<std::uint32_t>(words));
  }
  EmfBuilder& Add(DWORD type, const std::vector<std::uint32_t>& words) {
    records_.push_back(type);
    records_.push_back(static_cast<std::uint32_t>(8 + words.size() * 4));
    records_.insert(records_.end(), words.begin(), words.end());
    ++count_;
    return *this;
  }
  // A record whose size field says `size`, whatever its words.
  EmfBuilder& AddSized(DWORD type, std::uint32_t size, std::initializer_list<std::uint32_t> words) {
    records_.push_back(type);
    records_.push_back(size);
    records_.insert(records_.end(), words.begin(), words.end());
    ++count_;
    return *this;
  }

  std::vector<std::uint8_t> Bytes(bool withEnd = true) const {
    std::vector<std::uint32_t> words = records_;
    if (withEnd) words.insert(words.end(), {EMR_EOF, 20, 0, 16, 20});
    ENHMETAHEADER header{};
    header.iType = EMR_HEADER;
    header.nSize = sizeof header;
    header.rclBounds = {0, 0, 39, 39};
    header.rclFrame = frame_;
    header.dSignature = ENHMETA_SIGNATURE;
    header.nVersion = 0x10000;
    header.nBytes = static_cast<DWORD>(sizeof header + words.size() * 4);
    header.nRecords = count_ + (withEnd ? 2 : 1);
    header.nHandles = handles_;
    header.szlDevice = {400, 400};
    header.szlMillimeters = {40, 40};
    header.szlMicrometers = {40000, 40000};
    std::vector<std::uint8_t> bytes(sizeof header + words.size() * 4);
    std::memcpy(bytes.data(), &header, sizeof header);
    if (!words.empty()) std::memcpy(bytes.data() + sizeof header, words.data(), words.size() * 4);
    return bytes;
  }

  // The offset the next record will have.
  std::uint32_t NextOffset() const { return static_cast<std::uint32_t>(sizeof(ENHMETAHEADER) + records_.size() * 4); }

 private:
  WORD handles_;
  RECTL frame_;
  std::vector<std::uint32_t> records_;
  DWORD count_ = 0;
};

}  // namespace lumo::testing
