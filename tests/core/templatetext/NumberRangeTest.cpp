// Every numeric argument of every statement, given a number no statement can
// take (beyond single precision, not a number at all) or, where the statement
// has a lower bound of 0, a negative size: the statement stops with its error
// instead of carrying the value on into the codes and the geometry.
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CParser.h"
#include "tests/core/templatetext/TestReader.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using qx::test::TryParse;

// In `text` each numeric argument is written as [v] (any finite value is the
// statement's to judge) or {v} (a size: a negative value is out of range).
struct Row {
    const char* keyword;  // the statement the error must name
    const char* text;
};

// Without its markers each text must parse, so rows for codes also carry data that suits the code.
// BC and IDMATRIX have several rows because their argument lists differ by code type. Square and
// curly brackets serve only as markers here; one inside a data string would be counted as an
// argument.
const Row kRows[] = {
    {"ABS", "ABS([1],[2])"},
    {"REL", "REL([1],[2])"},
    {"HEIGHT", "HEIGHT([2])"},
    {"FEED", "FEED([2])"},
    {"RADIUS", "RADIUS([5])"},
    {"SPACING", "SPACING([2])"},
    {"MID", "MID([1],[2])"},
    {"FIELD", "FIELD({20},{5})"},
    {"SCALE", "SCALE([2],[2])"},
    {"TRANSLATE", "TRANSLATE([1],[0])"},
    {"ROTATE", "ROTATE([10])"},
    {"PARAMETER", "PARAMETER({2},{3})"},
    {"ZOFFSET", "ZOFFSET([2])"},
    {"LINE", "LINE([0],[0]:[10],[10])"},
    {"RLINE", "RLINE([1],[0]:[0],[1])"},
    {"POLYGON", "POLYGON([0],[0]:[10],[0]:[10],[10])"},
    {"RECT", "RECT([0],[0]:[10]:[20])"},
    {"ARC", "ARC({10},{10},{0},{90},ARC_CLOSE,[5],[6])"},
    {"ELLIPSE", "ELLIPSE({10},{5},[-3],[4])"},
    {"DOT", "DOT([0.5])"},
    {"BBSPLINE", "BBSPLINE([0],[0]:[1],[1]:[2],[1]:[3],[0])"},
    {"TRANSMATRIX", "TRANSMATRIX([1],[0],[0],[1],[15000],[0])"},
    {"RING", "RING(OUT,[10]) \"R\""},
    {"BC", "BC(EAN13,{0.33},{20},[10],OFF,DOWN,ON,[1.5]) \"400638133393\""},
    {"BC", "BC(BC39,{0.5},{10},[10],OFF,NONE,OFF,[1.5],{2.5},{1.2}) \"AB12\""},
    {"BC", "BC(SCC14,{0.3},{10},[10],OFF,ON,DOWN,OFF,[1.5],ON,OFF,[3]) \"1234567890123\""},
    {"BC", "BC(RSS14S,{0.3},{10},[10],OFF,NONE,OFF,[1.5],{0.5},off) \"1234567890123\""},
    {"BC", "BC(RSSLIM,{0.33},{48},[10],OFF,DOWN,ON,ON,[1.5],ON,[2],[3],[1],OFF,ON,[7]) \"1234567890123\""},
    {"BC", "BC(RSSEXP,{0.3},{10},[10],OFF,NONE,OFF,[1.5],{0.5},{4}) \"(01)12345678901231\""},
    {"IDMATRIX", "IDMATRIX(ECC200,ASCII,{16},{16},{3}) \"ABC123\""},
    {"IDMATRIX", "IDMATRIX(DotCode,[0],[7],{0.5}) \"123\""},
    {"IDMATRIX", "IDMATRIX(Aztec,{2},{4},{23}) \"AZ\""},
    {"FILLPARAM", "FILLPARAM(SQUARE,NORMAL,YES,NO,[100],[1000],[500],[0],[1],[45],NO,YES,NO)"},
    {"LAYER", "LAYER(\"A\",ON,ON,ON,OFF,[1],[1],[1],\"\",\"\",[0],[1],[0],[0])"},
    {"MATRIX", "MATRIX([2],[2],[10],[10],[1],[1],[2],[2],[0],[0],[0],[0],[0],[0],[0],[0],[0],[0],[0]) MATRIX()"},
    {"Prompt", "Prompt({10},\"4142\",\"n\",[1],ON)"},
    {"Serial", "Serial(\"1\",\"9\",[1],[1],zero,[1],[9])"},
    {"TEMPLATEPARAM", "TEMPLATEPARAM([0],[0],[50],[50],ON,OFF)"},
    {"LOGO", "LOGO(\"lg\",[10],[10],[30],[20])"},
    {"YAGFREQUENCY", "YAGFREQUENCY([20])"},
    {"YAGMARKINGINTENSITY", "YAGMARKINGINTENSITY([50])"},
    {"YAGSPEED", "YAGSPEED([100])"},
};

// 130 digits exceed both a float and any built-in integer. It has to be defined ahead of the list
// below, which uses it during its own initialisation.
const std::string kNines(130, '9');
// Beyond what any statement takes: outside single precision, not numbers, or
// (in a code) longer than ten metres.
const std::vector<std::string> kNonFinite = {"1e40", kNines, "-" + kNines, kNines + ".5", "nan", "inf", "-inf"};
// All three still fit in a float, so reading the number succeeds and only the statement's own
// limit can refuse them.
const std::vector<std::string> kTooLargeForCodes = {"78888888", "-78888888", "3e38"};

