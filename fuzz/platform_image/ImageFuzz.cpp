// Pictures come from users: any bytes decode to a capped picture or to nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qx::platform;
    for (ImageFormat format : {ImageFormat::Bmp, ImageFormat::Jpeg}) {
        RgbImage image;
        if (DecodeImage({data, size}, format, image)) {
            if (image.width <= 0 || image.height <= 0 ||
                std::int64_t{image.width} * image.height > kMaxImagePixels ||
                image.rgb.size() != std::size_t(image.width) * image.height * 3)
                std::abort();
        }
    }
    return 0;
}
