// Dates and numbers as job files and cells hold them.
#include <gtest/gtest.h>

#include "jobrix/CellNumbers.h"
#include "jobrix/JobDates.h"
#include "jobrix/TextMeasurer.h"

namespace qx::jobrix::test {
namespace {

// Pins how job dates and cell numbers are written and read back, and how text width is counted.
// The parsing tests run tables of input text against an optional result, where nullopt means the
// text is refused as a whole. Each row streams its text into the check, so a failure names the
// input that caused it.
TEST(JobDatesTest, WritesDayMonthTwoDigitYear) {
    EXPECT_EQ(FormatJobDate({2025, 12, 13, 9, 5, 0}), "13/12/25 09:05:00");
    EXPECT_EQ(FormatJobDate({2001, 1, 2, 23, 59, 58}), "02/01/01 23:59:58");
    EXPECT_EQ(DateStamp({2025, 12, 13, 9, 5, 0}), "251213");
}

TEST(JobDatesTest, ReadsTheLocaleForms) {
    struct Row {
        const char* text;
        std::optional<DateTime> date;
    };
    // The day comes first, so "1-2-03" is 1 February 2003, and a missing time reads as midnight.
    // The two-digit year turns over between 49 and 50: 49 gives 2049, 50 gives 1950. An hour
    // without minutes or a stray trailing letter refuses the text.
    const Row rows[] = {
        {"13/12/25 09:05:00", DateTime{2025, 12, 13, 9, 5, 0}},
        {" 13.12.2025 9:05 ", DateTime{2025, 12, 13, 9, 5, 0}},
        {"1-2-03", DateTime{2003, 2, 1, 0, 0, 0}},
        {"31/12/49 23:59:59", DateTime{2049, 12, 31, 23, 59, 59}},
        {"01/01/50", DateTime{1950, 1, 1, 0, 0, 0}},
        {"29/02/24", DateTime{2024, 2, 29, 0, 0, 0}},
        {"29/02/25", std::nullopt},
        {"32/01/25", std::nullopt},
        {"13/13/25", std::nullopt},
        {"13/12/25 24:00:00", std::nullopt},
        {"13/12/25 9", std::nullopt},
        {"13/12/25x", std::nullopt},
        {"13/12/025", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
        {"13/12", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(ParseJobDate(row.text), row.date) << row.text;
}

TEST(CellNumbersTest, RoundsHalvesToEven) {
    struct Row {
        const char* text;
        std::optional<int32_t> value;
    };
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and .5 gives 0. One past the int32_t
    // maximum is refused, not wrapped.
    const Row rows[] = {{"007", 7},           {"3.7", 4},      {"2.5", 2},         {"3.5", 4},
                        {"-2.5", -2},         {" 12 ", 12},    {"+5", 5},          {"-1", -1},
                        {".5", 0},            {"1.", 1},       {"1e3", std::nullopt},      {"2147483647", 2147483647},
                        {"-2147483648", INT32_MIN},            {"2147483648", std::nullopt},
                        {"abc", std::nullopt}, {"", std::nullopt}, {"1,5", std::nullopt}, {"inf", std::nullopt},
                        {"nan", std::nullopt}, {"0x10", std::nullopt}, {"--1", std::nullopt}, {"1 2", std::nullopt}};
    for (const Row& row : rows) EXPECT_EQ(ParseCellNumber(row.text), row.value) << row.text;
}

TEST(TextMeasurerTest, CountsCharactersNotBytes) {
    const FixedWidthMeasurer measurer(10);
    EXPECT_EQ(measurer.TextWidth(""), 0);
    EXPECT_EQ(measurer.TextWidth(" Nb"), 30);
    // Five characters but seven bytes in UTF-8, so counting bytes would give 70.
    EXPECT_EQ(measurer.TextWidth("Größe"), 50);
    EXPECT_EQ(measurer.TextWidth("名"), 10);
}

}  // namespace
}  // namespace qx::jobrix::test
