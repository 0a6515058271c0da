#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

// Small arithmetic shared by the drawing devices.
namespace qx::devices {

// Toward zero, saturated to the int32 range; NaN gives 0. A plain cast of an
// out-of-range float is undefined behaviour.
inline int32_t TruncToInt32(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The nearest whole unit, an exact half towards zero (where a cut puts it too), saturated
// to the int32 range; NaN gives 0. For points computed in single precision or from the
// table sine, which land a hair below a whole unit as often as above it: a cut lost that
// unit (a 2-D code of whole-line modules ended a unit short at its far edges).
inline int32_t NearestToInt32(double value)
{
    double whole = std::trunc(value);
    if (std::fabs(value - whole) > 0.5)  // never for NaN or an infinity
        whole += value > 0 ? 1.0 : -1.0;
    return TruncToInt32(whole);
}

// The same for 64-bit results (time sums).
inline int64_t TruncToInt64(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 9.2233720368547748e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

inline int32_t ClampToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// 1.2 as a float, taken in double: a slanted piece steps trunc(L / c) on its major
// axis, so that pieces near 45 degrees stay close to L.
inline constexpr double kSplitRatio = static_cast<double>(1.2f);

// The intermediate points of a vector from (cx, cy) to (x, y) cut at `length`
// device units (the end point itself is not emitted). Axis-parallel vectors step
// exactly `length`; slanted ones step trunc(length / c) on the major axis, each
// minor coordinate following from the previous, truncated one.
template <class Emit>
void SplitVector(int32_t cx, int32_t cy, int32_t x, int32_t y, int64_t length, Emit&& emit)
{
    if (length <= 0 || (x == cx && y == cy))
        return;
    if (y == cy || x == cx) {
        const bool alongX = (y == cy);
        const int64_t from = alongX ? cx : cy;
        const int64_t to = alongX ? x : y;
        const int64_t s = to > from ? 1 : -1;
        for (int64_t p = from + s * length; s * p < s * to; p += s * length) {
            if (alongX)
                emit(static_cast<int32_t>(p), cy);
            else
                emit(cx, static_cast<int32_t>(p));
        }
        return;
    }
    const float m = static_cast<float>(int64_t(y) - cy) / static_cast<float>(int64_t(x) - cx);
    int64_t major = TruncToInt64(static_cast<double>(length) / kSplitRatio);
    if (major < 1)
        major = 1;
    if (std::fabs(m) <= 1.0f) {
        const int64_t step = x > cx ? major : -major;
        const int64_t s = x > cx ? 1 : -1;
        const int64_t minor = TruncToInt32(m * static_cast<float>(step));
        int64_t py = cy;
        for (int64_t px = cx + step; s * px < s * int64_t(x); px += step) {
            py += minor;
            emit(static_cast<int32_t>(px), ClampToInt32(py));
        }
    } else {
        const int64_t step = y > cy ? major : -major;
        const int64_t s = y > cy ? 1 : -1;
        const int64_t minor = TruncToInt32(static_cast<float>(step) / m);
        int64_t px = cx;
        for (int64_t py = cy + step; s * py < s * int64_t(y); py += step) {
            px += minor;
            emit(ClampToInt32(px), static_cast<int32_t>(py));
        }
    }
}

}  // namespace qx::devices
