/*
 * Works out how a drawing's bounding box fits a marking field, once for whole micrometres and once
 * for float millimetres. Both functions cut the field down to whole millimetres for the size test,
 * but use its full precision to see whether the drawing lies outside. That second test looks at
 * the drawing as it stands, before scale or offsets are applied. The two helpers keep the results
 * usable after divisions and narrowing.
 */
#include "app/filemanager/import/SvgPlacement.h"

#include <algorithm>
#include <cmath>

namespace qx::filemanager {

namespace {

constexpr double kMinScale = 0.0000001;

// A scale the placement can use: 1 for one too small to mark or not a number.
float UsableScale(double scale)
{
    // A field below 1 mm counts as 0 whole millimetres and gives scale 0, which ends here as 1; a
    // NaN fails the comparison and does the same.
    return scale >= kMinScale && std::isfinite(scale) ? static_cast<float>(scale) : 1.0f;
}

std::int32_t ClampedMillimetres(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Clamped before the cast, because converting a double outside the integer's range is
    // undefined. Truncation goes towards zero: -2.7 becomes -2.
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), -2147483647.0, 2147483647.0));
}

}  // namespace

SvgPlacement PlaceLogo(std::int32_t minX, std::int32_t minY, std::int32_t maxX, std::int32_t maxY,
                       std::int64_t fieldWidth, std::int64_t fieldHeight)
{
    SvgPlacement placement;
    // Widened before subtracting, so corners at opposite ends of the 32-bit range cannot overflow.
    const std::int64_t width = std::int64_t(maxX) - minX;
    const std::int64_t height = std::int64_t(maxY) - minY;
    const std::int64_t fieldX = fieldWidth / 10000;
    const std::int64_t fieldY = fieldHeight / 10000;
    // Both sides are whole millimetres: in a field of 1000000 (100 mm) a width of 100999 gives 100
    // and still fits, 101000 does not.
    placement.tooLarge = width / 1000 > fieldX || height / 1000 > fieldY;
    if (placement.tooLarge) {
        const double byWidth = double(fieldX) / (double(width) / 1000.0);
        const double byHeight = double(fieldY) / (double(height) / 1000.0);
        placement.scale = UsableScale(std::min(byWidth, byHeight));
    }
    const std::int64_t sumX = std::int64_t(minX) + maxX;
    const std::int64_t sumY = std::int64_t(minY) + maxY;
    // Both divisions drop their remainder: minX 1000 and maxX 4000 give -5000 / 1000 = -5, then
    // -2.
    placement.offsetX = static_cast<std::int32_t>((-sumX / 1000) / 2);
    placement.offsetY = static_cast<std::int32_t>((-sumY / 1000) / 2);
    // Micrometres against half the field in 1/10000 mm.
    placement.outside = width >= 0 && height >= 0 &&
                        (std::int64_t(minX) * 20 < -fieldWidth || std::int64_t(maxX) * 20 > fieldWidth ||
                         std::int64_t(minY) * 20 < -fieldHeight || std::int64_t(maxY) * 20 > fieldHeight);
    return placement;
}

SvgPlacement PlaceTemplate(float minX, float minY, float maxX, float maxY, std::int64_t fieldWidth,
                           std::int64_t fieldHeight)
{
    SvgPlacement placement;
    const double width = double(maxX) - minX;
    const double height = double(maxY) - minY;
    const std::int64_t fieldX = fieldWidth / 10000;
    const std::int64_t fieldY = fieldHeight / 10000;
    placement.tooLarge = double(fieldX) < width || double(fieldY) < height;
    if (placement.tooLarge)
        placement.scale = UsableScale(std::min(double(fieldY) / height, double(fieldX) / width));
    placement.offsetX = ClampedMillimetres(-(double(minX) + maxX) / 2.0);
    placement.offsetY = ClampedMillimetres(-(double(minY) + maxY) / 2.0);
    // Millimetres against half the field in 1/10000 mm.
    const double halfX = double(fieldWidth) / 20000.0, halfY = double(fieldHeight) / 20000.0;
    placement.outside = width >= 0 && height >= 0 &&
                        (minX < -halfX || maxX > halfX || minY < -halfY || maxY > halfY);
    return placement;
}

}  // namespace qx::filemanager
