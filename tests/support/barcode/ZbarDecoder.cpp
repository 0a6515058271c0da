// Kept apart from the zxing-cpp reader: the two libraries' C++ headers clash.
#include "tests/support/barcode/Decoders.h"

#include <zbar.h>

#include <memory>

namespace qx::test {

// Scans the grey pixels with zbar and copies every symbol found into the result. An image without
// area, a scan error and a scan without symbols all give an empty list.
std::vector<DecodedSymbol> DecodeZbar(const GreyImage& image)
{
    std::vector<DecodedSymbol> found;
    if (image.width <= 0 || image.height <= 0)
        return found;
    // Both handles free themselves on each return; the image is declared later and so is destroyed
    // before the scanner.
    std::unique_ptr<zbar::zbar_image_scanner_t, void (*)(zbar::zbar_image_scanner_t*)> scanner(
        zbar::zbar_image_scanner_create(), zbar::zbar_image_scanner_destroy);
    // ZBAR_NONE applies the setting to all symbologies, so no format has to be chosen.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    std::unique_ptr<zbar::zbar_image_t, void (*)(zbar::zbar_image_t*)> zimage(zbar::zbar_image_create(),
                                                                               zbar::zbar_image_destroy);
    // Y800 is plain 8-bit grey, one byte per pixel.
    zbar::zbar_image_set_format(zimage.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(zimage.get(), static_cast<unsigned>(image.width), static_cast<unsigned>(image.height));
    // The scanner only reads the pixels; no cleanup handler, the image keeps them.
    zbar::zbar_image_set_data(zimage.get(), image.pixels.data(), image.pixels.size(), nullptr);
    if (zbar::zbar_scan_image(scanner.get(), zimage.get()) <= 0)
        return found;
    for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(zimage.get()); symbol != nullptr;
         symbol = zbar::zbar_symbol_next(symbol)) {
        // The symbol's data belongs to the zbar image, hence the copy; using the length keeps any
        // zero bytes inside.
        const char* data = zbar::zbar_symbol_get_data(symbol);
        const unsigned length = zbar::zbar_symbol_get_data_length(symbol);
        found.push_back({zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(symbol)),
                         std::string(data != nullptr ? data : "", data != nullptr ? length : 0), std::string()});
    }
    return found;
}

}  // namespace qx::test
