// Param: histograms from one pixel in 16, the distinct colour list from one pixel in 36.
#include "param_block.h"

namespace lumo::imaging::detail {

void CilSampleImage(CilParamBlock& block, const BYTE* pixels, int width, int height) {
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; y += 4) {
    const BYTE* row = pixels + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; x += 4) {
      const BYTE* p = row + static_cast<std::size_t>(x) * 3;
      const int r = p[2], g = p[1], b = p[0];
      // Pure black and white are usually background or text, not photograph.
      if ((r | g | b) == 0 || (r & g & b) == 255) continue;
      block.channel[kCilRed][r] += 1.0f;
      block.channel[kCilGreen][g] += 1.0f;
      block.channel[kCilBlue][b] += 1.0f;
      const Hls hls = RgbToHls8(r, g, b);
      block.hue[hls.h] += 1.0f;
      block.saturation[hls.s] += 1.0f;
      block.lightness[hls.l] += 1.0f;
      ++block.sampleCount;
    }
  }
}

void CilCountColors(CilParamBlock& block, const BYTE* pixels, int width, int height) {
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; y += 6) {
    if (block.colorCount > kCilColorLimit) {
      block.colorCount = 255;  // enough colours for a photograph: stop counting
      return;
    }
    const BYTE* row = pixels + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; x += 6) {
      const BYTE* p = row + static_cast<std::size_t>(x) * 3;
      const std::uint32_t value = static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
      // The entry after the last holds 0 and is searched too, so black is never added.
      bool found = false;
      for (unsigned i = 0; i <= block.colorCount; ++i) {
        if (block.colors[i] == value) {
          found = true;
          break;
        }
      }
      if (!found && block.colorCount <= kCilColorLimit) block.colors[block.colorCount++] = value;
    }
  }
}

}  // namespace lumo::imaging::detail
