/*
 * Wraps flat drawing coordinates around a curved surface and projects the result back to the
 * plane. Set picks the mode and prepares scales, inverse squares and the rotation; Project then
 * turns distances into angles, finds the surface point, rotates and shifts it, and applies
 * perspective and the post transform. Set has to run first, because the default scales are zero
 * and would collapse every point.
 */
#include "core/geometry/CEllipsoid.h"

#include "core/geometry/internal/Rotation.h"
#include "core/persist/Angles.h"

#include <cmath>

namespace {

// π/2 and 2π as single-precision values.
constexpr float kHalfPi = static_cast<float>(1.5707963705062866);
constexpr float kTwoPi = static_cast<float>(6.2831854820251465);
// Serves both as the angle below which no rotation is applied and as the radius below which an
// axis counts as absent.
constexpr float kTiny = 0.00001f;

// Perimeter estimate of an ellipse with half axes a and b.
float Perimeter(float a, float b) { return (std::sqrt(2.0f * (a * a + b * b)) + a + b) * kHalfPi; }

float Fsin(float a) { return static_cast<float>(FastSin(a)); }
float Fcos(float a) { return static_cast<float>(FastCos(a)); }

}  // namespace

int CEllipsoid::Set(const CPoint3F& centre, const CPoint3F& radii, const CPoint3F& angles)
{
    m_centre = centre;
    m_radii = radii;
    m_angles = angles;
    m_bRotated = !(std::fabs(angles.x) < kTiny && std::fabs(angles.y) < kTiny &&
                   std::fabs(angles.z) < kTiny);
    qx::FillRotation(m_rot, Fsin(angles.x), Fcos(angles.x), Fsin(angles.y), Fcos(angles.y),
                     Fsin(angles.z), Fcos(angles.z));
    m_offset[0] = centre.x;
    m_offset[1] = centre.y;
    m_offset[2] = centre.z;

    const float rx = radii.x, ry = radii.y, rz = radii.z;
    float px = 0.0f, py = 0.0f;
    // The rx test comes first, so it decides the mode whenever rx is about zero, whatever ry is.
    if (std::fabs(rx) <= kTiny) {
        m_iMode = 1;
        px = kTwoPi * rz;
        py = kTwoPi * ry;
        m_fInvRy2 = 1.0f / (ry * ry);
    } else if (std::fabs(ry) <= kTiny) {
        m_iMode = 2;
        px = Perimeter(rx, rz);
        py = kTwoPi * rx;
        m_fInvRx2 = 1.0f / (rx * rx);
    } else {
        m_iMode = 0;
        px = Perimeter(rx, rz);
        py = Perimeter(rx, ry);
        m_fInvRx2 = 1.0f / (rx * rx);
        m_fInvRy2 = 1.0f / (ry * ry);
    }
    // Radians per unit of drawing distance, so that lengths are kept along the curve. With all
    // radii 10 the perimeter is (20 + 20) * π/2 = 62.8 and the factor 0.1: a distance of 10 covers
    // one radian.
    m_fKx = kTwoPi / px;
    m_fKy = kTwoPi / py;
    return 0;
}

void CEllipsoid::Project(CPointF& p) const
{
    const float rx = m_radii.x, ry = m_radii.y, rz = m_radii.z;
    float vx = p.x, vy = p.y, vz = 0.0f;
    const float b = m_fKy * vy;
    // The angle that decides between near and far side: it comes from y, except in mode 2, where y
    // runs straight and the x angle replaces it.
    float test = b;
    switch (m_iMode) {
    case 0: {
        // With all radii 10, the point (0, 5) gives b = 0.5, y = 4.79 and z = -8.78. Dividing x by
        // g below keeps its length on the smaller circle of latitude.
        vy = ry * std::sin(b);
        const float g = std::cos(b);
        // At the poles the circle of latitude shrinks to a point.
        vx = g == 0.0f ? 0.0f : Fsin(m_fKx * p.x / g) * rx * g;
        // fabs guards the root against a slightly negative value from rounding at the rim.
        vz = -rz * std::sqrt(std::fabs(1.0f - vx * vx * m_fInvRx2 - vy * vy * m_fInvRy2));
        break;
    }
    case 1:
        vy = ry * std::sin(b);
        vz = -rz * std::sqrt(std::fabs(1.0f - vy * vy * m_fInvRy2));
        break;
    default: {
        const float e = m_fKx * vx;
        vx = rx * std::sin(e);
        vz = -rz * std::sqrt(std::fabs(1.0f - vx * vx * m_fInvRx2));
        test = e;
        break;
    }
    }
    // The far side of the surface.
    if (test > 1.5707964f && test < 4.712389f)
        vz = -vz;

    float wx, wy, wz;
    if (m_bRotated) {
        wx = m_rot[0][0] * vx + m_rot[0][1] * vy + m_rot[0][2] * vz + m_offset[0];
        wy = m_rot[1][0] * vx + m_rot[1][1] * vy + m_rot[1][2] * vz + m_offset[1];
        wz = m_rot[2][0] * vx + m_rot[2][1] * vy + m_rot[2][2] * vz + m_offset[2];
    } else {
        // Same as the branch above with an identity rotation, without the multiplications.
        wx = vx + m_offset[0];
        wy = vy + m_offset[1];
        wz = vz + m_offset[2];
    }
    // Depth is taken after rotation and shift, since both move the point along z.
    const float f = Perspective(wz);
    p.x = f * wx;
    p.y = f * wy;
    m_post.Transform(p);
}

void CEllipsoid::SetTransform(const CTransMatrix& m)
{
    if (m != m_post)
        m_post = m;
}

std::unique_ptr<PProjection> CEllipsoid::Clone() const
{
    return std::make_unique<CEllipsoid>(*this);
}
