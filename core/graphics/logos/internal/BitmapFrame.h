#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace qx {

// The measures of one bitmap drawing, in pixel units ("drawn" sizes) and
// device units (1/10000 mm).
struct BitmapFrame {
    bool hasParameter = false;
    bool column = false;  // runs along the bitmap's y axis
    bool far = false;     // runs start at the side of larger coordinates
    double sx = 0, sy = 0;       // signed scale factors of the transform
    double lw = 100, ov = 1;     // line width (device units) and overlap factor
    double pitch = 100;          // lw * ov
    double W = 0, H = 0;         // drawn size without gaps
    double gap = 0;              // gap between neighbouring pixels
    double storedW = 0, storedH = 0;  // drawn size with gaps
    double Ax = 0, Ay = 0;       // device lengths of the box sides without gaps
    double spacing = 0;          // micrometres
};

// Device coordinate of a computed value: cut towards zero and held inside the
// int32 range (NaN gives 0), so no input turns into undefined behaviour.
inline std::int32_t ToDevice(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace qx
