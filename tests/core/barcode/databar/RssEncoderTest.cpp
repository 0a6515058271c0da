// DataBar encoders: element widths against libzint, limits and messages.
#include "core/barcode/databar/RssEncoders.h"
#include "tests/support/barcode/ZintOracle.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using qx::test::ZintEncode;
using qx::test::ZintRowRuns;

// libzint's element widths of one row between the guards: its runs start at
// the left guard's bar and `count` elements follow.
std::vector<int> ZintElements(int symbology, const std::string& data, bool gs1, std::size_t count, int row = 0)
{
    // A libzint warning is tolerated, since only codes from ZINT_ERROR upwards fail the
    // expectation.
    const qx::test::ZintSymbol symbol = ZintEncode(symbology, data, gs1);
    EXPECT_LT(symbol.error, ZINT_ERROR) << symbol.errorText;
    const std::vector<int> runs = ZintRowRuns(symbol, row);
    // Too few runs are returned as they are, so the caller's comparison shows what libzint gave
    // instead of the copy below running past the end.
    if (runs.size() < count + 1)
        return runs;
    // The + 1 drops the guard's bar, so the result starts with a light element, as the encoders'
    // width arrays do.
    return std::vector<int>(runs.begin() + 1, runs.begin() + 1 + static_cast<std::ptrdiff_t>(count));
}

// Runs one encoder call with stdout captured and passes its result through. `printed` is
// overwritten by each call, so it holds the output of the latest one only, and calls must not be
// nested because GoogleTest allows one capture at a time.
int CaptureOutput(const std::function<int()>& call, std::string& printed)
{
    testing::internal::CaptureStdout();
    const int result = call();
    printed = testing::internal::GetCapturedStdout();
    return result;
}

TEST(RssEncoderTest, Rss14AndLimitedWidthsMatchLibzint)
{
    struct Case {
        const char* digits;
        bool limited;
    };
    // The texts are 13 digits without a check digit. 1999999999999 is the largest value the
    // limited encoder takes, so both ends of each range are covered.
    const Case cases[] = {{"0000000000000", false}, {"9999999999999", false}, {"0950110153000", false},
                          {"0000000000000", true},  {"1999999999999", true},  {"0950110153000", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.digits) + (c.limited ? " limited" : " rss14"));
        RssWidths widths{};
        ASSERT_EQ(1, c.limited ? EncodeRssLimited(c.digits, widths, false) : EncodeRss14(c.digits, widths, false));
        // The whole width array is compared, so it must hold exactly 42 elements. For RSS-14 these
        // are 8 + 5 + 8 for the left half and the same again for the right.
        EXPECT_EQ(ZintElements(c.limited ? BARCODE_DBAR_LTD : BARCODE_DBAR_OMN, c.digits, false, 42),
                  std::vector<int>(widths.begin(), widths.end()));
    }
}

TEST(RssEncoderTest, Rss14CharactersHaveTheirModuleCounts)
{
    // Outer characters 16 modules, inner 15, finders 15; whatever the value.
    for (const char* digits : {"0000000000000", "9999999999999", "4537076159700", "1234567890123"}) {
        for (const bool linkage : {false, true}) {
            SCOPED_TRACE(std::string(digits) + (linkage ? " linked" : ""));
            RssWidths w{};
            ASSERT_EQ(1, EncodeRss14(digits, w, linkage));
            // The parts in array order are outer character, finder, inner character, then the
            // mirrored right half. Their modules add up to 16 + 15 + 15 + 15 + 15 + 16 = 92.
            const int sizes[] = {8, 5, 8, 8, 5, 8};
            const int modules[] = {16, 15, 15, 15, 15, 16};
            int at = 0;
            for (int part = 0; part < 6; ++part) {
                int sum = 0;
                for (int i = 0; i < sizes[part]; ++i) {
                    // An element of zero modules would merge its two neighbours into one run, so
                    // even the narrowest must be 1.
                    EXPECT_GE(w[at + i], 1);
                    EXPECT_LE(w[at + i], 9);
                    sum += w[at + i];
                }
                EXPECT_EQ(modules[part], sum) << "part " << part;
                // The offset goes 0, 8, 13, 21, 29, 34. The right half starts at 21, which is
                // where the separator test splits the array.
                at += sizes[part];
            }
        }
    }
}

