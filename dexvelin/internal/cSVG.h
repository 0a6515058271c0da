#pragma once
#include <cstdint>
#include <string>

#include "dexvelin/internal/Array.h"

// The converter's SVG writer. Colour numbers are red + 256 x green + 65536 x blue; -1 is no
// colour.
class cSVG {
public:
    // Colour text for a style attribute: the first SVG colour keyword with that value, "none"
    // for -1, otherwise "rgb( r, g, b)" of the three low bytes.
    static std::string sSVGColor(int32_t lRGBColor);
    // Colour number of a keyword (any case, surrounding blanks ignored), of "none" (-1) or of
    // an "rgb(r,g,b)" form; anything else, and any failure while reading it, gives 0.
    static int32_t lColorByName(const std::string& sColorName);
    // Fills RGBColors(0 to 147) with 0 and the keyword colours in keyword order; returns 147.
    static int32_t GetPalette(qx::dexvelin::LongArray& RGBColors);
};
