#pragma once
#include <QImage>
#include <vector>

#include "platform/ui/DeviceContext.h"

// A list of small images drawn by index (the images of combo box items).
class CImageList {
public:
    // The new image's index.
    int Add(QImage image);
    int GetImageCount() const { return int(m_images.size()); }
    // Draws image `index` with its top-left corner at the point; false for no such image.
    bool Draw(qx::ui::DeviceContext& dc, int index, qx::ui::Point at) const;

private:
    std::vector<QImage> m_images;
};
