// Mid-tone curve from the mean lightness, contrast curve from the shadow mass.
#include "param_block.h"

namespace lumo::imaging::detail {

// Derives two lookup curves from the lightness histogram, which both functions also rewrite in
// place. The tone step stretches the histogram and bends the mid-tones according to its mean. The
// contrast step then passes the histogram through the tone table and measures the shadows, so it
// must run second, and repeating either step would remap data already remapped.
void CilBuildTone(CilParamBlock& block, const CilTuning& tuning) {
  const int low = LowPercentile(block.lightness, 0.005f);
  const int high = HighPercentile(block.lightness, 0.005f);
  block.lightness = RemapHistogram(block.lightness, StretchLut(high, low));
  const int h2 = HighPercentile(block.lightness, 0.015f);
  const float mean = HistogramMean(block.lightness);
  const float m = mean - 0.4f * static_cast<float>(low);
  // Fades the lift for images with bright highlights: k is about 1 at h2 170 and 0.2 at 255.
  const float k = h2 < 170 ? 1.0f : 2.6f - 0.009411764f * static_cast<float>(h2);
  const float pivot = static_cast<float>(tuning.mode->tonePivot);
  float d;
  if (m < 25.0f) {
    d = 0.0f;
  } else if (m <= pivot) {
    // With pivot 80 and m 52.5, d is 0.5; a strength of 40 then lifts by 20 before k.
    d = (m - 25.0f) / (pivot - 25.0f);
  } else if (m <= 140.0f) {
    d = (m - 140.0f) / (pivot - 140.0f);
  } else {
    d = (140.0f - m) * (1.0f / 115.0f);
  }
  if (d >= 0.0f && low <= 30) d = d * k;
  const float lift = d * static_cast<float>(tuning.toneStrength);
  float midX = 128.0f;
  float midY = 128.0f + lift;
  if (m > 40.0f && m < 140.0f) {
    midX = m;
    midY = m + static_cast<float>(tuning.mode->toneOffset) + lift;
  }
  const float xs[3] = {0.0f, midX, 255.0f};
  const float ys[3] = {0.0f, midY, 255.0f};
  block.tone = CurveLut(xs, ys, 3, true);
}

void CilBuildContrast(CilParamBlock& block, const CilTuning& tuning) {
  block.lightness = RemapHistogram(block.lightness, block.tone);
  float mass = 0.0f;
  for (int i = 0; i <= 64; ++i) mass += block.lightness[i];
  // Outside this range the contrast table keeps its earlier content.
  if (!(mass > 0.15f && mass < 0.74f)) return;
  const float threshold = tuning.mode->contrastThreshold;
  const float e = mass - threshold;
  float y64, y192 = 192.0f;
  if (e >= 0.0f) {
    // With mass 0.5, threshold 0.25 and gain 40, d is 13.3, so y64 is 77.3 and y192 198.7.
    const float d = static_cast<float>(tuning.contrastAbove) * e / (1.0f - threshold);
    y64 = 64.0f + d;
    y192 = 192.0f + d / 2.0f;
  } else {
    const float d = static_cast<float>(tuning.contrastBelow) * e / threshold;
    y64 = 64.0f + d;
  }
  const float xs[4] = {0.0f, 64.0f, 192.0f, 255.0f};
  const float ys[4] = {0.0f, y64, y192, 255.0f};
  block.contrast = CurveLut(xs, ys, 4, true);
}

}  // namespace lumo::imaging::detail
