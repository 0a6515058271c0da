/*
 * Checks the small reading methods of CParser one at a time, through a TestReader that shows its
 * position and its token buffer. Most return 1 when they have read their item and 0 when it is not
 * there, and usually leave the position alone in the second case. Errors are thrown as
 * CParser::Exception, and the tests that expect one capture stdout around the call.
 */
#include "tests/core/templatetext/TestReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using qx::test::TestReader;

namespace {

struct NumberCase {
    const char* text;
    int result;
    float value;
    int offsetAfter;  // reading position afterwards
};

// A point after the digits is taken even with no digit behind it, but a number cannot start with
// one. 16777217 is 2^24 + 1, the first whole number single precision cannot hold, and becomes
// 16777216.
TEST(LexerTest, ReadNumberFollowsTheDecimalRules)
{
    const NumberCase cases[] = {
        {"+3", 1, 3.0f, 2},
        {"-2.5", 1, -2.5f, 4},
        {"3.)", 1, 3.0f, 2},          // the point is consumed
        {"-.5", 0, 0.0f, 0},          // not a number: nothing consumed
        {"16777217", 1, 16777216.0f, 8},  // single precision
        {"  0.125x", 1, 0.125f, 7},
        {"x1", 0, 0.0f, 0},
        {"1e5", 1, 1.0f, 1},          // no exponent
        {"", 0, 0.0f, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        TestReader r(c.text);
        float v = 0.0f;
        EXPECT_EQ(r.ReadNumber(v), c.result);
        if (c.result) {
            EXPECT_EQ(v, c.value);
        }
        EXPECT_EQ(r.Offset(), c.offsetAfter);
    }
}

TEST(LexerTest, ReadNumberIgnoresTheProcessLocale)
{
    // Tests run under de_DE, where the decimal mark is ','.
    TestReader r("1.5,2");
    float x = 0, y = 0;
    ASSERT_EQ(r.ReadNumberPair(x, y), 1);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, 2.0f);
}

// A number beyond single precision (or, unsigned, beyond int) never reaches a
// statement as infinity or a saturated value: it is the value-above-maximum error.
TEST(LexerTest, HugeNumbersStayFinite)
{
    // Returns the code of the error, or -1 if none was thrown. The catch lies inside the capture,
    // so stdout is restored either way.
    auto errorOf = [](auto read) {
        ::testing::internal::CaptureStdout();
        int code = -1;
        try {
            read();
        } catch (const CParser::Exception& e) {
            code = e.code;
        }
        (void)::testing::internal::GetCapturedStdout();
        return code;
    };
    // Sixty nines still fit a double but not a float, whose limit is about 3.4e38, so the limit
    // has to be tested for single precision. The output variable keeps its 0.
    TestReader r(std::string(60, '9') + " " + std::string(400, '9'));
    float v = 0;
    EXPECT_EQ(errorOf([&] { r.ReadNumber(v); }), CParser::kErrAboveMaximum);
    EXPECT_EQ(v, 0.0f);
    TestReader u(std::string(400, '9'));
    int n = 0;
    EXPECT_EQ(errorOf([&] { u.ReadUnsigned(n); }), CParser::kErrAboveMaximum);
    EXPECT_EQ(n, 0);
}

TEST(LexerTest, ReadStringUndoublesQuotesAndKeepsAnUnclosedStringUnread)
{
    TestReader r("\"a\"\"b\"\"c\"");
    ASSERT_EQ(r.ReadString(), 1);
    EXPECT_EQ(r.Buffer(), "a\"b\"c");
    EXPECT_EQ(r.TokenLength(), 5u);
    EXPECT_STREQ(r.CopyString().get(), "a\"b\"c");

    TestReader open("\"abc");
    EXPECT_EQ(open.ReadString(), 0);
    EXPECT_EQ(open.Offset(), 0);

    TestReader lines("\"a\nb\"X");
    ASSERT_EQ(lines.ReadString(), 1);
    EXPECT_EQ(lines.Line(), 2);
    EXPECT_EQ(lines.Column(), 3);
}

// The name has to match the whole identifier, so ABS is not found in ABSX and the position stays.
// Without a name the method takes any identifier that does not start with a digit.
TEST(LexerTest, ReadIdentifierComparesNamesIgnoringCase)
{
    TestReader r("abs(");
    EXPECT_EQ(r.ReadIdentifier("ABS"), 1);
    EXPECT_EQ(r.Offset(), 3);

    TestReader longer("ABSX");
    EXPECT_EQ(longer.ReadIdentifier("ABS"), 0);
    EXPECT_EQ(longer.Offset(), 0);

    TestReader any(" _a1b(");
    EXPECT_EQ(any.ReadIdentifier(), 1);
    EXPECT_EQ(any.TokenLength(), 4u);
    TestReader digit("1abc");
    EXPECT_EQ(digit.ReadIdentifier(), 0);
}

// A comment ends with its line, and a tab counts as a single column.
TEST(LexerTest, SkipBlanksCountsLinesThroughComments)
{
    TestReader r("# c\n \tX");
    r.SkipBlanks();
    EXPECT_EQ(r.Offset(), 6);
    EXPECT_EQ(r.Line(), 2);
    EXPECT_EQ(r.Column(), 3);
}

// The minutes are optional and default to 0, but once a colon is read they must follow.
TEST(LexerTest, ReadHourMinute)
{
    struct Case {
        const char* text;
        int result, hours, minutes;
    } cases[] = {{"6", 1, 6, 0}, {"06:30", 1, 6, 30}, {"6:x", 0, -1, -1}, {"x", 0, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestReader r(c.text);
        int h = -1, m = -1;
        EXPECT_EQ(r.ReadHourMinute(h, m), c.result);
        if (c.result) {
            EXPECT_EQ(h, c.hours);
            EXPECT_EQ(m, c.minutes);
        }
    }
    TestReader colon("6:x");
    int h = 0, m = 0;
    colon.ReadHourMinute(h, m);
    EXPECT_EQ(colon.Offset(), 2);  // the ':' is consumed
}

// The attribute is optional, so true with offset 0 means that it was absent and the caller may go
// on. Once uid= is read, a quoted text and a comma must follow. An offsetAfter of -1 marks
// failures whose position is not checked.
TEST(LexerTest, ReadUidAttribute)
{
    struct Case {
        const char* text;
        bool result;
        int code;  // -1: untouched
        int offsetAfter;
    } cases[] = {
        {"uid=\"x\",", true, -1, 8},
        {"uid=,", false, CParser::kErrUid, -1},
        {"uid=\"x\")", false, CParser::kErrArgument, -1},
        {"UID=\"x\",", true, -1, 0},  // only the lower-case word starts it
        {"uidx=1", true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestReader r(c.text);
        int code = -1;
        EXPECT_EQ(r.ReadUidAttribute(code), c.result);
        EXPECT_EQ(code, c.code);
        if (c.offsetAfter >= 0) {
            EXPECT_EQ(r.Offset(), c.offsetAfter);
        }
        if (c.result && c.offsetAfter > 0) {
            EXPECT_EQ(r.Buffer(), "x");
        }
    }
}

// With no first number the method returns 0 and the caller can try something else. After the first
// number the comma and the second number are required, and their absence throws.
TEST(LexerTest, ReadNumberPairErrors)
{
    struct Case {
        const char* text;
        int code;
    } cases[] = {{"1)", CParser::kErrComma}, {"1,)", CParser::kErrSecondNumber}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestReader r(c.text);
        float x, y;
        ::testing::internal::CaptureStdout();
        try {
            r.ReadNumberPair(x, y);
            ADD_FAILURE() << "no error";
        } catch (const CParser::Exception& e) {
            EXPECT_EQ(e.code, c.code);
        }
        ::testing::internal::GetCapturedStdout();
    }
    TestReader none(")");
    float x, y;
    EXPECT_EQ(none.ReadNumberPair(x, y), 0);
}

TEST(LexerTest, SmallReadersConsumeOnlyTheirCharacter)
{
    // The argument of ReadParenthesis chooses the side, 0 for opening and 1 for closing. A call
    // that finds another character leaves it for the next one, so the calls must follow the order
    // of the text.
    TestReader r(" , : = ( ) on Off onx");
    EXPECT_EQ(r.ReadColon(), 0);
    EXPECT_EQ(r.ReadComma(), 1);
    EXPECT_EQ(r.ReadColon(), 1);
    EXPECT_EQ(r.ReadEquals(), 1);
    EXPECT_EQ(r.ReadParenthesis(1), 0);
    EXPECT_EQ(r.ReadParenthesis(0), 1);
    EXPECT_EQ(r.ReadParenthesis(1), 1);
    // Starts at a value that is neither on nor off, so the check shows that it was written.
    std::uint8_t v = 7;
    EXPECT_EQ(r.ReadOnOff(v), 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(r.ReadOnOff(v), 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(r.ReadOnOff(v), 0);
}

// The mark must be complete and in capitals; text after it does not matter, and null is answered
// with 0.
TEST(LexerTest, CheckHeader)
{
    EXPECT_EQ(CParser::CheckHeader("#!KEVORA\nABS"), 1);
    EXPECT_EQ(CParser::CheckHeader("#!KEVOR"), 0);
    EXPECT_EQ(CParser::CheckHeader(nullptr), 0);
    EXPECT_EQ(CParser::CheckHeader("#!kevora"), 0);
}

}  // namespace
