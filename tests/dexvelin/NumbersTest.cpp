/*
 * Checks how numbers become text, how text is read as a number, and how rounding, narrowing and
 * division raise errors. The tests run under the locale of the environment, so a decimal comma
 * there must change neither the written text nor the reading. Expected errors go through one
 * helper that turns the exception into its code, which the test then compares.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/RuntimeError.h"

using namespace qx::dexvelin;

namespace {

// Runs with the process locale taken from the environment (German in the test runs), the
// way a program that calls setlocale does.
class NumbersTest : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_ALL, ""); }
    // The locale belongs to the whole process, so it goes back to "C" for the tests that follow.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

// Gives the code of the RuntimeError that f raises; other exceptions pass through. When nothing is
// raised the failure is recorded and the test goes on, so the value returned then means nothing.
template <class F>
ErrorCode NumbersCodeOf(F&& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.Code();
    }
    ADD_FAILURE() << "no run-time error";
    return ErrorCode::InvalidCall;
}

}  // namespace

TEST_F(NumbersTest, TextOfFloats) {
    struct Row {
        float value;
        const char* expected;
    };
    // A blank stands where the minus sign would be, also for negative zero, and the zero before
    // the point is dropped. Seven significant digits are the limit: 9999999 is written in full,
    // 12345678 becomes " 1.234568E+07". On the small side 0.0001 stays plain and 0.00001 becomes "
    // 1E-05".
    const std::vector<Row> rows = {
        {3.0f, " 3"},         {-3.0f, "-3"},        {12.5f, " 12.5"},
        {0.5f, " .5"},        {-0.25f, "-.25"},     {-0.0f, " 0"},
        {0.0f, " 0"},         {0.1f, " .1"},        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},             {1e-8f, " 1E-08"},
        {0.0001f, " .0001"},  {0.00001f, " 1E-05"}, {-1.5e-7f, "-1.5E-07"},
        {1.0f / 3.0f, " .3333333"},                 {9999999.0f, " 9999999"},
        {123.456f, " 123.456"},                     {1e20f, " 1E+20"},
        {3.4e38f, " 3.4E+38"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(NumberText(row.value), row.expected);
    }
    EXPECT_EQ(NumbersCodeOf([] { NumberText(INFINITY); }), ErrorCode::Overflow);
    EXPECT_EQ(NumbersCodeOf([] { NumberText(NAN); }), ErrorCode::Overflow);
}

TEST_F(NumbersTest, RunsUnderALocaleWithADecimalComma) {
    const std::string name = std::setlocale(LC_ALL, nullptr);
    // Without the German locale the test would prove nothing, so it is skipped. The name can match
    // through a category other than the numeric one, hence the separate check of the separator.
    if (name.find("de_DE") == std::string::npos) GTEST_SKIP() << "locale " << name;
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(NumberText(0.5f), " .5");
    EXPECT_EQ(ReadNumber("1,5"), 1.0);
    EXPECT_EQ(ReadNumber("1.5"), 1.5);
}

TEST_F(NumbersTest, TextOfWholeNumbers) {
    EXPECT_EQ(NumberText(int32_t{0}), " 0");
    EXPECT_EQ(NumberText(int32_t{255}), " 255");
    EXPECT_EQ(NumberText(int32_t{-30}), "-30");
    EXPECT_EQ(NumberText(int32_t{123456789}), " 123456789");
}

TEST_F(NumbersTest, ReadingTakesTheNumberAtTheStart) {
    struct Row {
        const char* text;
        double expected;
    };
    // Leading blanks and tabs are skipped, then the longest piece that forms a number counts;
    // without one the result is 0. An unfinished exponent is dropped ("1e+" gives 1), and "0x10"
    // ends at the x.
    const std::vector<Row> rows = {
        {"  10", 10},   {"-3.5x", -3.5},   {"1e2", 100},    {".5", 0.5},    {"abc", 0},
        {"", 0},        {"+7", 7},         {"5.", 5},       {"1e", 1},      {"1e+", 1},
        {"2E-1", 0.2},  {"-", 0},          {".", 0},        {"-.25", -0.25}, {"\t 3", 3},
        {"1 2", 1},     {"0x10", 0},       {"1,5", 1},      {"--1", 0},     {"1e-400", 0},
        {"007", 7},     {"12.5e1z", 125},  {"0.000", 0},    {"-0", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ReadNumber(row.text), row.expected);
    }
    EXPECT_EQ(NumbersCodeOf([] { ReadNumber("1e400"); }), ErrorCode::Overflow);
    EXPECT_EQ(NumbersCodeOf([] { ReadNumber(std::string(400, '9')); }), ErrorCode::Overflow);
    // A value too small for a double becomes 0, while one too large raises Overflow.
    EXPECT_EQ(ReadNumber("0." + std::string(400, '0') + "1"), 0.0);
}

TEST_F(NumbersTest, SixteenBitRoundingTakesHalvesToEven) {
    struct Row {
        double value;
        int16_t expected;
    };
    // The range is checked after rounding: -32768.5 goes to the even -32768 and fits, while
    // 32767.5 below goes to 32768 and overflows.
    const std::vector<Row> rows = {
        {2.5, 2},    {3.5, 4},         {-2.5, -2},         {-3.5, -4},         {32767.4, 32767},
        {0.5, 0},    {1.5, 2},         {-0.4, 0},          {2.6, 3},           {-32768.5, -32768},
        {7.0, 7},    {-32767.9, -32768},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(RoundToInt16(row.value), row.expected);
    }
    for (double bad : {40000.0, 32767.5, -32769.0, static_cast<double>(NAN)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(NumbersCodeOf([bad] { RoundToInt16(bad); }), ErrorCode::Overflow);
    }
    EXPECT_EQ(RoundToInt32(2147483647.4), 2147483647);
    EXPECT_EQ(NumbersCodeOf([] { RoundToInt32(2147483647.5); }), ErrorCode::Overflow);
}

TEST_F(NumbersTest, SingleAndDivisionRaiseInsteadOfInfinity) {
    EXPECT_EQ(ToSingle(0.1), 0.1f);
    // 1e39 is a valid double but above the largest float, about 3.4e38.
    EXPECT_EQ(NumbersCodeOf([] { ToSingle(1e39); }), ErrorCode::Overflow);
    EXPECT_EQ(Divide(1.0, 4.0), 0.25);
    EXPECT_EQ(NumbersCodeOf([] { Divide(1.0, 0.0); }), ErrorCode::DivisionByZero);
    // Zero by zero raises Overflow, not DivisionByZero.
    EXPECT_EQ(NumbersCodeOf([] { Divide(0.0, 0.0); }), ErrorCode::Overflow);
}
