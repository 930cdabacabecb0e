// DLUTFuncMMX: the plain version's results with the three outputs in one MMX register.
#include <mmintrin.h>

#include <array>
#include <cstdint>
#include <utility>

#include "dlut_pixel.h"

namespace lumo::imaging::detail {
namespace {

// The node's three values in lanes 0..2. Lane 3 holds whatever follows the node (its result
// is never stored); the last node of the grid is read with 6 bytes so as not to pass the end.
inline __m64 LoadNode(const BYTE* grid, unsigned offset) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, grid + offset, offset + 8 <= static_cast<unsigned>(kDlutGridBytes) ? 8 : 6);
  return _mm_cvtsi64_m64(static_cast<long long>(bits));
}

// Each weight 0..16 broadcast to four lanes, so that no shuffle is needed per pixel.
constexpr std::array<std::uint64_t, 17> kWeightLanes = [] {
  std::array<std::uint64_t, 17> lanes{};
  for (std::uint64_t w = 0; w < lanes.size(); ++w) lanes[w] = w * 0x0001000100010001ull;
  return lanes;
}();

inline __m64 Weighted(const BYTE* grid, unsigned offset, unsigned weight, __m64 cap) {
  __m64 node = LoadNode(grid, offset);
  node = _mm_sub_pi16(node, _mm_subs_pu16(node, cap));  // unsigned min with the cap
  // weight <= 16 and node <= 4095: each product and the sum fit 16 unsigned bits.
  return _mm_mullo_pi16(node, _mm_cvtsi64_m64(static_cast<long long>(kWeightLanes[weight])));
}

inline void InterpolatePixel(const BYTE* grid, BYTE* px, const BYTE in[3]) {
  const Tetrahedron t = Locate(in[0], in[1], in[2]);
  const __m64 cap = _mm_set1_pi16(static_cast<short>(kNodeCap));
  __m64 acc = _mm_adds_pu16(Weighted(grid, t.offset[0], t.weight[0], cap), Weighted(grid, t.offset[1], t.weight[1], cap));
  acc = _mm_adds_pu16(acc, Weighted(grid, t.offset[2], t.weight[2], cap));
  acc = _mm_adds_pu16(acc, Weighted(grid, t.offset[3], t.weight[3], cap));
  acc = _mm_srli_pi16(acc, 8);
  const auto lanes = static_cast<std::uint64_t>(_mm_cvtm64_si64(acc));
  px[2] = static_cast<BYTE>(lanes);
  px[1] = static_cast<BYTE>(lanes >> 16);
  px[0] = static_cast<BYTE>(lanes >> 32);
}

}  // namespace
}  // namespace lumo::imaging::detail

LUMO_API DWORD WINAPI DLUTFuncMMX(BYTE* pixels, DWORD count, const WORD* grid, WORD specialCount,
                                  const DlutSpecialColor* specials, const BYTE* curve, WORD type) {
  using namespace lumo::imaging::detail;
  if (pixels == nullptr || grid == nullptr) return 0;
  ConvertPixels(pixels, count, grid, specialCount, specials, curve, type, InterpolatePixel);
  // The MMX registers alias the x87 stack: leave it usable for the caller's floating point.
  _mm_empty();
  return count;
}
