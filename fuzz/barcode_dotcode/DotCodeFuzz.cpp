// DotCode encoder over any bytes: the first four bytes pick rows, columns
// (-130..130), the flags and the mask; the rest is the text.
#include "core/barcode/matrix/DotCodeEncode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int rows = data[0] * 261 / 256 - 130;
    const int columns = data[1] * 261 / 256 - 130;
    const bool fixedSize = data[2] & 1;
    const bool rawFnc1 = data[2] & 2;
    const int mask = static_cast<int>(data[3] % 6) - 1;  // -1 free, 0..3, 4 also free
    DotCodeInput input{data + 4, static_cast<int32_t>(size - 4), rows, columns};
    DotCodeOutput output;
    const int32_t bytes = DotCodeEncode(input, output, fixedSize, rawFnc1, mask, 0, false);
    if (bytes <= 0)
        return 0;
    std::vector<unsigned char> bits(static_cast<size_t>(bytes));
    output.bits = bits.data();
    const int32_t again = DotCodeEncode(input, output, fixedSize, rawFnc1, mask, 1, false);
    if (again != bytes)
        std::abort();
    // Dots only where column + row is even.
    const int rowBytes = (output.width + 7) / 8;
    for (int y = 0; y < output.height; ++y)
        for (int x = 0; x < output.width; ++x)
            if ((x + y) % 2 && (bits[static_cast<size_t>(y * rowBytes + x / 8)] >> (7 - x % 8) & 1))
                std::abort();
    return 0;
}
