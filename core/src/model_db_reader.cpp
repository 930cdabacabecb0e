// Model database file reader: the file image (a view of the file kept while the reader is
// open), the header and version, counted texts, array elements, and the lookup of an item
// through the directory and its section.
#include "lumo/core/model_db_reader.h"

#include <cstring>
#include <memory>
#include <vector>

#include "lumo/core/tracked_memory.h"
#include "model_db_internal.h"
#include "win32/kernel.h"

namespace lumo::core {
namespace detail {

// Converts at most n bytes from the ANSI code page, stopping at the first NUL if there is one. The
// optional byte length counts UTF-16 bytes with the terminator: the six bytes of "A4", NUL, "xyz"
// give two characters and a length of 6. An empty input still yields an allocated block, not null.
ModelDbStatus AnsiBytesToText(const BYTE* bytes, DWORD n, WCHAR** text, WORD* byteLength) {
  *text = nullptr;
  if (byteLength != nullptr) *byteLength = 0;
  const void* nul = n == 0 ? nullptr : std::memchr(bytes, 0, n);
  DWORD length = nul != nullptr ? static_cast<DWORD>(static_cast<const BYTE*>(nul) - bytes) : n;
  int characters = 0;
  if (length > 0) {
    // The first call only measures. The count of characters can be smaller than the count of bytes
    // in a multi-byte code page, so it cannot be taken from the input length.
    characters = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes), static_cast<int>(length),
                                     nullptr, 0);
    if (characters <= 0) return kModelDbFailure;
  }
  // The byte length with terminator must fit the node's 16-bit field.
  if ((static_cast<DWORD>(characters) + 1) * 2 > 0xFFFF) return kModelDbFailure;
  auto* block = static_cast<WCHAR*>(TrackedAlloc((static_cast<SIZE_T>(characters) + 1) * sizeof(WCHAR)));
  if (block == nullptr) return kModelDbNoMemory;
  if (characters > 0) {
    MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes), static_cast<int>(length), block, characters);
  }
  *text = block;
  if (byteLength != nullptr) *byteLength = static_cast<WORD>((characters + 1) * 2);
  return kModelDbOk;
}

// Reads a 16-bit byte count and then that many inverted bytes. A count of zero succeeds with a
// null text and a length of 0.
ModelDbStatus ReadCountedName(ModelDbReader* reader, WCHAR** text, WORD* byteLength) {
  *text = nullptr;
  *byteLength = 0;
  WORD n = 0;
  if (ReadU16(reader, &n) != kModelDbOk) return kModelDbFailure;
  ModelDbStatus status = ReadInvertedText(reader, text, &n);
  // ReadInvertedText uses its length argument both ways, and after a failure it may still hold the
  // stored count. The local variable keeps that from reaching the caller, who sees 0.
  if (status == kModelDbOk) *byteLength = n;
  return status;
}

