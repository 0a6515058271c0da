// RSS Expanded: compressed and general-purpose encodation, symbol characters,
// finder sequence and check character.
#include "core/barcode/databar/RssEncoders.h"
#include "core/barcode/databar/internal/RssBits.h"
#include "core/barcode/databar/internal/RssWidthMath.h"

#include <cstdio>

namespace {

using qx::rss::BitBuffer;
using qx::rss::GpMode;

void Print(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

bool AllDigits(std::string_view text, std::size_t from, std::size_t count)
{
    if (text.size() < from + count)
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int Number(std::string_view text, std::size_t from, std::size_t count)
{
    int v = 0;
    for (std::size_t i = from; i < from + count; ++i)
        v = v * 10 + (text[i] - '0');
    return v;
}

// The 12 GTIN digits after the indicator digit (check digit dropped).
void PutGtin(std::string_view text, BitBuffer& bits)
{
    // Positions 3 to 14 form four groups of three digits, 10 bits each since 999 fits below 1024.
    // The indicator at position 2 is not written here: two of the methods imply a 9, the general
    // one writes it itself.
    for (std::size_t g = 0; g < 4; ++g)
        bits.Put(static_cast<unsigned>(Number(text, 3 + 3 * g, 3)), 10);
}

// What EncodeRssExpanded needs once the data is written: where to patch in the length bits and how
// to pad. The defaults suit the fixed-length methods, which return {}.
struct Encoded {
    int vls = -1;  // bit index of the variable-length field, -1 when none
    GpMode mode = GpMode::Alphanumeric;  // mode at the end (pads without a latch)
};

// Encodation method and data.
Encoded EncodeData(std::string_view text, BitBuffer& bits)
{
    // Methods are tried from the most specific to the most general, and a failed condition falls
    // through to the next block. A 3103 weight above 99999, for instance, ends up in the general
    // (01) method below.
    const bool ai01 = text.size() >= 16 && text[0] == '0' && text[1] == '1' && AllDigits(text, 2, 14);
    if (ai01 && text[2] == '9' && text.size() >= 26 && AllDigits(text, 16, 10)) {
        const int weight = Number(text, 20, 6);
        const char ai1 = text[16], ai2 = text[17], ai3 = text[18], x = text[19];
        const bool dated = text.size() == 34 && text[26] == '1' &&
                           (text[27] == '1' || text[27] == '3' || text[27] == '5' || text[27] == '7') &&
                           AllDigits(text, 28, 6);
        if (ai1 == '3' && (ai2 == '1' || ai2 == '2') && ai3 == '0' && weight <= 99999 &&
            (text.size() == 26 || dated)) {
            if (text.size() == 26 && ai2 == '1' && x == '3' && weight <= 32767) {
                bits.Put(0x4, 4);  // 0100: (01) + (3103)
                PutGtin(text, bits);
                bits.Put(static_cast<unsigned>(weight), 15);
                return {};
            }
            if (text.size() == 26 && ai2 == '2' && ((x == '2' && weight <= 9999) || (x == '3' && weight <= 22767))) {
                bits.Put(0x5, 4);  // 0101: (01) + (3202) / (3203)
                PutGtin(text, bits);
                // Both AIs share one 15-bit field: 3202 weights use 0..9999 and 3203 weights start
                // at 10000, so 3203 with 22767 gives 32767, the largest value that fits.
                bits.Put(static_cast<unsigned>(x == '3' ? weight + 10000 : weight), 15);
                return {};
            }
            // 0111xxx: (01) + (310x) / (320x) with an optional date.
            const int dateAi = dated ? text[27] - '0' : 1;
            // The date AI 11, 13, 15 or 17 adds 0, 2, 4 or 6, leaving the lowest bit to tell 320x
            // from 310x: 3200 with AI 17 gives 0x38 | 6 | 1 = 0x3F.
            bits.Put(0x38u | static_cast<unsigned>(dateAi - 1) | (ai2 == '2' ? 1u : 0u), 7);
            PutGtin(text, bits);
            bits.Put(static_cast<unsigned>((x - '0') * 100000 + weight), 20);
            // Packs the date as year * 384 + (month - 1) * 32 + day: 250315 gives 9600 + 64 + 15 =
            // 9679. The last day of year 99 gives 38399, so 38400 is free to mean no date.
            const int date = dated ? Number(text, 28, 2) * 384 + (Number(text, 30, 2) - 1) * 32 + Number(text, 32, 2)
                                   : 38400;
            bits.Put(static_cast<unsigned>(date), 16);
            return {};
        }
    }
    if (ai01 && text[2] == '9' && text.size() >= 21 && text[16] == '3' && text[17] == '9' &&
        (text[18] == '2' || text[18] == '3') && text[19] >= '0' && text[19] <= '3' &&
        (text[18] == '2' || AllDigits(text, 20, 3))) {
        const bool currency = text[18] == '3';
        bits.Put(currency ? 0xD : 0xC, 5);  // 01100 / 01101
        const int vls = bits.size;
        bits.Put(0, 2);
        PutGtin(text, bits);
        bits.Put(static_cast<unsigned>(text[19] - '0'), 2);
        if (currency)
            bits.Put(static_cast<unsigned>(Number(text, 20, 3)), 10);
        return {vls, qx::rss::EncodeGeneralPurpose(text.substr(currency ? 23 : 20), bits, false, 12)};
    }
    if (ai01) {
        bits.Put(1, 1);
        const int vls = bits.size;
        bits.Put(0, 2);
        bits.Put(static_cast<unsigned>(text[2] - '0'), 4);
        PutGtin(text, bits);
        return {vls, qx::rss::EncodeGeneralPurpose(text.substr(16), bits, false, 12)};
    }
    bits.Put(0, 2);
    const int vls = bits.size;
    bits.Put(0, 2);
    return {vls, qx::rss::EncodeGeneralPurpose(text, bits, false, 12)};
}

void CharacterWidths(int value, int* widths)
{
    static constexpr int kSum[] = {0, 348, 1388, 2948, 3988};
    static constexpr int kTEven[] = {4, 20, 52, 104, 204};
    static constexpr int kOdd[] = {12, 10, 8, 6, 4};
    static constexpr int kWidestOdd[] = {7, 5, 4, 3, 1};
    int g = 4;
    while (value < kSum[g])
        --g;
    // The quotient selects the odd widths and the remainder the even ones, together 17 modules.
    // Value 400 falls in group 1 with v = 52, so the odd elements get value 2 in 10 modules and
    // the even ones 12 in 7.
    const int v = value - kSum[g];
    int odd[4];
    int even[4];
    qx::rss::ValueToWidths(v / kTEven[g], kOdd[g], 4, kWidestOdd[g], false, odd);
    qx::rss::ValueToWidths(v % kTEven[g], 17 - kOdd[g], 4, 9 - kWidestOdd[g], true, even);
    for (int i = 0; i < 4; ++i) {
        widths[2 * i] = odd[i];
        widths[2 * i + 1] = even[i];
    }
}

// Finder sequences by number of pairs (2..11): finder letter * 2 + 1, +1
// when reversed (A1 = 1, A2 = 2, B1 = 3, ..., F2 = 12).
constexpr int kFinderSequence[10][11] = {
    {1, 2}, {1, 4, 3}, {1, 6, 3, 8}, {1, 10, 3, 8, 5}, {1, 10, 3, 8, 7, 12}, {1, 10, 3, 8, 9, 12, 11},
    {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 10, 9}, {1, 2, 3, 4, 5, 6, 7, 10, 11, 12},
    {1, 2, 3, 4, 5, 8, 7, 10, 9, 12, 11}};
constexpr int kFinderWidths[6][3] = {{1, 8, 4}, {3, 6, 4}, {3, 4, 6}, {3, 2, 8}, {2, 6, 5}, {2, 2, 9}};

// 3 to the power 8 * row + element, modulo 211, reduced at each step so the product stays small:
// row 1, element 0 gives 6561 % 211 = 20.
int Weight(int row, int element)
{
    int w = 1;
    for (int k = 0; k < 8 * row + element; ++k)
        w = w * 3 % 211;
    return w;
}

}  // namespace

int EncodeRssExpanded(std::string_view text, RssExpandedWidths& widths, bool linkage, int segmentsPerRow)
{
    int bad = FindIllegalCharacter(text);
    if (bad < 0)
        bad = FindSymbolSeparator(text);
    if (bad >= 0) {
        char message[] = "\nillegal character in RSS Expanded data = ' '";
        message[sizeof(message) - 3] = text[static_cast<std::size_t>(bad)];
        Print(std::string_view(message, sizeof(message) - 1));
        return 0;
    }
    if (segmentsPerRow < 2)
        segmentsPerRow = 2;
    if (text.size() > 400) {  // far beyond 252 bits whatever the method
        Print("\ndata error");
        return 0;
    }
    BitBuffer bits;
    bits.Put(linkage ? 1 : 0, 1);
    const Encoded enc = EncodeData(text, bits);
    if (bits.overflow || bits.size > 252) {
        Print("\ndata error");
        return 0;
    }
    int dataChars = (bits.size + 11) / 12;
    if (dataChars < 3)
        dataChars = 3;
    // With four characters per row, 4 data characters plus the check character would leave one
    // alone in the second row, so a fifth is added and later filled by padding.
    if ((dataChars + 1) % segmentsPerRow == 1)
        ++dataChars;
    if (dataChars > 21) {
        Print("\ndata error");
        return 0;
    }
    qx::rss::Pad(bits, dataChars * 12, enc.mode);
    if (enc.vls >= 0) {
        // Set only now because both bits need the settled count: the first is its parity, the
        // second marks more than 14 characters. Nine symbol characters give 1, 0. They must be in
        // place before the checksum loop reads the bits.
        bits.bits[enc.vls] = static_cast<uint8_t>((dataChars + 1) & 1);
        bits.bits[enc.vls + 1] = dataChars + 1 > 14 ? 1 : 0;
    }

    const int symbolChars = dataChars + 1;
    const int pairs = (symbolChars + 1) / 2;
    const int* sequence = kFinderSequence[pairs - 2];
    int charWidths[22][8];
    int checksum = 0;
    for (int p = 1; p < symbolChars; ++p) {
        CharacterWidths(static_cast<int>(bits.Get((p - 1) * 12, 12)), charWidths[p]);
        // The weight row follows from the finder beside the character and the side it stands on: p
        // = 1 next to finder 1 gives row 0, p = 2 next to finder 2 gives row 1. Character 0 would
        // give -1; it is the check character and is not weighted.
        const int row = 2 * sequence[p / 2] - 3 + p % 2;
        for (int e = 0; e < 8; ++e)
            checksum += charWidths[p][e] * Weight(row, e);
    }
    CharacterWidths(211 * (symbolChars - 4) + checksum % 211, charWidths[0]);

    widths.fill(0);
    for (int k = 0; k < pairs; ++k) {
        int* pair = widths.data() + k * kRssPairElements;
        for (int e = 0; e < 8; ++e)
            pair[e] = charWidths[2 * k][e];
        const int finder = (sequence[k] - 1) / 2;
        const bool reversed = sequence[k] % 2 == 0;
        // A finder is three stored widths plus two single modules. Drawn reversed, the widths fill
        // elements 12 down to 10 and the single modules come first: A2 reads 1, 1, 4, 8, 1.
        for (int e = 0; e < 3; ++e)
            pair[8 + (reversed ? 4 - e : e)] = kFinderWidths[finder][e];
        pair[reversed ? 8 : 11] = 1;
        pair[reversed ? 9 : 12] = 1;
        if (2 * k + 1 < symbolChars)
            for (int e = 0; e < 8; ++e)
                pair[13 + e] = charWidths[2 * k + 1][7 - e];
    }
    return symbolChars;
}