// The row's text with argument `which` (0-based; -1 none) replaced.
std::string Substitute(const std::string& text, int which, const std::string& value)
{
    // Copies the text and swaps each marker for its content or for the value. For
    // "FIELD({20},{5})" with argument 1 and "nan" the result is "FIELD(20,nan)". Both marker kinds
    // share one count, and -1 never equals it, so it just strips the markers. Every marker must be
    // closed, since the search for its end is not checked.
    std::string out;
    int index = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '[' && c != '{') {
            out += c;
            continue;
        }
        const std::size_t end = text.find(c == '[' ? ']' : '}', i);
        out += index++ == which ? value : text.substr(i + 1, end - i - 1);
        i = end;
    }
    return out;
}

std::vector<int> SizeArguments(const std::string& text)
{
    // Gives the positions of the curly markers, counted over both kinds as Substitute counts them.
    // For the BC39 row, with sizes around two square markers, that is 0, 1, 4 and 5.
    std::vector<int> sizes;
    int index = 0;
    for (char c : text) {
        if (c == '{')
            sizes.push_back(index);
        if (c == '[' || c == '{')
            ++index;
    }
    return sizes;
}

int ArgumentCount(const std::string& text)
{
    // Each comparison adds 0 or 1, so the result is the number of markers of both kinds, and the
    // valid positions for Substitute run from 0 to one below it.
    int n = 0;
    for (char c : text)
        n += c == '[' || c == '{';
    return n;
}

class NumberRangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows that mark text need a font, and the LOGO row needs a logo named "lg". If either
        // is absent, the fatal assertion keeps the test body from running.
        ASSERT_NE(qx::test::AddSlashFont(db), nullptr);
        ASSERT_TRUE(qx::test::AddTestLogo(db));
    }

    void ExpectStatementError(const std::string& keyword, const std::string& text)
    {
        SCOPED_TRACE(text);
        CParser reader(&db, text.c_str(), static_cast<int>(text.size()));
        auto outcome = TryParse(reader);
        // A failed ASSERT leaves only this helper, so the caller goes on with its remaining
        // values.
        ASSERT_TRUE(outcome.error);
        EXPECT_GE(outcome.error->code, 0);
        // Which code is raised is left open, because the number may be refused while it is read or
        // later by the statement. What is fixed is that the printed message names the right
        // statement.
        EXPECT_LE(outcome.error->code, 20);
        EXPECT_NE(outcome.output.find("Parser::Error at function " + keyword), std::string::npos)
            << outcome.output;
    }

    CPerDatabase db;
};

TEST_F(NumberRangeTest, EveryNumericArgumentRefusesWhatItCannotHold)
{
    for (const Row& row : kRows) {
        const std::string text = row.text;
        {
            // The unchanged row must parse first. Otherwise every altered text would fail for some
            // other reason and the checks below would prove nothing.
            SCOPED_TRACE("valid: " + text);
            const std::string valid = Substitute(text, -1, "");
            CParser reader(&db, valid.c_str(), static_cast<int>(valid.size()));
            auto outcome = TryParse(reader);
            ASSERT_FALSE(outcome.error) << outcome.output;
        }
        // One argument is replaced at a time, so an error can only come from that one. ABS with
        // two arguments and seven values gives 14 texts.
        for (int k = 0; k < ArgumentCount(text); ++k)
            for (const std::string& value : kNonFinite)
                ExpectStatementError(row.keyword, Substitute(text, k, value));
        // Only the curly arguments are tried, since a square one may accept -5.
        for (int k : SizeArguments(text))
            ExpectStatementError(row.keyword, Substitute(text, k, "-5"));
        // Wrapped in std::string to compare the characters; two const char pointers would compare
        // addresses.
        if (std::string(row.keyword) == "BC")
            for (int k = 0; k < ArgumentCount(text); ++k)
                for (const std::string& value : kTooLargeForCodes)
                    ExpectStatementError(row.keyword, Substitute(text, k, value));
    }
}

// The largest float still counts as a number; one digit more is beyond it.
TEST_F(NumberRangeTest, ReadNumberRefusesWhatSinglePrecisionCannotHold)
{
    // The first number is the largest float written out, and the appended 0 makes it ten times as
    // large. The last one, 1e-61, is too small for a float but is not refused: it only has to be
    // read as a finite value.
    const struct {
        std::string text;
        int code;  // -1: read
    } cases[] = {
        {"340282346638528859811704183484516925440", -1},
        {"3402823466385288598117041834845169254400", CParser::kErrAboveMaximum},
        {"-3402823466385288598117041834845169254400", CParser::kErrBelowMinimum},
        {"0." + std::string(60, '0') + "1", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        qx::test::TestReader reader(c.text);
        float value = -1.0f;
        ::testing::internal::CaptureStdout();
        int code = -1;
        // Catching the exception here lets the stdout capture end in every case; gtest allows only
        // one capture at a time, so the next pass could not start its own otherwise. A code still
        // at -1 means that nothing was thrown.
        try {
            EXPECT_EQ(reader.ReadNumber(value), 1);
        } catch (const CParser::Exception& e) {
            code = e.code;
        }
        (void)::testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, c.code);
        if (c.code == -1) {
            EXPECT_TRUE(std::isfinite(value));
        }
    }
}

TEST_F(NumberRangeTest, ReadUnsignedRefusesWhatAnIntCannotHold)
{
    // 2147483648 is the first value past the largest 32-bit int. The long run of nines would
    // overflow a 64-bit total as well, so it shows whether the limit is checked while digits are
    // still being read.
    for (const std::string& text : {std::string("2147483648"), kNines}) {
        SCOPED_TRACE(text);
        qx::test::TestReader reader(text);
        int value = 0;
        ::testing::internal::CaptureStdout();
        int code = -1;
        try {
            reader.ReadUnsigned(value);
        } catch (const CParser::Exception& e) {
            code = e.code;
        }
        (void)::testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, CParser::kErrAboveMaximum);
    }
}

}  // namespace
