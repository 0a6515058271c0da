#include "core/persist/Angles.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kStep = 0.01;
constexpr double kHalfPi = std::numbers::pi / 2;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Entries up to 1.58 rad, one step past π/2, so every first-quadrant angle has a
// right-hand neighbour.
constexpr int kEntries = 159;

const std::array<double, kEntries>& SineTable()
{
    static const std::array<double, kEntries> table = [] {
        std::array<double, kEntries> t{};
        for (int i = 0; i < kEntries; ++i)
            t[i] = std::sin(i * kStep);
        return t;
    }();
    return table;
}

// Sine of an angle in [0, π/2].
double QuadrantSine(double a)
{
    const auto& t = SineTable();
    double pos = a / kStep;
    int i = static_cast<int>(pos);
    if (i >= kEntries - 1)
        i = kEntries - 2;
    double frac = pos - i;
    return t[i] + (t[i + 1] - t[i]) * frac;
}

// Angle in degrees folded into [0, 360).
double FoldDegrees(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360.0 : d;
}

}  // namespace

double FastSin(double radians)
{
    if (!std::isfinite(radians))
        return std::nan("");
    if (radians == 0)
        return 0;
    // Fold by whole turns; folding negative angles by half a turn would flip the sign.
    double a = std::fmod(radians, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    if (a >= kTwoPi)
        a = 0;
    double sign = 1;
    if (a >= std::numbers::pi) {
        a -= std::numbers::pi;
        sign = -1;
    }
    if (a > kHalfPi)
        a = std::numbers::pi - a;
    if (a < 0)
        a = 0;
    return sign * QuadrantSine(a);
}

double FastCos(double radians)
{
    if (radians == 0)
        return 1;
    return FastSin(radians + kHalfPi);
}

double SinDeg(double degrees)
{
    if (!std::isfinite(degrees))
        return std::nan("");
    double d = FoldDegrees(degrees);
    if (d == 0 || d == 180)
        return 0;
    if (d == 90)
        return 1;
    if (d == 270)
        return -1;
    return std::sin(d * (std::numbers::pi / 180.0));
}

double CosDeg(double degrees)
{
    if (!std::isfinite(degrees))
        return std::nan("");
    double d = FoldDegrees(degrees);
    if (d == 90 || d == 270)
        return 0;
    if (d == 0)
        return 1;
    if (d == 180)
        return -1;
    return std::cos(d * (std::numbers::pi / 180.0));
}
