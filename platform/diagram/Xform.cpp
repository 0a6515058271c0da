/*
 * Builds, chains and inverts affine transforms; the trigonometry and the determinant are computed
 * in double and the coefficients stored as float. XformStack chains every element with the current
 * top when it is pushed, so Top is already the complete mapping and Pop only has to drop it.
 */
#include "platform/diagram/Xform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/sys/BinArchive.h"

namespace qx::diagram {

namespace {

// Cosine and sine of tenths of a degree, exact at multiples of 900.
void CosSin(int tenths, double& c, double& s)
{
    // The remainder keeps the sign: -900 stays -900, becomes 2700 below and gets the exact pair
    // (0, -1).
    int n = tenths % 3600;
    if (n < 0)
        n += 3600;
    switch (n) {
    case 0: c = 1; s = 0; return;
    case 900: c = 0; s = 1; return;
    case 1800: c = -1; s = 0; return;
    case 2700: c = 0; s = -1; return;
    default: break;
    }
    double radians = n / 10.0 * std::numbers::pi / 180.0;
    c = std::cos(radians);
    s = std::sin(radians);
}

}  // namespace

PointF Xform::Map(PointF p) const
{
    return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy};
}

// A matrix product in which this transform's offset also passes through n. A translation by 10 and
// then a scaling by 2 gives dx = 20; the other order gives 10.
Xform Xform::Then(const Xform& n) const
{
    Xform r;
    r.m11 = m11 * n.m11 + m12 * n.m21;
    r.m12 = m11 * n.m12 + m12 * n.m22;
    r.m21 = m21 * n.m11 + m22 * n.m21;
    r.m22 = m21 * n.m12 + m22 * n.m22;
    r.dx = dx * n.m11 + dy * n.m21 + n.dx;
    r.dy = dx * n.m12 + dy * n.m22 + n.dy;
    return r;
}

Xform Xform::Translation(double dx, double dy)
{
    Xform t;
    t.dx = static_cast<float>(dx);
    t.dy = static_cast<float>(dy);
    return t;
}

Xform Xform::Rotation(int tenths, double cx, double cy)
{
    double c = 1;
    double s = 0;
    CosSin(tenths, c, s);
    Xform r;
    r.m11 = static_cast<float>(c);
    r.m12 = static_cast<float>(s);
    r.m21 = static_cast<float>(-s);
    r.m22 = static_cast<float>(c);
    // About the centre: move it to the origin, turn, move back.
    r.dx = static_cast<float>(cx - (cx * c - cy * s));
    // The centre stays fixed: for 900 about (10, 0) the offsets are 10 and -10, and (10, 0) maps
    // to itself.
    r.dy = static_cast<float>(cy - (cx * s + cy * c));
    return r;
}

Xform Xform::Scaling(double sx, double sy, double cx, double cy)
{
    Xform r;
    r.m11 = static_cast<float>(sx);
    r.m22 = static_cast<float>(sy);
    // With sx = 2 and cx = 10 the offset is -10, so x = 10 maps to 20 - 10 = 10.
    r.dx = static_cast<float>(cx - cx * sx);
    r.dy = static_cast<float>(cy - cy * sy);
    return r;
}

bool Xform::Invert()
{
    // A zero, infinite or NaN determinant is refused before anything is written.
    double det = static_cast<double>(m11) * m22 - static_cast<double>(m12) * m21;
    if (det == 0.0 || !std::isfinite(det))
        return false;
    Xform r;
    r.m11 = static_cast<float>(m22 / det);
    r.m12 = static_cast<float>(-m12 / det);
    r.m21 = static_cast<float>(-m21 / det);
    r.m22 = static_cast<float>(m11 / det);
    // The offset is the negated old one passed through the inverted coefficients: x * 2 + 10
    // becomes x * 0.5 - 5.
    r.dx = static_cast<float>(-(dx * static_cast<double>(r.m11) + dy * static_cast<double>(r.m21)));
    r.dy = static_cast<float>(-(dx * static_cast<double>(r.m12) + dy * static_cast<double>(r.m22)));
    *this = r;
    return true;
}

double Xform::GetScaleX() const
{
    return std::hypot(static_cast<double>(m11), static_cast<double>(m12));
}

double Xform::GetScaleY() const
{
    return std::hypot(static_cast<double>(m21), static_cast<double>(m22));
}

double Xform::GetAngle() const
{
    // Reads m11 and m12 as cosine and sine, which holds for a rotation without scaling. For 2700
    // tenths they are 0 and -1: acos gives 90, the sign makes it -90, and adding 360 gives 270.
    double c = std::clamp(static_cast<double>(m11), -1.0, 1.0);
    double s = std::clamp(static_cast<double>(m12), -1.0, 1.0);
    double angle = std::acos(c) * 180.0 / std::numbers::pi;
    if (std::asin(s) < 0)
        angle = -angle;
    if (angle < 0)
        angle += 360.0;
    return angle;
}

void Xform::Serialize(platform::BinArchive& ar)
{
    if (ar.IsStoring())
        ar << m11 << m12 << m21 << m22 << dx << dy;
    else
        ar >> m11 >> m12 >> m21 >> m22 >> dx >> dy;
}

void XformStack::Push(const Xform& element)
{
    m_stack.push_back(element.Then(Top()));
}

void XformStack::Pop()
{
    if (!m_stack.empty())
        m_stack.pop_back();
}

const Xform& XformStack::Top() const
{
    // The reference is good until the next Push or Pop.
    return m_stack.empty() ? m_base : m_stack.back();
}

}  // namespace qx::diagram
