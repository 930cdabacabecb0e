// Histogram percentiles, means, stretch tables and remapping, in single precision.
#include <algorithm>

#include "param_block.h"

namespace lumo::imaging::detail {

int LowPercentile(const CilHistogram& hist, float fraction) {
  float sum = 0.0f;
  for (int i = 0; i < 256; ++i) {
    sum += hist[i];
    if (sum > fraction) return i;
  }
  return 0;
}

int HighPercentile(const CilHistogram& hist, float fraction) {
  // Bins 254 and 255 never count: near-white is no evidence of the white point.
  float sum = 0.0f;
  for (int i = 253; i >= 0; --i) {
    sum += hist[i];
    if (sum > fraction) return i;
  }
  return 255;
}

float HistogramMean(const CilHistogram& hist) {
  float sum = 0.0f;
  for (int i = 0; i < 256; ++i) sum += static_cast<float>(i) * hist[i];
  return sum;
}

CilLut StretchLut(int high, int low) {
  const int span = high - low;
  int slope = 256;
  int acc = 0;
  if (span > 0) {
    slope = 65280 / span;
    acc = -low * slope;
  }
  CilLut lut{};
  for (int i = 0; i < 256; ++i) {
    lut[i] = static_cast<BYTE>(std::clamp(acc >> 8, 0, 255));
    acc += slope;
  }
  return lut;
}

CilHistogram RemapHistogram(const CilHistogram& hist, const CilLut& lut) {
  CilHistogram out{};
  for (int i = 0; i < 256; ++i) out[lut[i]] += hist[i];
  return out;
}

}  // namespace lumo::imaging::detail
