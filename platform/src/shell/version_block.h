// The nested blocks of a version resource: each a length, a value length, a type, a key, a
// value and child blocks, DWORD aligned from the start of the resource.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "win32/base.h"

namespace lumo::platform::detail {

struct VersionNode {
  std::size_t offset = 0;  // of the block
  std::size_t end = 0;     // offset + wLength
  WORD valueLength = 0;    // as stored: characters for text values, bytes for binary ones
  WORD type = 0;           // 1 text, 0 binary
  std::u16string_view key;
  std::size_t valueOffset = 0;
  std::size_t valueBytes = 0;
  std::size_t childrenOffset = 0;
};

// The block at `offset`, which must end by `limit`; empty when its length, key or value runs
// past it.
std::optional<VersionNode> ReadVersionNode(std::span<const BYTE> data, std::size_t offset, std::size_t limit);

// The root block of a whole resource: VS_VERSION_INFO with a VS_FIXEDFILEINFO (or no value).
std::optional<VersionNode> ReadVersionRoot(std::span<const BYTE> data);

// Follows a "\\a\\b" path of keys (case-insensitive) from the root; empty when a key is
// missing or a block on the way is damaged.
std::optional<VersionNode> FindVersionNode(std::span<const BYTE> data, std::u16string_view path);

}  // namespace lumo::platform::detail
