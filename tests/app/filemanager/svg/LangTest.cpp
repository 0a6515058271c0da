/*
 * Checks the template statements that the text converter writes for SVG elements, the bounding box
 * it gathers on the way, and how it splits curves. One shared table pairs SVG fragments with their
 * exact text; one test compares the converter's output with it, and another feeds the same texts
 * to the template parser. A changed statement format therefore has to satisfy both the table and
 * the parser. The converter can be used for several runs, with its texts cleared and a placement
 * set in between.
 */
#include "app/filemanager/svg/CSVG2QXLang.h"

#include <gtest/gtest.h>

#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CParser.h"
#include "tests/app/filemanager/svg/SvgTestSupport.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

// Expected directly before the arc of each circle; rects, lines, polygons and texts in the table
// have no such statement.
const std::string kFill = CSVG2QXLang::kFillStatement;
// The circle at 10,20 with radius 5: the radius is written twice, and the centre's y turns
// negative because the template's y axis points the other way.
const std::string kCircleArc = "Arc(5.0000,5.0000,0,360,ARC_CLOSE,10.0000,-20.0000)\n";
const std::string kCircle = "<circle cx=\"10\" cy=\"20\" r=\"5\"/>";

struct LangRow {
    std::string body;
    // The exact text, with line breaks and spaces. Coordinates have four decimals, but a missing
    // attribute can show as a plain 0: the rect without y gives "1.0000,0".
    std::string text;
};

// Every row's text: the statements as the job's template holds them.
const std::vector<LangRow>& TextRows()
{
    // Group offsets are rounded to whole units, halves away from zero, and then multiplied by
    // 10000: 1.4 gives 10000, 2.5 gives 30000 and -2.5 gives -30000. A scale of 1e39 does not fit
    // a float and leaves a matrix of zeros. A line's own transform goes straight into its points,
    // so 1,2 moved by 1,1 is written as 2,-3, while a rect's own transform is merged into the
    // matrix. A polygon point without y gets 0.
    static const std::vector<LangRow> rows = {
        {kCircle, kFill + kCircleArc},
        {"<g transform=\"translate(1.4,0)\">" + kCircle + "</g>",
         "TransMatrix(1.00000,0.00000,0.00000,1.00000,10000.00000,0.00000)\n" + kFill + kCircleArc + "TransMatrix()\n"},
        {"<g transform=\"translate(2.5,0)\">" + kCircle + "</g>",
         "TransMatrix(1.00000,0.00000,0.00000,1.00000,30000.00000,0.00000)\n" + kFill + kCircleArc + "TransMatrix()\n"},
        {"<g transform=\"translate(-2.5,0)\">" + kCircle + "</g>",
         "TransMatrix(1.00000,0.00000,0.00000,1.00000,-30000.00000,0.00000)\n" + kFill + kCircleArc +
             "TransMatrix()\n"},
        // The element's own transform applies before the group's.
        {"<g transform=\"translate(10,0)\"><rect width=\"1\" height=\"1\" transform=\"rotate(-90)\"/></g>",
         "TransMatrix(0.00000,-1.00000,1.00000,0.00000,100000.00000,0.00000)\nRect(0,0:1.0000:-1.0000)\n"
         "TransMatrix()\n"},
        {"<g transform=\"rotate(-90)\"><rect width=\"1\" height=\"1\" transform=\"translate(10,0)\"/></g>",
         "TransMatrix(0.00000,-1.00000,1.00000,0.00000,0.00000,100000.00000)\nRect(0,0:1.0000:-1.0000)\n"
         "TransMatrix()\n"},
        // A move under half a millimetre and a half turn write no "-0".
        {"<g transform=\"translate(-0.4,0)\">" + kCircle + "</g>",
         "TransMatrix(1.00000,0.00000,0.00000,1.00000,0.00000,0.00000)\n" + kFill + kCircleArc + "TransMatrix()\n"},
        {"<g transform=\"rotate(180)\">" + kCircle + "</g>",
         "TransMatrix(-1.00000,0.00000,0.00000,-1.00000,0.00000,0.00000)\n" + kFill + kCircleArc + "TransMatrix()\n"},
        {"<g transform=\"scale(1e39)\">" + kCircle + "</g>",
         "TransMatrix(0.00000,0.00000,0.00000,0.00000,0.00000,0.00000)\n" + kFill + kCircleArc + "TransMatrix()\n"},
        {"<rect x=\"1\" y=\"2\" width=\"10\" height=\"5\"/>", "Rect(1.0000,-2.0000:10.0000:-5.0000)\n"},
        {"<rect x=\"1\" y=\"2\" width=\"10\" height=\"5\" rx=\"1\" ry=\"3\"/>",
         "Rect(1.0000,-2.0000:10.0000:-5.0000:1.0000)\n"},
        {"<rect x=\"1\" width=\"1cm\" height=\"5\"/>", "Rect(1.0000,0:10.0000:-5.0000)\n"},
        // Zero, and what rounds to it, is written without a sign.
        {"<rect x=\"0\" y=\"0\" width=\"10\" height=\"5\"/>", "Rect(0.0000,0.0000:10.0000:-5.0000)\n"},
        {"<rect x=\"-0.00001\" y=\"0.00004\" width=\"10\" height=\"0\"/>", "Rect(0.0000,0.0000:10.0000:0.0000)\n"},
        {"<polyline points=\"0,0 10,0 10,10\"/>", "Line(0.0000,0.0000:10.0000,0.0000:10.0000,-10.0000)\n"},
        {"<polygon points=\"0,0 10,0 7\"/>", "Polygon(0.0000,0.0000:10.0000,0.0000:7.0000,0.0000)\n"},
        {"<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" transform=\"translate(1,1)\"/>",
         "Line(2.0000,-3.0000:4.0000,-5.0000)\n"},
        {"<path d=\"M0 0 L10 0 L10 10 Z\"/>", "Polygon(0.0000,0.0000:10.0000,0.0000:10.0000,-10.0000:0.0000,0.0000)\n"},
        {"<path d=\"M0 0 L10 0 M20 0 L30 0 Z\"/>",
         "Line( 0.0000,0.0000:10.0000,0.0000)\nPolygon(20.0000,0.0000:30.0000,0.0000:20.0000,0.0000)\n"},
        {"<path d=\"M0 0 C0.5 0 1 0 1.5 0\"/>", "Line(0.0000,0.0000:0.7500,0.0000:1.5000,0.0000)\n"},
        {"<text x=\"5\" y=\"5\" style=\"font-size:.5;fill:none\">Hi</text>",
         "abs(5.0000,-5.0000)\nHeight(0.5)\n\n\"Hi\"\nabs(0,0)\n"},
        {"<text x=\"5\" y=\"5\">Hi</text>", "abs(5.0000,-5.0000)\nHeight(2)\n\n\"Hi\"\nabs(0,0)\n"},
        {"<text font-size=\"1cm\">Hi</text>", "abs(0,0)\nHeight(10.0000)\n\n\"Hi\"\nabs(0,0)\n"},
        {"<text style=\"font-size:12px\">a\"b</text>", "abs(0,0)\nHeight(12)\n\n\"a\"\"b\"\nabs(0,0)\n"},
        {"<text x=\"1\" y=\"1\">A<tspan>B</tspan></text>",
         "abs(1.0000,-1.0000)\nHeight(2)\n\n\"A\"\nabs(0,0)\nabs(1.0000,-1.0000)\nHeight(2)\n\n\"B\"\nabs(0,0)\n"},
        {"<text>\n\t  two\twords \n</text>", "abs(0,0)\nHeight(2)\n\n\"twowords\"\nabs(0,0)\n"},
        // Text outside a text element writes nothing.
        {"<g>loose</g><circle cx=\"10\" cy=\"20\" r=\"5\"/>", kFill + kCircleArc},
        // A font size that tries to close the statement and add one: only its number.
        {"<text style=\"font-size:3)&#10;Line(0,0:9,9\">x</text>", "abs(0,0)\nHeight(3)\n\n\"x\"\nabs(0,0)\n"},
    };
    // The table is static, so this reference stays valid and both tests that use it see the same
    // rows.
    return rows;
}

