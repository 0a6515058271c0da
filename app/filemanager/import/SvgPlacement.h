#pragma once
#include <cstdint>

// Where a drawing read from SVG lands in the marking field: its scale when it is larger
// than the field, and the shift that centres it. Fields are in 1/10000 mm.
namespace qx::filemanager {

struct SvgPlacement {
    bool tooLarge = false;
    bool outside = false;  // some of the drawing lies beyond the field about the centre

    float scale = 1.0f;
    std::int32_t offsetX = 0;  // whole millimetres
    std::int32_t offsetY = 0;
};

// A logo: the drawing's box in whole micrometres. The scale applies whether or not the
// drawing is centred; the offsets are those of centring.
SvgPlacement PlaceLogo(std::int32_t minX, std::int32_t minY, std::int32_t maxX, std::int32_t maxY,
                       std::int64_t fieldWidth, std::int64_t fieldHeight);

// A template: the drawing's extents in millimetres.
SvgPlacement PlaceTemplate(float minX, float minY, float maxX, float maxY, std::int64_t fieldWidth,
                           std::int64_t fieldHeight);

}  // namespace qx::filemanager
