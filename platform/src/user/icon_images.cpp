// Reading icon directories and icon images; a damaged one is refused with its place.
#include "user/icon_images.h"

#include <cstring>
#include <limits>

namespace lumo::platform::detail {
namespace {

constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kGroupEntryBytes = 14;
constexpr std::size_t kFileEntryBytes = 16;
constexpr std::size_t kDirHeaderBytes = 6;
constexpr int kMaxIconSide = 256;
constexpr BYTE kPngSignature[] = {0x89, 'P', 'N', 'G'};

WORD Word(std::span<const BYTE> d, std::size_t at) { return static_cast<WORD>(d[at] | (d[at + 1] << 8)); }
DWORD Dword(std::span<const BYTE> d, std::size_t at) {
  return static_cast<DWORD>(d[at]) | (static_cast<DWORD>(d[at + 1]) << 8) | (static_cast<DWORD>(d[at + 2]) << 16) |
         (static_cast<DWORD>(d[at + 3]) << 24);
}

std::string At(std::size_t offset, const std::string& what) {
  return "offset " + std::to_string(offset) + ": " + what;
}

// Rows of DIB bits and masks are padded to 32 bits.
std::size_t Stride(int width, int bits) { return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4; }

Read<std::vector<IconDirEntry>> ReadDirectory(std::span<const BYTE> data, bool cursor, bool file) {
  Read<std::vector<IconDirEntry>> out;
  if (data.size() < kDirHeaderBytes) {
    out.error = At(0, "directory header needs 6 bytes, found " + std::to_string(data.size()));
    return out;
  }
  const WORD type = Word(data, 2);
  if (Word(data, 0) != 0 || type != (cursor ? 2 : 1)) {
    out.error = At(0, "not an " + std::string(cursor ? "cursor" : "icon") + " directory");
    return out;
  }
  const std::size_t count = Word(data, 4);
  const std::size_t entryBytes = file ? kFileEntryBytes : kGroupEntryBytes;
  if (count == 0 || (data.size() - kDirHeaderBytes) / entryBytes < count) {
    out.error = At(4, std::to_string(count) + " entries do not fit in " + std::to_string(data.size()) + " bytes");
    return out;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kDirHeaderBytes + i * entryBytes;
    IconDirEntry entry;
    if (file) {
      entry.width = data[at] == 0 ? 256 : data[at];
      entry.height = data[at + 1] == 0 ? 256 : data[at + 1];
      if (cursor) entry.hotspot = {Word(data, at + 4), Word(data, at + 6)};
      entry.bitCount = cursor ? 0 : Word(data, at + 6);
      entry.size = Dword(data, at + 8);
      entry.offset = Dword(data, at + 12);
      if (entry.offset > data.size() || entry.size > data.size() - entry.offset) {
        out.error = At(at + 8, "image of " + std::to_string(entry.size) + " bytes at " + std::to_string(entry.offset) +
                                   " runs past the file's " + std::to_string(data.size()) + " bytes");
        return out;
      }
    } else if (cursor) {
      entry.width = Word(data, at);
      entry.height = Word(data, at + 2) / 2;  // cursor groups give the doubled height
      entry.bitCount = Word(data, at + 6);
      entry.size = Dword(data, at + 8);
      entry.resourceId = Word(data, at + 12);
    } else {
      entry.width = data[at] == 0 ? 256 : data[at];
      entry.height = data[at + 1] == 0 ? 256 : data[at + 1];
      entry.bitCount = Word(data, at + 6);
      entry.size = Dword(data, at + 8);
      entry.resourceId = Word(data, at + 12);
    }
    out.value.push_back(entry);
  }
  return out;
}

}  // namespace

Read<std::vector<IconDirEntry>> ReadGroupDirectory(std::span<const BYTE> data, bool cursor) {
  return ReadDirectory(data, cursor, false);
}

Read<std::vector<IconDirEntry>> ReadFileDirectory(std::span<const BYTE> data, bool cursor) {
  return ReadDirectory(data, cursor, true);
}

std::size_t BestEntry(const std::vector<IconDirEntry>& entries, int width, int height) {
  std::size_t best = 0;
  long bestDistance = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const long distance = std::labs(static_cast<long>(entries[i].width) - width) +
                          std::labs(static_cast<long>(entries[i].height) - height);
    if (distance < bestDistance || (distance == bestDistance && entries[i].bitCount > entries[best].bitCount)) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

Read<IconImage> DecodeIconImage(std::span<const BYTE> data) {
  Read<IconImage> out;
  if (data.size() >= sizeof kPngSignature && std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) == 0) {
    out.error = At(0, "PNG-compressed images are not supported");
    return out;
  }
  if (data.size() < kInfoHeaderBytes) {
    out.error = At(0, "image header needs 40 bytes, found " + std::to_string(data.size()));
    return out;
  }
  const DWORD headerSize = Dword(data, 0);
  const auto width = static_cast<std::int32_t>(Dword(data, 4));
  const auto doubled = static_cast<std::int32_t>(Dword(data, 8));
  const WORD planes = Word(data, 12);
  const WORD bits = Word(data, 14);
  const DWORD compression = Dword(data, 16);
  const DWORD used = Dword(data, 32);
  if (headerSize < kInfoHeaderBytes || headerSize > data.size()) {
    out.error = At(0, "header size " + std::to_string(headerSize) + " is outside 40.." + std::to_string(data.size()));
    return out;
  }
  if (width <= 0 || width > kMaxIconSide || doubled <= 0 || doubled % 2 != 0 || doubled / 2 > kMaxIconSide) {
    out.error = At(4, "size " + std::to_string(width) + " x " + std::to_string(doubled) + "/2 is not an icon's");
    return out;
  }
  if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) || compression != 0) {
    out.error = At(12, "format of " + std::to_string(bits) + " bits, compression " + std::to_string(compression) +
                           " is not supported");
    return out;
  }
  const int height = doubled / 2;
  const std::size_t paletteEntries = bits <= 8 ? (used != 0 ? used : (1u << bits)) : 0;
  if (paletteEntries > (1u << (bits <= 8 ? bits : 0))) {
    out.error = At(32, std::to_string(used) + " colours for " + std::to_string(bits) + " bits");
    return out;
  }
  const std::size_t palette = headerSize;
  const std::size_t xorBits = palette + paletteEntries * 4;
  const std::size_t xorStride = Stride(width, bits);
  const std::size_t andBits = xorBits + xorStride * height;
  const std::size_t andStride = Stride(width, 1);
  const std::size_t end = andBits + andStride * height;
  // A 32-bit image may leave the mask out: its alpha says what is transparent.
  const bool maskPresent = end <= data.size();
  if (!maskPresent && (bits != 32 || andBits > data.size())) {
    out.error = At(0, "image needs " + std::to_string(bits == 32 ? andBits : end) + " bytes, found " +
                          std::to_string(data.size()));
    return out;
  }

  IconImage& image = out.value;
  image.width = width;
  image.height = height;
  image.color.resize(static_cast<std::size_t>(width) * height);
  image.mask.assign(static_cast<std::size_t>(width) * height, false);
  for (int y = 0; y < height; ++y) {
    const std::size_t row = xorBits + xorStride * static_cast<std::size_t>(height - 1 - y);  // bottom-up
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = 0;
      if (bits <= 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        const unsigned index = (data[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index past the colour table reads as black, as the system draws it.
        if (index < paletteEntries) pixel = Dword(data, palette + index * 4) & 0x00FFFFFF;
      } else if (bits == 24) {
        const std::size_t at = row + static_cast<std::size_t>(x) * 3;
        pixel = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16);
      } else {
        pixel = Dword(data, row + static_cast<std::size_t>(x) * 4);
        if ((pixel >> 24) != 0) image.hasAlpha = true;
      }
      image.color[static_cast<std::size_t>(y) * width + x] = pixel;
      if (maskPresent) {
        const std::size_t maskRow = andBits + andStride * static_cast<std::size_t>(height - 1 - y);
        image.mask[static_cast<std::size_t>(y) * width + x] = (data[maskRow + x / 8] >> (7 - x % 8)) & 1;
      }
    }
  }
  if (!image.hasAlpha) {
    for (auto& pixel : image.color) pixel &= 0x00FFFFFF;
  }
  if (!maskPresent) {
    for (std::size_t i = 0; i < image.color.size(); ++i) image.mask[i] = (image.color[i] >> 24) == 0;
  }
  return out;
}