// Turns a stored value into an owned block of at least four bytes, whatever its type, while the
// reported length may be smaller. Both outputs are cleared first and set only on success, so a
// failed read leaves nothing to free.
ModelDbStatus ReadStoredValue(ModelDbReader* reader, BYTE type, WORD length, bool flagOnIsOne, BYTE** block,
                              WORD* blockLength) {
  *block = nullptr;
  *blockLength = 0;
  // A flag takes exactly one byte from the file, whatever length was passed in, and is reported as
  // a four-byte value.
  if (type == kValueFlag) {
    BYTE stored = 0;
    if (ReadU8(reader, &stored) != kModelDbOk) return kModelDbFailure;
    auto* flag = static_cast<BYTE*>(TrackedAlloc(4));
    if (flag == nullptr) return kModelDbNoMemory;
    // The two rules differ for stored bytes above 1: a stored 2 is off when only 1 counts as on,
    // and on when anything but zero does.
    flag[0] = flagOnIsOne ? (stored == 1 ? 1 : 0) : (stored != 0 ? 1 : 0);
    *block = flag;
    *blockLength = 4;
    return kModelDbOk;
  }
  // Take is given the full length before anything is allocated, so a length that runs past the
  // readable bytes is refused without cleanup.
  const BYTE* bytes = Take(reader, length);
  if (bytes == nullptr) return kModelDbFailure;
  if (type == kValueText) {
    WCHAR* text = nullptr;
    WORD textBytes = 0;
    ModelDbStatus status = AnsiBytesToText(bytes, length, &text, &textBytes);
    if (status != kModelDbOk) return status;
    // Short texts still get a four-byte block, as every value block has.
    if (textBytes < 4) {
      auto* wider = static_cast<BYTE*>(TrackedAlloc(4));
      if (wider == nullptr) {
        TrackedFree(text);
        return kModelDbNoMemory;
      }
      // Only an empty text gets here, since one character with its terminator already fills four
      // bytes. The reported length stays 2 although the block holds 4.
      std::memcpy(wider, text, textBytes);
      TrackedFree(text);
      text = reinterpret_cast<WCHAR*>(wider);
    }
    *block = reinterpret_cast<BYTE*>(text);
    *blockLength = textBytes;
    return kModelDbOk;
  }
  auto* copy = static_cast<BYTE*>(TrackedAlloc(length < 4 ? 4 : length));
  if (copy == nullptr) return kModelDbNoMemory;
  if (length > 0) std::memcpy(copy, bytes, length);
  *block = copy;
  *blockLength = length;
  return kModelDbOk;
}

// Each condition owns its value block, so those go before the array. The count must be the one the
// array was read with.
void FreeTypedConditions(TypedCondition* items, WORD count) {
  if (items == nullptr) return;
  for (WORD i = 0; i < count; ++i) TrackedFree(items[i].value);
  TrackedFree(items);
}

void FreeLinkedConditions(LinkedCondition* items, WORD count) {
  if (items == nullptr) return;
  for (WORD i = 0; i < count; ++i) TrackedFree(items[i].condition.value);
  TrackedFree(items);
}

}  // namespace detail

using namespace detail;

// ---- The file image ----

ModelDbStatus OpenModelDbReaderFromBytes(ModelDbReader* reader, const BYTE* bytes, DWORD size) {
  if (reader == nullptr || (bytes == nullptr && size != 0)) return kModelDbFailure;
  *reader = ModelDbReader{};
  if (size == 0) return kModelDbFailure;
  auto* copy = static_cast<BYTE*>(TrackedAlloc(size));
  if (copy == nullptr) return kModelDbNoMemory;
  // The reader works on its own copy, so the caller may release the bytes after this returns.
  // Because the reader was reset above without being closed, one that is still open must be closed
  // before it is opened again.
  std::memcpy(copy, bytes, size);
  reader->copy = copy;
  reader->image = copy;
  reader->size = size;
  return kModelDbOk;
}

// The view is kept for the reader's lifetime rather than copied: a model database can be
// large, every query touches only a few records of it, and the pages it never reads are
// never loaded. The file handle stays open too, so that its share mode keeps writers from
// changing or truncating the bytes under the view; the mapping handle is closed at once,
// since the view alone holds the mapping.
ModelDbStatus OpenModelDbReader(ModelDbReader* reader, const WCHAR* path) {
  if (reader == nullptr || path == nullptr || path[0] == 0) return kModelDbFailure;
  *reader = ModelDbReader{};
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kModelDbFailure;
  DWORD sizeHigh = 0;
  // The high half tells large files apart: one of 4 GiB plus 10 bytes would otherwise look like a
  // file of 10 bytes.
  DWORD size = GetFileSize(file, &sizeHigh);
  // An empty file cannot be mapped; files of 4 GiB and more do not fit the 32-bit positions.
  if (size == INVALID_FILE_SIZE || sizeHigh != 0 || size == 0) {
    CloseHandle(file);
    return kModelDbFailure;
  }
  const void* view = nullptr;
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, size, nullptr);
  if (mapping != nullptr) {
    view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
    CloseHandle(mapping);
  }
  // Covers a failed mapping and a failed view alike. The reader has not been given the handle yet,
  // so it is closed here and the reader stays empty.
  if (view == nullptr) {
    CloseHandle(file);
    return kModelDbFailure;
  }
  reader->image = static_cast<const BYTE*>(view);
  reader->size = size;
  reader->file = file;
  return kModelDbOk;
}

