/*
 * Compares FormatText's output with fixed strings for printf-style formats whose arguments carry
 * their own types. A conversion that suits its argument is filled in, and one that does not stays
 * in the text as written. The last test covers UTF-16 input, where broken surrogates must still
 * give valid UTF-8.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "platform/sys/TextFormat.h"

using qx::platform::FormatText;

namespace {

TEST(FormatText, ConversionsFilledAsTheCLocaleWritesThem)
{
    // The test environment runs under de_DE.UTF-8; make the process locale German too.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Row {
        std::string format;
        std::string expected;
    };
    // FormatText runs while this array is being built, so the locale has to be set before it; a
    // German decimal comma would show up as a mismatch. Length modifiers narrow the value: 257
    // through %hhu is 257 - 256 = 1, and -1 through %u is 4294967295. Precision on %s counts
    // characters, not bytes, so %.2s keeps both two-byte letters of "äö".
    const Row rows[] = {
        {FormatText("%d|%i|%5d|%-5d|%05d|%+d|% d", {42, -7, 42, 42, -42, 3, 3}), "42|-7|   42|42   |-0042|+3| 3"},
        {FormatText("%u %x %X %#x %o %#o", {-1, 255, 255u, 255, 8, 8}), "4294967295 ff FF 0xff 10 010"},
        {FormatText("%llu %I64d %lld %hhu", {-1, std::int64_t{1} << 40, -5, 257}),
         "18446744073709551615 1099511627776 -5 1"},
        {FormatText("%.3d|%.0d|%8.3d", {7, 0, -7}), "007||    -007"},
        {FormatText("%f|%.3f|%.0f|%#.0f|%10.2f|%-8.1f|%08.2f", {1.5, 1.5, 2.5, 2.0, 3.14159, 1.25, -1.5}),
         "1.500000|1.500|2|2.|      3.14|1.2     |-0001.50"},
        {FormatText("%e|%.2E|%g|%g|%G|%.3g", {1500.0, 0.000123, 0.0001, 1e20, 1e-10, 3.14159}),
         "1.500000e+03|1.23E-04|0.0001|1e+20|1E-10|3.14"},
        {FormatText("%f %F %+f", {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()}),
         "inf -INF +nan"},
        {FormatText("%.1f from an integer", {3}), "3.0 from an integer"},
        {FormatText("<%s> <%5s> <%-5s> <%.2s>", {"abc", "ab", "ab", "äöü"}), "<abc> <   ab> <ab   > <äö>"},
        {FormatText("%s and %S", {u"Grüße", std::string("wide")}), "Grüße and wide"},
        {FormatText("%c%c%c", {'A', 0xE4, 0x20AC}), "Aä€"},
        {FormatText("100%% sure, 5%", {}), "100% sure, 5%"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].format, rows[i].expected);
    }
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_ALL, "C");
}

TEST(FormatText, ConversionsThatDoNotFitTheirArgumentStayLiteral)
{
    struct Row {
        std::string result;
        std::string expected;
    };
    // What matters is whether a literal conversion uses up its argument, since that shifts those
    // behind it. "%s then %d" with 5 and 6 prints 6, because the mismatched %s took the 5.
    // "%*d|%d" with 4 and 5 prints 4, because %*d is not recognised and takes nothing; an
    // oversized width or precision is treated the same way.
    const Row rows[] = {
        // Wrong type: literal, and the argument is used up all the same.
        {FormatText("%s then %d", {5, 6}), "%s then 6"},
        {FormatText("%d then %s", {"x", "y"}), "%d then y"},
        {FormatText("%d", {2.5}), "%d"},
        {FormatText("%c", {"x"}), "%c"},
        // No argument left.
        {FormatText("%d and %d", {1}), "1 and %d"},
        {FormatText("%s", {}), "%s"},
        // Never filled: they take their argument, and stay.
        {FormatText("%n|%p|%d", {1, 2, 3}), "%n|%p|3"},
        // No conversion at all: no argument taken.
        {FormatText("%*d|%d", {4, 5}), "%*d|4"},
        {FormatText("%99999d|%d", {4}), "%99999d|4"},
        {FormatText("%.600f|%d", {1, 2}), "%.600f|1"},
        {FormatText("%y|%", {1}), "%y|%"},
        {FormatText("%l", {1}), "%l"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].result, rows[i].expected);
    }
}

TEST(FormatText, BrokenWideTextBecomesReplacementCharacters)
{
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // The unpaired 0xD800 becomes U+FFFD, the bytes EF BF BD, and the text goes on after it. The
    // literal is split because b would be read as another hex digit.
    EXPECT_EQ(FormatText("%s", {lone}), "a\xEF\xBF\xBD" "b");
    // A proper pair joins into one character: 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes
    // in UTF-8.
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(FormatText("%s", {pair}), "\xF0\x9F\x98\x80");
}

}  // namespace
