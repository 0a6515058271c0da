#pragma once
#include <memory>

#include "platform/image/Image.h"

class CPerDatabase;
class CScaleBitmap;

// A working copy of a decoded picture that draws itself into a 1-bit bitmap. Used by the
// automation server's bitmap imports and by the bitmap import dialog's threshold preview,
// so both make the same bits of the same picture.
//
// The pixel rule: a pixel's lightness is (min + max) / 2 of its three colour bytes
// (integer division); a pixel whose lightness is below the threshold sets its bit. Bitmap pixel (x, y) is bit x % 8 of byte x / 8 of
// bitmap row y. Bitmap row 0 is the picture's bottom row (the layout of a device-independent
// bitmap): the drawing devices count y upwards, so the picture draws upright, its top-left
// pixel at the top left.
class SECScaleBitmap {
public:
    SECScaleBitmap() = default;
    explicit SECScaleBitmap(qx::platform::RgbImage image) : m_image(std::move(image)) {}

    const qx::platform::RgbImage& GetImage() const { return m_image; }

    // Resizes the target to the picture, clears it and sets the bits of the pixels darker
    // than the target's threshold (its intensity). False when the target cannot take the
    // size.
    bool ToBitmap(CScaleBitmap& target) const;

    // A new bitmap on the database with the pixels darker than the threshold colour's
    // lightness ((min + max) / 2 of r, g, b) set, and the invert flag; null when the
    // picture is empty or the bitmap cannot take its size.
    std::unique_ptr<CScaleBitmap> ToScaleBitmap(int r, int g, int b, bool invert, CPerDatabase* database) const;

private:
    void SetDarkPixels(CScaleBitmap& target, int threshold) const;

    qx::platform::RgbImage m_image;
};