Read<IconImage> DecodeCursorImage(std::span<const BYTE> data) {
  if (data.size() < 4) {
    Read<IconImage> out;
    out.error = At(0, "cursor hotspot needs 4 bytes, found " + std::to_string(data.size()));
    return out;
  }
  Read<IconImage> out = DecodeIconImage(data.subspan(4));
  if (out.ok()) out.value.hotspot = {Word(data, 0), Word(data, 2)};
  return out;
}

IconImage ScaleIconImage(const IconImage& image, int width, int height) {
  if (width == image.width && height == image.height) return image;
  IconImage scaled;
  scaled.width = width;
  scaled.height = height;
  scaled.hasAlpha = image.hasAlpha;
  scaled.hotspot = {image.hotspot.x * width / image.width, image.hotspot.y * height / image.height};
  scaled.color.resize(static_cast<std::size_t>(width) * height);
  scaled.mask.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const int sy = y * image.height / height;
    for (int x = 0; x < width; ++x) {
      const int sx = x * image.width / width;
      const std::size_t from = static_cast<std::size_t>(sy) * image.width + sx;
      scaled.color[static_cast<std::size_t>(y) * width + x] = image.color[from];
      scaled.mask[static_cast<std::size_t>(y) * width + x] = image.mask[from];
    }
  }
  return scaled;
}

}  // namespace lumo::platform::detail
