// Saturation boost of dull images: a curve on saturation and a gain by saturation and lightness.
#include <algorithm>

#include "param_block.h"

namespace lumo::imaging::detail {

// Decides whether an image gets a saturation boost and how strong it is, then computes that boost.
// The first function reads the lightness and saturation histograms and either switches the flag
// off or fills the curve and the strengths g1 and g2. CilSaturationGain reads those strengths for
// one saturation and lightness pair, so it needs them built first.
void CilBuildSaturation(CilParamBlock& block, const CilTuning& tuning) {
  const int medianL = LowPercentile(block.lightness, 0.5f);
  const int medianS = LowPercentile(block.saturation, 0.5f);
  if (medianL > 120 && medianS < 25) {
    block.saturationFlag = kCilSaturationOff;
    return;
  }
  const float meanS = HistogramMean(block.saturation);
  const float ss = tuning.saturation;
  float g1 = 0.0f;
  if (meanS <= 20.0f) {
    g1 = meanS * ss * 0.05f;
  } else if (meanS <= 150.0f) {
    // Meets the rising branch at a mean of 20, where both give ss. With ss 0.4 and mean 85, g1 is
    // 0.4 * 65 / 130 = 0.2.
    g1 = ss * (150.0f - meanS) / 130.0f;
  }
  block.g1 = g1;
  if (g1 < 0.1f) {
    block.saturationFlag = kCilSaturationOff;
    return;
  }
  const float mid = block.saturationFlag == kCilSaturationLutOnly ? static_cast<float>(tuning.mode->saturationMid)
                                                                     : 130.0f;
  const float xs[3] = {0.0f, 120.0f, 255.0f};
  const float ys[3] = {0.0f, mid, 255.0f};
  block.saturationLut = CurveLut(xs, ys, 3, false);
  block.g2 = ss == 0.0f ? 0.1f : 0.1f * (1.0f - g1 / ss);
}

int CilSaturationGain(const CilParamBlock& block, int s, int l) {
  const float ws = s < 40 ? static_cast<float>(s) * (1.0f / 40.0f) : static_cast<float>(255 - s) * (1.0f / 215.0f);
  const float wl = l < 128 ? static_cast<float>(l) * (1.0f / 128.0f) : static_cast<float>(255 - l) * (1.0f / 127.0f);
  // The gain peaks at 1 + g1 for s 40 and l 128, and falls to 0.9 + g2 where either weight is 0.
  const float gain = 0.9f + block.g2 + ws * wl * (block.g1 + 0.1f - block.g2);
  const float v = std::clamp(static_cast<float>(s) * gain, 0.0f, 255.0f);
  return static_cast<int>(v);
}

}  // namespace lumo::imaging::detail