TEST(RssEncoderTest, ExpandedWidthsMatchLibzint)
{
    // Both spellings are needed because the encoder takes the flat text with "#" as separator,
    // while libzint finds the identifiers by their brackets.
    struct Case {
        const char* text;  // "#" = FNC1
        const char* zint;  // the same in "[AI]" form
    };
    // The rows that start with 019 add a weight, a weight and date, or a price to the item number.
    // The others reach the general text encoding with digits, letters and punctuation in changing
    // order.
    const Case cases[] = {
        {"01900123456789083103012233", "[01]90012345678908[3103]012233"},  // kilogram method
        {"01900123456789083202001234", "[01]90012345678908[3202]001234"},
        {"0190012345678908320300123415991231", "[01]90012345678908[3203]001234[15]991231"},
        {"0190012345678908310200123417991231", "[01]90012345678908[3102]001234[17]991231"},
        {"01900123456789083922123", "[01]90012345678908[3922]123"},
        {"0190012345678908393297812345", "[01]90012345678908[3932]97812345"},
        {"0100012345678905", "[01]00012345678905"},
        {"010001234567890510ABC123", "[01]00012345678905[10]ABC123"},
        {"10ABC123#21xyz!1234", "[10]ABC123[21]xyz!1234"},
        {"21ABCDEF#91abc%&()*+,-./:;<=>?_ X", "[21]ABCDEF[91]abc%&()*+,-./:;<=>?_ X"},
        {"21A1B2C3d4e5f6", "[21]A1B2C3d4e5f6"},
        {"90A12345678", "[90]A12345678"},
        {"2112", "[21]12"},
        {"21123", "[21]123"},  // last digit alone: 7 bits, the symbol holds at least 3 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RssExpandedWidths widths{};
        const int chars = EncodeRssExpanded(c.text, widths, false);
        // Three data characters are the minimum and the check character makes four.
        ASSERT_GE(chars, 4);
        // Two characters share a finder, which gives 8 + 5 + 8 = 21 elements a pair. An odd count
        // ends with one character and its finder, 13 elements: 9 characters make 5 pairs and 4 *
        // 21 + 13 = 97 elements, 4 characters make 2 * 21 = 42.
        const int pairs = (chars + 1) / 2;
        const std::size_t count = static_cast<std::size_t>(chars % 2 ? (pairs - 1) * 21 + 13 : pairs * 21);
        EXPECT_EQ(ZintElements(BARCODE_DBAR_EXP, c.zint, true, count),
                  std::vector<int>(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(count)));
        // Elements behind the symbol must keep their initial zero.
        for (std::size_t i = count; i < widths.size(); ++i)
            EXPECT_EQ(0, widths[i]) << i;
    }
}

