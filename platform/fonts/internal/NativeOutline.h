#pragma once
#include <cstdint>
#include <vector>

// Writing glyph contours in the native outline layout (see FontFace::GetNativeOutline).
namespace qx::internal {

enum class PointKind { On, Conic, Cubic };

struct OutlinePoint {
    double x = 0.0;
    double y = 0.0;
    PointKind kind = PointKind::On;
};

// Appends one closed contour: a polygon header at the first on-curve point (or,
// when every point is a conic control point, at the midpoint of the last and the
// first), then runs of lines, quadratic B-splines (control points whose implied
// on-curve points are their midpoints, ending on an on-curve point) and cubic
// curves. The closing line back to the start is implied and not written; a
// closing curve is. Contours with fewer than two points are left out.
void AppendNativeContour(const std::vector<OutlinePoint>& points, std::vector<std::uint8_t>& out);

// 16.16 fixed number of a value, saturated to the int32 range.
std::int32_t ToFixed(double value);

}  // namespace qx::internal