// Releases whichever backing the reader has and empties it even when a release fails, so a second
// close finds nothing left to do and succeeds.
ModelDbStatus CloseModelDbReader(ModelDbReader* reader) {
  if (reader == nullptr) return kModelDbFailure;
  ModelDbStatus status = kModelDbOk;
  // The copy must be tested first: image points into it for a reader opened from bytes, and
  // unmapping is only right for a view.
  if (reader->copy != nullptr) {
    TrackedFree(reader->copy);
  } else if (reader->image != nullptr && !UnmapViewOfFile(reader->image)) {
    status = kModelDbFailure;
  }
  if (reader->file != nullptr && !CloseHandle(reader->file)) status = kModelDbFailure;
  *reader = ModelDbReader{};
  return status;
}

// Mode 0 counts from the start of the image and mode 1 from the current position; other modes are
// refused. The sum is made in 64 bits so that it cannot wrap: position 10 with -12 gives -2, which
// is refused. The upper bound is left to SeekTo.
ModelDbStatus SeekModelDbReader(ModelDbReader* reader, int mode, LONG n) {
  if (reader == nullptr || reader->image == nullptr) return kModelDbFailure;
  long long target;
  if (mode == 0) {
    target = n;
  } else if (mode == 1) {
    target = static_cast<long long>(reader->position) + n;
  } else {
    return kModelDbFailure;
  }
  if (target < 0) return kModelDbFailure;
  return SeekTo(reader, static_cast<unsigned long long>(target));
}

// Comparing before subtracting keeps the unsigned position from wrapping below zero.
ModelDbStatus StepBackModelDbReader(ModelDbReader* reader, DWORD n) {
  if (reader == nullptr || reader->image == nullptr || n > reader->position) return kModelDbFailure;
  reader->position -= n;
  return kModelDbOk;
}

// Reading zero bytes is a failure here, unlike in ReadInvertedBytes, where a zero length succeeds
// with a null result.
ModelDbStatus ReadModelDbBytes(ModelDbReader* reader, void* destination, DWORD n) {
  if (reader == nullptr || destination == nullptr || n == 0) return kModelDbFailure;
  const BYTE* at = Take(reader, n);
  if (at == nullptr) return kModelDbFailure;
  std::memcpy(destination, at, n);
  return kModelDbOk;
}

// ---- Header and version ----

DWORD PackVersion(DWORD major, DWORD minor, DWORD build) { return (major << 24) + (minor << 16) + build; }

// Takes the three numbers after the first colon and returns 0 on success, 1 otherwise.
// "Version:1.0.12" gives 1, 0 and 12. The outputs are written only when all three parts are valid,
// and text after the third number is ignored.
int ParseModelDbVersion(const char* text, DWORD* major, DWORD* minor, DWORD* build) {
  if (text == nullptr || major == nullptr || minor == nullptr || build == nullptr) return 1;
  const char* p = std::strchr(text, ':');
  if (p == nullptr) return 1;
  ++p;
  DWORD parts[3] = {};
  const DWORD limits[3] = {255, 255, 65535};
  for (int i = 0; i < 3; ++i) {
    if (*p < '0' || *p > '9') return 1;
    DWORD value = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + static_cast<DWORD>(*p - '0');
      // The limit is tested after each digit, so a long run of digits stops early and cannot
      // overflow the DWORD. For the build, 65535 passes and 65536 is refused.
      if (value > limits[i]) return 1;
      ++p;
    }
    parts[i] = value;
    if (i < 2) {
      // Each separator is exactly one non-digit character.
      if (*p == '\0') return 1;
      ++p;
    }
  }
  *major = parts[0];
  *minor = parts[1];
  *build = parts[2];
  return 0;
}

