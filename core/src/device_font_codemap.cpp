// Code conversion of a device font's data block: direct range, pair table, range list
// and segment list.
#include <cstring>

#include "lumo/core/font_support.h"

namespace lumo::core {
namespace {

// Every read of the block passes here. The sum is taken in 64 bits so that an offset
// near 2^32 cannot wrap past the size test.
DWORD ReadField(DeviceFontCodeMap* map, ULONGLONG offset, DWORD width) {
  ULONGLONG start = static_cast<ULONGLONG>(map->cursor) + offset;
  // With a size of 100, four bytes at 98 would end at 102 and fail. A failure yields 0 and clears
  // ok, which no later read sets again, so callers may do several reads and test ok once.
  if (start + width > map->size) {
    map->ok = FALSE;
    return 0;
  }
  DWORD value = 0;
  // Copying bytes allows odd offsets such as 25. The low byte comes first: 34 12 in the block
  // gives 0x1234, with the upper bytes left zero.
  std::memcpy(&value, map->block + start, width);
  return value;
}

DWORD Read8(DeviceFontCodeMap* map, ULONGLONG offset) { return ReadField(map, offset, 1); }
DWORD Read16(DeviceFontCodeMap* map, ULONGLONG offset) { return ReadField(map, offset, 2); }
DWORD Read32(DeviceFontCodeMap* map, ULONGLONG offset) { return ReadField(map, offset, 4); }

// A NUL-terminated byte string inside the block, or null when it runs off the end.
const char* TextAt(DeviceFontCodeMap* map, DWORD offset, DWORD* next) {
  // The offset counts from the block's start, not from the cursor. It must be tested first, since
  // size - offset is unsigned and would wrap in the search below.
  if (offset >= map->size) {
    map->ok = FALSE;
    return nullptr;
  }
  const void* end = std::memchr(map->block + offset, 0, map->size - offset);
  if (end == nullptr) {
    map->ok = FALSE;
    return nullptr;
  }
  *next = static_cast<DWORD>(static_cast<const BYTE*>(end) - map->block) + 1;
  return reinterpret_cast<const char*>(map->block + offset);
}

// 0xFFFF stands for unreadable text or a character that is no hex digit. An empty string gives 0.
WORD HexValue(DeviceFontCodeMap* map, DWORD offset) {
  DWORD next = 0;
  const char* text = TextAt(map, offset, &next);
  if (text == nullptr) return 0xFFFF;
  DWORD value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9') {
      digit = *p - '0';
    } else if (*p >= 'A' && *p <= 'F') {
      digit = *p - 'A' + 10;
    } else if (*p >= 'a' && *p <= 'f') {
      digit = *p - 'a' + 10;
    } else {
      return 0xFFFF;
    }
    // Only the last four digits survive: "12345" gives 0x2345.
    value = ((value << 4) | static_cast<DWORD>(digit)) & 0xFFFF;
  }
  return static_cast<WORD>(value);
}

// Binary search over 4-byte entries, code then device code, so the entries must ascend by code.
// With five entries the first probe is index 2, eight bytes into the list. An empty list starts
// with high at -1 and finds nothing.
int LookupPairs(DeviceFontCodeMap* map, DWORD code) {
  long low = 0;
  long high = static_cast<long>(map->pairCount) - 1;
  while (low <= high) {
    long middle = (low + high) / 2;
    ULONGLONG entry = static_cast<ULONGLONG>(map->pairEntries) + static_cast<ULONGLONG>(middle) * 4;
    DWORD key = Read16(map, entry);
    // A failed read returns 0, which would otherwise be compared as a real key.
    if (!map->ok) return -1;
    if (key == code) {
      DWORD device = Read16(map, entry + 2);
      return map->ok ? static_cast<int>(device) : -1;
    }
    if (key < code) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return -1;
}

// Takes the first range that holds the code, so overlapping ranges depend on their order. Each
// 8-byte entry names a table of 16-bit device codes by its offset in the block: for a range
// starting at 0x100, code 0x105 is read at table + 10.
int LookupRanges(DeviceFontCodeMap* map, DWORD code) {
  for (DWORD i = 0; i < map->rangeCount; ++i) {
    ULONGLONG entry = static_cast<ULONGLONG>(map->rangeEntries) + i * 8ull;
    DWORD first = Read16(map, entry);
    DWORD last = Read16(map, entry + 2);
    DWORD table = Read32(map, entry + 4);
    if (!map->ok) return -1;
    if (first <= code && code <= last) {
      DWORD device = Read16(map, static_cast<ULONGLONG>(table) + (code - first) * 2ull);
      return map->ok ? static_cast<int>(device) : -1;
    }
  }
  return -1;
}

// Unlike a range, a segment gives one device code to all codes from first to last.
int LookupSegments(DeviceFontCodeMap* map, DWORD code) {
  for (DWORD i = 0; i < map->segmentCount; ++i) {
    ULONGLONG entry = static_cast<ULONGLONG>(map->segmentEntries) + i * 6ull;
    DWORD first = Read16(map, entry);
    DWORD last = Read16(map, entry + 2);
    DWORD device = Read16(map, entry + 4);
    if (!map->ok) return -1;
    if (first <= code && code <= last) return static_cast<int>(device);
  }
  return -1;
}

}  // namespace

