/*
 * Checks the helpers that recognise numbers, write doubles, trim zeros, read hex and word
 * durations. Each test walks a table of inputs and expected results, with SCOPED_TRACE naming the
 * failing row. The tests share no state and need no order.
 */
#include <gtest/gtest.h>

#include "core/persist/NumberText.h"

namespace {

TEST(NumberText, SignedAndUnsignedNumberChecks)
{
    struct Row {
        const char* text;
        bool isSigned;
        bool isUnsigned;
    };
    // Blank text passes as unsigned but not as signed. White space around a number is accepted,
    // inside it is not, and neither a plus sign nor an exponent is.
    const Row rows[] = {
        {" -1.5 ", true, false}, {"-", false, false},   {"1-2", false, false},
        {"--1", false, false},   {"", false, true},     {"1.2.3", false, false},
        {" 12.5 ", true, true},  {"-1", true, false},   {"007", true, true},
        {"1 2", false, false},   {"1e5", false, false}, {"+1", false, false},
        {"\t42\n", true, true},  {"-0.5", true, false}, {"   ", false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("\"") + r.text + "\"");
        EXPECT_EQ(IsSignedNumber(std::string_view(r.text)), r.isSigned);
        EXPECT_EQ(IsUnsignedNumber(std::string_view(r.text)), r.isUnsigned);
        // Widening char by char is right because the rows are plain ASCII; both overloads must
        // then give the same answer.
        std::u16string wide(r.text, r.text + std::char_traits<char>::length(r.text));
        EXPECT_EQ(IsSignedNumber(std::u16string_view(wide)), r.isSigned);
        EXPECT_EQ(IsUnsignedNumber(std::u16string_view(wide)), r.isUnsigned);
    }
}

TEST(NumberText, FixedAndGeneralFormsAsTheCLocaleWritesThem)
{
    struct Row {
        double value;
        int precision;
        const char* fixed;
        const char* general;
    };
    // The general form keeps six significant digits, so 123456789 turns into 1.23457e+08 while
    // 100000 still fits as it is. Negative zero keeps its sign in both forms.
    const Row rows[] = {
        {0.0, 6, "0.000000", "0"},
        {-0.0, 2, "-0.00", "-0"},
        {1.5, 4, "1.5000", "1.5"},
        {2.0 / 3.0, 2, "0.67", "0.666667"},
        {123456789.0, 0, "123456789", "1.23457e+08"},
        {0.00001234, 6, "0.000012", "1.234e-05"},
        {100000.0, 1, "100000.0", "100000"},
        {1e300, 0, nullptr, "1e+300"},  // fixed: all 301 digits, checked below
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.general);
        if (r.fixed != nullptr) {
            EXPECT_EQ(qx::FormatFixed(r.value, r.precision), r.fixed);
        }
        EXPECT_EQ(qx::FormatG(r.value), r.general);
    }
    const std::string big = qx::FormatFixed(1e300, 0);
    EXPECT_EQ(big.size(), 301u);
    // No double equals 1e300 exactly, so the digits of the nearest one show: 525 appears where
    // zeros might be expected.
    EXPECT_EQ(big.substr(0, 20), "10000000000000000525");
}

TEST(NumberText, StripTrailingZeros)
{
    // One zero stays after the point, so 2.000 becomes 2.0. Without a point nothing is cut, or 100
    // would turn into 1.
    const std::pair<const char*, const char*> rows[] = {
        {"1.500", "1.5"}, {"2.000", "2.0"}, {"100", "100"}, {"0.0", "0.0"},
        {"1.", "1."},     {"-3.1400", "-3.14"}, {"10.01", "10.01"}, {"", ""},
    };
    for (const auto& [in, out] : rows) {
        SCOPED_TRACE(in);
        EXPECT_EQ(StripTrailingZeros(std::string_view(in)), out);
    }
    EXPECT_EQ(StripTrailingZeros(std::u16string_view(u"7.250")), u"7.25");
}

TEST(NumberText, HexTextToUInt)
{
    // Reading stops at the first character that is no hex digit, so 1G gives 1 and a leading blank
    // gives 0. Nine digits overflow and give the largest value.
    const std::pair<const char*, std::uint32_t> rows[] = {
        {"0x1f", 31}, {"ff", 255},   {"1G", 1},    {"zz", 0},          {"0X1F", 31},
        {"", 0},      {"0x", 0},     {"EAEAEA", 0xEAEAEA}, {"ffffffff", 0xFFFFFFFF},
        {"123456789", 0xFFFFFFFF},  {" 1", 0},
    };
    for (const auto& [in, value] : rows) {
        SCOPED_TRACE(in);
        EXPECT_EQ(HexTextToUInt(in), value);
    }
    EXPECT_EQ(HexTextToUInt(nullptr), 0u);
}

TEST(NumberText, FormatDurationOnBothSidesOfEachThreshold)
{
    // Values are cut, not rounded: 1239 ms gives 1.23 s and 119999 ms is still 01 min. Hours do
    // not roll over into days, and a negative time stays in ms.
    const std::pair<std::int64_t, const char16_t*> rows[] = {
        {0, u"0 ms"},           {999, u"999 ms"},        {1000, u"1.00 s"},
        {1234, u"1.23 s"},      {1239, u"1.23 s"},       {59999, u"59.99 s"},
        {60000, u"01 min"},     {119999, u"01 min"},     {3599999, u"59 min"},
        {3600000, u"01 h"},     {36000000, u"10 h"},     {360000000, u"100 h"},
        {-5, u"-5 ms"},
    };
    for (const auto& [ms, text] : rows) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(FormatDuration(ms), text);
    }
}

}  // namespace
