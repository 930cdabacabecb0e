// Bounded reading of the .res format: entry headers, type and name ids or strings, alignment.
#include "resources/res_format.h"

#include <algorithm>
#include <cstring>

#include "internal/text.h"

namespace lumo::platform::detail {
namespace {

constexpr std::size_t kFixedHeadSize = 8;   // DataSize, HeaderSize
constexpr std::size_t kFixedTailSize = 16;  // DataVersion, MemoryFlags, LanguageId, Version, Characteristics
constexpr WORD kIdMarker = 0xFFFF;

std::size_t AlignDword(std::size_t offset) { return (offset + 3) & ~static_cast<std::size_t>(3); }

std::string Hex(std::size_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return "0x" + text;
}

// Reads a type or name field at `offset` that must end before `end`; moves `offset` past it.
std::optional<ResError> ReadName(std::span<const BYTE> image, std::size_t& offset, std::size_t end,
                                 const char* field, ResName& name) {
  if (offset + 2 > end) return ResError{offset, std::string(field) + " runs past the header end at " + Hex(end)};
  if (ReadWord(image, offset) == kIdMarker) {
    if (offset + 4 > end) return ResError{offset, std::string(field) + " id runs past the header end at " + Hex(end)};
    name.numeric = true;
    name.id = ReadWord(image, offset + 2);
    offset += 4;
    return std::nullopt;
  }
  name.numeric = false;
  name.textOffset = offset;
  std::size_t cursor = offset;
  while (true) {
    if (cursor + 2 > end) {
      return ResError{offset, std::string(field) + " string has no terminator before " + Hex(end)};
    }
    if (ReadWord(image, cursor) == 0) break;
    cursor += 2;
  }
  name.textLength = (cursor - offset) / 2;
  offset = cursor + 2;
  return std::nullopt;
}

std::optional<ResError> ReadEntry(std::span<const BYTE> image, std::size_t offset, ResEntry& entry, std::size_t& next) {
  const std::size_t size = image.size();
  if (size - offset < kFixedHeadSize) return ResError{offset, "entry header is cut short"};
  const std::uint64_t dataSize = ReadDword(image, offset);
  const std::uint64_t headerSize = ReadDword(image, offset + 4);
  if (headerSize < kFixedHeadSize + 4 + 4 + kFixedTailSize) {
    return ResError{offset, "HeaderSize " + std::to_string(headerSize) + " is smaller than a header"};
  }
  if (headerSize > size - offset) {
    return ResError{offset, "HeaderSize " + std::to_string(headerSize) + " runs past the end at " + Hex(size)};
  }
  const std::size_t headerEnd = offset + static_cast<std::size_t>(headerSize);
  if (dataSize > size - headerEnd) {
    return ResError{offset, "DataSize " + std::to_string(dataSize) + " runs past the end at " + Hex(size)};
  }
  entry = ResEntry{};
  entry.headerOffset = offset;
  std::size_t cursor = offset + kFixedHeadSize;
  if (auto error = ReadName(image, cursor, headerEnd, "TYPE", entry.type)) return error;
  if (auto error = ReadName(image, cursor, headerEnd, "NAME", entry.name)) return error;
  cursor = AlignDword(cursor);
  if (cursor + kFixedTailSize > headerEnd) return ResError{cursor, "fixed header fields run past HeaderSize"};
  entry.memoryFlags = ReadWord(image, cursor + 4);
  entry.language = ReadWord(image, cursor + 6);
  entry.dataOffset = headerEnd;
  entry.dataSize = static_cast<DWORD>(dataSize);
  // The last entry may lack its padding.
  next = std::min(AlignDword(headerEnd + static_cast<std::size_t>(dataSize)), size);
  return std::nullopt;
}

}  // namespace

WORD ReadWord(std::span<const BYTE> image, std::size_t offset) {
  return static_cast<WORD>(image[offset] | (image[offset + 1] << 8));
}

DWORD ReadDword(std::span<const BYTE> image, std::size_t offset) {
  return static_cast<DWORD>(image[offset]) | (static_cast<DWORD>(image[offset + 1]) << 8) |
         (static_cast<DWORD>(image[offset + 2]) << 16) | (static_cast<DWORD>(image[offset + 3]) << 24);
}

std::optional<ResError> ParseResources(std::span<const BYTE> image, std::vector<ResEntry>& entries) {
  entries.clear();
  std::size_t offset = 0;
  while (offset < image.size()) {
    ResEntry entry;
    std::size_t next = 0;
    if (auto error = ReadEntry(image, offset, entry, next)) return error;
    // Type 0 marks the empty entry that opens each .res file (and so each joined script).
    if (!(entry.type.numeric && entry.type.id == 0)) entries.push_back(entry);
    offset = next;
  }
  return std::nullopt;
}

ResKey KeyFromText(std::u16string_view text) {
  ResKey key;
  // "#123" names the id 123, as FindResource reads it.
  if (text.size() >= 2 && text.size() <= 6 && text[0] == u'#') {
    std::uint32_t value = 0;
    bool digits = true;
    for (char16_t c : text.substr(1)) {
      if (c < u'0' || c > u'9') {
        digits = false;
        break;
      }
      value = value * 10 + static_cast<std::uint32_t>(c - u'0');
    }
    if (digits && value <= 0xFFFF) {
      key.id = static_cast<WORD>(value);
      return key;
    }
  }
  key.numeric = false;
  key.folded = FoldCase(text);
  return key;
}

bool KeyMatches(std::span<const BYTE> image, const ResName& name, const ResKey& key) {
  if (name.numeric != key.numeric) return false;
  if (key.numeric) return name.id == key.id;
  if (name.textLength != key.folded.size()) return false;
  for (std::size_t i = 0; i < name.textLength; ++i) {
    if (FoldCase(static_cast<char16_t>(ReadWord(image, name.textOffset + 2 * i))) != key.folded[i]) return false;
  }
  return true;
}

}  // namespace lumo::platform::detail
