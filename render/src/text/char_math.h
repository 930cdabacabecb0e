// The fixed approximations of the text transform: the character angle, scale and shear of a run
// are computed with these, not the C library, so that a run's attributes are the same bits
// wherever the driver runs.
#pragma once

#include "win32/base.h"

namespace lumo::render::text {

inline constexpr float kPi = 3.141592f;

float RadiansToDegrees(float x);
float DegreesToRadians(float a);
float Factorial(int n);
float PowerOf(float x, int n);
float SineApprox(float x);
float CosineApprox(float x);
float AbsoluteValue(float x);
float SquareRootApprox(float a);
float VectorLength(float x, float y);
float ArcTangentApprox(float x);
float ArcSineApprox(float x);
// Whole degrees 0..359 of the direction (x, y).
int VectorAngle(float x, float y);

}  // namespace lumo::render::text
