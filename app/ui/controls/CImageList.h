#pragma once
#include <QImage>
#include <vector>

#include "uikit/DeviceContext.h"

// A list of small images drawn by index (the images of combo box items).
class CImageList {
public:
    // The images of a strip, `cx` pixels wide each, side by side (ImageList_Create and Add
    // with a mask colour): pixels of the mask colour become transparent. `grow` is kept
    // for the old interface (the list grows as needed). False, and no images, for a null
    // strip or a width below 1.
    bool Create(const QImage& strip, int cx, int grow, qx::ui::COLORREF mask);
    // The new image's index.
    int Add(QImage image);
    int GetImageCount() const { return int(m_images.size()); }
    // The image at the index; a null image for none.
    QImage GetImage(int index) const;
    // The size of the first image; empty for none.
    QSize GetImageSize() const;
    // Draws image `index` with its top-left corner at the point; false for no such image.
    bool Draw(qx::ui::DeviceContext& dc, int index, qx::ui::Point at) const;

private:
    std::vector<QImage> m_images;
};
