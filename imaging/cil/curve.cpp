// Curves through a few nodes: the Newton form of the interpolating polynomial, in floats.
#include <algorithm>
#include <array>

#include "param_block.h"

namespace lumo::imaging::detail {

CilLut CurveLut(const float* xs, const float* ys, int count, bool roundHalf) {
  std::array<float, 4> coef{};
  count = std::clamp(count, 1, static_cast<int>(coef.size()));
  for (int i = 0; i < count; ++i) coef[i] = ys[i];
  // Divided differences in place: coef[j] becomes f[x0..xj].
  for (int level = 1; level < count; ++level) {
    for (int i = count - 1; i >= level; --i) coef[i] = (coef[i] - coef[i - 1]) / (xs[i] - xs[i - level]);
  }
  CilLut lut{};
  for (int x = 0; x < 256; ++x) {
    const float fx = static_cast<float>(x);
    float y = coef[count - 1];
    for (int j = count - 2; j >= 0; --j) y = y * (fx - xs[j]) + coef[j];
    y = std::clamp(y, 0.0f, 255.0f);
    if (roundHalf) y += 0.5f;
    lut[x] = static_cast<BYTE>(static_cast<int>(y));
  }
  return lut;
}

}  // namespace lumo::imaging::detail
