// Colour profiles the colour tests write themselves: a small builder of the header, the tag
// table and the tag types colour matching reads, with room to damage any of them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumo::render::testing {

using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& out, std::uint16_t v);
void PutU32(Bytes& out, std::uint32_t v);
void PutS15F16(Bytes& out, double v);
void PutSignature(Bytes& out, const char (&s)[5]);

// Tag data.
Bytes CurveTag(const std::vector<std::uint16_t>& values);
Bytes GammaTag(std::uint16_t u8Fixed8);
Bytes XyzTag(double x, double y, double z);

// The values a table holds at one of its grid points (coordinates 0..1), encoded.
using GridFunction = std::function<std::array<std::uint16_t, 3>(double r, double g, double b)>;
struct LutShape {
  int inputs = 3;
  int outputs = 3;
  int gridPoints = 9;
  int inputEntries = 2;   // 16-bit tables only; identity curves
  int outputEntries = 2;  // 16-bit tables only
};
// An "mft2" table with identity input and output curves.
Bytes Lut16Tag(const LutShape& shape, const GridFunction& f);
// An "mft1" table with identity curves; f's values are taken as bytes.
Bytes Lut8Tag(const LutShape& shape, const GridFunction& f);

struct IccTag {
  std::string signature;  // four characters
  Bytes data;
  // Overrides of the tag table entry, to damage it (0: the real place).
  std::uint32_t offsetOverride = 0;
  std::uint32_t sizeOverride = 0;
};

struct IccProfile {
  std::string deviceClass = "mntr";
  std::string colorSpace = "RGB ";
  std::string connection = "XYZ ";
  std::string signature = "acsp";
  std::vector<IccTag> tags;

  Bytes Build() const;
};

// D50-relative colours a little less saturated than sRGB: gamma 2.2 components, desaturated by a
// fifth, through the D50-adapted sRGB primaries.
std::array<double, 3> SampleXyz(double r, double g, double b);
// The same colour as v2 16-bit connection-space values.
std::array<std::uint16_t, 3> EncodeXyz16(const std::array<double, 3>& xyz);
std::array<std::uint16_t, 3> EncodeLab16(const std::array<double, 3>& xyz);
std::array<std::uint16_t, 3> EncodeLab8(const std::array<double, 3>& xyz);

// Complete profiles of the kinds the tests use; the white point is D50.
IccProfile MonitorProfile();
IccProfile InputLut16Profile(bool lab);
IccProfile InputLut8Profile();

}  // namespace lumo::render::testing