namespace {

// A header text field: up to its first NUL, never beyond its width.
ModelDbStatus HeaderText(const ModelDbReader* reader, DWORD offset, DWORD width, WCHAR** text) {
  // There is no bounds check here or in VersionText. Both callers of the pair first require an
  // image of at least kInfoOffset bytes.
  return AnsiBytesToText(reader->image + offset, width, text, nullptr);
}

void VersionText(const ModelDbReader* reader, char text[33]) {
  std::memcpy(text, reader->image + kVersionOffset, kVersionWidth);
  // The stored field may fill its whole width without a NUL, and the parser searches for one, so
  // it is added after the copy.
  text[kVersionWidth] = '\0';
}

}  // namespace

ModelDbStatus ReadModelHeaderNode(ModelDbReader* reader, ModelDbNode** node) {
  if (node == nullptr) return kModelDbFailure;
  *node = nullptr;
  if (reader == nullptr || reader->image == nullptr || reader->size < kInfoOffset) return kModelDbFailure;
  auto* header = reinterpret_cast<ModelHeaderNode*>(AllocModelDbNode(kNodeHeader));
  if (header == nullptr) return kModelDbNoMemory;
  auto* base = &header->head;
  ModelDbStatus status = HeaderText(reader, kTitleOffset, kHeaderTextWidth, &header->title);
  if (status == kModelDbOk) status = HeaderText(reader, kModelNameOffset, kHeaderTextWidth, &header->modelName);
  if (status == kModelDbOk) status = HeaderText(reader, kLinkedNameOffset, kHeaderTextWidth, &header->linkedName);
  // The three texts are read in a chain that stops at the first failure. Freeing the header node
  // then also covers the texts read before it.
  if (status != kModelDbOk) {
    FreeModelDbNode(&base, kNodeHeader);
    return status;
  }
  char version[kVersionWidth + 1];
  VersionText(reader, version);
  DWORD major = 0, minor = 0, build = 0;
  // An unreadable version does not fail the read: the node is still returned and its version
  // fields are left as allocated. Refusing such a file is the task of CheckModelDbVersion.
  if (ParseModelDbVersion(version, &major, &minor, &build) == 0) {
    header->major = static_cast<WORD>(major);
    header->minor = static_cast<WORD>(minor);
    header->build = static_cast<WORD>(build);
  }
  header->head.selector = reader->selector;
  *node = base;
  return kModelDbOk;
}

ModelDbStatus CheckModelDbVersion(ModelDbReader* reader) {
  if (reader == nullptr || reader->image == nullptr || reader->size < kInfoOffset) return kModelDbFailure;
  char version[kVersionWidth + 1];
  VersionText(reader, version);
  DWORD major = 0, minor = 0, build = 0;
  if (ParseModelDbVersion(version, &major, &minor, &build) != 0) return kModelDbBadVersion;
  DWORD packed = PackVersion(major, minor, build);
  // Stored before the range test, so the reader also shows the version of a file that is refused
  // below.
  reader->version = packed;
  // Accepts 1.0.0 to 1.0.255, packed as 0x01000000 to 0x010000FF. Version 1.0.256 packs to
  // 0x01000100 and is refused. The parser's limits keep the parts from spilling into each other.
  if (packed < PackVersion(1, 0, 0) || packed > PackVersion(1, 0, 255)) return kModelDbBadVersion;
  return kModelDbOk;
}

// ---- Counted data and elements ----

ModelDbStatus ReadInvertedBytes(ModelDbReader* reader, BYTE** bytes, WORD length) {
  if (bytes == nullptr) return kModelDbFailure;
  *bytes = nullptr;
  if (length == 0) return kModelDbOk;
  const BYTE* at = Take(reader, length);
  if (at == nullptr) return kModelDbFailure;
  auto* copy = static_cast<BYTE*>(TrackedAlloc(length));
  if (copy == nullptr) return kModelDbNoMemory;
  for (WORD i = 0; i < length; ++i) copy[i] = static_cast<BYTE>(~at[i]);
  *bytes = copy;
  return kModelDbOk;
}

