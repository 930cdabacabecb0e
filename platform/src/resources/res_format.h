// The binary resource format (.res) that the resource compiler writes and modules embed:
// a sequence of entries, each a RESOURCEHEADER followed by its data, DWORD aligned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win32/base.h"

namespace lumo::platform::detail {

// A type or name of a resource: a 16-bit id, or a UTF-16 string kept in the image.
struct ResName {
  bool numeric = true;
  WORD id = 0;
  std::size_t textOffset = 0;  // of the first UTF-16 unit, when not numeric
  std::size_t textLength = 0;  // in UTF-16 units, without the terminator
};

struct ResEntry {
  std::size_t headerOffset = 0;
  ResName type;
  ResName name;
  WORD memoryFlags = 0;
  WORD language = 0;
  std::size_t dataOffset = 0;
  DWORD dataSize = 0;
};

struct ResError {
  std::size_t offset = 0;  // of the entry, or of the field, that is wrong
  std::string what;
};

// Reads every entry of `image`, skipping the empty entry a .res file starts with. Every offset
// and length is checked against the image; the first fault ends the walk with its place.
std::optional<ResError> ParseResources(std::span<const BYTE> image, std::vector<ResEntry>& entries);

// A type or name as code asks for it: an id (MAKEINTRESOURCE or "#123"), or a name compared
// without regard to case, as the resource compiler stores names upper-cased.
struct ResKey {
  bool numeric = true;
  WORD id = 0;
  std::u16string folded;
};

ResKey KeyFromText(std::u16string_view text);
bool KeyMatches(std::span<const BYTE> image, const ResName& name, const ResKey& key);

// 16-bit and 32-bit little-endian reads at any offset; the caller has checked the bounds.
WORD ReadWord(std::span<const BYTE> image, std::size_t offset);
DWORD ReadDword(std::span<const BYTE> image, std::size_t offset);

}  // namespace lumo::platform::detail
