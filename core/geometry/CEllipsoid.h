#pragma once
#include "core/geometry/CTransMatrix.h"
#include "core/geometry/PProjection.h"

// Projection onto an ellipsoid (mode 0) or a cylinder curved along y only
// (mode 1, rx = 0) or along x only (mode 2, ry = 0).
class CEllipsoid : public PProjection {
public:
    CEllipsoid() = default;
    CEllipsoid(const CEllipsoid&) = default;
    CEllipsoid& operator=(const CEllipsoid&) = default;

    // Angles in radians. Returns 0.
    int Set(const CPoint3F& centre, const CPoint3F& radii, const CPoint3F& angles);

    void Project(CPointF& p) const override;
    void SetTransform(const CTransMatrix& m) override;
    std::unique_ptr<PProjection> Clone() const override;

    int GetMode() const { return m_iMode; }
    bool IsRotated() const { return m_bRotated; }
    float GetKx() const { return m_fKx; }
    float GetKy() const { return m_fKy; }
    const CTransMatrix& GetPostTransform() const { return m_post; }

private:
    float m_fKx = 0.0f;
    float m_fKy = 0.0f;
    int m_iMode = 0;
    float m_fInvRx2 = 0.0f;
    float m_fInvRy2 = 0.0f;
    bool m_bRotated = false;
    float m_rot[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float m_offset[3] = {0, 0, 0};
    CPoint3F m_radii;
    CPoint3F m_centre;
    CPoint3F m_angles;
    CTransMatrix m_post;
};
