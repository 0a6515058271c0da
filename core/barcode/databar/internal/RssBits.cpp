/*
 * Turns text into the bit stream of the general-purpose encodation by switching between a numeric,
 * an alphanumeric and an ISO 646 mode. The encoder looks ahead using the shared character classes
 * and either writes one or two characters, or writes a latch and looks at the same character again
 * in the new mode. The bits are appended to the caller's BitBuffer. The mode returned has to be
 * handed to Pad, which ends the stream differently after numeric mode.
 */
#include "core/barcode/databar/internal/RssBits.h"

#include "core/barcode/databar/RssEncoders.h"
#include "core/persist/AsciiChars.h"

namespace qx::rss {
namespace {

// Positions past the end read as end of text, which matches no other class, so look-ahead needs no
// bounds check.
uint8_t Class(std::string_view text, std::size_t i)
{
    return i < text.size() ? kRssCharClass[static_cast<uint8_t>(text[i])] : static_cast<uint8_t>(kRssEndOfText);
}

// The next `n` characters (or all remaining, when at least `minRest`) carry `flag`.
bool NextAre(std::string_view text, std::size_t i, int n, int minRest, uint8_t flag)
{
    // i must not exceed the text size, or the unsigned subtraction wraps. With n = 6 and minRest =
    // 4, five remaining digits pass but three do not.
    const std::size_t rest = text.size() - i;
    if (rest < static_cast<std::size_t>(n)) {
        if (rest < static_cast<std::size_t>(minRest))
            return false;
        n = static_cast<int>(rest);
    }
    for (int k = 0; k < n; ++k)
        if ((Class(text, i + k) & flag) == 0)
            return false;
    return true;
}

// None of the next ten characters (fewer at the end) is an ISO/IEC 646-only
// character: only then does ISO/IEC 646 mode latch back.
bool NoIso646OnlyAhead(std::string_view text, std::size_t i)
{
    for (std::size_t k = i; k < text.size() && k < i + 10; ++k)
        if ((Class(text, k) & kRssAlphanumeric) == 0)
            return false;
    return true;
}

// Letters give 64..115 and fit 7 bits; the other characters start at 232, so "!" is 232 and a
// space 252, in 8 bits. The caller handles digits and "#" itself.
int Iso646Value(char c)
{
    static constexpr std::string_view kSpecial = "!\"%&'()*+,-./:;<=>?_ ";
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 64;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 90;
    return 232 + static_cast<int>(kSpecial.find(c));
}

}  // namespace

GpMode EncodeGeneralPurpose(std::string_view text, BitBuffer& out, bool allowSeparator, int lastDigitChunk,
                            GpMode start)
{
    GpMode mode = start;
    std::size_t i = 0;
    while (i < text.size() && !out.overflow) {
        const char c = text[i];
        if (allowSeparator && c == '^') {
            // The symbol separator: FNC1 in numeric mode, back in numeric mode.
            if (mode == GpMode::Numeric) {
                out.Put(0, 4);
                mode = GpMode::Alphanumeric;
            }
            out.Put(0x0F, 5);
            mode = GpMode::Numeric;
            ++i;
            continue;
        }
        switch (mode) {
        case GpMode::Numeric:
            if (i + 1 < text.size() && (Class(text, i) & kRssNumeric) && (Class(text, i + 1) & kRssNumeric) &&
                !(c == '#' && text[i + 1] == '#') && !(allowSeparator && text[i + 1] == '^')) {
                const int d1 = c == '#' ? 10 : c - '0';
                const int d2 = text[i + 1] == '#' ? 10 : text[i + 1] - '0';
                // A pair becomes 8..127: "12" gives 11 + 2 + 8 = 21. The offset 8 keeps the top
                // four bits from being 0000, the latch to alphanumeric.
                out.Put(static_cast<unsigned>(11 * d1 + d2 + 8), 7);
                i += 2;
            } else if (i + 1 == text.size() && IsDigit(c)) {
                int left = 0;
                if (lastDigitChunk > 0) {
                    // Bits up to the end of the current character, the symbol
                    // holding at least three.
                    int end = (out.size + lastDigitChunk - 1) / lastDigitChunk * lastDigitChunk;
                    if (end < 3 * lastDigitChunk)
                        end = 3 * lastDigitChunk;
                    left = end - out.size;
                }
                // After 30 bits the character ends at 36, so 6 bits are left and the digit takes
                // 4, written plus one so that 0 differs from the 0000 latch. Otherwise the digit
                // is paired with FNC1 in 7 bits.
                if (left >= 4 && left <= 6)
                    out.Put(static_cast<unsigned>(c - '0' + 1), 4);
                else
                    out.Put(static_cast<unsigned>(11 * (c - '0') + 10 + 8), 7);
                ++i;
            } else {
                out.Put(0, 4);
                mode = GpMode::Alphanumeric;
            }
            break;
        case GpMode::Alphanumeric:
            if (c == '#') {
                out.Put(0x0F, 5);
                mode = GpMode::Numeric;
                ++i;
            } else if (NextAre(text, i, 6, 4, kRssNumeric) && IsDigit(c)) {
                // Pays off for six numeric characters, or for four or five that end the text:
                // "1234" costs 3 + 14 bits instead of 20.
                out.Put(0, 3);
                mode = GpMode::Numeric;
            } else if (!(Class(text, i) & kRssAlphanumeric)) {
                out.Put(0x04, 5);
                mode = GpMode::Iso646;
            } else if (IsDigit(c)) {
                out.Put(static_cast<unsigned>(c - '0' + 5), 5);
                ++i;
            } else if (c >= 'A' && c <= 'Z') {
                out.Put(static_cast<unsigned>(c - 'A' + 32), 6);
                ++i;
            } else {
                static constexpr std::string_view kPunct = "*,-./";
                // "^" must not get here: with allowSeparator it is taken at the top of the loop,
                // and EncodeRssExpanded refuses it beforehand.
                out.Put(static_cast<unsigned>(58 + kPunct.find(c)), 6);
                ++i;
            }
            break;
        case GpMode::Iso646:
            if (c == '#') {
                out.Put(0x0F, 5);
                mode = GpMode::Numeric;
                ++i;
            } else if (NoIso646OnlyAhead(text, i) && NextAre(text, i, 4, 4, kRssNumeric) && IsDigit(c)) {
                out.Put(0, 3);
                mode = GpMode::Numeric;
            } else if (NoIso646OnlyAhead(text, i) && NextAre(text, i, 5, 5, kRssAlphanumeric) &&
                       (Class(text, i) & kRssAlphanumeric)) {
                out.Put(0x04, 5);
                mode = GpMode::Alphanumeric;
            } else if (IsDigit(c)) {
                out.Put(static_cast<unsigned>(c - '0' + 5), 5);
                ++i;
            } else if (c >= 'A' && c <= 'Z') {
                out.Put(static_cast<unsigned>(Iso646Value(c)), 7);
                ++i;
            } else if (c >= 'a' && c <= 'z') {
                out.Put(static_cast<unsigned>(Iso646Value(c)), 7);
                ++i;
            } else {
                out.Put(static_cast<unsigned>(Iso646Value(c)), 8);
                ++i;
            }
            break;
        }
    }
    return mode;
}

void Pad(BitBuffer& out, int total, GpMode mode)
{
    // Without the latch the pad bits would read as numeric pairs. With fewer than 4 bits left,
    // only as many zeros as fit are written.
    if (mode == GpMode::Numeric && out.size < total) {
        const int n = total - out.size < 4 ? total - out.size : 4;
        out.Put(0, n);
    }
    static constexpr unsigned kPattern[5] = {0, 0, 1, 0, 0};
    // Ends only when size reaches total, so total must not exceed the buffer's capacity.
    for (int k = 0; out.size < total; k = (k + 1) % 5)
        out.Put(kPattern[k], 1);
}

}  // namespace qx::rss
