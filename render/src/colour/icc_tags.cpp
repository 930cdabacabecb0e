// Decoding the profile tags colour matching uses. A tag's own counts (curve entries, channels,
// grid points, table entries) are outside input: each is checked against the bytes the tag has
// before anything is read or allocated.
#include "colour/icc_tags.h"

#include <algorithm>
#include <cmath>

#include "colour/icc_reader.h"

namespace lumo::render::colour {
namespace {

constexpr std::uint32_t kCurveType = Signature("curv");
constexpr std::uint32_t kXyzType = Signature("XYZ ");
constexpr std::uint32_t kLut16Type = Signature("mft2");
constexpr std::uint32_t kLut8Type = Signature("mft1");

// Type signature and reserved word in front of every tag's data.
constexpr std::size_t kTypeHeader = 8;
// Channels, grid points and padding, then the 3x3 matrix of the lut types.
constexpr std::size_t kLutMatrixBytes = 36;
constexpr int kChannels = 3;
constexpr int kMinGridPoints = 2;
// Entries of a 16-bit table's input and output curves, as the format bounds them.
constexpr std::size_t kMinTableEntries = 2;
constexpr std::size_t kMaxTableEntries = 4096;
constexpr std::size_t kLut8Entries = 256;

std::uint32_t TypeOf(IccReader& reader) {
  const std::uint32_t type = reader.u32();
  reader.skip(4);
  return type;
}

// count values of `width` bytes each into `out`, after checking they lie inside the tag.
bool ReadValues(IccReader& reader, std::size_t count, bool wide, std::vector<WORD>* out) {
  const std::size_t width = wide ? 2 : 1;
  if (count > reader.remaining() / width) return false;
  out->resize(count);
  for (std::size_t i = 0; i < count; ++i) (*out)[i] = wide ? reader.u16() : reader.u8();
  return !reader.failed();
}

}  // namespace

void CurveToTable(const WORD* values, std::size_t count, WORD (&table)[256]) {
  if (count == 0) {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<WORD>(i * 257);
    return;
  }
  if (count == 1) {
    const double gamma = values[0] / 256.0;
    for (int i = 0; i < 256; ++i) {
      const double v = std::clamp(std::pow(i / 255.0, gamma), 0.0, 1.0);
      table[i] = static_cast<WORD>(v * 65535.0);
    }
    return;
  }
  if (count == 256) {
    std::copy(values, values + 256, table);
    return;
  }
  table[0] = values[0];
  table[255] = values[count - 1];
  for (std::size_t i = 1; i < 255; ++i) {
    const std::size_t m = i * (count - 1);
    const std::size_t k = m / 255;
    const double t = static_cast<double>(m) / 255.0 - static_cast<double>(k);
    table[i] = static_cast<WORD>(((1.0 - t) * values[k] / 256.0 + t * values[k + 1] / 256.0) * 256.0);
  }
}

TagStatus ParseCurveTag(const std::uint8_t* data, std::size_t size, WORD (&table)[256]) {
  IccReader reader(data, size);
  const std::uint32_t type = TypeOf(reader);
  const std::uint32_t count = reader.u32();
  if (reader.failed()) return TagStatus::kTruncated;
  if (type != kCurveType) return TagStatus::kOtherType;
  std::vector<WORD> values;
  if (!ReadValues(reader, count, true, &values)) return TagStatus::kTruncated;
  CurveToTable(values.data(), values.size(), table);
  return TagStatus::kOk;
}

TagStatus ParseXyzTag(const std::uint8_t* data, std::size_t size, Vec3* xyz) {
  IccReader reader(data, size);
  const std::uint32_t type = TypeOf(reader);
  if (reader.failed()) return TagStatus::kTruncated;
  if (type != kXyzType) return TagStatus::kOtherType;
  for (double& v : *xyz) v = reader.s15f16();
  return reader.failed() ? TagStatus::kTruncated : TagStatus::kOk;
}

TagStatus ParseLutTag(const std::uint8_t* data, std::size_t size, IccLut* lut) {
  IccReader reader(data, size);
  const std::uint32_t type = TypeOf(reader);
  const int inputs = reader.u8();
  const int outputs = reader.u8();
  const int grid = reader.u8();
  reader.skip(1);
  reader.skip(kLutMatrixBytes);
  if (reader.failed()) return TagStatus::kTruncated;
  if (type != kLut16Type && type != kLut8Type) return TagStatus::kOtherType;
  // Interpolation reads two grid points per axis and exactly three channels each way.
  if (inputs != kChannels || outputs != kChannels || grid < kMinGridPoints) return TagStatus::kUnusable;

  lut->wide = type == kLut16Type;
  lut->gridPoints = grid;
  std::size_t inputEntries = kLut8Entries;
  std::size_t outputEntries = kLut8Entries;
  if (lut->wide) {
    inputEntries = reader.u16();
    outputEntries = reader.u16();
    if (reader.failed()) return TagStatus::kTruncated;
    if (inputEntries < kMinTableEntries || inputEntries > kMaxTableEntries || outputEntries < kMinTableEntries ||
        outputEntries > kMaxTableEntries) {
      return TagStatus::kUnusable;
    }
  }
  const std::size_t g = static_cast<std::size_t>(grid);
  const std::size_t clutValues = g * g * g * kChannels;  // at most 255^3 x 3, well inside size_t
  for (auto& table : lut->input) {
    if (!ReadValues(reader, inputEntries, lut->wide, &table)) return TagStatus::kTruncated;
  }
  if (!ReadValues(reader, clutValues, lut->wide, &lut->clut)) return TagStatus::kTruncated;
  for (auto& table : lut->output) {
    if (!ReadValues(reader, outputEntries, lut->wide, &table)) return TagStatus::kTruncated;
  }
  return TagStatus::kOk;
}

}  // namespace lumo::render::colour
