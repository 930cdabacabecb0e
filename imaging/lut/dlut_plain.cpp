// DLUTFunc: tetrahedral interpolation through the 17x17x17 grid in plain integers.
#include <utility>

#include "dlut_pixel.h"

namespace lumo::imaging::detail {
namespace {

void InterpolatePixel(const BYTE* grid, BYTE* px, const BYTE in[3]) {
  const Tetrahedron t = Locate(in[0], in[1], in[2]);
  unsigned out[3];
  for (unsigned v = 0; v < 3; ++v) {
    unsigned sum = 0;
    for (unsigned n = 0; n < 4; ++n) sum += t.weight[n] * NodeValue(grid, t.offset[n], v);
    out[v] = sum >> 8;  // at most 16 x 4095 >> 8 = 255
  }
  // Node value 0 is output byte 2, value 2 output byte 0.
  px[2] = static_cast<BYTE>(out[0]);
  px[1] = static_cast<BYTE>(out[1]);
  px[0] = static_cast<BYTE>(out[2]);
}

}  // namespace
}  // namespace lumo::imaging::detail

LUMO_API DWORD WINAPI DLUTFunc(BYTE* pixels, DWORD count, const WORD* grid, WORD specialCount,
                               const DlutSpecialColor* specials, const BYTE* curve, WORD type) {
  using namespace lumo::imaging::detail;
  if (pixels == nullptr || grid == nullptr) return 0;
  ConvertPixels(pixels, count, grid, specialCount, specials, curve, type, InterpolatePixel);
  return count;
}
