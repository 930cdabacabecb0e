#include "icc_fixture.h"

#include <algorithm>
#include <cmath>

namespace lumo::render::testing {
namespace {

constexpr double kD50[3] = {0.9642, 1.0, 0.8249};
// sRGB primaries adapted to D50, columns red, green, blue.
constexpr double kPrimaries[3][3] = {{0.4361, 0.3851, 0.1431}, {0.2225, 0.7169, 0.0606}, {0.0139, 0.0971, 0.7141}};

void PutText(Bytes& out, const std::string& s) {
  for (std::size_t i = 0; i < 4; ++i) out.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : ' ');
}

void PutLutHead(Bytes& out, const char (&type)[5], const LutShape& shape) {
  PutSignature(out, type);
  PutU32(out, 0);
  out.push_back(static_cast<std::uint8_t>(shape.inputs));
  out.push_back(static_cast<std::uint8_t>(shape.outputs));
  out.push_back(static_cast<std::uint8_t>(shape.gridPoints));
  out.push_back(0);
  for (int i = 0; i < 9; ++i) PutS15F16(out, i % 4 == 0 ? 1.0 : 0.0);  // identity matrix
}

// Grid points in the table's order: first input channel outermost.
void PutGrid(const LutShape& shape, const GridFunction& f, const std::function<void(std::uint16_t)>& put) {
  const int g = shape.gridPoints;
  std::size_t nodes = 1;
  for (int i = 0; i < shape.inputs; ++i) nodes *= static_cast<std::size_t>(g);
  for (std::size_t n = 0; n < nodes; ++n) {
    double at[3] = {0, 0, 0};
    std::size_t rest = n;
    for (int c = shape.inputs - 1; c >= 0; --c) {
      if (c < 3) at[c] = static_cast<double>(rest % g) / (g - 1);
      rest /= g;
    }
    const auto v = f(at[0], at[1], at[2]);
    for (int o = 0; o < shape.outputs; ++o) put(v[static_cast<std::size_t>(o % 3)]);
  }
}

double LabF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }

std::array<double, 3> XyzToLab(const std::array<double, 3>& xyz) {
  const double fx = LabF(xyz[0] / kD50[0]), fy = LabF(xyz[1] / kD50[1]), fz = LabF(xyz[2] / kD50[2]);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

std::uint16_t Clamp16(double v) { return static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 65535L)); }

}  // namespace

void PutU16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void PutU32(Bytes& out, std::uint32_t v) {
  PutU16(out, static_cast<std::uint16_t>(v >> 16));
  PutU16(out, static_cast<std::uint16_t>(v));
}
void PutS15F16(Bytes& out, double v) { PutU32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536.0)))); }
void PutSignature(Bytes& out, const char (&s)[5]) { PutText(out, s); }

Bytes CurveTag(const std::vector<std::uint16_t>& values) {
  Bytes out;
  PutSignature(out, "curv");
  PutU32(out, 0);
  PutU32(out, static_cast<std::uint32_t>(values.size()));
  for (auto v : values) PutU16(out, v);
  return out;
}

Bytes GammaTag(std::uint16_t u8Fixed8) { return CurveTag({u8Fixed8}); }

Bytes XyzTag(double x, double y, double z) {
  Bytes out;
  PutSignature(out, "XYZ ");
  PutU32(out, 0);
  PutS15F16(out, x);
  PutS15F16(out, y);
  PutS15F16(out, z);
  return out;
}

Bytes Lut16Tag(const LutShape& shape, const GridFunction& f) {
  Bytes out;
  PutLutHead(out, "mft2", shape);
  PutU16(out, static_cast<std::uint16_t>(shape.inputEntries));
  PutU16(out, static_cast<std::uint16_t>(shape.outputEntries));
  auto identity = [&](int entries) {
    for (int i = 0; i < entries; ++i) PutU16(out, entries > 1 ? Clamp16(65535.0 * i / (entries - 1)) : 0);
  };
  for (int c = 0; c < shape.inputs; ++c) identity(shape.inputEntries);
  PutGrid(shape, f, [&](std::uint16_t v) { PutU16(out, v); });
  for (int c = 0; c < shape.outputs; ++c) identity(shape.outputEntries);
  return out;
}

Bytes Lut8Tag(const LutShape& shape, const GridFunction& f) {
  Bytes out;
  PutLutHead(out, "mft1", shape);
  for (int c = 0; c < shape.inputs; ++c) {
    for (int i = 0; i < 256; ++i) out.push_back(static_cast<std::uint8_t>(i));
  }
  PutGrid(shape, f, [&](std::uint16_t v) { out.push_back(static_cast<std::uint8_t>(v)); });
  for (int c = 0; c < shape.outputs; ++c) {
    for (int i = 0; i < 256; ++i) out.push_back(static_cast<std::uint8_t>(i));
  }
  return out;
}

