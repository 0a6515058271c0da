#pragma once
#include <string>

namespace qx::filemanager {

// The first frame of a picture file written as an uncompressed 24-bit BMP at target, which
// the server's "bmp" import reads: the program's image loader (Qt's readers), ImageMagick
// (argument vector, a copy under a fixed name) for what it does not take. False when
// neither reads the file; target is then removed.
bool WritePictureAsBmp(const std::string& path, const std::string& target);

}  // namespace qx::filemanager
