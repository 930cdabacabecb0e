// The steps every pixel takes before interpolation, shared by the plain and MMX versions.
#pragma once

#include <cstring>
#include <utility>

#include "lumolut.h"

namespace lumo::imaging::detail {

// Byte strides of the grid per axis: byte 2, byte 1, byte 0 of a pixel.
inline constexpr unsigned kStride2 = 17 * 17 * 6;
inline constexpr unsigned kStride1 = 17 * 6;
inline constexpr unsigned kStride0 = 6;
static_assert(kStride2 == 1734 && kStride1 == 102 && kStride0 == 6);

// Node values above this are taken as it, so that no sum can wrap or saturate
// and both versions agree for every grid: the output then saturates at 255.
inline constexpr unsigned kNodeCap = 4095;

// The special-colour bit of a type; other types match no entry.
constexpr BYTE SpecialMask(WORD type) { return type <= 2 ? static_cast<BYTE>(1u << type) : 0; }

// The four nodes and weights of the tetrahedron holding a pixel.
struct Tetrahedron {
  unsigned offset[4];  // byte offsets into the grid
  unsigned weight[4];  // sum to 16
};

inline Tetrahedron Locate(unsigned b0, unsigned b1, unsigned b2) {
  struct Axis {
    unsigned fraction;
    unsigned stride;
  };
  Axis large{b2 & 15, kStride2};
  Axis middle{b1 & 15, kStride1};
  Axis small{b0 & 15, kStride0};
  // Equal fractions give the node between them a weight of 0, so ties need no rule.
  if (middle.fraction > large.fraction) std::swap(middle, large);
  if (small.fraction > middle.fraction) std::swap(small, middle);
  if (middle.fraction > large.fraction) std::swap(middle, large);
  Tetrahedron t;
  t.offset[0] = (b2 >> 4) * kStride2 + (b1 >> 4) * kStride1 + (b0 >> 4) * kStride0;
  t.offset[1] = t.offset[0] + large.stride;
  t.offset[2] = t.offset[1] + middle.stride;
  t.offset[3] = t.offset[2] + small.stride;
  t.weight[0] = 16 - large.fraction;
  t.weight[1] = large.fraction - middle.fraction;
  t.weight[2] = middle.fraction - small.fraction;
  t.weight[3] = small.fraction;
  return t;
}

// Steps 1-4 of a pixel: white, black, special colours and the input curve.
// Returns false when the pixel is finished (kept or replaced); otherwise leaves
// the bytes to interpolate in `in`.
inline bool PrepareForGrid(BYTE* px, WORD specialCount, const DlutSpecialColor* specials, const BYTE* curve,
                           WORD type, BYTE mask, BYTE in[3]) {
  const BYTE b0 = px[0], b1 = px[1], b2 = px[2];
  if (b0 == 255 && b1 == 255 && b2 == 255) return false;
  if (b0 == 0 && b1 == 0 && b2 == 0 && type != 2) return false;
  if (specials != nullptr && mask != 0) {
    // The last matching entry wins, so search from the end.
    for (unsigned i = specialCount; i-- > 0;) {
      const DlutSpecialColor& s = specials[i];
      if (s.source[0] == b0 && s.source[1] == b1 && s.source[2] == b2 && (s.flags & mask) != 0) {
        px[0] = s.replacement[0];
        px[1] = s.replacement[1];
        px[2] = s.replacement[2];
        return false;
      }
    }
  }
  if (curve != nullptr) {
    in[0] = curve[b0];
    in[1] = curve[b1];
    in[2] = curve[b2];
  } else {
    in[0] = b0;
    in[1] = b1;
    in[2] = b2;
  }
  return true;
}

inline unsigned NodeValue(const BYTE* grid, unsigned offset, unsigned value) {
  WORD v;
  std::memcpy(&v, grid + offset + value * 2, sizeof v);
  return v < kNodeCap ? v : kNodeCap;
}

// Runs one pixel loop over 3-byte pixels: special colours, the curve and the type rules
// first, then the grid interpolation that each instruction set supplies.
template <typename Interpolate>
void ConvertPixels(BYTE* pixels, DWORD count, const WORD* grid, WORD specialCount,
                   const DlutSpecialColor* specials, const BYTE* curve, WORD type, Interpolate interpolate) {
  const BYTE* gridBytes = reinterpret_cast<const BYTE*>(grid);
  const BYTE mask = SpecialMask(type);
  for (DWORD i = 0; i < count; ++i) {
    BYTE* px = pixels + static_cast<size_t>(i) * 3;
    BYTE in[3];
    if (PrepareForGrid(px, specialCount, specials, curve, type, mask, in)) interpolate(gridBytes, px, in);
  }
}

}  // namespace lumo::imaging::detail
