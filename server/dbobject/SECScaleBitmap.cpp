/*
 * Turns a colour picture into a 1-bit bitmap, with the target's own intensity as the dividing
 * line.
 */
#include "server/dbobject/SECScaleBitmap.h"

#include <algorithm>

#include "core/graphics/logos/CScaleBitmap.h"

bool SECScaleBitmap::ToBitmap(CScaleBitmap& target) const
{
    const int threshold = target.GetIntensity();
    if (!target.Resize(m_image.width, m_image.height))
        return false;
    target.Clear(false);
    for (int y = 0; y < m_image.height; ++y) {
        for (int x = 0; x < m_image.width; ++x) {
            const std::uint8_t* c = m_image.Pixel(x, y);
            // Bytes 200, 100 and 50 give (50 + 200) / 2 = 125: set at intensity 126, left clear at
            // 125.
            const int lightness = (std::min({c[0], c[1], c[2]}) + std::max({c[0], c[1], c[2]})) / 2;
            if (lightness < threshold)
                target.SetPixel(x, y, true);
        }
    }
    return true;
}
