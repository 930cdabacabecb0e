// The grid of an input profile: the profile's table is evaluated at the 17 x 17 x 17 points,
// taken from its connection space to XYZ, adapted from the profile's white to D65 and stored as
// linear sRGB; its input curves become the index tables.
#include "colour/icc_grid.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "colour/tetrahedral.h"
#include "colour/locked_block.h"

namespace lumo::render::colour {
namespace {

constexpr std::size_t kOutputEntries = 4096;
// 8-bit curves are scaled to 16 bits by 256; 8-bit table nodes by 257, so that a full byte is full
// scale when it indexes the output curves.
constexpr double kCurve8Scale = 256.0;
constexpr double kNode8Scale = 257.0;
constexpr double kXyzOne = 32768.0;  // u1Fixed15
constexpr double kLabLightnessFull = 65280.0;

// A curve resampled to `entries` values: the ends kept, straight lines between stored values.
void ResampleCurve(const std::vector<WORD>& curve, bool wide, WORD* out, std::size_t entries) {
  const double scale = wide ? 1.0 : kCurve8Scale;
  const std::size_t last = curve.size() - 1;
  for (std::size_t i = 0; i < entries; ++i) {
    const double position = static_cast<double>(i) * static_cast<double>(last) / static_cast<double>(entries - 1);
    const std::size_t k = std::min(static_cast<std::size_t>(position), last - 1);
    const double t = position - static_cast<double>(k);
    const double v = ((1.0 - t) * curve[k] + t * curve[k + 1]) * scale;
    out[i] = static_cast<WORD>(std::clamp(std::lround(v), 0L, 65535L));
  }
}

// The table at (r, g, b) in 0..1, tetrahedrally, to the nearest 16-bit value per channel.
void EvalClut(const IccLut& lut, const Vec3& at, WORD (&out)[3]) {
  const std::size_t g = static_cast<std::size_t>(lut.gridPoints);
  std::size_t cell[3];
  double fraction[3];
  for (int c = 0; c < 3; ++c) {
    const double p = at[c] * static_cast<double>(g - 1);
    cell[c] = std::min(static_cast<std::size_t>(p), g - 2);
    fraction[c] = p - static_cast<double>(cell[c]);
  }
  const auto tetra = SplitCellOf<double>(fraction[0], fraction[1], fraction[2], 1.0);
  const double scale = lut.wide ? 1.0 : kNode8Scale;
  double sum[3] = {0.0, 0.0, 0.0};
  for (int v = 0; v < 4; ++v) {
    const int corner = tetra.corner[v];
    const std::size_t node =
        ((cell[0] + (corner & 1)) * g + cell[1] + ((corner >> 1) & 1)) * g + cell[2] + ((corner >> 2) & 1);
    for (int c = 0; c < 3; ++c) sum[c] += tetra.weight[v] * lut.clut[node * 3 + c] * scale;
  }
  for (int c = 0; c < 3; ++c) out[c] = static_cast<WORD>(std::clamp(std::lround(sum[c]), 0L, 65535L));
}

// Linear sRGB in 0..1 to a 16-bit node value; what is not a number becomes 0.
WORD NodeValue(double v) {
  const double scaled = v * 65535.0;
  if (!(scaled > 0.0)) return 0;
  if (scaled >= 65535.0) return 65535;
  return static_cast<WORD>(scaled);
}

// The grid until it is handed to the transform.
struct GridBlock {
  WORD* nodes = static_cast<WORD*>(AllocLockedBlock(kGridBytes));
  ~GridBlock() { FreeLockedBlock(nodes); }
};

}  // namespace

Vec3 ConnectionToXyz(const WORD (&value)[3], bool labConnection) {
  if (!labConnection) return {value[0] / kXyzOne, value[1] / kXyzOne, value[2] / kXyzOne};
  const double l = value[0] * 100.0 / kLabLightnessFull;
  const double a = value[1] / 256.0 - 128.0;
  const double b = value[2] / 256.0 - 128.0;
  return LabToXyz(l, a, b);
}

bool BuildGridFromLut(const IccLut& lut, bool labConnection, const Vec3& white, ColorLutTransform* transform) {
  Mat3 adaptation{};
  if (!AdaptationMatrix(white, &adaptation)) return false;
  std::vector<WORD> output[3];
  try {
    for (auto& table : output) table.resize(kOutputEntries);
  } catch (const std::bad_alloc&) {
    return false;
  }
  GridBlock grid;
  if (grid.nodes == nullptr) return false;

  for (int c = 0; c < 3; ++c) {
    ResampleCurve(lut.input[c], lut.wide, transform->index[c], 256);
    ResampleCurve(lut.output[c], lut.wide, output[c].data(), kOutputEntries);
  }
  // Connection-space XYZ is relative to D50; the profile's white makes it absolute again before
  // the adaptation to D65.
  const Vec3 toWhite{white[0] / kD50White[0], white[1] / kD50White[1], white[2] / kD50White[2]};
  std::size_t node = 0;
  for (int r = 0; r < kGridPoints; ++r) {
    for (int g = 0; g < kGridPoints; ++g) {
      for (int b = 0; b < kGridPoints; ++b, ++node) {
        WORD pcs[3];
        EvalClut(lut, {r / 16.0, g / 16.0, b / 16.0}, pcs);
        for (int c = 0; c < 3; ++c) pcs[c] = output[c][pcs[c] >> 4];
        Vec3 xyz = ConnectionToXyz(pcs, labConnection);
        for (int c = 0; c < 3; ++c) xyz[c] *= toWhite[c];
        const Vec3 rgb = MatVec3(adaptation, xyz);
        for (int c = 0; c < 3; ++c) grid.nodes[node * 3 + c] = NodeValue(rgb[c]);
      }
    }
  }
  transform->grid = grid.nodes;
  grid.nodes = nullptr;  // the transform owns it now, locked
  return true;
}

}  // namespace lumo::render::colour
