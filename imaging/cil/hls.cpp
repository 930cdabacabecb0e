// 8-bit RGB <-> HLS of the engine: hue 0..255 with red near 0, integer arithmetic.
#include <algorithm>

#include "param_block.h"

namespace lumo::imaging::detail {
namespace {

int Clamp255(int v) { return std::clamp(v, 0, 255); }

int HueValue(int h, int m1, int m2) {
  if (h < 0) h += 255;
  if (h > 255) h -= 255;
  int v;
  if (h < 43) {
    v = m1 + (m2 - m1) * h / 43;
  } else if (h < 128) {
    v = m2;
  } else if (h < 170) {
    v = m1 + 4 * (m2 - m1) - (m2 - m1) * h / 43;
  } else {
    v = m1;
  }
  return Clamp255(v);
}

}  // namespace

Hls RgbToHls8(int r, int g, int b) {
  const int max = std::max({r, g, b});
  const int min = std::min({r, g, b});
  Hls out{0, 0, (max + min) >> 1};
  if (max == min) return out;
  const int delta = max - min;
  // Ties go to red, then green.
  if (r >= g && r >= b) {
    out.h = 1 + 43 * (g - b) / delta;
  } else if (g >= b) {
    out.h = 86 + 43 * (b - r) / delta;
  } else {
    out.h = 171 + 43 * (r - g) / delta;
  }
  if (out.h < 0) out.h += 255;
  out.s = out.l <= 128 ? 255 * delta / (max + min) : 255 * delta / (510 - max - min);
  out.h = Clamp255(out.h);
  out.s = Clamp255(out.s);
  out.l = Clamp255(out.l);
  return out;
}

void HlsToRgb8(int h, int s, int l, int* r, int* g, int* b) {
  if (s == 0) {
    *r = *g = *b = l;
    return;
  }
  const int t = s * l / 255;
  const int m2 = l <= 128 ? l + t : l + s - t;
  const int m1 = 2 * l - m2;
  *r = HueValue(h + 85, m1, m2);
  *g = HueValue(h, m1, m2);
  *b = HueValue(h - 85, m1, m2);
}

}  // namespace lumo::imaging::detail
