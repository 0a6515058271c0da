/*
 * Encodes tightly packed 8-bit RGB pixels into a JPEG held in memory: the encoder passes its
 * output to a callback in pieces, which are appended in order to one string.
 */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "tests/platform/image/JpegWriter.h"

namespace qx::test {

std::string EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgb, int quality)
{
    std::string out;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
        },
        &out, width, height, 3, rgb.data(), quality);
    return out;
}

}  // namespace qx::test
