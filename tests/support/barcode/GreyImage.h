#pragma once
#include <cstdint>
#include <vector>

namespace qx::test {

// An 8-bit grey image, row 0 at the top; 0 is black (marked), 255 white.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    GreyImage() = default;
    GreyImage(int w, int h, uint8_t fill = 255)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill)
    {
    }
    uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Black where a pixel is at least half dark, white elsewhere: the grey seams
// where anti-aliased lines meet would read as light to a binarizer that sees
// a nearly even dark block.
GreyImage Thresholded(const GreyImage& image);
// Black and white swapped (an inverse symbol marks its spaces).
GreyImage Inverted(const GreyImage& image);
// The image inside a border of `pixels` in `value`.
GreyImage WithMargins(const GreyImage& image, int pixels, uint8_t value = 255);
// Separate borders left and right, top and bottom.
GreyImage WithMargins(const GreyImage& image, int horizontal, int vertical, uint8_t value);
// Dark and light runs of one row from its first dark pixel to its last, in
// pixels: bar, space, bar, ...; empty for a row without dark pixels.
std::vector<int> RowRuns(const GreyImage& image, int row);
// The same runs in modules of `pixelsPerModule`, each rounded to the nearest.
std::vector<int> RowModuleRuns(const GreyImage& image, int row, double pixelsPerModule);

}  // namespace qx::test
