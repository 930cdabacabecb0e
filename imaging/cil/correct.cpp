// Correct: the final tables per channel, then saturation in HLS when the analysis asked for it.
#include "param_block.h"

namespace lumo::imaging::detail {

void CilCorrectImage(const CilParamBlock& block, const BYTE* source, BYTE* destination, int width, int height) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const BYTE flag = block.saturationFlag;
  for (std::size_t i = 0; i < count; ++i) {
    // Read the whole pixel before writing: source and destination may be one buffer.
    const BYTE* in = source + i * 3;
    int r = block.final[kCilRed][in[2]];
    int g = block.final[kCilGreen][in[1]];
    int b = block.final[kCilBlue][in[0]];
    if (flag != kCilSaturationOff) {
      Hls hls = RgbToHls8(r, g, b);
      hls.s = block.saturationLut[hls.s];
      if (flag == kCilSaturationFull) {
        hls.s = block.gainTable != nullptr ? block.gainTable[hls.s * 256 + hls.l] : CilSaturationGain(block, hls.s, hls.l);
      }
      HlsToRgb8(hls.h, hls.s, hls.l, &r, &g, &b);
    }
    BYTE* out = destination + i * 3;
    out[0] = static_cast<BYTE>(b);
    out[1] = static_cast<BYTE>(g);
    out[2] = static_cast<BYTE>(r);
  }
}

}  // namespace lumo::imaging::detail
