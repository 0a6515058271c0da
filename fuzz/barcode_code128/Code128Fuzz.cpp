// Arbitrary data for Code 128: the first byte picks GS1 mode (bit 0), an
// inverse symbol (bit 1) and the code set (bits 2-3: automatic, A, B, C); the
// rest is the data with its exact length, zero bytes included. The data
// check runs, then a generation into records reserved for that length.
#include "core/barcode/linear/CBC128.h"
#include "core/persist/STLpIntVector.h"

#include <cstddef>
#include <cstdint>

// The 2 of 5 codes, SCC-14 and POSTNET on the same input.
void FuzzTwoOfFive(const std::uint8_t* data, std::size_t size);
// Code 39, Code 93, PZN and EAN/UPC on the same input.
void FuzzCode39AndEan(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const std::uint8_t flags = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int length = static_cast<int>(size - 1);

    CBC128 barcode;
    barcode.SetGS1((flags & 1) != 0);
    barcode.SetInverse((flags & 2) != 0);
    barcode.SetCodeSet(((flags >> 2) & 3) - 1);
    barcode.SetModuleWidth(static_cast<float>(1 + (flags >> 4) * 40));
    barcode.ReserveSegments(length);
    barcode.SetData(text, length);
    const bool valid = barcode.CheckData(true);
    barcode.Generate(false);
    if (valid && barcode.GetSegmentCounter() == 0)
        __builtin_trap();  // a valid symbol always has its start character
    (void)barcode.GetData();
    barcode.DestroySegments();
    FuzzTwoOfFive(data, size);
    FuzzCode39AndEan(data, size);
    return 0;
}
