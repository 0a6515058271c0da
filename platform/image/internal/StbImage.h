#pragma once
#include <cstdint>

// The BMP and JPEG decoders of stb_image, compiled here for these two formats only.
namespace qx::platform::internal {

bool StbInfo(const std::uint8_t* data, int length, int* width, int* height, int* channels);
// Three bytes per pixel, rows from the top; null on failure. Free with StbFree.
std::uint8_t* StbLoadRgb(const std::uint8_t* data, int length, int* width, int* height);
void StbFree(void* pixels);

}  // namespace qx::platform::internal
