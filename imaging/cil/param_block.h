// The engine's parameter block and the steps of the analysis that fill it.
#pragma once

#include <array>
#include <cstdint>

#include "lumocil.h"

using CilHistogram = std::array<float, 256>;
using CilLut = std::array<BYTE, 256>;

enum CilChannel { kCilRed = 0, kCilGreen = 1, kCilBlue = 2 };

// Lives in locked global memory; `memory` and `gainMemory` are the handles to free.
struct CilParamBlock {
  CilHistogram lightness, saturation, hue;
  CilHistogram channel[3];  // red (byte 2), green (byte 1), blue (byte 0)
  CilLut tone;
  CilLut level[3];
  CilLut contrast;
  CilLut saturationLut;
  CilLut final[3];
  std::uint16_t colorCount;
  std::int16_t photoFlag;
  std::uint32_t sampleCount;
  std::uint32_t colors[256];  // 0x00RRGGBB; at most 121 used, the entry after the last stays 0
  float g1, g2;
  BYTE levelFlag;
  BYTE saturationFlag;  // 0 off, 1 full (LUT and gain), 2 LUT only
  std::int16_t t1, t2, t3, t4;
  BYTE mode;
  BYTE* gainTable;  // 256 x 256, [saturation][lightness], or null
  HGLOBAL memory;
  HGLOBAL gainMemory;
};

namespace lumo::imaging::detail {

inline constexpr BYTE kCilSaturationOff = 0;
inline constexpr BYTE kCilSaturationFull = 1;
inline constexpr BYTE kCilSaturationLutOnly = 2;
inline constexpr std::uint16_t kCilColorLimit = 120;
inline constexpr std::uint32_t kCilGainTableSamples = 4096;

// Constants of one correction mode.
struct CilModeConstants {
  int a;                // contrast gain above the threshold
  int b;                // contrast gain below it
  float saturation;     // saturation strength
  int toneStrength;
  int tonePivot;
  int toneOffset;
  float contrastThreshold;
  int saturationMid;    // mid node of the saturation curve with the LUT-only flag
  int rangeLimit;
};
inline constexpr std::array<CilModeConstants, 4> kCilModes = {{
    {40, 15, 0.4f, 40, 80, 5, 0.25f, 137, 235},
    {40, 0, 0.3f, 50, 50, 15, 0.4f, 130, 235},
    {40, 35, 0.7f, 50, 80, 0, 0.4f, 142, 250},
    {50, 35, 0.4f, 48, 80, 10, 0.4f, 142, 250},
}};
static_assert(kCilModes.size() == 4);

// The mode constants with the tuning values applied.
struct CilTuning {
  int contrastAbove;   // A'
  int contrastBelow;   // B'
  int toneStrength;    // T
  float saturation;    // Ss
  int spreadLimit;
  const CilModeConstants* mode;
};
CilTuning MakeTuning(const CilParamBlock& block);

// Colour space of 8-bit values.
struct Hls {
  int h, s, l;
};
Hls RgbToHls8(int r, int g, int b);
void HlsToRgb8(int h, int s, int l, int* r, int* g, int* b);

// Histograms.
int LowPercentile(const CilHistogram& hist, float fraction);
int HighPercentile(const CilHistogram& hist, float fraction);
float HistogramMean(const CilHistogram& hist);
CilLut StretchLut(int high, int low);
CilHistogram RemapHistogram(const CilHistogram& hist, const CilLut& lut);

// Polynomial through `count` nodes, evaluated at 0..255 and clamped; `roundHalf` adds 0.5
// before truncation.
CilLut CurveLut(const float* xs, const float* ys, int count, bool roundHalf);

// Sampling of one image.
void CilSampleImage(CilParamBlock& block, const BYTE* pixels, int width, int height);
void CilCountColors(CilParamBlock& block, const BYTE* pixels, int width, int height);

// Steps of Finish.
void CilBuildLevels(CilParamBlock& block, const CilTuning& tuning);
void CilBuildTone(CilParamBlock& block, const CilTuning& tuning);
void CilBuildContrast(CilParamBlock& block, const CilTuning& tuning);
void CilBuildSaturation(CilParamBlock& block, const CilTuning& tuning);
int CilSaturationGain(const CilParamBlock& block, int s, int l);

// Applies the final tables (and saturation) to one image.
void CilCorrectImage(const CilParamBlock& block, const BYTE* source, BYTE* destination, int width, int height);

}  // namespace lumo::imaging::detail

namespace lumo::imaging::detail {

// Init, Finish and freeing of the gain table: the block's life cycle.
void CilInit(CilParamBlock& block);
// 0 when correction applies, 1 when it does not.
SHORT CilFinish(CilParamBlock& block);
void CilFreeGainTable(CilParamBlock& block);

}  // namespace lumo::imaging::detail
