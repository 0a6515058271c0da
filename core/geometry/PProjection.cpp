/*
 * Turns a depth into a perspective scale: at distance 100, depth 100 gives 0.5.
 */
#include "core/geometry/PProjection.h"

#include <cmath>

float PProjection::Perspective(float depth) const
{
    const float den = m_fDistance + depth;
    if (den == 0.0f || !std::isfinite(den))
        return 1.0f;
    const float f = m_fDistance / den;
    return std::isfinite(f) ? f : 1.0f;
}
