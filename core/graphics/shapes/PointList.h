#pragma once
#include "core/geometry/CPointF.h"
#include "core/persist/STLpIntVector.h"

#include <bit>
#include <cstdint>

// Point lists of the geometry: STLpIntVector entries x0, y0, x1, y1, ... each
// holding the bits of one float. A closed contour's list ends with a copy of its
// first point.

// +1 clockwise (y up), -1 the other way, 0 for an empty or degenerate list.
int Orientation(const STLpIntVector* list);
// Crossing count of the ray from p towards +x: +1 or -1 inside (by the turning
// sense), 0 outside or on the first point.
int PointInPointList(const STLpIntVector* list, const CPointF& p);

namespace qx {

inline intptr_t FloatEntry(float v)
{
    return static_cast<intptr_t>(std::bit_cast<std::uint32_t>(v));
}
inline float EntryFloat(intptr_t e) { return std::bit_cast<float>(static_cast<std::uint32_t>(e)); }

// Returns 0 when the list cannot grow (then nothing is added).
inline int AddPoint(STLpIntVector& list, float x, float y)
{
    if (!list.Add(FloatEntry(x)))
        return 0;
    if (!list.Add(FloatEntry(y))) {
        list.RemoveLast();
        return 0;
    }
    return 1;
}
inline int PointCount(const STLpIntVector& list) { return list.Count() / 2; }
inline CPointF PointAt(const STLpIntVector& list, int i)
{
    return {EntryFloat(*list.GetAt(2 * i)), EntryFloat(*list.GetAt(2 * i + 1))};
}
// Bounds of the points; false for an empty list.
bool PointListBounds(const STLpIntVector& list, CPointF& min, CPointF& max);

}  // namespace qx
