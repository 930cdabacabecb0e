// Colorimetry on doubles for building transforms: 3x3 matrices, the white-point adaptation to
// D65 and sRGB, and Lab to XYZ in the profile connection space.
#pragma once

#include <array>

#include "win32/base.h"

namespace lumo::render::colour {

using Mat3 = std::array<std::array<double, 3>, 3>;
using Vec3 = std::array<double, 3>;

// XYZ (D65) to linear sRGB.
inline constexpr Mat3 kXyzToSrgb{{{3.241, -1.5374, -0.4986}, {-0.9692, 1.876, 0.0416}, {0.0556, -0.204, 1.057}}};
inline constexpr Vec3 kD65White{0.9504, 1.0, 1.0889};
// D50 white of the profile connection space (Z 0.8249, the standard value).
inline constexpr Vec3 kD50White{0.9642, 1.0, 0.8249};

double Det3x3(const Mat3& m);
Mat3 Cofactor3x3(const Mat3& m);
// False for a singular matrix.
bool Invert3x3(const Mat3& m, Mat3* inverse);
Mat3 MatMul3x3(const Mat3& a, const Mat3& b);
Vec3 MatVec3(const Mat3& m, const Vec3& v);
// Row i multiplied by scale[i].
Mat3 ScaleRows3x3(const Mat3& m, const Vec3& scale);

// XYZ relative to the white (X, Y, Z) to linear sRGB: adapted to D65, then XyzToSrgb. False for a
// white that is not a colour (a component not above zero, or a degenerate chromaticity).
bool AdaptationMatrix(const Vec3& white, Mat3* result);

// Lab (D50) to XYZ.
Vec3 LabToXyz(double l, double a, double b);

// 16.16 fixed point, truncated toward zero; false for a value outside 32 bits or not a number.
bool ToFixed1616(double value, LONG* fixed);

}  // namespace lumo::render::colour
