#pragma once
#include <cstdint>

#include "core/devices/DeviceMath.h"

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

// Device coordinate of a computed value: the nearest whole unit, held inside the int32
// range (NaN gives 0); see NearestToInt32.
inline std::int32_t ToDevice(double value) { return devices::NearestToInt32(value); }

}  // namespace qx
