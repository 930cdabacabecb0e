// Reading the blocks of a version resource, every length checked against its parent.
#include "shell/version_block.h"

#include <cstring>

#include "internal/text.h"

namespace lumo::platform::detail {
namespace {

constexpr std::size_t kHeaderBytes = 6;  // wLength, wValueLength, wType
constexpr WORD kTextValue = 1;
constexpr std::u16string_view kRootKey = u"VS_VERSION_INFO";
constexpr DWORD kFixedSignature = 0xFEEF04BD;

std::size_t AlignDword(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

WORD Word(std::span<const BYTE> data, std::size_t offset) {
  return static_cast<WORD>(data[offset] | (data[offset + 1] << 8));
}

bool SameKey(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<VersionNode> ReadVersionNode(std::span<const BYTE> data, std::size_t offset, std::size_t limit) {
  limit = std::min(limit, data.size());
  if (offset > limit || limit - offset < kHeaderBytes) return std::nullopt;
  VersionNode node;
  node.offset = offset;
  const WORD length = Word(data, offset);
  if (length < kHeaderBytes || length > limit - offset) return std::nullopt;
  node.end = offset + length;
  node.valueLength = Word(data, offset + 2);
  node.type = Word(data, offset + 4);

  // The key: UTF-16 up to its terminator, inside the block.
  std::size_t at = offset + kHeaderBytes;
  const std::size_t keyStart = at;
  for (;;) {
    if (node.end - at < 2) return std::nullopt;
    if (Word(data, at) == 0) break;
    at += 2;
  }
  // The buffer is DWORD aligned, so the key's units are aligned for char16_t.
  node.key = std::u16string_view(reinterpret_cast<const char16_t*>(data.data() + keyStart), (at - keyStart) / 2);
  at += 2;

  node.valueOffset = std::min(AlignDword(at), node.end);
  node.valueBytes = node.type == kTextValue ? std::size_t{node.valueLength} * 2 : node.valueLength;
  if (node.valueBytes > node.end - node.valueOffset) return std::nullopt;
  node.childrenOffset = std::min(AlignDword(node.valueOffset + node.valueBytes), node.end);
  return node;
}

std::optional<VersionNode> ReadVersionRoot(std::span<const BYTE> data) {
  std::optional<VersionNode> root = ReadVersionNode(data, 0, data.size());
  if (!root || !SameKey(root->key, kRootKey)) return std::nullopt;
  if (root->valueBytes != 0) {
    if (root->valueBytes < sizeof(DWORD) * 13) return std::nullopt;
    DWORD signature = 0;
    std::memcpy(&signature, data.data() + root->valueOffset, sizeof signature);
    if (signature != kFixedSignature) return std::nullopt;
  }
  return root;
}

std::optional<VersionNode> FindVersionNode(std::span<const BYTE> data, std::u16string_view path) {
  std::optional<VersionNode> node = ReadVersionRoot(data);
  while (node) {
    while (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
    if (path.empty()) return node;
    const std::size_t cut = path.find(u'\\');
    const std::u16string_view key = path.substr(0, cut);
    path.remove_prefix(cut == std::u16string_view::npos ? path.size() : cut);

    std::optional<VersionNode> match;
    std::size_t child = node->childrenOffset;
    while (!match && node->end - child >= kHeaderBytes) {
      std::optional<VersionNode> next = ReadVersionNode(data, child, node->end);
      if (!next) return std::nullopt;
      if (SameKey(next->key, key)) match = next;
      child = std::min(AlignDword(next->end), node->end);
    }
    node = match;
  }
  return std::nullopt;
}

}  // namespace lumo::platform::detail
