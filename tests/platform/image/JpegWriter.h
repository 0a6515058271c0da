#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qx::test {
// A JPEG of an RGB picture (stb_image_write, an encoder apart from the decoder).
std::string EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgb, int quality = 95);
}  // namespace qx::test
