// RSS-14 and RSS Limited element widths, and the shared character table.
#include "core/barcode/databar/RssEncoders.h"
#include "core/barcode/databar/internal/RssLimitedChecks.h"
#include "core/barcode/databar/internal/RssWidthMath.h"

#include <cstdint>

namespace {

// The flags nest: a digit carries the numeric, alphanumeric and ISO 646 bits, so a test for a
// wider class accepts it too. Unlisted bytes stay 0 and the zero byte lacks the ISO 646 bit, so
// FindIllegalCharacter reports both.
constexpr std::array<uint8_t, 256> MakeCharClass()
{
    std::array<uint8_t, 256> t{};
    t[0] = kRssEndOfText;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = kRssNumeric | kRssAlphanumeric | kRssIso646;
    t['#'] = kRssNumeric | kRssFnc1 | kRssAlphanumeric | kRssIso646;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = kRssAlphanumeric | kRssIso646;
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = kRssIso646;
    for (const char c : std::string_view("*,-./"))
        t[static_cast<uint8_t>(c)] = kRssAlphanumeric | kRssIso646;
    t['^'] = kRssAlphanumeric | kRssIso646;
    for (const char c : std::string_view(" !\"%&'()+:;<=>?_"))
        t[static_cast<uint8_t>(c)] = kRssIso646;
    return t;
}

bool ReadDigits(std::string_view digits, long long& value)
{
    if (digits.size() != 13)
        return false;
    value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// One RSS-14 data character (outer: 0..2840, inner: 0..1579) as 8 widths,
// odd elements at even indices.
void Rss14Character(int value, bool outer, int* widths)
{
    static constexpr int kOuterSum[] = {0, 161, 961, 2015, 2715};
    static constexpr int kOuterOdd[] = {12, 10, 8, 6, 4};
    static constexpr int kOuterWidestOdd[] = {8, 6, 4, 3, 1};
    static constexpr int kOuterTEven[] = {1, 10, 34, 70, 126};
    static constexpr int kInnerSum[] = {0, 336, 1036, 1516};
    static constexpr int kInnerOdd[] = {5, 7, 9, 11};
    static constexpr int kInnerWidestOdd[] = {2, 4, 6, 8};
    static constexpr int kInnerTOdd[] = {4, 20, 48, 81};
    int odd[4];
    int even[4];
    if (outer) {
        int g = 4;
        while (value < kOuterSum[g])
            --g;
        const int v = value - kOuterSum[g];
        qx::rss::ValueToWidths(v / kOuterTEven[g], kOuterOdd[g], 4, kOuterWidestOdd[g], true, odd);
        qx::rss::ValueToWidths(v % kOuterTEven[g], 16 - kOuterOdd[g], 4, 9 - kOuterWidestOdd[g], false, even);
    } else {
        int g = 3;
        while (value < kInnerSum[g])
            --g;
        // Inner characters swap the roles: the remainder picks the odd widths and the quotient the
        // even ones, 15 modules in all. Value 400 falls in group 1 with v = 64, so odd gets 4 and
        // even gets 3.
        const int v = value - kInnerSum[g];
        qx::rss::ValueToWidths(v % kInnerTOdd[g], kInnerOdd[g], 4, kInnerWidestOdd[g], false, odd);
        qx::rss::ValueToWidths(v / kInnerTOdd[g], 15 - kInnerOdd[g], 4, 9 - kInnerWidestOdd[g], true, even);
    }
    for (int i = 0; i < 4; ++i) {
        widths[2 * i] = odd[i];
        widths[2 * i + 1] = even[i];
    }
}

}  // namespace

const std::array<uint8_t, 256> kRssCharClass = MakeCharClass();

// The cast matters because plain char may be signed, and a byte above 127 would then index outside
// the table. "^" counts as legal here.
int FindIllegalCharacter(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((kRssCharClass[static_cast<uint8_t>(text[i])] & kRssIso646) == 0)
            return static_cast<int>(i);
    return -1;
}

int FindSymbolSeparator(std::string_view text)
{
    const std::size_t pos = text.find('^');
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

int EncodeRss14(std::string_view digits, RssWidths& widths, bool linkage)
{
    long long value = 0;
    if (!ReadDigits(digits, value))
        return 0;
    // One more than the largest 13-digit number, so linked and unlinked values never overlap.
    if (linkage)
        value += 10000000000000LL;
    // 4537077 is 2841 * 1597, the number of outer values times the number of inner ones, so each
    // half splits into one outer and one inner character that the group tables cover.
    const long long leftPair = value / 4537077;
    const long long rightPair = value % 4537077;
    const int character[4] = {static_cast<int>(leftPair / 1597), static_cast<int>(leftPair % 1597),
                              static_cast<int>(rightPair / 1597), static_cast<int>(rightPair % 1597)};
    int w[4][8];
    for (int i = 0; i < 4; ++i)
        Rss14Character(character[i], i % 2 == 0, w[i]);

    // Powers of 3 modulo 79, running on from one character to the next: after 27 comes 81 % 79 =
    // 2.
    static constexpr int kWeights[4][8] = {{1, 3, 9, 27, 2, 6, 18, 54},
                                           {4, 12, 36, 29, 8, 24, 72, 58},
                                           {16, 48, 65, 37, 32, 17, 51, 74},
                                           {64, 34, 23, 69, 49, 68, 46, 59}};
    int checksum = 0;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 8; ++i)
            checksum += w[c][i] * kWeights[c][i];
    checksum %= 79;
    // Skips 8 and 72, so 0..78 spreads over 0..80 and splits into two finder indices of 0..8. The
    // second test must see the shifted value: 71 becomes 72, then 73, giving finders 8 and 1.
    if (checksum >= 8)
        ++checksum;
    if (checksum >= 72)
        ++checksum;
    static constexpr int kFinders[9][5] = {{3, 8, 2, 1, 1}, {3, 5, 5, 1, 1}, {3, 3, 7, 1, 1},
                                           {3, 1, 9, 1, 1}, {2, 7, 4, 1, 1}, {2, 5, 6, 1, 1},
                                           {2, 3, 8, 1, 1}, {1, 5, 7, 1, 1}, {1, 3, 9, 1, 1}};
    const int leftFinder = checksum / 9;
    const int rightFinder = checksum % 9;
    // Left to right the symbol holds character 0, the left finder, 1 reversed, 3, the right finder
    // reversed and 2 reversed. Character 3 is drawn before 2, although the checksum weights them
    // in numeric order.
    for (int i = 0; i < 8; ++i) {
        widths[i] = w[0][i];
        widths[13 + i] = w[1][7 - i];
        widths[21 + i] = w[3][i];
        widths[34 + i] = w[2][7 - i];
    }
    for (int i = 0; i < 5; ++i) {
        widths[8 + i] = kFinders[leftFinder][i];
        widths[29 + i] = kFinders[rightFinder][4 - i];
    }
    return 1;
}

int EncodeRssLimited(std::string_view digits, RssWidths& widths, bool linkage)
{
    long long value = 0;
    if (!ReadDigits(digits, value) || value > 1999999999999LL)
        return 0;
    // The offset lies above the largest permitted value, so linked and unlinked ranges stay apart;
    // the limit must therefore be tested before it is added.
    if (linkage)
        value += 2015133531096LL;
    static constexpr int kSum[] = {0, 183064, 820064, 1000776, 1491021, 1979845, 1996939};
    static constexpr int kTEven[] = {28, 728, 6454, 203, 2408, 1, 16632};
    static constexpr int kOdd[] = {17, 13, 9, 15, 11, 19, 7};
    static constexpr int kWidestOdd[] = {6, 5, 3, 5, 4, 8, 1};
    const int half[2] = {static_cast<int>(value / 2013571), static_cast<int>(value % 2013571)};
    int w[2][14];
    for (int h = 0; h < 2; ++h) {
        int g = 6;
        while (half[h] < kSum[g])
            --g;
        // The last group ends at 1996939 + 16632 = 2013571, the divisor above, so each half finds
        // a group. For 200000, group 1 gives v = 16936, odd 23 and even 192, with 13 modules each.
        const int v = half[h] - kSum[g];
        int odd[7];
        int even[7];
        qx::rss::ValueToWidths(v / kTEven[g], kOdd[g], 7, kWidestOdd[g], true, odd);
        qx::rss::ValueToWidths(v % kTEven[g], 26 - kOdd[g], 7, 9 - kWidestOdd[g], false, even);
        for (int i = 0; i < 7; ++i) {
            w[h][2 * i] = odd[i];
            w[h][2 * i + 1] = even[i];
        }
    }
    static constexpr int kWeights[28] = {1,  3,  9,  27, 81, 65, 17, 51, 64, 14, 42, 37, 22, 66,
                                         20, 60, 2,  6,  18, 54, 73, 41, 34, 13, 39, 28, 84, 74};
    int checksum = 0;
    for (int i = 0; i < 14; ++i)
        checksum += w[0][i] * kWeights[i] + w[1][i] * kWeights[14 + i];
    // The weights are powers of 3 modulo 89, running on from the left half to the right. The
    // remainder 0..88 directly selects a ready-made 14-element pattern, which goes between the
    // halves.
    checksum %= 89;
    for (int i = 0; i < 14; ++i) {
        widths[i] = w[0][i];
        widths[14 + i] = qx::rss::kLimitedCheckPatterns[checksum][i];
        widths[28 + i] = w[1][i];
    }
    return 1;
}
