#pragma once

class QImage;

namespace qx::shell {

// The message page's row images: the program's bitmap of that id when one is registered,
// else the built-in strip.
QImage LoadMessageImages(int bitmapId);

}  // namespace qx::shell
