#pragma once
#include "core/barcode/matrix/DotCodeEncode.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx {

// An encoded 2-D symbol before it goes into the item's bitmaps; row 0 on top.
struct ModuleGrid {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> dark;  // height * width, 1 = dark
    // DotCode: the grid already holds the quiet zone, and the quiet-zone
    // bitmap is left as it is.
    bool quietZoneIncluded = false;

    void Reset(int w, int h)
    {
        width = w;
        height = h;
        dark.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    }
    void Set(int column, int row) { dark[static_cast<std::size_t>(row) * width + column] = 1; }
    bool Dark(int column, int row) const { return dark[static_cast<std::size_t>(row) * width + column] != 0; }
};

// The bytes of UTF-8 text limited to U+0001..U+00FF, one per character; none
// for empty or invalid text or a character outside that range.
std::optional<std::string> Latin1FromUtf8(const char* text);

// Seams for tests of the DotCode step: the encoder it calls and the allocation
// of its render buffer. Null restores the real one; each returns the previous.
using DotCodeEncoderFunction = int32_t (*)(const DotCodeInput& input, DotCodeOutput& output, bool fixedSize,
                                           bool rawFnc1, int mask, int render, bool verbose);
DotCodeEncoderFunction SetIdMatrixDotCodeEncoder(DotCodeEncoderFunction encoder);
using RenderBufferFunction = bool (*)(std::vector<unsigned char>& buffer, std::size_t bytes);
RenderBufferFunction SetIdMatrixRenderBuffer(RenderBufferFunction allocate);

}  // namespace qx
