// The font list file of installed TrueType faces, and the code map of a device font's
// data block.
#pragma once

#include "win32/base.h"

namespace lumo::core {

// The n bytes of names of the font list file in a new TrackedAlloc block (two zero
// bytes follow them); null when `enabled` is 0, the file is missing or cannot be
// mapped, or its size is not exactly n + 4.
BYTE* ReadFontListFile(int enabled);
// \\?\<system directory>\Tkvrnfnt.tmp in a new TrackedAlloc block; null on failure.
WCHAR* FontListFilePath();

// Code conversion context over one device font data block. Offsets are from the block
// start; `cursor` is the base of the table being read.
struct DeviceFontCodeMap {
  const BYTE* block;
  DWORD cursor;
  DWORD size;
  BOOL ok;  // cleared by any read outside the block
  BYTE directUsesTable;
  WORD fixedCode;
  BYTE firstCode;
  BYTE lastCode;
  LONG value35;  // the 16-bit value at 35 minus the default code
  const char* text1;
  const char* text2;
  WORD defaultCode;
  WORD directTable;
  WORD hexValue;
  WORD directory;
  DWORD directoryWord;
  DWORD segmentEntries;
  WORD segmentCount;
  DWORD rangeWord;
  DWORD rangeEntries;
  WORD rangeCount;
  DWORD pairEntries;
  WORD pairCount;
};

// Fills `map` over `block` of `blockSize` bytes; -1 for a null block or map, else 0.
int InitDeviceFontCodeMap(const BYTE* block, DeviceFontCodeMap* map, DWORD blockSize);
// The device code of character `code`; -1 when unmapped or the block is damaged there.
int MapDeviceFontCode(DeviceFontCodeMap* map, DWORD code);

}  // namespace lumo::core
