/*
 * Translates between BIG5 and Unicode through two arrays of 65536 entries, each indexed directly
 * by the code and holding 0 where there is no counterpart. The arrays are filled by decoding every
 * candidate byte sequence with iconv and entering the result in both directions. Both public
 * functions reach them through Tables, so the first lookup pays for the building.
 */
#include "platform/fonts/Big5.h"

#include <iconv.h>

#include <vector>

namespace qx {

namespace {

struct Big5Tables {
    std::vector<char32_t> toUnicode = std::vector<char32_t>(0x10000, 0);
    std::vector<std::uint16_t> fromUnicode = std::vector<std::uint16_t>(0x10000, 0);

    Big5Tables()
    {
        iconv_t cd = iconv_open("UTF-32LE", "BIG5");
        // Without a converter both arrays stay zero and every lookup answers 0.
        if (cd == reinterpret_cast<iconv_t>(-1))
            return;
        auto convert = [&](const char* bytes, std::size_t length) -> char32_t {
            char in[2] = {bytes[0], length > 1 ? bytes[1] : '\0'};
            unsigned char out[8] = {};
            char* inPtr = in;
            char* outPtr = reinterpret_cast<char*>(out);
            std::size_t inLeft = length, outLeft = sizeof out;
            // Resets the converter, so a rejected sequence cannot affect the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Accepted only when all input is used and exactly one four-byte character comes out.
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
                sizeof out - outLeft != 4)
                return 0;
            return out[0] | (char32_t{out[1]} << 8) | (char32_t{out[2]} << 16) | (char32_t{out[3]} << 24);
        };
        auto enter = [&](std::uint16_t big5, char32_t unicode) {
            // Larger characters would index past the end of fromUnicode.
            if (unicode == 0 || unicode > 0xFFFF)
                return;
            toUnicode[big5] = unicode;
            if (fromUnicode[unicode] == 0)
                fromUnicode[unicode] = big5;  // of the few doubled characters, the first code
        };
        for (int c = 1; c < 0x80; ++c) {
            const char byte = static_cast<char>(c);
            enter(static_cast<std::uint16_t>(c), convert(&byte, 1));
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                // BIG5 has no trail bytes from 0x7F to 0xA0.
                if (trail > 0x7E && trail < 0xA1)
                    continue;
                const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                // Lead 0xA4 and trail 0x40 make the code 0xA440.
                enter(static_cast<std::uint16_t>(lead << 8 | trail), convert(bytes, 2));
            }
        }
        iconv_close(cd);
    }
};

const Big5Tables& Tables()
{
    static const Big5Tables tables;
    return tables;
}

}  // namespace

std::uint16_t UnicodeToBig5(char32_t code)
{
    return code > 0 && code <= 0xFFFF ? Tables().fromUnicode[code] : 0;
}

char32_t Big5ToUnicode(std::uint16_t code)
{
    // Every 16-bit code is a valid index, so no range check is needed.
    return Tables().toUnicode[code];
}

}  // namespace qx