// On entry the length is the number of stored bytes; on success it becomes the size of the
// converted text in bytes, terminator included. A zero length succeeds with a null text.
ModelDbStatus ReadInvertedText(ModelDbReader* reader, WCHAR** text, WORD* length) {
  if (text == nullptr || length == nullptr) return kModelDbFailure;
  *text = nullptr;
  if (*length == 0) return kModelDbOk;
  const BYTE* at = Take(reader, *length);
  if (at == nullptr) return kModelDbFailure;
  std::vector<BYTE> plain(at, at + *length);
  // The bytes are inverted before the conversion looks for a NUL, so it is a stored 0xFF that ends
  // the text.
  for (BYTE& b : plain) b = static_cast<BYTE>(~b);
  WORD bytes = 0;
  ModelDbStatus status = AnsiBytesToText(plain.data(), static_cast<DWORD>(plain.size()), text, &bytes);
  if (status == kModelDbOk) *length = bytes;
  return status;
}

ModelDbStatus ReadNodeRef(ModelDbReader* reader, WORD* id) {
  return id == nullptr ? kModelDbFailure : ReadU16(reader, id);
}

ModelDbStatus ReadValuePair(ModelDbReader* reader, ValuePair* pair) {
  if (pair == nullptr) return kModelDbFailure;
  if (ReadU16(reader, &pair->first) != kModelDbOk || ReadU16(reader, &pair->second) != kModelDbOk) {
    return kModelDbFailure;
  }
  return kModelDbOk;
}

// The condition is cleared before anything is read, so after a failure its value is null and can
// be passed to the cleanup in DecodeElements.
ModelDbStatus ReadTypedCondition(ModelDbReader* reader, TypedCondition* condition) {
  if (condition == nullptr) return kModelDbFailure;
  *condition = TypedCondition{};
  WORD length = 0;
  if (ReadU16(reader, &condition->reserved) != kModelDbOk || ReadU8(reader, &condition->op) != kModelDbOk ||
      ReadU16(reader, &condition->settingId) != kModelDbOk || ReadU8(reader, &condition->valueType) != kModelDbOk ||
      ReadU16(reader, &length) != kModelDbOk) {
    return kModelDbFailure;
  }
  // A condition without a value is valid and keeps a null block. This test also keeps a flag of
  // length zero from consuming a byte.
  if (length == 0) return kModelDbOk;
  return ReadStoredValue(reader, condition->valueType, length, false, &condition->value, &condition->valueLength);
}

ModelDbStatus ReadSizedRef(ModelDbReader* reader, SizedRef* ref) {
  if (ref == nullptr) return kModelDbFailure;
  if (ReadU16(reader, &ref->width) != kModelDbOk || ReadU16(reader, &ref->height) != kModelDbOk ||
      ReadU16(reader, &ref->bitmapId) != kModelDbOk) {
    return kModelDbFailure;
  }
  return kModelDbOk;
}

namespace {

// Decodes `count` elements into `items`; on failure frees what the decoded ones own.
template <typename T, typename ReadOne, typename FreeOwned>
ModelDbStatus DecodeElements(ModelDbReader* reader, WORD count, T* items, ReadOne readOne, FreeOwned freeOwned) {
  for (WORD i = 0; i < count; ++i) {
    ModelDbStatus status = readOne(reader, &items[i]);
    if (status != kModelDbOk) {
      // The range includes the element that failed, so each element reader must leave it with a
      // null or a still-owned pointer. Elements after it were never filled in and must not be
      // touched.
      for (WORD j = 0; j <= i; ++j) freeOwned(items[j]);
      return status;
    }
  }
  return kModelDbOk;
}

// The fewest bytes one element takes in the file, which differs from its size in memory. A typed
// condition needs 2 + 1 + 2 + 1 + 2 = 8 before its value, and a linked one adds a link byte. Zero
// marks an unknown kind.
DWORD ElementMinimumSize(WORD elementKind) {
  switch (elementKind) {
    case kElementNodeRef:
      return 2;
    case kElementTypedCondition:
      return 8;
    case kElementSizedRef:
      return 6;
    case kElementLinkedCondition:
      return 9;
    default:
      return 0;
  }
}

DWORD ElementSize(WORD elementKind) {
  switch (elementKind) {
    case kElementNodeRef:
      return sizeof(WORD);
    case kElementTypedCondition:
      return sizeof(TypedCondition);
    case kElementSizedRef:
      return sizeof(SizedRef);
    default:
      // The default stands for linked conditions only, because ReadElementArray has already
      // refused kinds without a minimum size.
      return sizeof(LinkedCondition);
  }
}

ModelDbStatus ReadLinkedCondition(ModelDbReader* reader, LinkedCondition* item) {
  ModelDbStatus status = ReadTypedCondition(reader, &item->condition);
  if (status != kModelDbOk) return status;
  if (ReadU8(reader, &item->link) != kModelDbOk) {
    TrackedFree(item->condition.value);
    // DecodeElements frees the failed element as well, so the pointer is cleared to avoid freeing
    // the value twice.
    item->condition.value = nullptr;
    return kModelDbFailure;
  }
  return kModelDbOk;
}

}  // namespace

