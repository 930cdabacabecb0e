// The per-pixel colour matching: three index-table reads, then a matrix (with the interpolated top
// cell) or a tetrahedral interpolation in the 17-point grid, encoded with the sRGB curve.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "colour/color_lut.h"
#include "colour/tetrahedral.h"

namespace lumo::render {
namespace {

constexpr int kFractionBits = 12;
constexpr WORD kFractionMask = 0xFFF;
constexpr WORD kTopCellStart = 0xF000;
constexpr std::int64_t kMaxLinear = 4095;

std::array<BYTE, 4096> MakeSrgbEncodeTable() {
  std::array<BYTE, 4096> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const double v = static_cast<double>(i) / 4095.0;
    const double encoded = v < 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    table[i] = static_cast<BYTE>(std::lround(std::clamp(encoded, 0.0, 1.0) * 255.0));
  }
  return table;
}

BYTE Encode(std::int64_t linear) { return SrgbEncodeTable()[static_cast<std::size_t>(std::clamp<std::int64_t>(linear, 0, kMaxLinear))]; }

void Store(BYTE* pixel, const std::int64_t (&rgb)[3]) {
  pixel[2] = Encode(rgb[0]);
  pixel[1] = Encode(rgb[1]);
  pixel[0] = Encode(rgb[2]);
}

void GridPixel(const ColorLutTransform& t, const WORD (&entry)[3], std::int64_t (&rgb)[3]) {
  const int cell[3] = {entry[0] >> kFractionBits, entry[1] >> kFractionBits, entry[2] >> kFractionBits};
  const colour::Tetrahedron tetra =
      colour::SplitCell(entry[0] & kFractionMask, entry[1] & kFractionMask, entry[2] & kFractionMask);
  for (int c = 0; c < 3; ++c) rgb[c] = 0;
  for (int v = 0; v < 4; ++v) {
    const int corner = tetra.corner[v];
    const std::size_t node = (static_cast<std::size_t>(cell[0] + (corner & 1)) * kGridPoints +
                              static_cast<std::size_t>(cell[1] + ((corner >> 1) & 1))) *
                                 kGridPoints +
                             static_cast<std::size_t>(cell[2] + ((corner >> 2) & 1));
    for (int c = 0; c < 3; ++c) rgb[c] += static_cast<std::int64_t>(tetra.weight[v]) * t.grid[node * 3 + c];
  }
  for (int c = 0; c < 3; ++c) rgb[c] >>= 16;
}

void MatrixPixel(const ColorLutTransform& t, const WORD (&entry)[3], std::int64_t (&rgb)[3]) {
  if (t.topCellFlag != 0 && entry[0] >= kTopCellStart && entry[1] >= kTopCellStart && entry[2] >= kTopCellStart) {
    const colour::Tetrahedron tetra =
        colour::SplitCell(entry[0] & kFractionMask, entry[1] & kFractionMask, entry[2] & kFractionMask);
    for (int c = 0; c < 3; ++c) {
      std::int64_t sum = 0;
      for (int v = 0; v < 4; ++v) sum += static_cast<std::int64_t>(tetra.weight[v]) * t.topCell[tetra.corner[v]][c];
      rgb[c] = sum >> 16;
    }
    return;
  }
  for (int row = 0; row < 3; ++row) {
    std::int64_t sum = 0;
    for (int j = 0; j < 3; ++j) sum += static_cast<std::int64_t>(entry[j]) * (t.matrix[row * 3 + j] >> 2);
    rgb[row] = sum >> 18;
  }
}

}  // namespace

const std::array<BYTE, 4096>& SrgbEncodeTable() {
  static const std::array<BYTE, 4096> table = MakeSrgbEncodeTable();
  return table;
}

void ApplyLut17(const ColorLutTransform* transform, const BYTE* source, BYTE* destination, DWORD pixelCount) {
  if (source == nullptr || destination == nullptr) return;
  const bool grid = transform != nullptr && transform->mode == kLutGrid && transform->grid != nullptr;
  if (transform == nullptr || !(transform->mode == kLutMatrix || grid)) {
    std::memmove(destination, source, static_cast<std::size_t>(pixelCount) * 3);
    return;
  }
  const ColorLutTransform& t = *transform;
  for (DWORD i = 0; i < pixelCount; ++i) {
    const BYTE* p = source + 3 * static_cast<std::size_t>(i);
    const WORD entry[3] = {t.index[0][p[2]], t.index[1][p[1]], t.index[2][p[0]]};
    std::int64_t rgb[3];
    if (grid) {
      GridPixel(t, entry, rgb);
    } else {
      MatrixPixel(t, entry, rgb);
    }
    Store(destination + 3 * static_cast<std::size_t>(i), rgb);
  }
}

}  // namespace lumo::render
