#include "app/filemanager/svg/CSVGPathTagParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/filemanager/svg/SvgTestSupport.h"

namespace qx::test {
namespace {

std::string N(float v)
{
    std::string text = std::to_string(v);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// Records every call; LineTo moves the current point as a converter must.
class RecordingParser : public CSVGPathTagParser {
public:
    void LineTo(float x0, float y0, float x1, float y1, bool draw) override
    {
        calls.push_back(std::string(draw ? "line " : "move ") + N(x0) + "," + N(y0) + " " + N(x1) + "," + N(y1));
        SetCurrentPoint(x1, y1);
    }
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3, bool draw) override
    {
        calls.push_back("curve " + N(x1) + "," + N(y1) + " " + N(x2) + "," + N(y2) + " " + N(x3) + "," + N(y3));
        SetCurrentPoint(x3, y3);
    }
    void ClosePolygon() override { calls.push_back("close"); }
    void EndPath() override { calls.push_back("end"); }

    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

struct PathRow {
    const char* data;
    bool result;
    Calls calls;
    const char* error;
};

TEST(PathTagParserTest, CommandsGiveTheirSegmentsAndErrorsTheirLines)
{
    const char* kNotInitialised = "SVG ERROR: Path not initialised\n";
    const char* kUnknown = "SVG ERROR: Unknown attribute\n";
    const char* kSyntax = "SVG ERROR: Path syntax error\n";
    const PathRow rows[] = {
        // Further pairs after an M only replace the start; the move happens at the next command.
        {"M10 10 20 20 L30 30", true, {"move 20,20 20,20", "line 20,20 30,30", "end"}, ""},
        {"M0 0 L10 0 L10 10 Z",
         true,
         {"move 0,0 0,0", "line 0,0 10,0", "line 10,0 10,10", "line 10,10 0,0", "close", "end"},
         ""},
        {"L0 0", false, {}, kNotInitialised},
        {"C1 1 2 2 3 3", false, {}, kNotInitialised},
        {"Z", false, {}, kNotInitialised},
        {"10 10", false, {}, kUnknown},
        {"H10", false, {}, kUnknown},
        {"M0 0 H10", false, {}, kSyntax},
        {"M0,0 L10-5", false, {"move 0,0 0,0"}, kSyntax},
        {"M0 0 Z 5", false, {"move 0,0 0,0", "line 0,0 0,0", "close"}, kSyntax},
        {"M0 0 L1 1 \n", true, {"move 0,0 0,0", "line 0,0 1,1", "end"}, ""},
        {"M0 0 L1 1 Z  ", true, {"move 0,0 0,0", "line 0,0 1,1", "line 1,1 0,0", "close", "end"}, ""},
        {"M0 0 L1.2345678901 1", true, {"move 0,0 0,0", "line 0,0 1.234568,1", "end"}, ""},
        {"M0 0 L1.23456789012 1", false, {"move 0,0 0,0"}, kSyntax},
        // Relative commands: m at once, l from the current point, c from where it began.
        {"m5 5 l1 0 l0 1", true, {"move 5,5 5,5", "line 5,5 6,5", "line 6,5 6,6", "end"}, ""},
        {"M1 1 c1 0 2 0 3 0", true, {"move 1,1 1,1", "curve 2,1 3,1 4,1", "end"}, ""},
        // m does not move the start: z returns to the last absolute move.
        {"M1 1 L2 2 m5 5 z",
         true,
         {"move 1,1 1,1", "line 1,1 2,2", "move 7,7 7,7", "line 7,7 1,1", "close", "end"},
         ""},
        // A pending move at the end is never made; tabs, line feeds and commas separate.
        {"M1\t2,L3\n4 M9 9", true, {"move 1,2 1,2", "line 1,2 3,4", "end"}, ""},
        {"", true, {"end"}, ""},
        {"M0 0 L1e1 1E0", true, {"move 0,0 0,0", "line 0,0 10,1", "end"}, ""},
    };
    for (const PathRow& row : rows) {
        SCOPED_TRACE(row.data);
        CapturedErrors errors;
        RecordingParser parser;
        EXPECT_EQ(parser.Parse(row.data), row.result);
        EXPECT_EQ(parser.calls, row.calls);
        EXPECT_EQ(errors.text, row.error);
    }
}

TEST(PathTagParserTest, TheErrorCodeMatchesTheLine)
{
    CapturedErrors errors;
    RecordingParser parser;
    EXPECT_FALSE(parser.Parse("M0 0 L1.23456789012 1"));
    EXPECT_EQ(parser.GetError(), CSVGPathTagParser::kSyntax);
    EXPECT_STREQ(CSVGPathTagParser::ErrorLine(CSVGPathTagParser::kMemory), "SVG ERROR: Memory allocation error\n");
}

TEST(PathTagParserTest, ASubclassClearingClosableStopsTheClose)
{
    class Unclosable : public RecordingParser {
    public:
        void LineTo(float x0, float y0, float x1, float y1, bool draw) override
        {
            RecordingParser::LineTo(x0, y0, x1, y1, draw);
            SetClosable(false);
        }
    };
    Unclosable parser;
    EXPECT_TRUE(parser.Parse("M0 0 L1 0 Z"));
    EXPECT_EQ(parser.calls, (Calls{"move 0,0 0,0", "line 0,0 1,0", "line 1,0 0,0", "end"}));
}

}  // namespace
}  // namespace qx::test
