// Code 39, its full ASCII form, Code 93, PZN and the EAN/UPC symbols on the
// same bytes: bit 1 of the first byte makes the symbols inverse, bit 2 adds
// the check character, bit 3 gives the EAN/UPC symbols a text height; the rest
// is the data with its exact length, zero bytes included (the EAN/UPC scan
// reads past them).
#include "core/barcode/linear/CBC39Standard.h"
#include "core/barcode/linear/CBCEAN13.h"
#include "core/barcode/linear/CBC_UPC_A.h"
#include "core/barcode/linear/CBarcode93.h"
#include "core/barcode/linear/CPZN.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void Release(CBarcode& barcode)
{
    if (auto* withText = dynamic_cast<CBarcodeTextExt*>(&barcode))
        withText->DestroyRecords();
    else
        barcode.DestroySegments();
}

void Run(CBarcode& barcode, std::uint8_t flags, const char* text, int length)
{
    barcode.SetInverse((flags & 2) != 0);
    barcode.SetCheckDigit((flags & 4) != 0);
    if (auto* withText = dynamic_cast<CBarcodeTextExt*>(&barcode))
        withText->SetTextSize((flags & 8) != 0 ? 2000.0f : 0.0f);
    barcode.SetModuleWidth(static_cast<float>(1 + (flags >> 4) * 40));
    barcode.ReserveSegments(length);
    barcode.SetData(text, length);
    (void)barcode.CheckData(true);
    (void)barcode.IsValid();
    (void)barcode.GetData();
    barcode.Generate(false);
    barcode.Generate(false);  // records reused
    std::unique_ptr<CBarcode> clone = barcode.Clone();
    Release(*clone);
    Release(barcode);
}

}  // namespace

void FuzzCode39AndEan(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int length = static_cast<int>(size - 1);
    std::unique_ptr<CBarcode> symbols[] = {
        std::make_unique<CBC39Standard>(), std::make_unique<CBC39Extended>(), std::make_unique<CBarcode93>(),
        std::make_unique<CPZN>(),          std::make_unique<CBCEAN13>(),      std::make_unique<CBCEAN8>(),
        std::make_unique<CBC_UPC_A>(),     std::make_unique<CBC_UPC_E>(),
    };
    for (auto& barcode : symbols)
        Run(*barcode, data[0], text, length);
}
