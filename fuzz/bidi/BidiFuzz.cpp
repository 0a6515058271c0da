// Template text and field values from outside reach the right-to-left helpers:
// any UTF-16, lone surrogates and formatting characters included, must neither
// read out of bounds nor make the text longer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/persist/Bidi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int direction = static_cast<int>(data[0] % 3) - 1;
    std::u16string text;
    for (std::size_t i = 1; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));

    std::u16string reordered = text;
    BidiReorder(reordered, direction);
    if (reordered.size() != text.size())
        std::abort();

    std::u16string shaped = text;
    const std::size_t length = ShapeArabic(shaped);
    if (length != shaped.size() || length > text.size())
        std::abort();

    // The display pipeline: shape, then reorder the shaped text.
    BidiReorder(shaped, direction);
    if (shaped.size() != length)
        std::abort();
    return 0;
}
