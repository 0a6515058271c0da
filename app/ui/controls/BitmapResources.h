#pragma once
#include <QImage>

// Bitmaps by resource id, in place of the bitmaps of the program's resource module: an
// image registered under the id, else the Qt resource ":/bitmaps/<id>.png" when a
// library of the program carries one. A missing bitmap is a null image.

namespace qx::appui {

void RegisterBitmap(int id, QImage image);
void UnregisterBitmap(int id);
QImage LoadBitmapResource(int id);

}  // namespace qx::appui
