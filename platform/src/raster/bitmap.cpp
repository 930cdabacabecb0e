// Bitmaps in the DIB formats: storage, pixel access by depth, and colours through the palette
// or the colour masks.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "raster/raster.h"

namespace lumo::platform::raster {

namespace {

// A bitmap larger than this is refused: the raster draws pages, not arbitrary allocations.
constexpr std::size_t kMaxBitmapBytes = std::size_t{1} << 31;

bool ValidDepth(int bpp) {
  return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

struct Masks {
  std::uint32_t red, green, blue;
};

Masks EffectiveMasks(const Bitmap& b) {
  if (b.redMask != 0 || b.greenMask != 0 || b.blueMask != 0) return {b.redMask, b.greenMask, b.blueMask};
  if (b.bpp == 16) return {0x7C00, 0x03E0, 0x001F};
  return {0x00FF0000, 0x0000FF00, 0x000000FF};
}

// A masked component widened to 8 bits by repeating its top bits, so that full scale stays
// full scale (31 -> 255) and a narrowing back by truncation gives the same value.
std::uint32_t Expand(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  std::uint32_t v = (pixel & mask) >> shift;
  if (bits >= 8) return v >> (bits - 8);
  std::uint32_t out = 0;
  int filled = 0;
  while (filled < 8) {
    out = (out << bits) | v;
    filled += bits;
  }
  return out >> (filled - 8);
}

std::uint32_t Narrow(std::uint32_t component, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const std::uint32_t v = bits >= 8 ? component << (bits - 8) : component >> (8 - bits);
  return (v << shift) & mask;
}

int Distance(Rgb a, Rgb b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

// A copy of an owning bitmap must point into its own bits, not the original's.
void Rebase(Bitmap& copy, const Bitmap& original) {
  if (original.storage.empty() || original.scan0 == nullptr) return;
  const std::uint8_t* begin = original.storage.data();
  const std::uint8_t* end = begin + original.storage.size();
  if (original.scan0 >= begin && original.scan0 < end) copy.scan0 = copy.storage.data() + (original.scan0 - begin);
}

}  // namespace

Bitmap::Bitmap(const Bitmap& other)
    : width(other.width), height(other.height), bpp(other.bpp), stride(other.stride),
      scan0(other.scan0), palette(other.palette), redMask(other.redMask),
      greenMask(other.greenMask), blueMask(other.blueMask), storage(other.storage) {
  Rebase(*this, other);
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
  if (this == &other) return *this;
  width = other.width;
  height = other.height;
  bpp = other.bpp;
  stride = other.stride;
  scan0 = other.scan0;
  palette = other.palette;
  redMask = other.redMask;
  greenMask = other.greenMask;
  blueMask = other.blueMask;
  storage = other.storage;
  Rebase(*this, other);
  return *this;
}

std::size_t Bitmap::DibStride(int width, int bpp) {
  if (width <= 0 || !ValidDepth(bpp)) return 0;
  const std::uint64_t bits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bpp);
  const std::uint64_t bytes = (bits + 31) / 32 * 4;
  if (bytes > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::size_t>(bytes);
}

Bitmap Bitmap::Create(int width, int height, int bpp) {
  Bitmap b;
  const std::size_t stride = DibStride(width, bpp);
  if (stride == 0 || height <= 0) return b;
  if (stride > kMaxBitmapBytes / static_cast<std::size_t>(height)) return b;
  b.storage.assign(stride * static_cast<std::size_t>(height), 0);
  b.width = width;
  b.height = height;
  b.bpp = bpp;
  b.stride = static_cast<std::ptrdiff_t>(stride);
  b.scan0 = b.storage.data();
  if (bpp == 1) {
    b.palette = {0x000000, 0xFFFFFF};
  } else if (bpp <= 8) {
    b.palette.assign(std::size_t{1} << bpp, 0);
  }
  return b;
}

Bitmap Bitmap::View(int width, int height, int bpp, std::uint8_t* scan0, std::ptrdiff_t stride) {
  Bitmap b;
  b.width = width;
  b.height = height;
  b.bpp = bpp;
  b.scan0 = scan0;
  b.stride = stride;
  return b;
}

std::uint32_t Bitmap::Pixel(int x, int y) const {
  if (Empty() || x < 0 || y < 0 || x >= width || y >= height) return 0;
  const std::uint8_t* row = scan0 + static_cast<std::ptrdiff_t>(y) * stride;
  switch (bpp) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
      return (x & 1) ? row[x >> 1] & 0x0Fu : row[x >> 1] >> 4;
    case 8:
      return row[x];
    case 16:
      return static_cast<std::uint32_t>(row[2 * x]) | (static_cast<std::uint32_t>(row[2 * x + 1]) << 8);
    case 24: {
      const std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
      return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    }
    case 32: {
      std::uint32_t v;
      std::memcpy(&v, row + 4 * static_cast<std::ptrdiff_t>(x), 4);
      return v;
    }
    default:
      return 0;
  }
}

void Bitmap::SetPixel(int x, int y, std::uint32_t value) {
  if (Empty() || x < 0 || y < 0 || x >= width || y >= height) return;
  std::uint8_t* row = scan0 + static_cast<std::ptrdiff_t>(y) * stride;
  switch (bpp) {
    case 1: {
      const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
      row[x >> 3] = static_cast<std::uint8_t>((value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      break;
    }
    case 4: {
      std::uint8_t& b = row[x >> 1];
      b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (value & 0x0F))
                  : static_cast<std::uint8_t>((b & 0x0F) | ((value & 0x0F) << 4));
      break;
    }
    case 8:
      row[x] = static_cast<std::uint8_t>(value);
      break;
    case 16:
      row[2 * x] = static_cast<std::uint8_t>(value);
      row[2 * x + 1] = static_cast<std::uint8_t>(value >> 8);
      break;
    case 24: {
      std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
      p[0] = static_cast<std::uint8_t>(value);
      p[1] = static_cast<std::uint8_t>(value >> 8);
      p[2] = static_cast<std::uint8_t>(value >> 16);
      break;
    }
    case 32:
      std::memcpy(row + 4 * static_cast<std::ptrdiff_t>(x), &value, 4);
      break;
    default:
      break;
  }
}

Rgb Bitmap::ToRgb(std::uint32_t pixel) const {
  switch (bpp) {
    case 1:
    case 4:
    case 8:
      // An index past the stored palette reads as black rather than past the table.
      return pixel < palette.size() ? palette[pixel] & 0x00FFFFFF : 0;
    case 24:
      return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
    case 16:
    case 32: {
      const Masks m = EffectiveMasks(*this);
      return Expand(pixel, m.red) | (Expand(pixel, m.green) << 8) | (Expand(pixel, m.blue) << 16);
    }
    default:
      return 0;
  }
}

std::uint32_t Bitmap::FromRgb(Rgb color) const {
  const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  switch (bpp) {
    case 1:
    case 4:
    case 8: {
      std::uint32_t best = 0;
      int bestDistance = std::numeric_limits<int>::max();
      const std::size_t count = std::min(palette.size(), std::size_t{1} << bpp);
      for (std::size_t i = 0; i < count; ++i) {
        const int d = Distance(palette[i] & 0x00FFFFFF, color & 0x00FFFFFF);
        if (d < bestDistance) {
          bestDistance = d;
          best = static_cast<std::uint32_t>(i);
          if (d == 0) break;
        }
      }
      return best;
    }
    case 24:
      return b | (g << 8) | (r << 16);
    case 16:
    case 32: {
      const Masks m = EffectiveMasks(*this);
      return Narrow(r, m.red) | Narrow(g, m.green) | Narrow(b, m.blue);
    }
    default:
      return 0;
  }
}

}  // namespace lumo::platform::raster
