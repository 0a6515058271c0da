/*
 * Cuts a horizontal strip into images of equal width, makes the mask colour transparent and draws
 * single images by index.
 */
#include "app/ui/controls/CImageList.h"

#include <QPainter>

bool CImageList::Create(const QImage& strip, int cx, int, qx::ui::COLORREF mask)
{
    // The old images go first, so a failed call leaves the list empty.
    m_images.clear();
    if (strip.isNull() || cx < 1)
        return false;
    const QRgb transparent = qx::ui::ToQColor(mask).rgb();
    // Only full widths are cut: a strip 50 wide with cx 16 gives images at 0, 16 and 32, and the
    // last two columns are dropped.
    for (int x = 0; x + cx <= strip.width(); x += cx) {
        QImage image = strip.copy(x, 0, cx, strip.height()).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int i = 0; i < image.width(); ++i)
                if ((line[i] & 0xFFFFFF) == (transparent & 0xFFFFFF))
                    line[i] = 0;
        }
        m_images.push_back(std::move(image));
    }
    return !m_images.empty();
}

QImage CImageList::GetImage(int index) const
{
    return index >= 0 && index < GetImageCount() ? m_images[std::size_t(index)] : QImage();
}

QSize CImageList::GetImageSize() const
{
    return m_images.empty() ? QSize() : m_images.front().size();
}

int CImageList::Add(QImage image)
{
    m_images.push_back(std::move(image));
    return int(m_images.size()) - 1;
}

bool CImageList::Draw(qx::ui::DeviceContext& dc, int index, qx::ui::Point at) const
{
    if (index < 0 || index >= GetImageCount())
        return false;
    if (QPainter* painter = dc.Painter())
        painter->drawImage(QPoint(at.x, at.y), m_images[std::size_t(index)]);
    return true;
}
