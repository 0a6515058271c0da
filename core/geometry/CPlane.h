#pragma once
#include "core/geometry/CTransMatrix.h"
#include "core/geometry/PProjection.h"

// Projection onto a tilted and shifted plane, seen from the perspective centre.
class CPlane : public PProjection {
public:
    CPlane() = default;
    CPlane(const CPlane&) = default;
    CPlane& operator=(const CPlane&) = default;

    // Angles about x, y, z in radians.
    void Set(const CPoint3F& position, const CPoint3F& angles);

    void Project(CPointF& p) const override;
    void SetTransform(const CTransMatrix& m) override;
    std::unique_ptr<PProjection> Clone() const override;

    const CTransMatrix& GetPostTransform() const { return m_post; }

private:
    CPoint3F m_position;
    CPoint3F m_angles;
    float m_rot[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float m_offset[3] = {0, 0, 0};
    CTransMatrix m_post;
};
