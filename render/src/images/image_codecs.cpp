// The row codecs of image output: PackBits, planar YCbCr and the byte-order helpers.
#include "images/image_codecs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace lumo::render {
namespace {

constexpr DWORD kLongestRun = 127;

// The JFIF (BT.601) coefficients scaled by 256, one table per term: entry i = k x i.
struct YccPlanarTables {
  std::array<LONG, 256> term[9];
};

constexpr YccPlanarTables BuildYccTables() {
  constexpr LONG k[9] = {77, 150, 29, 43, 85, 128, 128, 107, 21};
  YccPlanarTables tables{};
  for (int t = 0; t < 9; ++t) {
    for (LONG i = 0; i < 256; ++i) tables.term[t][static_cast<std::size_t>(i)] = k[t] * i;
  }
  return tables;
}

constexpr YccPlanarTables kYcc = BuildYccTables();

// Cb and Cr go to the printer in steps of 4; the +2 rounds to the nearest step.
BYTE QuantiseChroma(LONG value) { return static_cast<BYTE>(std::min<LONG>(value + 2, 255) & 0xFC); }

}  // namespace

DWORD PackBitsEncode(BYTE* destination, const BYTE* source, DWORD count) {
  DWORD written = 0;
  DWORD i = 0;
  auto put = [&](BYTE value) {
    if (destination != nullptr) destination[written] = value;
    ++written;
  };
  while (i < count) {
    if (i + 1 < count && source[i] == source[i + 1]) {
      DWORD run = 2;
      while (i + run < count && run < kLongestRun && source[i + run] == source[i]) ++run;
      put(static_cast<BYTE>(1 - static_cast<int>(run)));
      put(source[i]);
      i += run;
      continue;
    }
    // A literal stops before two equal bytes, which start a repeat run.
    const DWORD start = i;
    DWORD length = 1;
    ++i;
    while (i < count && length < kLongestRun && !(i + 1 < count && source[i] == source[i + 1])) {
      ++i;
      ++length;
    }
    put(static_cast<BYTE>(length - 1));
    if (destination != nullptr) std::memcpy(destination + written, source + start, length);
    written += length;
  }
  return written;
}

void YccOfPixel(BYTE red, BYTE green, BYTE blue, BYTE* y, BYTE* cb, BYTE* cr) {
  const auto& t = kYcc.term;
  *y = static_cast<BYTE>((t[0][red] + t[1][green] + t[2][blue]) / 256);
  // Signed division truncates toward zero, as the printer's inverse expects.
  *cb = QuantiseChroma((t[5][blue] - t[3][red] - t[4][green]) / 256 + 128);
  *cr = QuantiseChroma((t[6][red] - t[7][green] - t[8][blue]) / 256 + 128);
}

void RgbToPlanarYcc(BYTE* destination, const BYTE* sourceRow, DWORD width) {
  BYTE* yPlane = destination;
  BYTE* cbPlane = destination + width;
  BYTE* crPlane = destination + 2 * static_cast<std::size_t>(width);
  for (DWORD x = 0; x < width; ++x) {
    const BYTE* p = sourceRow + 3 * static_cast<std::size_t>(x);
    YccOfPixel(p[0], p[1], p[2], &yPlane[x], &cbPlane[x], &crPlane[x]);
  }
}

void SwapRedBlue(BYTE* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) std::swap(pixels[3 * i], pixels[3 * i + 2]);
}

void ExtractChannel(const BYTE* source, BYTE* destination, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) destination[i] = source[3 * i];
}

bool IsGrayRgb(const BYTE* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE* p = pixels + 3 * i;
    if (p[0] != p[1] || p[1] != p[2]) return false;
  }
  return true;
}

}  // namespace lumo::render