// Reads a 32-bit byte length, a 16-bit count and then the elements. An empty array succeeds with a
// null block. The block belongs to the caller, together with any value blocks its conditions hold.
ModelDbStatus ReadElementArray(WORD elementKind, ModelDbReader* reader, WORD* count, void** block) {
  if (count == nullptr || block == nullptr) return kModelDbFailure;
  *count = 0;
  *block = nullptr;
  DWORD minimum = ElementMinimumSize(elementKind);
  if (minimum == 0 || reader == nullptr) return kModelDbFailure;
  DWORD byteLength = 0;
  WORD n = 0;
  if (ReadU32(reader, &byteLength) != kModelDbOk) return kModelDbFailure;
  DWORD start = reader->position;
  // The byte length covers the count and the elements, and must lie inside the image.
  if (byteLength < 2 || byteLength > Remaining(reader)) return kModelDbFailure;
  if (ReadU16(reader, &n) != kModelDbOk) return kModelDbFailure;
  // A count that the bytes cannot hold is refused before anything is allocated.
  if (static_cast<unsigned long long>(n) * minimum > byteLength - 2) return kModelDbFailure;
  // Cannot wrap, since the byte length was checked against what remains of the image. Three node
  // references need 6 bytes, so with the count the byte length must be at least 8.
  DWORD end = start + byteLength;
  if (n > 0) {
    void* items = TrackedAlloc(static_cast<SIZE_T>(n) * ElementSize(elementKind));
    if (items == nullptr) return kModelDbNoMemory;
    // Elements may not run past the array's own byte length.
    DWORD savedSize = reader->size;
    // Lowering the reader's size makes the ordinary bounds checks stop at the array's end. It must
    // be put back on success and failure alike, or later reads would see a shortened image.
    reader->size = end;
    ModelDbStatus status = kModelDbOk;
    switch (elementKind) {
      case kElementNodeRef:
        status = DecodeElements(reader, n, static_cast<WORD*>(items), ReadNodeRef, [](WORD) {});
        break;
      case kElementSizedRef:
        status = DecodeElements(reader, n, static_cast<SizedRef*>(items), ReadSizedRef, [](SizedRef) {});
        break;
      case kElementTypedCondition:
        status = DecodeElements(reader, n, static_cast<TypedCondition*>(items), ReadTypedCondition,
                                [](TypedCondition c) { TrackedFree(c.value); });
        break;
      default:
        status = DecodeElements(reader, n, static_cast<LinkedCondition*>(items), ReadLinkedCondition,
                                [](LinkedCondition c) { TrackedFree(c.condition.value); });
        break;
    }
    reader->size = savedSize;
    // DecodeElements has released what the elements own, so only the array itself is left to free.
    if (status != kModelDbOk) {
      TrackedFree(items);
      return status;
    }
    *block = items;
    *count = n;
  }
  // The position is set from the stored length, not from what was consumed, so bytes left over
  // after the last element are skipped.
  reader->position = end;
  return kModelDbOk;
}

