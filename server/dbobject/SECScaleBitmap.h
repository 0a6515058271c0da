#pragma once
#include "platform/image/Image.h"

class CScaleBitmap;

// A decoded picture that draws itself into a 1-bit bitmap.
class SECScaleBitmap {
public:
    explicit SECScaleBitmap(qx::platform::RgbImage image) : m_image(std::move(image)) {}

    // Resizes the target to the picture, clears it and sets the bit of every
    // pixel whose lightness ((min + max) / 2 of its colour bytes) lies below the
    // target's threshold (its intensity). Row 0 is the picture's top row, so the
    // bitmap draws upright. False when the target cannot take the size.
    bool ToBitmap(CScaleBitmap& target) const;

private:
    qx::platform::RgbImage m_image;
};