Bytes IccProfile::Build() const {
  Bytes head;
  PutU32(head, 0);  // size, filled in below
  PutText(head, "none");
  PutU32(head, 0x02100000);  // version 2.1
  PutText(head, deviceClass);
  PutText(head, colorSpace);
  PutText(head, connection);
  for (int i = 0; i < 6; ++i) PutU16(head, 0);  // date
  PutText(head, signature);
  while (head.size() < 68) head.push_back(0);
  PutS15F16(head, kD50[0]);  // illuminant
  PutS15F16(head, kD50[1]);
  PutS15F16(head, kD50[2]);
  while (head.size() < 128) head.push_back(0);
  PutU32(head, static_cast<std::uint32_t>(tags.size()));

  std::uint32_t offset = static_cast<std::uint32_t>(head.size() + 12 * tags.size());
  Bytes table, data;
  for (const auto& tag : tags) {
    const std::uint32_t size = static_cast<std::uint32_t>(tag.data.size());
    PutText(table, tag.signature);
    PutU32(table, tag.offsetOverride != 0 ? tag.offsetOverride : offset);
    PutU32(table, tag.sizeOverride != 0 ? tag.sizeOverride : size);
    data.insert(data.end(), tag.data.begin(), tag.data.end());
    while (data.size() % 4 != 0) data.push_back(0);
    offset = static_cast<std::uint32_t>(head.size() + 12 * tags.size() + data.size());
  }
  Bytes out = head;
  out.insert(out.end(), table.begin(), table.end());
  out.insert(out.end(), data.begin(), data.end());
  const auto total = static_cast<std::uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(total >> (24 - 8 * i));
  return out;
}

std::array<double, 3> SampleXyz(double r, double g, double b) {
  const double raw[3] = {std::pow(r, 2.2), std::pow(g, 2.2), std::pow(b, 2.2)};
  // A fifth of each component is drawn toward their mean, so that after any adaptation to D65 the
  // colours stay inside sRGB: a clamped grid node would differ from a per-pixel clamp.
  const double mean = (raw[0] + raw[1] + raw[2]) / 3.0;
  const double lin[3] = {0.8 * raw[0] + 0.2 * mean, 0.8 * raw[1] + 0.2 * mean, 0.8 * raw[2] + 0.2 * mean};
  std::array<double, 3> xyz{};
  for (int i = 0; i < 3; ++i) xyz[i] = kPrimaries[i][0] * lin[0] + kPrimaries[i][1] * lin[1] + kPrimaries[i][2] * lin[2];
  return xyz;
}

std::array<std::uint16_t, 3> EncodeXyz16(const std::array<double, 3>& xyz) {
  return {Clamp16(xyz[0] * 32768.0), Clamp16(xyz[1] * 32768.0), Clamp16(xyz[2] * 32768.0)};
}

std::array<std::uint16_t, 3> EncodeLab16(const std::array<double, 3>& xyz) {
  const auto lab = XyzToLab(xyz);
  return {Clamp16(lab[0] * 65280.0 / 100.0), Clamp16((lab[1] + 128.0) * 256.0), Clamp16((lab[2] + 128.0) * 256.0)};
}

std::array<std::uint16_t, 3> EncodeLab8(const std::array<double, 3>& xyz) {
  const auto lab = XyzToLab(xyz);
  auto byte = [](double v) { return static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 255L)); };
  return {byte(lab[0] * 255.0 / 100.0), byte(lab[1] + 128.0), byte(lab[2] + 128.0)};
}

IccProfile MonitorProfile() {
  IccProfile p;
  p.deviceClass = "mntr";
  p.connection = "XYZ ";
  const char* colorants[3] = {"rXYZ", "gXYZ", "bXYZ"};
  const char* curves[3] = {"rTRC", "gTRC", "bTRC"};
  for (int c = 0; c < 3; ++c) {
    p.tags.push_back({colorants[c], XyzTag(kPrimaries[0][c], kPrimaries[1][c], kPrimaries[2][c])});
    p.tags.push_back({curves[c], GammaTag(0x0233)});  // 563 / 256, about 2.2
  }
  p.tags.push_back({"wtpt", XyzTag(kD50[0], kD50[1], kD50[2])});
  return p;
}

IccProfile InputLut16Profile(bool lab) {
  IccProfile p;
  p.deviceClass = "scnr";
  p.connection = lab ? "Lab " : "XYZ ";
  const GridFunction f = [lab](double r, double g, double b) {
    const auto xyz = SampleXyz(r, g, b);
    return lab ? EncodeLab16(xyz) : EncodeXyz16(xyz);
  };
  p.tags.push_back({"A2B0", Lut16Tag(LutShape{}, f)});
  p.tags.push_back({"wtpt", XyzTag(kD50[0], kD50[1], kD50[2])});
  return p;
}

IccProfile InputLut8Profile() {
  IccProfile p;
  p.deviceClass = "scnr";
  p.connection = "Lab ";
  const GridFunction f = [](double r, double g, double b) { return EncodeLab8(SampleXyz(r, g, b)); };
  p.tags.push_back({"A2B0", Lut8Tag(LutShape{}, f)});
  p.tags.push_back({"wtpt", XyzTag(kD50[0], kD50[1], kD50[2])});
  return p;
}

}  // namespace lumo::render::testing
