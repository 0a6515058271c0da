// The 2 of 5 codes, SCC-14 and POSTNET on the same bytes: bit 1 of the first
// byte makes the symbols inverse, bit 2 adds the check digit; the rest is the
// data with its exact length, zero bytes included.
#include "core/barcode/linear/CBC25Industry.h"
#include "core/barcode/linear/CBC25Interleave.h"
#include "core/barcode/linear/CBCPostnet.h"
#include "core/barcode/linear/CBCSCC14.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

template <class Barcode>
void Run(Barcode& barcode, std::uint8_t flags, const char* text, int length)
{
    barcode.SetInverse((flags & 2) != 0);
    barcode.SetCheckDigit((flags & 4) != 0);
    barcode.SetModuleWidth(static_cast<float>(1 + (flags >> 4) * 40));
    barcode.SetData(text, length);
    barcode.ComputeLineLayout(false);
    (void)barcode.CheckData(true);
    barcode.Generate(false);
    barcode.Generate(false);  // records reused
    std::unique_ptr<CBarcode> clone = barcode.Clone();
    if (auto* withText = dynamic_cast<CBarcodeTextExt*>(clone.get()))
        withText->DestroyRecords();
    else
        clone->DestroySegments();
}

}  // namespace

void FuzzTwoOfFive(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int length = static_cast<int>(size - 1);
    {
        CBC25Industry barcode;
        Run(barcode, data[0], text, length);
        barcode.DestroySegments();
    }
    {
        CBC25Interleave barcode;
        Run(barcode, data[0], text, length);
        barcode.DestroyRecords();
    }
    {
        CBCSCC14 barcode;
        barcode.SetBearerBars((data[0] & 8) != 0);
        Run(barcode, data[0], text, length);
        barcode.DestroyRecords();
    }
    {
        CBCPostnet barcode;
        Run(barcode, data[0], text, length);
        (void)CBCPostnet::CheckText(std::string(text, static_cast<std::size_t>(length)).c_str());
        barcode.DestroySegments();
    }
}
