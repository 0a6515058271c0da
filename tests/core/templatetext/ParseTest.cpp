/*
 * Feeds short template texts to the reader and checks the outer behaviour of a parse: which texts
 * are accepted, how keywords are found, and what an error carries and leaves behind. TryParse
 * turns a thrown parser error into an optional value next to the printed output, and the tests
 * then read the reader's context and lists. Those lists stay null until a statement fills them and
 * are null again after a failure, so no test may use one before the outcome is known.
 */
#include "core/model/PParameter.h"
#include "core/persist/CQxConfig.h"
#include "core/templatetext/CParser.h"
#include "tests/core/templatetext/TestReader.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using qx::test::TestReader;
using qx::test::TryParse;

namespace {

// Blank texts, comments and a lone header line are valid input. A list nobody filled is a null
// pointer, not an empty list, so callers have to test it before walking it.
TEST(ParseTest, TextsWithoutStatementsGiveNothing)
{
    for (const char* text : {"", "   \n\t ", "# only a comment", "#!KEVORA", "#!KEVORA\n# x\n\n"}) {
        SCOPED_TRACE(text);
        TestReader r(text);
        auto outcome = TryParse(r);
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(r.GetPathList(), nullptr);
        EXPECT_EQ(r.GetPolygroupList(), nullptr);
        EXPECT_EQ(r.GetDrawingPathList(), nullptr);
        EXPECT_EQ(r.GetDynamicList(), nullptr);
        EXPECT_EQ(r.GetLaserParameterList(), nullptr);
    }
}

TEST(ParseTest, KeywordsAreReadInAnySpelling)
{
    // GRIDPARAM has no entry in the keyword table, yet its arguments are skipped and the ABS after
    // it is still read. In the last text it lacks its closing parenthesis and swallows the rest
    // without an error, while the ABS before it keeps its effect.
    for (const char* text : {"ABS(1,2)", "abs(1,2)", "ABS (1,2)", "Abs( 1 , 2 )", "GRIDPARAM(a,b) ABS(1,2)",
                             "#!KEVORA\nABS(1,2)", "ABS(1,2) GRIDPARAM(1"}) {
        SCOPED_TRACE(text);
        TestReader r(text);
        auto outcome = TryParse(r);
        ASSERT_FALSE(outcome.error);
        // ABS stores the pen position in the units of the text. The factor of 10000 belongs to the
        // transform, not to these fields.
        EXPECT_EQ(r.GetContext()->m_fCurrentX, 1.0f);
        EXPECT_EQ(r.GetContext()->m_fCurrentY, 2.0f);
        EXPECT_EQ(r.absCalls, 1);  // the override ran
    }
}

TEST(ParseTest, GridParamWithoutCloseEndsTheText)
{
    TestReader r("GRIDPARAM(1");
    EXPECT_FALSE(TryParse(r).error);
}

TEST(ParseTest, TheTableHoldsTheKeywordsInOrder)
{
    const char* expected[] = {
        "YAGFREQUENCY", "YAGMARKINGINTENSITY", "YAGSPEED", "FONT", "HEIGHT", "FEED", "RADIUS", "ABS", "REL",
        "PARAMETER", "SCALE", "TRANSLATE", "ROTATE", "EOL", "DATE", "TIME", "PROMPT", "SERIAL", "SHIFT", "ARC",
        "ELLIPSE", "LINE", "RLINE", "POLYGON", "RECT", "BBSPLINE", "DOT", "LOGO", "LOGOMCL", "MID", "ALIGN",
        "FIELD", "RING", "SPACING", "BC", "BMPPARAM", "FILLPARAM", "IDMATRIX", "PROJECT", "SETDAY", "SETWDAY",
        "SETMONTH", "SETYEAR", "BEG_TEXTCOMP", "END_TEXTCOMP", "TRANSMATRIX", "FIXED_WIDTH", "MATRIX",
        "MATRIXCELL", "ENDMATRIXCELL", "LAYER", "TEMPLATEPARAM", "GROUP", "END_GROUP", "ZOFFSET"};
    // Position matters as well as content: each row must match the expected name at the same
    // index, and a lookup by that name must return the handler of the same row.
    const auto& table = CParser::GetKeywordTable();
    ASSERT_EQ(table.size(), 55u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(table[i].name, expected[i]);
        EXPECT_EQ(CParser::FindKeyword(expected[i]), table[i].handler);
    }
    EXPECT_EQ(CParser::FindKeyword("GRIDPARAM"), nullptr);
    EXPECT_EQ(CParser::FindKeyword("abs"), nullptr);  // the loop upper-cases first
}

TEST(ParseTest, ReadersOnManyThreadsShareOneTable)
{
    std::vector<std::thread> threads;
    // The workers only count successes and the assertion runs after the joins, so the final load
    // sees the result of all eight.
    std::atomic<int> good{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&good] {
            std::string text = "ABS(1,2) SCALE(2,2) ROTATE(10)";
            CParser r(nullptr, text.c_str(), static_cast<int>(text.size()));
            r.Parse();
            // A factor of 1 is held as 10000, so SCALE(2,2) gives exactly 20000. The later ROTATE
            // must leave this field alone.
            if (r.GetContext()->m_fScaleX == 20000.0f)
                ++good;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(good.load(), 8);
}

struct ErrorCase {
    const char* text;
    int code, line, column;
};

TEST(ParseTest, ErrorsCarryCodeAndPosition)
{
    // The column names the character where reading stopped: in XYZ(1) that is the parenthesis at
    // 3. On a later line the line break itself takes column 0, which puts the same parenthesis at
    // 4. A text that ends too early reports its length, as ABS( does with 4.
    const ErrorCase cases[] = {
        {"XYZ(1)", CParser::kErrKeyword, 1, 3},
        {"ABS(1,2)\nXYZ(1)", CParser::kErrKeyword, 2, 4},
        {"ABS(1,2);", CParser::kErrStray, 1, 8},
        {"ABS(", CParser::kErrArgument, 1, 4},
        {"ABS(1 2)", CParser::kErrComma, 1, 6},
        {"ABS(1,)", CParser::kErrSecondNumber, 1, 6},
        {"ABS(1,2", CParser::kErrParenthesis, 1, 7},
        {"\"open", CParser::kErrStray, 1, 0},
        {"LINE(1)", CParser::kErrComma, 1, 6},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        CParser r(nullptr, c.text, static_cast<int>(std::strlen(c.text)));
        auto outcome = TryParse(r);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
        EXPECT_EQ(outcome.error->line, c.line);
        EXPECT_EQ(outcome.error->column, c.column);
    }
}

TEST(ParseTest, ErrorWritesThreeLines)
{
    CParser r(nullptr, "XYZ(1)", 6);
    auto outcome = TryParse(r);
    // The first and third lines start at the failing statement, the middle one at the character
    // where reading stopped.
    EXPECT_EQ(outcome.output,
              "Parser::Error at function XYZ(1)\n"
              "Parser::Error before character (1)\n"
              "Parser::Error at value XYZ(1)\n");
}

TEST(ParseTest, ErrorLinesShowAtMost79Characters)
{
    // The text has 205 characters, and 202 remain from the parenthesis on, so all three lines have
    // to be cut. The limit of 79 applies to the quoted text and does not include the label.
    const std::string text = "XYZ(" + std::string(200, 'A') + ")";
    CParser r(nullptr, text.c_str(), static_cast<int>(text.size()));
    auto outcome = TryParse(r);
    ASSERT_TRUE(outcome.error);
    const char* labels[] = {"Parser::Error at function ", "Parser::Error before character ",
                            "Parser::Error at value "};
    std::size_t at = 0;
    for (const char* label : labels) {
        SCOPED_TRACE(label);
        const std::size_t lf = outcome.output.find('\n', at);
        ASSERT_NE(lf, std::string::npos);
        const std::string line = outcome.output.substr(at, lf - at);
        EXPECT_EQ(line.rfind(label, 0), 0u);
        EXPECT_EQ(line.size(), std::strlen(label) + 79);
        at = lf + 1;
    }
    EXPECT_EQ(at, outcome.output.size());
}

TEST(ParseTest, AFailedParseLeavesNoResults)
{
    // The statements before the broken ABS create a laser parameter, a layer and two items, so
    // there is something to discard. The context refers to the laser parameter by object, which is
    // why that reference has to go together with the list.
    TestReader r("YAGSPEED(100) LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0) LINE() LINE() ABS(");
    auto outcome = TryParse(r);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(r.GetPathList(), nullptr);
    EXPECT_EQ(r.GetPolygroupList(), nullptr);
    EXPECT_EQ(r.GetLaserParameterList(), nullptr);
    EXPECT_EQ(r.GetReferencedObjectList(), nullptr);
    EXPECT_FALSE(r.GetContext()->m_Parameter.IsObject());  // no dangling reference
}

TEST(ParseTest, ATextAboveTheSizeLimitIsRefusedUnread)
{
    // Every reader takes what the program stores of an outside text at its bound.
    EXPECT_EQ(TestReader("").GetSizeLimit(),
              CQxConfig::kStoredTextGrowth * CQxConfig::Instance()->GetMaxTemplateTextSize());
    const std::string text = "ABS(1,2) LINE()";  // 15 bytes
    // The limit is inclusive: 15 bytes pass at a limit of 15 and are refused at 14.
    const struct {
        int limit;
        bool refused;
    } rows[] = {{1, true}, {14, true}, {15, false}, {16, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.limit);
        TestReader r(text);
        r.SetSizeLimit(row.limit);
        auto outcome = TryParse(r);
        ASSERT_EQ(outcome.error.has_value(), row.refused);
        if (!row.refused) {
            EXPECT_EQ(r.absCalls, 1);
            continue;
        }
        EXPECT_EQ(outcome.error->code, CParser::kErrTooLarge);
        EXPECT_EQ(outcome.error->line, 1);
        EXPECT_EQ(outcome.error->column, 0);
        EXPECT_EQ(r.absCalls, 0);  // not a statement was read
        EXPECT_EQ(r.GetContext()->m_fCurrentX, 0.0f);
        EXPECT_EQ(r.GetPolygroupList(), nullptr);
        EXPECT_FALSE(r.IsComplete());
    }
}

TEST(ParseTest, AStepHookSeesTheReadGoOnAndStopsItWithNothingKept)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "ABS(1,2) LINE()\n";
    const struct {
        int stopAt;  // the step that answers false; 0: none
        bool stopped;
    } rows[] = {{0, false}, {3, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stopAt);
        TestReader r(text);
        std::vector<std::size_t> seen;
        r.SetStepHook([&](std::size_t done, std::size_t total) {
            EXPECT_EQ(total, text.size());
            seen.push_back(done);
            // The size is taken after the push, so the third call answers false when stopAt is 3.
            // With stopAt 0 the comparison never matches and the read runs to its end.
            return static_cast<int>(seen.size()) != row.stopAt;
        });
        auto outcome = TryParse(r);
        ASSERT_EQ(outcome.error.has_value(), row.stopped);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        if (!row.stopped) {
            // The text holds 4000 statements, which makes 15 full steps of 256. The remaining 160
            // cause no further call.
            EXPECT_EQ(seen.size(), 4000u / 256u);  // every 256 statements
            EXPECT_EQ(r.absCalls, 2000);
            continue;
        }
        EXPECT_EQ(outcome.error->code, CParser::kErrStopped);
        EXPECT_EQ(seen.size(), 3u);
        EXPECT_EQ(r.GetPathList(), nullptr);
        EXPECT_EQ(r.GetPolygroupList(), nullptr);
        EXPECT_FALSE(r.IsComplete());
    }
}

}  // namespace
