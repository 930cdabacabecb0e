// Colorimetry on doubles for building transforms: matrix algebra, the adaptation of a white
// point to D65 and the conversion of connection-space Lab.
#include "colour/color_math.h"

#include <cmath>

namespace lumo::render::colour {
namespace {

// Columns: chromaticities x, y, 1 - x - y of the adaptation's three primaries.
constexpr Mat3 kAdaptationBasis{{{0.7465, -5.9428, 0.1748}, {0.2535, 6.914, 0.0044}, {0.0, 0.0288, 0.8208}}};

// Lab's linear segment near black.
constexpr double kKappa = 903.29;
constexpr double kSlope = 7.787;
constexpr double kOffset = 16.0 / 116.0;
constexpr double kEpsilonCubeRoot = 0.206893;
constexpr double kInverseSlope = 0.1284191601386927;

double LabInverse(double t) { return t > kEpsilonCubeRoot ? t * t * t : (t - kOffset) * kInverseSlope; }

bool Chromaticity(const Vec3& white, double* x, double* y) {
  if (!(white[0] > 0.0 && white[1] > 0.0 && white[2] > 0.0)) return false;
  const double sum = white[0] + white[1] + white[2];
  *x = white[0] / sum;
  *y = white[1] / sum;
  return std::isfinite(*x) && std::isfinite(*y);
}

}  // namespace

double Det3x3(const Mat3& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Mat3 Cofactor3x3(const Mat3& m) {
  Mat3 c{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int r0 = (i + 1) % 3, r1 = (i + 2) % 3, c0 = (j + 1) % 3, c1 = (j + 2) % 3;
      c[i][j] = m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0];
    }
  }
  return c;
}

bool Invert3x3(const Mat3& m, Mat3* inverse) {
  const double det = Det3x3(m);
  if (det == 0.0 || !std::isfinite(det)) return false;
  const Mat3 c = Cofactor3x3(m);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) (*inverse)[i][j] = c[j][i] / det;
  }
  return true;
}

Mat3 MatMul3x3(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  }
  return r;
}

Vec3 MatVec3(const Mat3& m, const Vec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

Mat3 ScaleRows3x3(const Mat3& m, const Vec3& scale) {
  Mat3 r = m;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[i][j] *= scale[i];
  }
  return r;
}

bool AdaptationMatrix(const Vec3& white, Mat3* result) {
  Mat3 q{};
  if (!Invert3x3(kAdaptationBasis, &q)) return false;
  double xs = 0.0, ys = 0.0, xd = 0.0, yd = 0.0;
  if (!Chromaticity(white, &xs, &ys) || !Chromaticity(kD65White, &xd, &yd)) return false;
  Mat3 diagonal{};
  for (int r = 0; r < 3; ++r) {
    auto f = [&](double x, double y) { return q[r][2] + (q[r][0] - q[r][2]) * x + (q[r][1] - q[r][2]) * y; };
    const double source = f(xs, ys) * yd;
    if (source == 0.0) return false;
    diagonal[r][r] = ys * f(xd, yd) / source;
    if (!std::isfinite(diagonal[r][r])) return false;
  }
  *result = MatMul3x3(kXyzToSrgb, MatMul3x3(kAdaptationBasis, MatMul3x3(diagonal, q)));
  return true;
}

Vec3 LabToXyz(double l, double a, double b) {
  const bool dark = l < 8.0;
  const double q = dark ? kSlope * l / kKappa + kOffset : (l + 16.0) / 116.0;
  const double p = q + a / 500.0;
  const double r = q - b / 200.0;
  const double y = dark ? l / kKappa : q * q * q;
  return {kD50White[0] * LabInverse(p), y, kD50White[2] * LabInverse(r)};
}

bool ToFixed1616(double value, LONG* fixed) {
  const double scaled = value * 65536.0;
  if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) return false;
  *fixed = static_cast<LONG>(scaled);
  return true;
}

}  // namespace lumo::render::colour
