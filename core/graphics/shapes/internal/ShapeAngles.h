#pragma once
#include <numbers>

// Angles of the curve shapes, in single precision as their points are.
namespace qx::shape {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kHalfPi = kPi / 2.0f;
inline constexpr float kTwoPi = 2.0f * kPi;

}  // namespace qx::shape
