// Colour matching from a colour-temperature and gamma preset: the gamma curve in the index tables
// and the temperature's primaries taken to sRGB in the matrix.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "colour/color_lut.h"
#include "colour/color_math.h"
#include "colour/locked_block.h"

namespace lumo::render {
namespace {

using colour::Mat3;

struct TemperaturePreset {
  LONG kelvin;
  Mat3 rgbToXyz;  // columns red, green, blue
  bool topCell;   // the matrix would not keep white white: interpolate the top cell instead
};

constexpr TemperaturePreset kTemperatures[] = {
    {5000, {{{0.4333, 0.3961, 0.1349}, {0.2178, 0.7125, 0.0697}, {0.0147, 0.0911, 0.7236}}}, true},
    {6500, {{{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}}}, false},
    {9300, {{{0.3918, 0.3208, 0.2368}, {0.2074, 0.7177, 0.0749}, {0.0249, 0.1534, 1.2275}}}, true},
};

constexpr LONG kGammas[] = {10, 14, 18, 22, 26};

// Linear inputs of the top cell's corners.
constexpr LONG kCornerLow = 0xEFFF;
constexpr LONG kCornerHigh = 0xFFFF;

void FillGammaTable(WORD (&table)[256], double gamma) {
  for (int i = 0; i < 256; ++i) table[i] = static_cast<WORD>(std::lround(65535.0 * std::pow(i / 255.0, gamma)));
}

// The preset's primaries taken to linear sRGB, in 16.16.
void BuildPresetMatrix(const Mat3& rgbToXyz, LONG (&matrix)[9]) {
  const Mat3 m = colour::MatMul3x3(colour::kXyzToSrgb, rgbToXyz);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) colour::ToFixed1616(m[i][j], &matrix[i * 3 + j]);
  }
}

void Disable(ColorLutTransform* transform) {
  transform->mode = kLutNone;
  transform->topCellFlag = 0;
}

}  // namespace

int BuildColorTransform(ColorLutTransform* transform, LONG temperature, LONG gammaTimes10) {
  if (transform == nullptr) return -1;
  Disable(transform);
  const TemperaturePreset* preset = nullptr;
  for (const auto& p : kTemperatures) {
    if (p.kelvin == temperature) preset = &p;
  }
  bool gammaKnown = false;
  for (LONG g : kGammas) gammaKnown = gammaKnown || g == gammaTimes10;
  if (preset == nullptr || !gammaKnown) return -1;

  FillGammaTable(transform->index[0], gammaTimes10 / 10.0);
  for (int c = 1; c < 3; ++c) std::copy(std::begin(transform->index[0]), std::end(transform->index[0]), transform->index[c]);
  BuildPresetMatrix(preset->rgbToXyz, transform->matrix);
  if (preset->topCell) {
    for (int k = 0; k < 8; ++k) {
      const LONG linear[3] = {(k & 1) ? kCornerHigh : kCornerLow, (k & 2) ? kCornerHigh : kCornerLow,
                              (k & 4) ? kCornerHigh : kCornerLow};
      for (int i = 0; i < 3; ++i) {
        std::int64_t sum = 0;
        for (int j = 0; j < 3; ++j) sum += static_cast<std::int64_t>(transform->matrix[i * 3 + j] >> 2) * linear[j];
        transform->topCell[k][i] = static_cast<LONG>(sum >> 14);
      }
    }
    for (int i = 0; i < 3; ++i) transform->topCell[7][i] = kCornerHigh;
  }
  transform->topCellFlag = preset->topCell ? 1 : 0;
  transform->mode = kLutMatrix;
  return 0;
}

int FreeColorTransformLut(ColorLutTransform* transform) {
  if (transform == nullptr) return -1;
  FreeLockedBlock(transform->grid);
  transform->grid = nullptr;
  Disable(transform);
  return 0;
}

}  // namespace lumo::render
