/*
 * Gives a text's width as its number of UTF-8 code points times one fixed width, so "é" (bytes C3
 * A9) counts once.
 */
#include "jobrix/TextMeasurer.h"

namespace qx::jobrix {

int FixedWidthMeasurer::TextWidth(std::string_view utf8) const {
    int characters = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;  // not a continuation byte
    return characters * m_twips;
}

}  // namespace qx::jobrix
