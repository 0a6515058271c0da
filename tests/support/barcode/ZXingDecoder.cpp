#include "tests/support/barcode/Decoders.h"

#include <ReadBarcode.h>

namespace qx::test {

std::vector<DecodedSymbol> DecodeZXing(const GreyImage& image, const std::string& formats)
{
    std::vector<DecodedSymbol> found;
    if (image.width <= 0 || image.height <= 0)
        return found;
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    // One symbol per image: with more, 1.4 compares linear results line by
    // line and trips its own assertion on symbols read on several rows.
    hints.setMaxNumberOfSymbols(1);
    if (!formats.empty())
        hints.setFormats(ZXing::BarcodeFormatsFromString(formats));
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        found.push_back({ZXing::ToString(result.format()), result.text(), result.symbologyIdentifier()});
    }
    return found;
}

}  // namespace qx::test
