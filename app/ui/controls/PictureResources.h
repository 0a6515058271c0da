#pragma once
#include <QImage>
#include <QSize>

namespace qx::appui {

// A bitmap by resource id at a size: the line drawing ":/bitmaps/<id>.svg" rendered sharp to
// fit it (its proportions kept, centred on a transparent ground), else the bitmap
// LoadBitmapResource gives, scaled to fit. Without a size, the drawing at its own size.
QImage LoadBitmapResource(int id, const QSize& size);

}  // namespace qx::appui
