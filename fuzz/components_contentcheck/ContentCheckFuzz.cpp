// The barcode content check on any UTF-16 text for any code: it answers, never throws.
// Byte 0 picks the code type (0..20), byte 1 the 2-D type, byte 2 the text type, byte 3
// the Code 128 mode, the literal flag and the PDF417 compaction; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    CGraphBarcodeProperties set;
    set.SetCodeType(data[0] % 21);
    set.SetIdMatrixType(data[1] % 13);
    set.SetTextType(data[2] % 7);
    set.SetBc128Mode(data[3] % 4 - 1);
    set.SetDotCodeLiteral(data[3] & 0x10);
    set.SetCompaction((data[3] >> 5) % 5);
    std::u16string text;
    for (std::size_t i = 4; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    int message = 0;
    CGraphBarcodeComponent::CheckContent(set, text, message, (data[3] & 0x80) != 0, (data[2] & 0x80) != 0);
    return 0;
}
