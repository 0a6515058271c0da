#pragma once
#include <QImage>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// The program's one reader of picture files with frames, in place of the old image
// library: Qt's image readers (BMP, GIF with its frames, JPEG, PNG, ICO, and TGA, WBMP,
// TIFF, WebP through the image-format plugins), and ImageMagick's convert for the formats
// Qt lacks (PCX, WMF, ...), which converts into a folder of the temporary folder.
//
// Only a regular file is read (a named pipe or a device is refused without blocking), of at
// most the size a picture under the cap can have. Every frame's width × height, as its
// header declares it, is checked against platform/image's cap before it is decoded, Qt's
// allocation limit is that of one frame at the cap, and all frames of a file together may
// not hold more pixels than the cap: a file beyond it is refused as unreadable. Frames come
// composed (a GIF frame shows what the earlier ones left), in 32-bit RGB with transparent
// parts on white.

namespace qx::appui {

inline constexpr int kMaxFrames = 4096;

// Called with each frame in order; false stops the reading after that frame.
using FrameSink = std::function<bool(int index, const QImage& frame)>;

// Decodes the frames of a picture held in memory with Qt's readers. `format` names the
// reader ("gif"); empty lets the content decide. The number of frames given to the sink;
// 0 when the data is no picture of that format or passes the caps. At most kMaxFrames.
int DecodeImageFrames(std::span<const std::uint8_t> bytes, std::string_view format, const FrameSink& sink);

// The same from a file. With no format named, a file that no Qt reader takes goes through
// ImageMagick (the extension names its format; only the formats of KnownToImageMagick).
int ReadImageFrames(const std::string& path, std::string_view format, const FrameSink& sink);

// Only the first frame; a null image when the file cannot be read.
QImage ReadImageFile(const std::string& path);

// The resource limits ImageMagick's convert is started with (before its input), so that a
// file declaring a huge picture fails in it instead of taking gigabytes: the cap's pixels
// (Debian's own policy may be lower still).
inline constexpr const char* kImageMagickLimits[] = {"-limit", "width", "16KP",   "-limit", "height", "16KP",
                                                     "-limit", "area",  "64MP",   "-limit", "memory", "256MiB",
                                                     "-limit", "map",   "512MiB", "-limit", "disk",   "1GiB"};

// Whether the (lower-case) extension is a picture format ImageMagick converts for us.
bool KnownToImageMagick(std::string_view extension);

// Writes the frame as an uncompressed 24-bit BMP; false when the file cannot be written.
bool SaveBmpFile(const QImage& frame, const std::string& path);

}  // namespace qx::appui
