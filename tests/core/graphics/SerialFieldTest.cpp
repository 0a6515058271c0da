/*
 * Checks serial numbers that are kept and counted as text, so their length is not bound by an
 * integer type. Comparison, limit checks, digit stepping, padding and alignment work on characters
 * from a configurable range such as '0' to '9' or 'A' to 'Z'. PrepareCounterText brings these
 * together: it aligns a typed value to the field and tells whether it is blank or outside the
 * limits. A separate pair of functions converts between such text and an integer index.
 */
#include "core/graphics/SerialCounter.h"
#include "core/graphics/internal/SerialStepping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CounterTextTest, CompareIgnoresPaddingAndAnyLength)
{
    const std::string long1(40, '7');
    std::string long2 = long1;
    long2[39] = '8';
    struct Case {
        std::string a, b;
        int order;
    };
    // Leading spaces and zeros are skipped, then the longer text is greater, and with equal
    // lengths the first differing byte decides. That is why "ZZ" comes before "AAA", and why 25
    // nines come before a 1 with 25 zeros.
    const std::vector<Case> cases = {
        {"0009", "0010", -1}, {"  9", "10", -1}, {"0010", "10", 0}, {"  ", "000", 0},
        {"AZ", "BA", -1},     {"ZZ", "AAA", -1}, {long1, long2, -1}, {long2, long1, 1},
        {"00" + long1, long1, 0}, {std::string(25, '9'), "1" + std::string(25, '0'), -1},
        {"\xE4", "z", 1},  // bytes compare unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        const int order = CompareCounterText(c.a.c_str(), c.b.c_str());
        // Reduces the result to -1, 0 or 1, since just its sign is compared.
        EXPECT_EQ((order > 0) - (order < 0), c.order);
    }
    // Null compares like an empty counter, which equals zero.
    EXPECT_EQ(CompareCounterText(nullptr, "0"), 0);
    EXPECT_LT(CompareCounterText(nullptr, "1"), 0);
}

TEST(CounterTextTest, BijectiveNumeralsBothWays)
{
    struct Case {
        const char* text;
        char start, end;
        int value;
    };
    // There is no zero digit here: 'A' counts as 1 and 'Z' as 26, and the value is one less than
    // the numeral. "AA" is 1 · 26 + 1 - 1 = 26 and "ZZ" is 26 · 26 + 26 - 1 = 701. With a single
    // character the length counts, so "xxx" is 2.
    const Case cases[] = {
        {"A", 'A', 'Z', 0},   {"Z", 'A', 'Z', 25},  {"AA", 'A', 'Z', 26}, {"AB", 'A', 'Z', 27},
        {"ZZ", 'A', 'Z', 701}, {"  AB", 'A', 'Z', 27}, {"AB", 'Z', 'A', 27},  // reversed range
        {"1", '1', '9', 0},   {"11", '1', '9', 9},  {"x", 'x', 'x', 0},   {"xxx", 'x', 'x', 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToCounterValue(c.text, c.start, c.end), c.value);
        std::string trimmed = c.text;
        // The way back adds no padding, so the leading spaces of the input are removed before
        // comparing.
        trimmed.erase(0, trimmed.find_first_not_of(' '));
        EXPECT_EQ(CounterValueToText(c.value, c.start, c.end), trimmed);
    }
    EXPECT_EQ(CounterValueToText(-1, 'A', 'Z'), "");
    EXPECT_EQ(CounterValueToText(100000, 'x', 'x'), "");  // unary numeral longer than any field
    // Sixty letters exceed an int by far, so the value stops at the largest int and does not wrap.
    EXPECT_EQ(TextToCounterValue(std::string(60, 'Z').c_str(), 'A', 'Z'), 2147483647);
}

TEST(CounterTextTest, LimitsAndDirection)
{
    struct Case {
        const char* start;
        const char* end;
        int increment;
        char rangeStart, rangeEnd;
        bool valid;
    };
    // The sign of the increment must lead from start to end, and 0 is refused. Leading spaces are
    // accepted, but a space between digits, a blank or null limit and a character outside the
    // range are not. A reversed character range is refused here, although the index conversion
    // above accepts one.
    const Case cases[] = {
        {"0001", "0005", 1, '0', '9', true},  {"0005", "0001", -1, '0', '9', true},
        {"0005", "0001", 1, '0', '9', false}, {"0001", "0005", 0, '0', '9', false},
        {"A", "ZZ", 1, 'A', 'Z', true},       {"A", "ZZ", 1, 'Z', 'A', false},
        {"  1", "9", 1, '0', '9', true},      {"1 1", "99", 1, '0', '9', false},
        {"1", "9a", 1, '0', '9', false},      {"", "9", 1, '0', '9', false},
        {"   ", "9", 1, '0', '9', false},     {nullptr, "9", 1, '0', '9', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.start ? c.start : "null") << " .. " << c.end);
        EXPECT_EQ(ValidateSerialLimits(c.start, c.end, c.increment, c.rangeStart, c.rangeEnd), c.valid);
    }
    EXPECT_TRUE(IsStartBeyondEnd("0009", "0001", 1));
    EXPECT_FALSE(IsStartBeyondEnd("0009", "0001", -1));
    // With increment 0 a start below the end is reported as beyond it.
    EXPECT_TRUE(IsStartBeyondEnd("0001", "0009", 0));
    EXPECT_FALSE(IsStartBeyondEnd(nullptr, "0001", 1));
}

