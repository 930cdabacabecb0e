// Byte layout of a model database pair: little-endian puts, counted complemented
// names, arrays with their byte length, and the assembly of header, information block,
// directory, sections and records into the main and linked files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumo::mkmodel {

using Bytes = std::vector<std::uint8_t>;

class ByteWriter {
 public:
  void U8(std::uint32_t v) { bytes_.push_back(static_cast<std::uint8_t>(v)); }
  void U16(std::uint32_t v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Raw(const Bytes& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  void Raw(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
  // u16 byte count, then the bytes each stored as its complement.
  void CountedInverted(const std::string& ansi);
  // A u32 byte length (of the count and elements), the u16 count, then what `elements` puts.
  template <typename F>
  void Array(std::uint16_t count, F elements) {
    std::size_t lengthAt = bytes_.size();
    U32(0);
    std::size_t start = bytes_.size();
    U16(count);
    elements(*this);
    std::uint32_t length = static_cast<std::uint32_t>(bytes_.size() - start);
    for (int i = 0; i < 4; ++i) bytes_[lengthAt + i] = static_cast<std::uint8_t>(length >> (8 * i));
  }
  const Bytes& bytes() const { return bytes_; }
  Bytes& bytes() { return bytes_; }

 private:
  Bytes bytes_;
};

// One record: its kind, the id in its section entry, the file it goes to and its
// payload after the leading u32 and the id.
struct Record {
  std::uint16_t kind = 0;
  std::uint16_t id = 0;
  bool linked = false;
  Bytes payload;
};

// Header fields, already in the ANSI code page.
struct FileHeader {
  std::string title;
  std::string version;
  std::string modelName;
  std::string linkedName;  // empty: no linked file
  Bytes infoBlock;         // the model information block (from file offset 228)
};

struct ModelFiles {
  Bytes main;
  Bytes linked;  // empty when the header names no linked file
  std::string linkedName;
};

// Lays out both files. Records keep their order inside each section.
ModelFiles LayOutModel(const FileHeader& header, const std::vector<Record>& records);

// The sections of the directory, in their fixed order.
inline constexpr std::uint16_t kSectionOrder[] = {3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19};

}  // namespace lumo::mkmodel
