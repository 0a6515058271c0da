#pragma once
#include "core/geometry/CPointF.h"

#include <memory>

struct CTransMatrix;

// A projection bends flat coordinates onto a surface in space and scales the
// result by a central perspective from `distance` in front of the marking plane.
class PProjection {
public:
    PProjection() = default;
    virtual ~PProjection() = default;

    // Replaces p by its projected position.
    virtual void Project(CPointF& p) const = 0;
    // Sets the outer transform that Project applies last.
    virtual void SetTransform(const CTransMatrix& m) = 0;
    // A new projection of the same class with every field copied.
    virtual std::unique_ptr<PProjection> Clone() const = 0;

    void SetDistance(float d) { m_fDistance = d; }
    float GetDistance() const { return m_fDistance; }

protected:
    PProjection(const PProjection&) = default;
    PProjection& operator=(const PProjection&) = default;

    // Perspective factor distance / (distance + depth). A zero or non-finite
    // denominator gives 1 (no perspective) so that device coordinates stay finite.
    float Perspective(float depth) const;

    float m_fDistance = 0.0f;
};
