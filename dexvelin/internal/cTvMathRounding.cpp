/*
 * Rounds values in place to a number of decimals by scaling with a power of ten, rounding to a
 * whole number and scaling back. The single and ceiling versions leave zero and negative values as
 * they are, while the double rounding works on the magnitude and restores the sign.
 */
#include <cmath>

#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/cTvMath.h"

using qx::dexvelin::ToSingle;

namespace {

// 1 when the fraction is above one half; exactly one half rounds down.
template <class T>
T HalfDown(T fraction) {
    // The strict comparison turns 2.5 into 2 and 2.51 into 3.
    return fraction > T(0.5) ? T(1) : T(0);
}

double Sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

}  // namespace

void cTvMath::RoundSingle(float& value, float decimals) {
    // Written as a negated test so that NaN also returns unchanged.
    if (!(value > 0.0f)) return;
    if (decimals == 0.0f) {
        RoundSingleInt(value);
        return;
    }
    const float s = ToSingle(std::pow(10.0, static_cast<double>(decimals)));
    // For 1.26 and one decimal: 12.6 becomes 13, then 1.3.
    float v = ToSingle(static_cast<double>(s) * value);
    RoundSingleInt(v);
    value = ToSingle(static_cast<double>(v) / s);
}

void cTvMath::RoundSingleInt(float& value) {
    if (!(value > 0.0f)) return;
    const float whole = std::floor(value);
    value = whole + HalfDown(value - whole);
}

void cTvMath::RoundDouble(double& value, float decimals) {
    const double g = Sign(value);
    value = g * value;
    if (decimals == 0.0f) {
        RoundDoubleInt(value);
    } else {
        const double s = std::pow(10.0, static_cast<double>(decimals));
        double v = s * value;
        RoundDoubleInt(v);
        value = v / s;
    }
    value = g * value;
}

void cTvMath::RoundDoubleInt(double& value) {
    const double g = Sign(value);
    const double a = g * value;
    const double whole = std::floor(a);
    // Halves go toward zero on both sides, so -2.5 becomes -2.
    value = g * (whole + HalfDown(a - whole));
}

void cTvMath::CeilDouble(double& value, float decimals) {
    if (!(value > 0.0)) return;
    if (decimals == 0.0f) {
        CeilDoubleInt(value);
        return;
    }
    const double s = std::pow(10.0, static_cast<double>(decimals));
    double v = s * value;
    CeilDoubleInt(v);
    value = v / s;
}

void cTvMath::CeilDoubleInt(double& value) {
    if (!(value > 0.0)) return;
    const double whole = std::floor(value);
    // A value that is already whole stays; 3.2 becomes 4.
    if (whole < value) value = whole + 1.0;
}
