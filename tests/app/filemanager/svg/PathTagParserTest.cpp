#include "app/filemanager/svg/CSVGPathTagParser.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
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
    const char* kSyntax = "SVG ERROR: Path syntax error\n";
    const PathRow rows[] = {
        // Further pairs after an M are lines.
        {"M10 10 20 20 L30 30", true, {"move 10,10 10,10", "line 10,10 20,20", "line 20,20 30,30", "end"}, ""},
        {"M0 0 L10 0 L10 10 Z",
         true,
         {"move 0,0 0,0", "line 0,0 10,0", "line 10,0 10,10", "line 10,10 0,0", "close", "end"},
         ""},
        // Horizontal and vertical lines, absolute and relative.
        {"M0 0 H10 V5 h-2 v-1",
         true,
         {"move 0,0 0,0", "line 0,0 10,0", "line 10,0 10,5", "line 10,5 8,5", "line 8,5 8,4", "end"},
         ""},
        // Quadratic curves raised to cubics; S and T mirror the previous control point.
        {"M0 0 Q3 3 6 0 T12 0", true, {"move 0,0 0,0", "curve 2,2 4,2 6,0", "curve 8,-2 10,-2 12,0", "end"}, ""},
        {"M0 0 C0 1 1 1 1 0 S2 -1 2 0", true, {"move 0,0 0,0", "curve 0,1 1,1 1,0", "curve 1,-1 2,-1 2,0", "end"}, ""},
        {"M0 0 q1 2 2 0 t2 0", true, {"move 0,0 0,0", "curve 0.666667,1.333333 1.333333,1.333333 2,0",
                                      "curve 2.666667,-1.333333 3.333333,-1.333333 4,0", "end"}, ""},
        // Arcs with a zero radius are lines, arcs back to their start nothing.
        {"M0 0 A0 5 0 0 1 10 0", true, {"move 0,0 0,0", "line 0,0 10,0", "end"}, ""},
        {"M3 3 A5 5 0 0 1 3 3 L4 4", true, {"move 3,3 3,3", "line 3,3 4,4", "end"}, ""},
        // Numbers as SVG writes them: signs and points separate, flags need none.
        {"M0,0 L10-5", true, {"move 0,0 0,0", "line 0,0 10,-5", "end"}, ""},
        {"M.5.5l.5-.5", true, {"move 0.5,0.5 0.5,0.5", "line 0.5,0.5 1,0", "end"}, ""},
        {"M0 0 L1.23456789012 1", true, {"move 0,0 0,0", "line 0,0 1.234568,1", "end"}, ""},
        {"M0 0 L1e1 1E0", true, {"move 0,0 0,0", "line 0,0 10,1", "end"}, ""},
        // Errors: what was read before stays, as SVG draws a path up to its error.
        {"L0 0", false, {"end"}, kSyntax},
        {"10 10", false, {"end"}, kSyntax},
        {"M0 0 L1 1 X 2", false, {"move 0,0 0,0", "line 0,0 1,1", "end"}, kSyntax},
        {"M0 0 Z 5", false, {"move 0,0 0,0", "line 0,0 0,0", "close", "end"}, kSyntax},
        {"M0 0 L1e39 0", false, {"end"}, kSyntax},
        {"M0 0 L1 1 \n", true, {"move 0,0 0,0", "line 0,0 1,1", "end"}, ""},
        {"M0 0 L1 1 Z  ", true, {"move 0,0 0,0", "line 0,0 1,1", "line 1,1 0,0", "close", "end"}, ""},
        // Relative commands: m from the current point, c from where it began.
        {"m5 5 l1 0 l0 1", true, {"move 5,5 5,5", "line 5,5 6,5", "line 6,5 6,6", "end"}, ""},
        {"M1 1 c1 0 2 0 3 0", true, {"move 1,1 1,1", "curve 2,1 3,1 4,1", "end"}, ""},
        // Every move starts a subpath: z returns to its start and closes it.
        {"M1 1 L2 2 m5 5 l1 0 z",
         true,
         {"move 1,1 1,1", "line 1,1 2,2", "move 7,7 7,7", "line 7,7 8,7", "line 8,7 7,7", "close", "end"},
         ""},
        // A move still pending at the end is never made; tabs, line feeds and commas separate.
        {"M1\t2\nL3,4 M9 9", true, {"move 1,2 1,2", "line 1,2 3,4", "end"}, ""},
        {"", true, {"end"}, ""},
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

// Elliptical arcs become cubic pieces of at most a quarter turn that lie on the ellipse
// (checked halfway along each piece) and end exactly at the arc's end; the flags choose
// the side, radii too small are enlarged. The expected centres and midpoints are those of
// python3-svgelements for the same data.
TEST(PathTagParserTest, ArcsBecomeCubicsOnTheirEllipse)
{
    struct Arc {
        const char* data;
        double cx, cy, rx, ry, rotation;  // the ellipse (rotation in degrees)
        double midX, midY;                // the point halfway along the arc
        double endX, endY;
    };
    const Arc arcs[] = {
        {"M0 0 A5 5 0 0 1 10 0", 5, 0, 5, 5, 0, 5, -5, 10, 0},
        {"M0 0 a5 5 0 0 0 10 0", 5, 0, 5, 5, 0, 5, 5, 10, 0},
        {"M0 0a5 5 0 0110 0", 5, 0, 5, 5, 0, 5, -5, 10, 0},
        {"M0 0 A1 1 0 0 1 10 0", 5, 0, 5, 5, 0, 5, -5, 10, 0},
        {"M10 0 A10 5 0 0 1 0 5", 0, 0, 10, 5, 0, 7.0710678, 3.5355339, 0, 5},
        {"M0 0 A10 5 90 0 1 0 20", 0, 10, 10, 5, 90, 5, 10, 0, 20},
        {"M0 0 A5 5 0 1 1 0 10", 0, 5, 5, 5, 0, 5, 5, 0, 10},
    };
    for (const Arc& arc : arcs) {
        SCOPED_TRACE(arc.data);
        class Curves : public RecordingParser {
        public:
            void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3, bool draw) override
            {
                pieces.push_back({GetCurrentX(), GetCurrentY(), x1, y1, x2, y2, x3, y3});
                RecordingParser::CurveTo(x1, y1, x2, y2, x3, y3, draw);
            }
            std::vector<std::array<double, 8>> pieces;
        } parser;
        CapturedErrors errors;
        ASSERT_TRUE(parser.Parse(arc.data));
        ASSERT_FALSE(parser.pieces.empty());
        const double c = std::cos(arc.rotation * M_PI / 180.0);
        const double s = std::sin(arc.rotation * M_PI / 180.0);
        auto onEllipse = [&](double x, double y) {
            const double u = ((x - arc.cx) * c + (y - arc.cy) * s) / arc.rx;
            const double v = (-(x - arc.cx) * s + (y - arc.cy) * c) / arc.ry;
            return std::hypot(u, v);
        };
        auto at = [](const std::array<double, 8>& p, double t) {
            const double u = 1 - t;
            return std::pair{u * u * u * p[0] + 3 * t * u * u * p[2] + 3 * t * t * u * p[4] + t * t * t * p[6],
                             u * u * u * p[1] + 3 * t * u * u * p[3] + 3 * t * t * u * p[5] + t * t * t * p[7]};
        };
        for (const auto& piece : parser.pieces) {
            const auto [x, y] = at(piece, 0.5);
            EXPECT_NEAR(onEllipse(x, y), 1.0, 1e-3);
        }
        const auto& last = parser.pieces.back();
        EXPECT_EQ(last[6], arc.endX);
        EXPECT_EQ(last[7], arc.endY);
        // Halfway along the arc: the pieces turn by equal angles.
        const std::size_t n = parser.pieces.size();
        const auto [mx, my] = n % 2 == 0 ? std::pair{parser.pieces[n / 2 - 1][6], parser.pieces[n / 2 - 1][7]}
                                         : at(parser.pieces[n / 2], 0.5);
        EXPECT_NEAR(mx, arc.midX, 1e-3);
        EXPECT_NEAR(my, arc.midY, 1e-3);
    }
}

TEST(PathTagParserTest, TheErrorCodeMatchesTheLine)
{
    CapturedErrors errors;
    RecordingParser parser;
    EXPECT_FALSE(parser.Parse("M0 0 L1 1 X"));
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