// ---- Directory, sections and entries ----

ModelDbStatus SeekModelInfo(ModelDbReader* reader, DWORD n) {
  // The offset counts from the length field, so 0 lands on the length and not on the first byte of
  // the info.
  return SeekTo(reader, static_cast<unsigned long long>(kInfoLengthOffset) + n);
}

ModelDbStatus SkipModelInfo(ModelDbReader* reader) {
  DWORD length = 0;
  if (SeekTo(reader, kInfoLengthOffset) != kModelDbOk || ReadU32(reader, &length) != kModelDbOk) {
    return kModelDbFailure;
  }
  // The length comes from the file, so the sum is made in 64 bits and an oversized one reaches
  // SeekTo unwrapped.
  return SeekTo(reader, static_cast<unsigned long long>(kInfoOffset) + length);
}

ModelDbStatus SeekKindSection(ModelDbReader* reader, WORD kind) {
  DWORD index = kSectionCount;
  for (DWORD i = 0; i < kSectionCount; ++i) {
    if (kSectionOrder[i] == kind) index = i;
  }
  // A kind outside the section order is not found, while a directory that cannot be read is a
  // failure.
  if (index == kSectionCount) return kModelDbNotFound;
  WORD count = 0;
  DWORD stored = 0;
  // The directory follows the info block: four bytes, a count, then fixed-size entries whose
  // section offset starts at their fourth byte. The count is read only to move past it.
  if (SkipModelInfo(reader) != kModelDbOk || Skip(reader, 4) != kModelDbOk || ReadU16(reader, &count) != kModelDbOk ||
      Skip(reader, kDirectoryEntrySize * index + 3) != kModelDbOk || ReadU32(reader, &stored) != kModelDbOk) {
    return kModelDbFailure;
  }
  // Lands behind the first four bytes of the section, on its item count, which both entry lookups
  // read next.
  return SeekTo(reader, static_cast<unsigned long long>(stored) + 4);
}

ModelDbStatus SeekItemEntryByIndex(ModelDbReader* reader, WORD kind, WORD n) {
  ModelDbStatus status = SeekKindSection(reader, kind);
  if (status != kModelDbOk) return status;
  WORD count = 0;
  if (ReadU16(reader, &count) != kModelDbOk) return kModelDbFailure;
  // Positions start at 1. Testing for 0 here also protects the n - 1 below: position 3 skips two
  // entries.
  if (n == 0 || n > count) return kModelDbNotFound;
  return Skip(reader, kItemEntrySize * (n - 1u));
}

ModelDbStatus FindItemEntry(ModelDbReader* reader, WORD kind, WORD id) {
  // Constraints of kind 7 are addressed by their position in the section.
  if (kind == kNodeConstraint7) return SeekItemEntryByIndex(reader, kind, id);
  ModelDbStatus status = SeekKindSection(reader, kind);
  if (status != kModelDbOk) return status;
  WORD count = 0;
  if (ReadU16(reader, &count) != kModelDbOk) return kModelDbFailure;
  // Entries are searched in order and the first with the id wins. An entry is one selector byte, a
  // two-byte id and a four-byte offset.
  for (WORD i = 0; i < count; ++i) {
    WORD entryId = 0;
    if (Skip(reader, 1) != kModelDbOk || ReadU16(reader, &entryId) != kModelDbOk) return kModelDbFailure;
    // Three bytes of the entry have been read, so stepping back by three leaves the reader at its
    // start, where LocateModelDbItem expects to read the selector.
    if (entryId == id) return StepBackModelDbReader(reader, 3);
    if (Skip(reader, 4) != kModelDbOk) return kModelDbFailure;
  }
  return kModelDbNotFound;
}

