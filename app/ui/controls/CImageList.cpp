#include "app/ui/controls/CImageList.h"

#include <QPainter>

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
