/*
 * Projects drawing points onto a plane in space. Set turns the angles into a rotation matrix and
 * stores the shift; Project reads only these two, then applies perspective and the post transform.
 */
#include "core/geometry/CPlane.h"

#include "core/geometry/internal/Rotation.h"

#include <cmath>

void CPlane::Set(const CPoint3F& position, const CPoint3F& angles)
{
    m_position = position;
    m_angles = angles;
    qx::FillRotation(m_rot, std::sin(angles.x), std::cos(angles.x), std::sin(angles.y),
                     std::cos(angles.y), std::sin(angles.z), std::cos(angles.z));
    m_offset[0] = position.x;
    m_offset[1] = position.y;
    m_offset[2] = position.z;
}

void CPlane::Project(CPointF& p) const
{
    const float vx = p.x;
    const float vy = p.y;
    // The third matrix column is left out because a drawing point has z = 0 before the rotation.
    const float wx = m_rot[0][0] * vx + m_rot[0][1] * vy + m_offset[0];
    const float wy = m_rot[1][0] * vx + m_rot[1][1] * vy + m_offset[1];
    const float wz = m_rot[2][0] * vx + m_rot[2][1] * vy + m_offset[2];
    const float f = Perspective(wz);
    p.x = f * wx;
    p.y = f * wy;
    m_post.Transform(p);
}

void CPlane::SetTransform(const CTransMatrix& m)
{
    // Skipping an equal matrix spares the copy, including the clone of any projection it carries.
    if (m != m_post)
        m_post = m;
}

std::unique_ptr<PProjection> CPlane::Clone() const { return std::make_unique<CPlane>(*this); }
