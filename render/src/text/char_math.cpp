// Fixed approximations of the text transform, in single precision.
#include "text/char_math.h"

namespace lumo::render::text {

float RadiansToDegrees(float x) { return x * 180.0f * 0.31830996f; }

float DegreesToRadians(float a) { return a * 0.017453289f; }

float Factorial(int n) {
  float result = 1.0f;
  for (int i = 2; i <= n; ++i) result *= static_cast<float>(i);
  return result;
}

float PowerOf(float x, int n) {
  float result = 1.0f;
  for (int i = 0; i < n; ++i) result *= x;
  for (int i = 0; i > n; --i) result /= x;
  return result;
}

float SineApprox(float x) {
  float y = x;
  bool negate = false;
  if (x > kPi) {
    y = x - kPi;
    negate = true;
  }
  float sum = 0.0f;
  for (int k = 0; k <= 9; ++k) {
    const float term = PowerOf(y, 2 * k + 1) / Factorial(2 * k + 1);
    sum += (k % 2 == 0) ? term : -term;
  }
  return negate ? -sum : sum;
}

float CosineApprox(float x) {
  if (x > kPi) x = 6.283184f - x;
  return SineApprox(x + 1.570796f);
}

float AbsoluteValue(float x) { return x < 0.0f ? -x : x; }

float SquareRootApprox(float a) {
  if (!(a > 0.0f)) return 0.0f;
  float g = a > 1.0f ? a : 1.0f;
  for (;;) {
    const float next = (g + a / g) / 2.0f;
    if (!(next < g)) return g;
    g = next;
  }
}

float VectorLength(float x, float y) {
  if (x == 0.0f) return AbsoluteValue(y);
  if (y == 0.0f) return AbsoluteValue(x);
  return SquareRootApprox(x * x + y * y);
}

float ArcTangentApprox(float x) {
  const bool inverted = x > 1.0f || x < -1.0f;
  const float t = inverted ? 1.0f / x : x;
  float f = 0.0f;
  for (int k = 10; k >= 1; --k) f = (t * t * static_cast<float>(k * k)) / (static_cast<float>(2 * k + 1) + f);
  const float result = t / (1.0f + f);
  if (!inverted) return result;
  return (x > 0.0f ? 1.570796f : -1.570796f) - result;
}

float ArcSineApprox(float x) {
  if (x == 1.0f) return 1.570796f;
  if (x == -1.0f) return -1.570796f;
  const float root = SquareRootApprox(1.0f - x * x);
  if (root == 0.0f) return 0.0f;
  return ArcTangentApprox(x / root);
}

int VectorAngle(float x, float y) {
  if (y == 0.0f) return x < 0.0f ? 180 : 0;
  if (x == 0.0f) return y > 0.0f ? 90 : 270;
  const float length = VectorLength(x, y);
  const int a = static_cast<int>(RadiansToDegrees(ArcSineApprox(y / length)));
  if (x / length >= 0.0f) return a < 0 ? a + 360 : a;
  return 180 - a;
}

}  // namespace lumo::render::text
