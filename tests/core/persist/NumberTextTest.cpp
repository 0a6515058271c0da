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
        std::u16string wide(r.text, r.text + std::char_traits<char>::length(r.text));
        EXPECT_EQ(IsSignedNumber(std::u16string_view(wide)), r.isSigned);
        EXPECT_EQ(IsUnsignedNumber(std::u16string_view(wide)), r.isUnsigned);
    }
}

TEST(NumberText, StripTrailingZeros)
{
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
