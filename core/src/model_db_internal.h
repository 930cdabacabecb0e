// Primitive bounded reads of a model database image, shared by the reader's files.
#pragma once

#include <cstring>

#include "lumo/core/model_db_reader.h"

namespace lumo::core::detail {

// Layout constants of the file header and directory.
inline constexpr DWORD kTitleOffset = 0;
inline constexpr DWORD kVersionOffset = 64;
inline constexpr DWORD kModelNameOffset = 96;
inline constexpr DWORD kLinkedNameOffset = 160;
inline constexpr DWORD kHeaderTextWidth = 64;
inline constexpr DWORD kVersionWidth = 32;
inline constexpr DWORD kInfoLengthOffset = 224;
inline constexpr DWORD kInfoOffset = 228;
inline constexpr DWORD kDirectoryEntrySize = 7;
inline constexpr DWORD kItemEntrySize = 7;
// The directory lists the sections in this fixed order of kinds.
inline constexpr WORD kSectionOrder[] = {3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19};
inline constexpr DWORD kSectionCount = sizeof(kSectionOrder) / sizeof(kSectionOrder[0]);

// Bytes left after the position (0 for a damaged position).
inline DWORD Remaining(const ModelDbReader* reader) {
  return reader->position <= reader->size ? reader->size - reader->position : 0;
}

// The n bytes at the position, advancing past them; null when they pass the image end.
inline const BYTE* Take(ModelDbReader* reader, DWORD n) {
  if (reader == nullptr || reader->image == nullptr || n > Remaining(reader)) return nullptr;
  const BYTE* at = reader->image + reader->position;
  reader->position += n;
  return at;
}

inline ModelDbStatus Skip(ModelDbReader* reader, DWORD n) {
  return Take(reader, n) != nullptr || n == 0 ? kModelDbOk : kModelDbFailure;
}

inline ModelDbStatus ReadU8(ModelDbReader* reader, BYTE* value) {
  const BYTE* at = Take(reader, 1);
  if (at == nullptr) return kModelDbFailure;
  *value = *at;
  return kModelDbOk;
}

inline ModelDbStatus ReadU16(ModelDbReader* reader, WORD* value) {
  const BYTE* at = Take(reader, 2);
  if (at == nullptr) return kModelDbFailure;
  *value = static_cast<WORD>(at[0] | (at[1] << 8));
  return kModelDbOk;
}

inline ModelDbStatus ReadU32(ModelDbReader* reader, DWORD* value) {
  const BYTE* at = Take(reader, 4);
  if (at == nullptr) return kModelDbFailure;
  *value = static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) | (static_cast<DWORD>(at[2]) << 16) |
           (static_cast<DWORD>(at[3]) << 24);
  return kModelDbOk;
}

// An absolute position inside the image (the end included).
inline ModelDbStatus SeekTo(ModelDbReader* reader, unsigned long long position) {
  if (reader == nullptr || reader->image == nullptr || position > reader->size) return kModelDbFailure;
  reader->position = static_cast<DWORD>(position);
  return kModelDbOk;
}

// ANSI bytes (cut at a NUL among them) to a new UTF-16 block with terminator.
ModelDbStatus AnsiBytesToText(const BYTE* bytes, DWORD n, WCHAR** text, WORD* byteLength);
// A counted complemented name at the position: u16 n and n bytes. Null text for n = 0.
ModelDbStatus ReadCountedName(ModelDbReader* reader, WCHAR** text, WORD* byteLength);
// A stored value of `type` and `length` bytes at the position into a new block: type 1
// reads one byte into a four-byte flag (on exactly when `flagOnIsOne` and the byte is 1,
// else when it is non-zero), type 20 converts to UTF-16, others are copied; the block
// is at least four bytes. *blockLength is the value's length in the node.
ModelDbStatus ReadStoredValue(ModelDbReader* reader, BYTE type, WORD length, bool flagOnIsOne, BYTE** block,
                              WORD* blockLength);
// Frees the value blocks of an array of conditions and the array itself.
void FreeTypedConditions(TypedCondition* items, WORD count);
void FreeLinkedConditions(LinkedCondition* items, WORD count);

}  // namespace lumo::core::detail
