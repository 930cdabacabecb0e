// Black and white points per channel or for all channels at once (colour cast).
#include <algorithm>
#include <cmath>

#include "param_block.h"

namespace lumo::imaging::detail {
namespace {

struct ChannelPoints {
  int low[3];
  int high[3];
  int lowMin, lowMax, highMin, highMax;
};

ChannelPoints TakePoints(const CilParamBlock& block, float lowFraction, float highFraction) {
  ChannelPoints pts{};
  for (int c = 0; c < 3; ++c) {
    pts.low[c] = LowPercentile(block.channel[c], lowFraction);
    pts.high[c] = HighPercentile(block.channel[c], highFraction);
  }
  pts.lowMin = std::min({pts.low[0], pts.low[1], pts.low[2]});
  pts.lowMax = std::max({pts.low[0], pts.low[1], pts.low[2]});
  pts.highMin = std::min({pts.high[0], pts.high[1], pts.high[2]});
  pts.highMax = std::max({pts.high[0], pts.high[1], pts.high[2]});
  return pts;
}

// The widest difference between the channels' masses in four bands of their stretched histograms.
struct BandAnalysis {
  float widestSpread;
  float stretchedGreenMean;
};

BandAnalysis AnalyseBands(const CilParamBlock& block, const ChannelPoints& pts) {
  CilHistogram stretched[3];
  for (int c = 0; c < 3; ++c) {
    stretched[c] = RemapHistogram(block.channel[c], StretchLut(pts.high[c], pts.low[c]));
  }
  constexpr int kBands[4][2] = {{0, 63}, {65, 127}, {129, 191}, {193, 254}};
  BandAnalysis out{0.0f, HistogramMean(stretched[kCilGreen])};
  for (const auto& band : kBands) {
    float mass[3] = {0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 3; ++c) {
      for (int i = band[0]; i <= band[1]; ++i) mass[c] += stretched[c][i];
    }
    const float spread = std::max({mass[0], mass[1], mass[2]}) - std::min({mass[0], mass[1], mass[2]});
    out.widestSpread = std::max(out.widestSpread, spread);
  }
  return out;
}

bool ChooseJoint(const CilParamBlock& block, const CilTuning& tuning, const ChannelPoints& pts) {
  const int lowSpread = pts.lowMax - pts.lowMin;
  const int highSpread = pts.highMax - pts.highMin;
  const int range = pts.highMin - pts.lowMax;
  const int redHigh = pts.high[kCilRed], greenHigh = pts.high[kCilGreen], blueHigh = pts.high[kCilBlue];
  if (lowSpread > 30) return true;
  if (pts.lowMax > 20 && pts.low[kCilGreen] >= pts.lowMax - 18) return true;
  if (highSpread >= 8 && greenHigh <= pts.highMin + 12) {
    return std::abs(std::min(redHigh, blueHigh) - greenHigh) >= 6 || blueHigh <= redHigh;
  }
  if (highSpread <= tuning.spreadLimit) return range > tuning.mode->rangeLimit;

  const BandAnalysis bands = AnalyseBands(block, pts);
  const float w = bands.widestSpread;
  if (w >= 0.153f) {
    if (pts.highMin == redHigh && w > 0.21f && w < 0.3f) return highSpread >= 65;
    return true;
  }
  if (pts.highMin == blueHigh) {
    if (bands.stretchedGreenMean >= 60.0f && bands.stretchedGreenMean <= 135.0f) return true;
    return highSpread >= 130 || range >= 200;
  }
  return highSpread >= 35;
}

}  // namespace

void CilBuildLevels(CilParamBlock& block, const CilTuning& tuning) {
  ChannelPoints pts = TakePoints(block, 0.003f, 0.003f);
  if (pts.lowMax >= 51 && pts.highMin <= 174) {
    // Black and white points are already fine.
    block.levelFlag = 0;
    block.saturationFlag = kCilSaturationOff;
    return;
  }
  const float meanL = HistogramMean(block.lightness);
  if (pts.lowMax > 10) block.saturationFlag = pts.lowMax < 31 ? kCilSaturationLutOnly : kCilSaturationOff;
  if (pts.highMin < 170 || meanL > 160.0f) block.saturationFlag = kCilSaturationOff;

  const bool joint = ChooseJoint(block, tuning, pts);

  const int firstLowMax = pts.lowMax;
  if (block.mode == 3) {
    const ChannelPoints again = TakePoints(block, 0.01f, 0.007f);
    for (int c = 0; c < 3; ++c) {
      pts.low[c] = again.low[c];
      pts.high[c] = again.high[c];
    }
    pts.lowMin = again.lowMin;
    pts.highMax = again.highMax;
  }
  if (firstLowMax < 31) {
    for (int& low : pts.low) low = firstLowMax / 3;
    pts.lowMin = firstLowMax / 3;
  }
  for (int c = 0; c < 3; ++c) {
    block.level[c] = joint ? StretchLut(pts.highMax, pts.lowMin) : StretchLut(pts.high[c], pts.low[c]);
  }
}

}  // namespace lumo::imaging::detail
