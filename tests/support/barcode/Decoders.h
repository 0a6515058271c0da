#pragma once
#include "tests/support/barcode/GreyImage.h"

#include <string>
#include <vector>

namespace qx::test {

// One symbol an independent decoder found.
struct DecodedSymbol {
    std::string format;                // the decoder's name of the symbology
    std::string text;                  // bytes as the decoder returns them (UTF-8)
    std::string symbologyIdentifier;   // "]C1" and so on (zxing-cpp only)
};

// zxing-cpp: every symbol of the given formats ("Code128", "EAN13|UPCA", ...;
// empty for all) with tryHarder on.
std::vector<DecodedSymbol> DecodeZXing(const GreyImage& image, const std::string& formats = "");
// zbar with every symbology on.
std::vector<DecodedSymbol> DecodeZbar(const GreyImage& image);

}  // namespace qx::test
