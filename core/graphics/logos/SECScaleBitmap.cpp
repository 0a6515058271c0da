/*
 * Turns a decoded colour picture into a 1-bit bitmap. Both ways in size the bitmap first and then
 * share one pass, which clears it and sets the pixels darker than a threshold. One takes the
 * threshold from the target's intensity, the other from a colour's lightness and fills a bitmap it
 * creates itself.
 */
#include "core/graphics/logos/SECScaleBitmap.h"

#include <algorithm>

#include "core/graphics/logos/CScaleBitmap.h"

namespace {

int Lightness(int r, int g, int b)
{
    return (std::min({r, g, b}) + std::max({r, g, b})) / 2;
}

}  // namespace

void SECScaleBitmap::SetDarkPixels(CScaleBitmap& target, int threshold) const
{
    target.Clear(false);
    const int height = m_image.height;
    for (int y = 0; y < height; ++y) {
        // The picture's rows run from the top; the bitmap's from the bottom.
        const int row = height - 1 - y;
        for (int x = 0; x < m_image.width; ++x) {
            const std::uint8_t* c = m_image.Pixel(x, y);
            if (Lightness(c[0], c[1], c[2]) < threshold)
                target.SetPixel(x, row, true);
        }
    }
}

bool SECScaleBitmap::ToBitmap(CScaleBitmap& target) const
{
    const int threshold = target.GetIntensity();
    if (!target.Resize(m_image.width, m_image.height))
        return false;
    SetDarkPixels(target, threshold);
    return true;
}

std::unique_ptr<CScaleBitmap> SECScaleBitmap::ToScaleBitmap(int r, int g, int b, bool invert,
                                                            CPerDatabase* database) const
{
    if (m_image.width <= 0 || m_image.height <= 0 ||
        m_image.rgb.size() < std::size_t(m_image.width) * std::size_t(m_image.height) * 3)
        return nullptr;
    auto bitmap = std::make_unique<CScaleBitmap>(database);
    if (!bitmap->Resize(m_image.width, m_image.height))
        return nullptr;
    bitmap->SetInvert(invert);
    // Colour 200, 100, 50 gives the threshold (50 + 200) / 2 = 125; a pixel of lightness 125
    // itself stays clear.
    SetDarkPixels(*bitmap, Lightness(r, g, b));
    return bitmap;
}
