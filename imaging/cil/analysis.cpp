// Init and Finish of an analysis: from the accumulated histograms to the final tables.
#include "param_block.h"
#include "win32/kernel.h"

namespace lumo::imaging::detail {
namespace {

CilLut IdentityLut() {
  CilLut lut{};
  for (int i = 0; i < 256; ++i) lut[i] = static_cast<BYTE>(i);
  return lut;
}

// The gain per saturation and lightness, once, instead of a float formula per pixel.
void BuildGainTable(CilParamBlock& block) {
  CilFreeGainTable(block);
  const HGLOBAL memory = GlobalAlloc(GHND, 256 * 256);
  if (memory == nullptr) return;  // Correct then uses the formula
  auto* table = static_cast<BYTE*>(GlobalLock(memory));
  if (table == nullptr) {
    GlobalFree(memory);
    return;
  }
  for (int s = 0; s < 256; ++s) {
    for (int l = 0; l < 256; ++l) table[s * 256 + l] = static_cast<BYTE>(CilSaturationGain(block, s, l));
  }
  block.gainMemory = memory;
  block.gainTable = table;
}

}  // namespace

CilTuning MakeTuning(const CilParamBlock& block) {
  const CilModeConstants& mode = kCilModes[block.mode < kCilModes.size() ? block.mode : 0];
  CilTuning t;
  t.mode = &mode;
  t.contrastAbove = mode.a + 5 * block.t4;
  t.contrastBelow = mode.b + 5 * block.t4;
  t.toneStrength = mode.toneStrength + 5 * block.t1;
  t.saturation = mode.saturation + 0.1f * static_cast<float>(block.t2);
  t.spreadLimit = 50 * block.t3 + 20;
  return t;
}

void CilFreeGainTable(CilParamBlock& block) {
  if (block.gainMemory != nullptr) {
    GlobalUnlock(block.gainMemory);
    GlobalFree(block.gainMemory);
  }
  block.gainMemory = nullptr;
  block.gainTable = nullptr;
}

void CilInit(CilParamBlock& block) {
  CilFreeGainTable(block);
  block.lightness = {};
  block.saturation = {};
  block.hue = {};
  for (auto& h : block.channel) h = {};
  const CilLut identity = IdentityLut();
  block.tone = identity;
  for (auto& lut : block.level) lut = identity;
  block.contrast = identity;
  block.saturationLut = identity;
  for (auto& lut : block.final) lut = identity;
  block.colorCount = 0;
  block.photoFlag = 0;
  block.sampleCount = 0;
  for (auto& c : block.colors) c = 0;
  block.g1 = 0.0f;
  block.g2 = 0.1f;
  block.levelFlag = 1;
  block.saturationFlag = kCilSaturationFull;
  block.t1 = block.t2 = block.t3 = block.t4 = 0;
  block.mode = 0;
}

SHORT CilFinish(CilParamBlock& block) {
  if (block.sampleCount != 0) {
    const float n = static_cast<float>(block.sampleCount);
    for (CilHistogram* h : {&block.lightness, &block.saturation, &block.hue, &block.channel[0], &block.channel[1],
                            &block.channel[2]}) {
      for (float& bin : *h) bin = bin / n;
    }
  }
  block.photoFlag = block.colorCount >= kCilColorLimit ? 1 : 0;
  if (!block.photoFlag) {
    block.saturationFlag = kCilSaturationOff;
    return 1;
  }
  if (block.mode == 3) block.t3 = 1;
  const CilTuning tuning = MakeTuning(block);

  CilBuildLevels(block, tuning);
  if (block.levelFlag == 0) {
    block.photoFlag = 0;
    return 1;
  }
  CilBuildTone(block, tuning);
  CilBuildContrast(block, tuning);
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 256; ++i) block.final[c][i] = block.contrast[block.tone[block.level[c][i]]];
  }
  if (block.saturationFlag != kCilSaturationOff) CilBuildSaturation(block, tuning);
  if (block.saturationFlag == kCilSaturationFull && block.sampleCount > kCilGainTableSamples) BuildGainTable(block);
  return 0;
}

}  // namespace lumo::imaging::detail
