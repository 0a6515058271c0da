/*
 * Derives new images from a grey image and reads the widths of bars and spaces from its rows.
 * Thresholding and run reading share one limit between dark and light, so they agree on each
 * pixel. The image functions leave their argument as it is and return a new image.
 */
#include "tests/support/barcode/GreyImage.h"

#include <cmath>

namespace qx::test {

namespace {
bool IsDark(uint8_t v)
{
    // 127 is dark, 128 is light.
    return v < 128;
}
}  // namespace

GreyImage Thresholded(const GreyImage& image)
{
    GreyImage out = image;
    for (uint8_t& v : out.pixels)
        v = IsDark(v) ? 0 : 255;
    return out;
}

GreyImage Inverted(const GreyImage& image)
{
    GreyImage out = image;
    for (uint8_t& v : out.pixels)
        v = static_cast<uint8_t>(255 - v);
    return out;
}

GreyImage WithMargins(const GreyImage& image, int pixels, uint8_t value)
{
    return WithMargins(image, pixels, pixels, value);
}

GreyImage WithMargins(const GreyImage& image, int horizontal, int vertical, uint8_t value)
{
    GreyImage out(image.width + 2 * horizontal, image.height + 2 * vertical, value);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.At(x + horizontal, y + vertical) = image.At(x, y);
    return out;
}

std::vector<int> RowRuns(const GreyImage& image, int row)
{
    std::vector<int> runs;
    if (row < 0 || row >= image.height)
        return runs;
    int first = 0;
    // In a row without dark pixels this stops at the width, past `last`, so both loops below end
    // at once.
    while (first < image.width && !IsDark(image.At(first, row)))
        ++first;
    int last = image.width - 1;
    while (last >= first && !IsDark(image.At(last, row)))
        --last;
    // The stretch starts and ends dark, so the number of runs is odd: light, dark, dark, dark,
    // light, dark, light gives 3, 1, 1.
    for (int x = first; x <= last;) {
        const bool dark = IsDark(image.At(x, row));
        int n = 0;
        while (x <= last && IsDark(image.At(x, row)) == dark) {
            ++n;
            ++x;
        }
        runs.push_back(n);
    }
    return runs;
}

std::vector<int> RowModuleRuns(const GreyImage& image, int row, double pixelsPerModule)
{
    std::vector<int> modules;
    // At 4 pixels a module, 9 pixels give 2 and 10 give 3; a single pixel gives 0 and stays in the
    // list.
    for (int run : RowRuns(image, row))
        modules.push_back(static_cast<int>(std::lround(run / pixelsPerModule)));
    return modules;
}

}  // namespace qx::test