// Returns -1 only for a null argument. A block too short for a field still gives 0, with that
// field read as zero and ok left FALSE. The map keeps pointers into the block, so the block must
// outlive it.
int InitDeviceFontCodeMap(const BYTE* block, DeviceFontCodeMap* map, DWORD blockSize) {
  if (block == nullptr || map == nullptr) return -1;
  *map = DeviceFontCodeMap{};
  map->block = block;
  map->size = blockSize;
  map->ok = TRUE;
  map->directUsesTable = static_cast<BYTE>(Read8(map, 24) & 1);
  map->fixedCode = static_cast<WORD>(Read16(map, 25));
  map->firstCode = static_cast<BYTE>(Read8(map, 29));
  map->lastCode = static_cast<BYTE>(Read8(map, 30));
  DWORD stringOffset = Read16(map, 39);
  if (stringOffset != 0) {
    DWORD next = 0;
    map->text1 = TextAt(map, stringOffset, &next);
    // The second text starts right after the first one's terminator. If that is the block's end,
    // text2 is null.
    if (map->text1 != nullptr) map->text2 = TextAt(map, next, &next);
  }
  DWORD hexOffset = Read16(map, 73);
  map->hexValue = hexOffset != 0 ? HexValue(map, hexOffset) : 0xFFFF;
  map->defaultCode = static_cast<WORD>(Read16(map, 53));
  // A field that could not be read is zero too, and so also takes 81.
  if (map->defaultCode == 0) map->defaultCode = 81;
  // Must follow the replacement above: with 100 at offset 35 and no default code stored, the
  // result is 100 - 81 = 19. It can be negative.
  map->value35 = static_cast<LONG>(Read16(map, 35)) - map->defaultCode;
  map->directTable = static_cast<WORD>(Read16(map, 57));
  map->directory = static_cast<WORD>(Read16(map, 77));
  if (map->directory != 0) {
    map->directoryWord = Read32(map, map->directory);
    DWORD segments = Read32(map, map->directory + 6u);
    DWORD ranges = Read32(map, map->directory + 10u);
    DWORD pairs = Read32(map, map->directory + 14u);
    // Each list header is bounded on its own: one outside the block reads as an empty list and
    // leaves the others usable.
    if (segments != 0) {
      map->segmentCount = static_cast<WORD>(Read16(map, segments));
      map->segmentEntries = map->segmentCount != 0 ? segments + 2 : 0;
    }
    if (ranges != 0) {
      map->rangeWord = Read32(map, ranges);
      map->rangeCount = static_cast<WORD>(Read16(map, ranges + 4ull));
      // The range list header is six bytes, a 32-bit word and the count, where the other two lists
      // have only the 2-byte count.
      map->rangeEntries = map->rangeCount != 0 ? ranges + 6 : 0;
    }
    if (pairs != 0) {
      map->pairCount = static_cast<WORD>(Read16(map, pairs));
      map->pairEntries = map->pairCount != 0 ? pairs + 2 : 0;
    }
  }
  return 0;
}

// Returns the device code, or -1 when nothing matches or a read leaves the block. 0 is a valid
// result, which is why the steps below test for negative values.
int MapDeviceFontCode(DeviceFontCodeMap* map, DWORD code) {
  if (map == nullptr || map->block == nullptr) return -1;
  map->cursor = 0;
  // Clears the mark of an earlier failure, which would otherwise make later lookups fail as well.
  map->ok = TRUE;
  // The direct range is final: a code inside it never reaches the lists, even when its table is
  // absent.
  if (map->firstCode <= code && code <= map->lastCode) {
    if (!map->directUsesTable) return map->fixedCode;
    if (map->directTable == 0) return -1;
    // With firstCode 32, code 65 is read at directTable + 66.
    DWORD device = Read16(map, map->directTable + (code - map->firstCode) * 2ull);
    return map->ok ? static_cast<int>(device) : -1;
  }
  if (map->directory == 0) return -1;
  // Pairs go before ranges and ranges before segments, so an exact pair overrides a range holding
  // the same code. ok is not reset in between: a read outside the block in one list makes the
  // later ones give -1 too.
  int device = LookupPairs(map, code);
  if (device < 0) device = LookupRanges(map, code);
  if (device < 0) device = LookupSegments(map, code);
  return device;
}

}  // namespace lumo::core
