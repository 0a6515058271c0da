/*
 * Builds byte buffers for outline tests from readable coordinates. Polygon writes a header with
 * the start point, then a type, a point count and the points for each curve, using the small
 * writers that append to the same vector.
 */
#pragma once
// Native outline data (FontFace::GetNativeOutline's layout) written by hand for the outline
// tests: a polygon header, then curve records of 16.16 fixed points, little-endian.
#include <cstdint>
#include <utility>
#include <vector>

namespace qx::test {

inline void Le16(std::vector<std::uint8_t>& b, int v)
{
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

inline void Le32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    Le16(b, static_cast<int>(v & 0xFFFF));
    Le16(b, static_cast<int>(v >> 16));
}

inline void Point(std::vector<std::uint8_t>& b, double x, double y)
{
    // The step through a signed integer matters: converting a negative double straight to unsigned
    // is undefined. With it, -1.5 becomes -98304, stored as 0xFFFE8000.
    Le32(b, static_cast<std::uint32_t>(static_cast<std::int32_t>(x * 65536)));
    Le32(b, static_cast<std::uint32_t>(static_cast<std::int32_t>(y * 65536)));
}

struct Curve {
    int type;
    std::vector<std::pair<double, double>> points;
};

inline std::vector<std::uint8_t> Polygon(double x, double y, const std::vector<Curve>& curves)
{
    std::vector<std::uint8_t> b;
    // Holds the place of the total size, which is known once the curves are written and is then
    // patched in below, low byte first.
    Le32(b, 0);
    Le32(b, 24);
    Point(b, x, y);
    for (const auto& c : curves) {
        Le16(b, c.type);
        Le16(b, static_cast<int>(c.points.size()));
        for (auto [px, py] : c.points)
            Point(b, px, py);
    }
    const auto size = static_cast<std::uint32_t>(b.size());
    for (int k = 0; k < 4; ++k)
        b[k] = static_cast<std::uint8_t>(size >> (8 * k));
    return b;
}

}  // namespace qx::test
