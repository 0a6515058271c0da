#include "core/geometry/StrokeLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// In pitches: how far a width may exceed a whole number of pitches and still
// count as that number, so that rounding in the inputs adds no stroke.
constexpr float kSpanTolerance = 1e-3f;
// Far beyond any real element; keeps the count an int for absurd settings.
constexpr float kMaxSpans = 1e6f;

}  // namespace

qx::StrokeLayout qx::LayoutStrokes(float width, float lineWidth, float pitch)
{
    StrokeLayout layout;
    layout.gap = width - pitch;
    if (!(width > 0.0f) || !(lineWidth > 0.0f) || !(pitch > 0.0f))
        return layout;
    const float spans = (width - lineWidth) / pitch;
    if (spans <= kSpanTolerance) {
        layout.count = 1;
        return layout;
    }
    layout.count = static_cast<int>(std::ceil(std::min(spans, kMaxSpans) - kSpanTolerance)) + 1;
    layout.gap = (width - lineWidth) / static_cast<float>(layout.count - 1) - pitch;
    return layout;
}