TEST(CounterStepTest, DigitSteppingCarriesAndOverflows)
{
    struct Case {
        const char* before;
        int increment;
        char rangeStart, rangeEnd;
        const char* after;
        bool ok;
    };
    // The increment is added at the last position and the carry moves left: for 0099 + 25, 9 + 25
    // = 34 leaves 4 and carries 3, then 9 + 3 = 12 leaves 2 and carries 1, giving 0124. Here 'A'
    // acts as zero, so "AZ" steps to "BA".
    const Case cases[] = {
        {"0009", 1, '0', '9', "0010", true},  {"0010", -1, '0', '9', "0009", true},
        {"9999", 1, '0', '9', "0000", false}, {"0000", -1, '0', '9', "9999", false},
        {"AZ", 1, 'A', 'Z', "BA", true},      {"0099", 25, '0', '9', "0124", true},
        {"  9", 1, '0', '9', " 10", true},   // a space counts as nothing and takes the carry
        {"10", 1, '1', '0', "11", true},      // reversed range: over '0'..'1'
        {"11", 1, '1', '0', "00", false},
        {"xx", 1, 'x', 'x', "xx", false},     // one-character range: every step carries out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        std::string text = c.before;
        // False means that a carry was left over at the front. The text has been wrapped by then,
        // as 9999 becomes 0000, so a caller who wants the old value must keep a copy.
        EXPECT_EQ(qx::StepDigits(text, c.increment, c.rangeStart, c.rangeEnd), c.ok);
        EXPECT_EQ(text, c.after);
    }
}

TEST(CounterStepTest, FormatPadsAndRefusesTooLong)
{
    struct Case {
        const char* text;
        int maxLength;
        bool leading;
        char rangeStart;
        qx::FormatResult result;
        const char* out;
    };
    // Old padding is removed before new padding is added, and a value of zeros keeps one: "000"
    // becomes " 0". Zeros are filled in where the range starts with '0'; for 'A' the padding is
    // spaces even when leading zeros are requested.
    const Case cases[] = {
        {"7", 4, true, '0', qx::FormatResult::Ok, "0007"},
        {"  7", 4, true, '0', qx::FormatResult::Ok, "0007"},
        {"007", 4, false, '0', qx::FormatResult::Ok, "   7"},
        {"000", 2, false, '0', qx::FormatResult::Ok, " 0"},
        {"B", 3, true, 'A', qx::FormatResult::Ok, "  B"},
        {"12345", 4, true, '0', qx::FormatResult::TooLong, ""},
        {"", 4, true, '0', qx::FormatResult::Empty, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        EXPECT_EQ(qx::FormatCounterValue(c.text, c.maxLength, c.leading, c.rangeStart, out), c.result);
        // The output text is compared for Ok alone; nothing is expected of it after TooLong or
        // Empty.
        if (c.result == qx::FormatResult::Ok) {
            EXPECT_EQ(out, c.out);
        }
    }
}

TEST(CounterStepTest, PrepareAlignsAndChecksTheRange)
{
    // Members give start, end, field length, increment, leading zeros and the character range. The
    // third setting counts down, so its start 0003 is the upper limit.
    qx::SerialSettings zero{"0001", "0005", 4, 1, true, '0', '9'};
    qx::SerialSettings nozero{"   1", "99", 4, 1, false, '0', '9'};
    qx::SerialSettings down{"0003", "0001", 4, -1, true, '0', '9'};
    struct Case {
        const qx::SerialSettings& settings;
        const char* text;
        qx::CounterCheck check;
        const char* out;
    };
    // Alignment comes before the range check, so "03  " is judged as 0003 and accepted. The limits
    // follow the direction of counting: for the downward setting 0004 lies before the start and is
    // out of range.
    const Case cases[] = {
        {zero, "0003", qx::CounterCheck::Ok, "0003"},
        {zero, "03  ", qx::CounterCheck::Ok, "0003"},   // trailing positions come to the front
        {zero, "0006", qx::CounterCheck::OutOfRange, nullptr},
        {zero, "0000", qx::CounterCheck::OutOfRange, nullptr},
        {zero, "    ", qx::CounterCheck::Blank, nullptr},
        {nozero, "12  ", qx::CounterCheck::Ok, "  12"},
        {nozero, "0012", qx::CounterCheck::Ok, "  12"},
        {nozero, " 100", qx::CounterCheck::OutOfRange, nullptr},
        {down, "0002", qx::CounterCheck::Ok, "0002"},
        {down, "0004", qx::CounterCheck::OutOfRange, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(qx::PrepareCounterText(text, c.settings), c.check);
        // Null marks rows in which the text after a failed check is left open.
        if (c.out) {
            EXPECT_EQ(text, c.out);
        }
    }
}

}  // namespace