TEST(LangTest, ElementsBecomeStatements)
{
    for (const LangRow& row : TextRows()) {
        SCOPED_TRACE(row.body);
        // A new converter per row, as its output gathers the statements of a whole drawing.
        RecordingLang lang;
        EXPECT_TRUE(ImportSvg(Svg(row.body), lang).result);
        EXPECT_EQ(lang.GetOutput(), row.text);
    }
}

TEST(LangTest, TheBoxGrowsWithWhatIsConverted)
{
    struct BoxRow {
        std::string body;
        float minX, minY, maxX, maxY;
    };
    // The circle at 10,20 with radius 5 spans 5 to 15 and, with y turned round, -25 to -15.
    // Polyline points lose their fraction towards zero: 10.6 counts as 10, and -3.9 becomes -3 and
    // then 3.
    const BoxRow rows[] = {
        {kCircle, 5, -25, 15, -15},
        // Points count in whole millimetres, path points exactly.
        {"<polyline points=\"0.7,0 10.6,-3.9\"/>", 0, 0, 10, 3},
        {"<path d=\"M0.5 0 L2.5 -1.5\"/>", 0.5, 0, 2.5, 1.5},
        // The groups' scale widens the radii; the rect does not count.
        {"<g transform=\"scale(2)\"><circle r=\"1\"/></g><rect width=\"50\" height=\"50\"/>", -2, -2, 2, 2},
    };
    for (const BoxRow& row : rows) {
        SCOPED_TRACE(row.body);
        RecordingLang lang;
        EXPECT_TRUE(ImportSvg(Svg(row.body), lang).result);
        // Left unset on purpose of the call below, which fills all four.
        float minX, minY, maxX, maxY;
        lang.GetExtents(minX, minY, maxX, maxY);
        EXPECT_FLOAT_EQ(minX, row.minX);
        EXPECT_FLOAT_EQ(minY, row.minY);
        EXPECT_FLOAT_EQ(maxX, row.maxX);
        EXPECT_FLOAT_EQ(maxY, row.maxY);
    }
}