TEST(RssEncoderTest, EncoderLimits)
{
    RssWidths w{};
    std::string printed;
    // These two values sit on either side of the limit. The refused one is reported by the result
    // 0 alone, without a message.
    EXPECT_EQ(1, CaptureOutput([&] { return EncodeRssLimited("1999999999999", w, false); }, printed));
    EXPECT_EQ(0, CaptureOutput([&] { return EncodeRssLimited("2000000000000", w, false); }, printed));
    EXPECT_EQ("", printed);
    // Empty, one digit short, one digit too long, and the right length with a letter in it.
    for (const char* bad : {"", "123456789012", "12345678901234", "12345678901a4"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(0, EncodeRss14(bad, w, false));
        EXPECT_EQ(0, EncodeRssLimited(bad, w, false));
    }

    struct Case {
        std::string text;
        std::string message;
    };
    // The message names the offending character but not its position, so "$1234" and "1$234" give
    // the same text. '^' is refused here although the class table and FindIllegalCharacter accept
    // it.
    const Case failures[] = {
        {"$1234", "\nillegal character in RSS Expanded data = '$'"},
        {"1$234", "\nillegal character in RSS Expanded data = '$'"},
        {"12^34", "\nillegal character in RSS Expanded data = '^'"},
        {"^", "\nillegal character in RSS Expanded data = '^'"},
        {"21ABC\x80", "\nillegal character in RSS Expanded data = '\x80'"},
        {"21" + std::string(40, 'a'), "\ndata error"},       // 7 bits each: far beyond 252
        {std::string(5000, '1'), "\ndata error"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.text.substr(0, 20));
        RssExpandedWidths widths{};
        EXPECT_EQ(0, CaptureOutput([&] { return EncodeRssExpanded(c.text, widths, false); }, printed));
        EXPECT_EQ(c.message, printed);
    }
    // Numeric pairs take 7 bits: 1 + 4 + 7 * 35 = 250 bits fit, 36 pairs do not.
    RssExpandedWidths widths{};
    // A character holds 12 bits, so 250 bits need 21 data characters (252 bits), and the check
    // character makes 22. With 36 pairs the total is 1 + 4 + 252 = 257 bits, which is over the
    // limit.
    EXPECT_EQ(22, CaptureOutput([&] { return EncodeRssExpanded(std::string(70, '7'), widths, false); }, printed));
    EXPECT_EQ("", printed);
    EXPECT_EQ(0, CaptureOutput([&] { return EncodeRssExpanded(std::string(72, '7'), widths, false); }, printed));
    EXPECT_EQ("\ndata error", printed);
}

TEST(RssEncoderTest, ExpandedAddsACharacterRatherThanLeaveOneAloneInTheLastRow)
{
    // 8 data characters + check = 9: with 4 per row the last row would hold one.
    const std::string text = "21A1B2C3d4e5f6";
    RssExpandedWidths single{};
    RssExpandedWidths stacked{};
    // The last argument is the number of characters per row. With 22 the symbol stays in one row
    // and shows its natural length.
    const int wide = EncodeRssExpanded(text, single, false, 22);
    const int four = EncodeRssExpanded(text, stacked, false, 4);
    ASSERT_EQ(9, wide);
    EXPECT_EQ(10, four);
    EXPECT_EQ(10, EncodeRssExpanded(text, stacked, false, 8));  // 9 = 8 + 1 as well
    // 9 = 6 + 3 leaves three characters in the last row, so nothing is added.
    EXPECT_EQ(9, EncodeRssExpanded(text, stacked, false, 6));
}

TEST(RssEncoderTest, CharacterClassesAndFinders)
{
    EXPECT_EQ(kRssEndOfText, kRssCharClass[0]);
    EXPECT_EQ(kRssNumeric | kRssFnc1 | kRssAlphanumeric | kRssIso646, kRssCharClass['#']);
    EXPECT_EQ(kRssAlphanumeric | kRssIso646, kRssCharClass['^']);
    EXPECT_EQ(kRssIso646, kRssCharClass['a']);
    int allowed = 0;
    for (int c = 1; c < 256; ++c)
        allowed += (kRssCharClass[static_cast<std::size_t>(c)] & kRssIso646) ? 1 : 0;
    // The sum is 85: digits, upper and lower case, 5 and 16 punctuation characters, and the two
    // single ones '#' and '^'.
    EXPECT_EQ(10 + 1 + 26 + 26 + 5 + 1 + 16, allowed);
    for (const char c : std::string_view("$@[]\\`{|}~\x7f\t"))
        EXPECT_EQ(0, kRssCharClass[static_cast<uint8_t>(c)]) << int(c);

    EXPECT_EQ(-1, FindIllegalCharacter("01ABC#xyz^"));
    EXPECT_EQ(0, FindIllegalCharacter("@"));
    // The length is given explicitly because a view built from the literal alone would end at the
    // NUL, which has to be reported at index 3.
    EXPECT_EQ(3, FindIllegalCharacter(std::string_view("abc\0d", 5)));
    EXPECT_EQ(-1, FindSymbolSeparator("01ABC"));
    // The first separator counts, and it is the '^' at index 5.
    EXPECT_EQ(5, FindSymbolSeparator("01ABC^1^"));
}

// Modules (1 = dark) of run lengths that start light.
std::vector<int> Modules(const int* runs, int count)
{
    // Even indices are light and odd ones dark, so runs 2, 1, 3 become 0 0 1 0 0 0.
    std::vector<int> m;
    for (int i = 0; i < count; ++i)
        m.insert(m.end(), static_cast<std::size_t>(runs[i]), i % 2);
    return m;
}

TEST(RssEncoderTest, SeparatorRowsMatchLibzint)
{
    // Values that give every finder of the left and the right half, so that
    // spaces of even width (whose alternation shows the direction) sit under
    // both the forward and the reversed finder.
    std::vector<std::string> values = {"0000000000000", "9999999999999", "0950110153000", "1234567890123",
                                       "0000000000001", "2001234567890", "0012345678905", "7777777777777"};
    // A fixed seed gives the same 40 values on every run. The unsigned product wraps by
    // definition, and the remainder has at most 13 digits, which the zeros pad to full length.
    std::uint64_t v = 1;
    for (int i = 0; i < 40; ++i) {
        v = v * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::string d = std::to_string(v % 10000000000000ULL);
        values.push_back(std::string(13 - d.size(), '0') + d);
    }
    int compared = 0;
    for (const std::string& digits : values) {
        SCOPED_TRACE(digits);
        RssWidths w{};
        ASSERT_EQ(1, EncodeRss14(digits, w, false));
        int runs[64];
        const qx::test::ZintSymbol stacked = ZintEncode(BARCODE_DBAR_STK, digits);
        // The rows are top half, separator and bottom half, so the separator is row 1.
        ASSERT_EQ(3u, stacked.rows.size());
        const int n = BuildStackedSeparator(w, runs);
        ASSERT_GT(n, 0);
        EXPECT_EQ(stacked.rows[1], Modules(runs, n));

        // Stacked omnidirectional: the separator under the top row (forward
        // finder) and the one above the bottom row (reversed finder), every
        // module.
        const qx::test::ZintSymbol omni = ZintEncode(BARCODE_DBAR_OMNSTK, digits);
        // Three separator rows lie between the halves. Rows 1 and 3 are compared, the middle one
        // is not.
        ASSERT_EQ(5u, omni.rows.size());
        // The first 21 widths are the left half, printed on top; the second 21 are the right half
        // below. The fourth argument tells the two apart.
        const int top = BuildRowSeparator(std::span<const int>(w.data(), 21), runs, 21, true, false);
        EXPECT_EQ(omni.rows[1], Modules(runs, top));
        const int bottom = BuildRowSeparator(std::span<const int>(w.data() + 21, 21), runs, 21, false, false);
        EXPECT_EQ(omni.rows[3], Modules(runs, bottom));
        ++compared;
    }
    // Guards against a value list cut down too far; 8 + 40 = 48 values are compared now.
    EXPECT_GE(compared, 20);
    // Too small an output or too few widths: nothing.
    RssWidths w{};
    EncodeRss14("0000000000000", w, false);
    int tiny[3];
    EXPECT_EQ(0, BuildStackedSeparator(w, tiny));
    int runs[64];
    // Asks for 22 widths of a span that holds 21, which must be refused instead of read past its
    // end.
    EXPECT_EQ(0, BuildRowSeparator(std::span<const int>(w.data(), 21), runs, 22, true, false));
}

}  // namespace
