// The decoder's own code, limited to the two formats and to memory input.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS (1 << 16)
#include <stb_image.h>

#include "platform/image/internal/StbImage.h"

namespace qx::platform::internal {

bool StbInfo(const std::uint8_t* data, int length, int* width, int* height, int* channels)
{
    return stbi_info_from_memory(data, length, width, height, channels) != 0;
}

std::uint8_t* StbLoadRgb(const std::uint8_t* data, int length, int* width, int* height)
{
    int channels = 0;
    return stbi_load_from_memory(data, length, width, height, &channels, 3);
}

void StbFree(void* pixels)
{
    stbi_image_free(pixels);
}

}  // namespace qx::platform::internal