TEST(LangTest, ASecondRunWithAPlacementReplacesTheTexts)
{
    RecordingLang lang;
    const std::string svg = Svg("<polyline points=\"10,0 20,0\"/>" + kCircle);
    EXPECT_TRUE(ImportSvg(svg, lang).result);
    lang.ClearTexts();
    EXPECT_EQ(lang.GetOutput(), "");
    // The shift applies before the scale. The polyline's x values become (10-10)*2 = 0 and
    // (20-10)*2 = 20, written straight into its points. The circle keeps its own numbers and gets
    // a matrix instead, with the offset -10*2*10000 = -200000.
    lang.SetPlacement(-10, 0, 2);
    EXPECT_TRUE(ImportSvg(svg, lang).result);
    EXPECT_EQ(lang.GetOutput(),
              "Line(0.0000,0.0000:20.0000,0.0000)\n"
              "TransMatrix(2.00000,0.00000,0.00000,2.00000,-200000.00000,0.00000)\n" +
                  kFill + kCircleArc + "TransMatrix()\n");
    // Clearing the texts does not reset this count, so both runs show.
    EXPECT_EQ(lang.finished, 2);
}

TEST(LangTest, CurvesAreFlattenedIntoBoundedSegments)
{
    // The arguments are the start, two control points and the end, as x and y in turn. A curve 100
    // long gets 100 segments, and a huge one stops at 10000. Infinite or undefined lengths fall
    // back to 2, since converting such a float to an integer has no defined result in C++.
    EXPECT_EQ(CSVGLangPathParser::CurveSegments(0, 0, 25, 0, 75, 0, 100, 0), 100);
    EXPECT_EQ(CSVGLangPathParser::CurveSegments(0, 0, 0.5f, 0, 1, 0, 1.5f, 0), 2);
    EXPECT_EQ(CSVGLangPathParser::CurveSegments(0, 0, 1e9f, 0, 0, 0, 0, 0), 10000);
    EXPECT_EQ(CSVGLangPathParser::CurveSegments(0, 0, INFINITY, 0, 0, 0, 0, 0), 2);
    EXPECT_EQ(CSVGLangPathParser::CurveSegments(0, 0, NAN, 0, 0, 0, 0, 0), 2);

    RecordingLang lang;
    EXPECT_TRUE(ImportSvg(Svg("<path d=\"M0 0 C25 0 75 0 100 0\"/>"), lang).result);
    const std::string& text = lang.GetOutput();
    // Colons stand between points, so 100 of them mean 101 points and 100 segments.
    EXPECT_EQ(std::count(text.begin(), text.end(), ':'), 100);
    // The last point has to be the curve's exact end, with no rounding left over from the steps.
    EXPECT_NE(text.find(":100.0000,0.0000)"), std::string::npos);
}

// Each text the conversion writes reads as template text behind the header.
TEST(LangTest, TheTemplateReaderTakesEveryText)
{
    // The expected texts are parsed, not fresh converter output; the first test ties the two
    // together.
    std::vector<std::string> texts;
    for (const LangRow& row : TextRows())
        texts.push_back(row.text);
    RecordingLang whole;
    // Adds one drawing that combines three transforms in a single attribute with a closed curve
    // and a text, which no row of the table does.
    ImportSvg(Svg("<g transform=\"translate(1,2) rotate(30) scale(2)\"><circle r=\"1\"/><rect width=\"1\" "
                  "height=\"2\"/><path d=\"M0 0 C1 1 2 2 3 0 Z\"/><text>T</text></g>"),
              whole);
    texts.push_back(whole.GetOutput());
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // A new database for each text, so nothing defined while reading one can help the next.
        CPerDatabase database;
        FillKnownDatabase(database);  // texts need the default font
        // Kept in a named variable declared before the reader, because the reader is given a
        // pointer into it and the text has to live until Parse is done.
        const std::string templateText = "#!KEVORA\n" + text;
        CParser reader(&database, templateText.c_str(), static_cast<int>(templateText.size()));
        // Catching the error here lets the loop go on, so a single run lists every text the parser
        // refuses, each with its place.
        try {
            reader.Parse();
        } catch (const CParser::Exception& error) {
            ADD_FAILURE() << "not read: error " << error.code << " at " << error.line << ":" << error.column;
        }
    }
}

}  // namespace
}  // namespace qx::test