// Looks the item up in the main file's directory and leaves the reader that holds it standing at
// the record. The selector tells the caller which reader that is. The main reader moves even when
// the item lies in the linked file.
ModelDbStatus LocateModelDbItem(int byPosition, ModelDbReader* main, ModelDbReader* linked, WORD kind,
                                WORD idOrPosition, WORD* selector) {
  if (main == nullptr || linked == nullptr || selector == nullptr) return kModelDbFailure;
  ModelDbStatus status = byPosition ? SeekItemEntryByIndex(main, kind, idOrPosition)
                                    : FindItemEntry(main, kind, idOrPosition);
  if (status != kModelDbOk) return status;
  BYTE fileSelector = 0;
  WORD id = 0;
  DWORD offset = 0;
  if (ReadU8(main, &fileSelector) != kModelDbOk || ReadU16(main, &id) != kModelDbOk ||
      ReadU32(main, &offset) != kModelDbOk) {
    return kModelDbFailure;
  }
  ModelDbReader* holder = fileSelector == kSelectorMain ? main : linked;
  *selector = fileSelector == kSelectorMain ? kSelectorMain : kSelectorLinked;
  // A database opened without its linked file cannot read the items kept there.
  return SeekTo(holder, offset);
}

// With choice number 0 this finds the item itself. Otherwise it finds the list, takes the id of
// the numbered choice from its record and looks that choice up in turn.
ModelDbStatus LocateItemOrChoice(ModelDbReader* main, ModelDbReader* linked, WORD kind, WORD id, WORD choiceNumber,
                                 WORD* selector) {
  if (choiceNumber == 0) return LocateModelDbItem(0, main, linked, kind, id, selector);
  if (kind != kNodeOptionList && kind != kNodeChoiceList) return kModelDbFailure;
  ModelDbStatus status = LocateModelDbItem(0, main, linked, kind, id, selector);
  if (status != kModelDbOk) return status;
  ModelDbReader* holder = *selector == kSelectorMain ? main : linked;
  WORD nameLength = 0;
  WORD count = 0;
  WORD choiceId = 0;
  // Steps over the fixed start of the list record, its name and nine more bytes to reach the
  // number of choices, which their two-byte ids follow.
  if (Skip(holder, 6) != kModelDbOk || ReadU16(holder, &nameLength) != kModelDbOk ||
      Skip(holder, nameLength + 9u) != kModelDbOk || ReadU16(holder, &count) != kModelDbOk) {
    return kModelDbFailure;
  }
  if (count < choiceNumber) return kModelDbNotFound;
  // Choice numbers start at 1, so choice 3 skips four bytes of ids. The count was checked first,
  // since bytes beyond the list would otherwise be read as an id.
  if (Skip(holder, 2u * (choiceNumber - 1u)) != kModelDbOk || ReadU16(holder, &choiceId) != kModelDbOk) {
    return kModelDbFailure;
  }
  WORD choiceKind = kind == kNodeOptionList ? kNodeOptionChoice : kNodeChoice;
  // The second lookup starts again from the main directory, wherever the list was found. It
  // overwrites the selector, because a list and its choice may lie in different files.
  return LocateModelDbItem(0, main, linked, choiceKind, choiceId, selector);
}

ModelDbStatus ReadModelDbNodeById(int full, ModelDbReader* main, ModelDbReader* linked, WORD kind, WORD id,
                                  WORD choiceNumber, ModelDbNode** node) {
  if (node == nullptr) return kModelDbFailure;
  *node = nullptr;
  WORD selector = 0;
  ModelDbStatus status = LocateItemOrChoice(main, linked, kind, id, choiceNumber, &selector);
  if (status != kModelDbOk) return status;
  WORD recordKind = kind;
  // Must agree with the choice kind picked in LocateItemOrChoice, which has already refused a
  // choice number for kinds other than the two lists.
  if (choiceNumber != 0) recordKind = kind == kNodeOptionList ? kNodeOptionChoice : kNodeChoice;
  ModelDbReader* holder = selector == kSelectorMain ? main : linked;
  // The payload is read from where the lookup left the holder, so nothing may move that reader in
  // between.
  status = ReadNodePayload(full, holder, main, linked, recordKind, node);
  if (status == kModelDbOk && *node != nullptr) (*node)->selector = selector;
  return status;
}

}  // namespace lumo::core
