// Icon and cursor images: the directories of icon groups and .ico files, and the device-
// independent bitmaps of each image (colour bits then the AND mask), read with every size
// checked against the data.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "win32/base.h"

namespace lumo::platform::detail {

// One image decoded: 32-bit BGRA colour, top row first, and the AND mask (true: transparent).
struct IconImage {
  int width = 0;
  int height = 0;
  POINT hotspot{0, 0};
  bool hasAlpha = false;  // a 32-bit image whose alpha says how each pixel blends
  std::vector<std::uint32_t> color;
  std::vector<bool> mask;
};

// One entry of a group or file directory.
struct IconDirEntry {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  WORD resourceId = 0;     // groups: the RT_ICON / RT_CURSOR id
  DWORD size = 0;          // files: the image's bytes and where they start
  DWORD offset = 0;
  POINT hotspot{0, 0};     // cursor files
};

// Results carry an error text (with the offset) instead of a value when the data is damaged.
template <typename T>
struct Read {
  T value{};
  std::string error;
  bool ok() const { return error.empty(); }
};

// RT_GROUP_ICON / RT_GROUP_CURSOR data: a header and 14-byte entries.
Read<std::vector<IconDirEntry>> ReadGroupDirectory(std::span<const BYTE> data, bool cursor);
// A .ico or .cur file's directory: a header and 16-byte entries; each image inside the file.
Read<std::vector<IconDirEntry>> ReadFileDirectory(std::span<const BYTE> data, bool cursor);
// The entry closest to the wanted size, the deepest colour among equals.
std::size_t BestEntry(const std::vector<IconDirEntry>& entries, int width, int height);

// One image: a BITMAPINFOHEADER with the doubled height, the colour table, the XOR bits and the
// AND mask (1, 4, 8, 24 or 32 bits, uncompressed). PNG images are refused.
Read<IconImage> DecodeIconImage(std::span<const BYTE> data);
// RT_CURSOR data: the hotspot then the image.
Read<IconImage> DecodeCursorImage(std::span<const BYTE> data);

// The image scaled to width x height by nearest neighbour.
IconImage ScaleIconImage(const IconImage& image, int width, int height);

}  // namespace lumo::platform::detail
