/*
 * Tests cSVG, a writer that turns drawing calls into the text of an SVG file. A test opens a file
 * with a box in drawing units, calls the Add and Begin methods, and compares the CR LF records
 * that arrive in a memory sink, where bytes holds what is written so far and committed what a
 * closed file leaves. OpenSVG must come first, since the drawing calls tried here without an open
 * file write nothing and return false. The last test uses real files to show that a path changes
 * only once its file is complete.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/cSVG.h"
#include "tests/dexvelin/DxfTestDrawings.h"
#include "tests/dexvelin/MemorySvgOutput.h"
#include "tests/dexvelin/cSVGPrivateAccess.h"
#include "tests/support/TestSupport.h"

using qx::dexvelin::FloatArray;
using qx::dexvelin::RuntimeError;
using qx::test::CrLfLines;
using qx::test::SvgSink;

namespace {

// The writer reads points from element 1 on, so the first value given is a filler: {0, 0, 1}
// describes two points, 0 and 1.
FloatArray Points(std::initializer_list<float> values) { return FloatArray(0, values); }

class cSVGTest : public ::testing::Test {
protected:
    cSVGTest() { svg.SetOutputFactory(qx::test::MemoryOutputs(sink)); }

    // The display size is set before opening, as the default stroke width depends on it. A failing
    // ASSERT_TRUE leaves only this helper, and the calling test goes on.
    void Open(float x1, float y1, float x2, float y2, int32_t displayW = 0, int32_t displayH = 0,
              const std::string& unit = "cm") {
        svg.SetDisplaySize(displayW, displayH);
        ASSERT_TRUE(svg.OpenSVG("out.svg", 12, 12, x1, y1, x2, y2, "", "", unit, true));
    }
    // The records written after the five header records, without the closing ones.
    std::vector<std::string> Body() const {
        // Needs an opened file: with fewer than five records, begin() + 5 would point past the
        // end.
        std::vector<std::string> lines = CrLfLines(sink.bytes);
        return std::vector<std::string>(lines.begin() + 5, lines.end());
    }
    std::string SvgElement() const { return CrLfLines(sink.bytes).at(4); }

    SvgSink sink;
    cSVG svg;
};

// The x, y pairs of a point list.
std::vector<std::pair<double, double>> ParsePoints(const std::string& record) {
    std::vector<std::pair<double, double>> points;
    const std::size_t open = record.find("points=\"") + 8;
    const std::string list = record.substr(open, record.find('"', open) - open);
    std::vector<double> numbers;
    const char* p = list.data();
    const char* end = p + list.size();
    while (p < end) {
        while (p < end && (*p == ' ' || *p == ',' || *p == '\r' || *p == '\n')) ++p;
        if (p == end) break;
        double v = 0;
        std::string token;
        while (p < end && *p != ' ' && *p != ',' && *p != '\r') token += *p++;
        // The writer leaves out the zero before a decimal point; it is put back here, so .5
        // becomes 0.5 and -.5 becomes -0.5.
        if (token[0] == '.' || (token[0] == '-' && token[1] == '.'))
            token.insert(token[0] == '-' ? 1 : 0, "0");
        std::from_chars(token.data(), token.data() + token.size(), v);
        numbers.push_back(v);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) points.emplace_back(numbers[i], numbers[i + 1]);
    return points;
}

}  // namespace

TEST_F(cSVGTest, LineIsMappedAndStyledExactly) {
    Open(0, 0, 50, 50, 450, 600);  // a default stroke width of 0.1
    EXPECT_TRUE(svg.AddLine(10, 40, 20, 30, 0, 0, "", ""));
    // y up: turned about 0, so that SVG's y down shows the drawing upright where it was drawn.
    EXPECT_EQ(Body().at(0), "   <line x1=\" 10\" y1=\"-40\" x2=\" 20\" y2=\"-30\"");
    // Non-negative numbers carry a blank where negative ones have their sign, which is why .1
    // follows a blank here and -40 above does not.
    EXPECT_EQ(Body().at(1), "    style=\"fill:none; stroke:black; stroke-width: .1\" />");
    svg.SetOriginTopLeft(true);
    // A point is written as a line from a place to itself. The style passed in replaces the built
    // one as a whole, so the colour and width arguments have no effect here.
    EXPECT_TRUE(svg.AddPoint(10, 40, 255, 0, " id=\"p\"", "stroke:red"));
    EXPECT_EQ(Body().at(2), "   <line id=\"p\" x1=\" 10\" y1=\" 40\" x2=\" 10\" y2=\" 40\"");
    EXPECT_EQ(Body().at(3), "    style=\"stroke:red\" />");
}

TEST_F(cSVGTest, HeaderRecordsAndClosing) {
    Open(0, 0, 10, 5);
    // The first close fills committed; the second finds no open file and returns false.
    EXPECT_TRUE(svg.CloseSVG());
    EXPECT_FALSE(svg.CloseSVG());
    const std::vector<std::string> lines = CrLfLines(sink.committed);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" standalone=\"no\"?>");
    EXPECT_EQ(lines[1], "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 20001102 Stylable//EN\"");
    EXPECT_EQ(lines[2], "   \"http://www.w3.org/TR/2000/03/WD-SVG-20001102/DTD/svg-20001102-stylable.dtd\">");
    EXPECT_EQ(lines[3].substr(0, 4), "<!--");
    EXPECT_EQ(lines[4], "<svg width=\" 12cm\" height=\" 12cm\" viewBox=\" 0 -5  10  5\" "
                        "enableZoomAndPanControls=\"true\">");
    EXPECT_EQ(lines[5], "</svg>");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(sink.committed.substr(sink.committed.size() - 4), "\r\n\r\n");
}

// A drawing with y up keeps its coordinates (y turned about 0) and the viewBox goes where they
// are: a reader that turns y back finds the drawing where it was drawn. With the origin at the
// top left a box below 0 is shifted into positive numbers.
TEST_F(cSVGTest, ADrawingKeepsItsPlaceAndOnlyATopLeftBoxIsShifted) {
    // The box is 90 - (-10) = 100 wide and 55 - 5 = 50 high, and its top edge at 55 becomes the
    // viewBox start at -55.
    Open(-10, 5, 90, 55);
    EXPECT_NE(SvgElement().find("viewBox=\"-10 -55  100  50\""), std::string::npos);
    svg.AddLine(-10, 5, 90, 55, 0, 0, "", "");
    EXPECT_EQ(Body().at(0), "   <line x1=\"-10\" y1=\"-5\" x2=\" 90\" y2=\"-55\"");

    cSVG topLeft;
    topLeft.SetOutputFactory(qx::test::MemoryOutputs(sink));
    topLeft.SetOriginTopLeft(true);
    // Each x gains 10 here, which takes -10 to 0 and 90 to 100; y starts at 0 and needs no shift.
    ASSERT_TRUE(topLeft.OpenSVG("b.svg", 12, 12, -10, 0, 90, 50, "", "", "cm", true));
    EXPECT_NE(CrLfLines(sink.bytes).at(4).find("viewBox=\" 0  0  100  50\""), std::string::npos);
    topLeft.AddLine(-10, 0, 90, 50, 0, 0, "", "");
    EXPECT_EQ(CrLfLines(sink.bytes).at(5), "   <line x1=\" 0\" y1=\" 0\" x2=\" 100\" y2=\" 50\"");
}

TEST_F(cSVGTest, UnitsAndViewBox) {
    struct Row {
        std::string unit;
        float x2, y2;
        std::string expected;
    };
    // Units are trimmed and put in small letters, an unknown one becomes cm and an empty one stays
    // empty. The viewBox is left out for a box with neither width nor height, but 0 by 5 still
    // gets one.
    const std::vector<Row> rows = {
        {" MM ", 1, 1, "<svg width=\" 12mm\" height=\" 12mm\" viewBox=\" 0 -1  1  1\""},
        {"km", 1, 1, "<svg width=\" 12cm\" height=\" 12cm\""},
        {"", 1, 1, "<svg width=\" 12\" height=\" 12\" viewBox"},
        {"cm", 0, 0, "<svg width=\" 12cm\" height=\" 12cm\" enableZoomAndPanControls"},
        {"cm", 0, 5, "<svg width=\" 12cm\" height=\" 12cm\" viewBox=\" 0 -5  0  5\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.unit + " " + std::to_string(row.y2));
        cSVG writer;
        writer.SetOutputFactory(qx::test::MemoryOutputs(sink));
        ASSERT_TRUE(writer.OpenSVG("a.svg", 12, 12, 0, 0, row.x2, row.y2, "", "", row.unit, true));
        EXPECT_EQ(CrLfLines(sink.bytes).at(4).substr(0, row.expected.size()), row.expected);
        writer.AddLine(0, 0, 1, 1, 0, 0, "", "");
        EXPECT_EQ(CrLfLines(sink.bytes).at(5).find("mm"), std::string::npos);
    }
}

TEST_F(cSVGTest, DefaultStrokeWidthFromDisplay) {
    // The expected width agrees with 1.5 times the box width over the display diagonal: 1920 by
    // 1080 has a diagonal of about 2202.9, and 150 / 2202.9 is about 0.0681. Without a display
    // size the default is 0.001.
    Open(0, 0, 100, 50, 1920, 1080);
    svg.AddCircle(1, 1, 1, -1, 255, 0, "", "");
    EXPECT_EQ(Body().at(1), "    style=\"fill:none; stroke:red; stroke-width: .06809184\" />");
    cSVG noDisplay;
    noDisplay.SetOutputFactory(qx::test::MemoryOutputs(sink));
    noDisplay.OpenSVG("b.svg", 12, 12, 0, 0, 100, 50, "", "", "cm", false);
    EXPECT_FLOAT_EQ(cSVGPrivateAccess::DefStrokeWidth(noDisplay), 0.001f);
}

TEST_F(cSVGTest, PointListsBreakAfterEveryFourthPoint) {
    Open(0, 0, 10, 10);
    svg.SetOriginTopLeft(true);
    const FloatArray x = Points({0, 1, 2, 3, 4, 5}), y = Points({0, 1, 2, 3, 4, 5});
    EXPECT_TRUE(svg.AddPolyLine(x, y, 0, 0, "", ""));
    EXPECT_TRUE(svg.AddPolygon(x, y, 255, 0, 0, "", ""));
    const std::vector<std::string> body = Body();
    EXPECT_EQ(body.at(0), "   <polyline points=\" 1, 1  2, 2  3, 3  4, 4 ");
    // The indent is 3 for the record plus the length of the tag up to the quote, 18 for polyline
    // and 17 for polygon, which puts the fifth point below the first.
    EXPECT_EQ(body.at(1), std::string(3 + 18, ' ') + " 5, 5\"");
    EXPECT_EQ(body.at(3), "   <polygon points=\" 1, 1  2, 2  3, 3  4, 4 ");
    EXPECT_EQ(body.at(4), std::string(3 + 17, ' ') + " 5, 5\"");
    EXPECT_EQ(body.at(5), "    style=\"fill:red; stroke:black; stroke-width: .001\" />");
    const std::size_t before = sink.bytes.size();
    EXPECT_FALSE(svg.AddPolyLine(FloatArray(), FloatArray(), 0, 0, "", ""));
    EXPECT_FALSE(svg.AddPolygon(FloatArray(), FloatArray(), 0, 0, 0, "", ""));
    EXPECT_EQ(sink.bytes.size(), before);
}

TEST_F(cSVGTest, StrokeWidthOfShapesAndPolylines) {
    Open(0, 0, 1, 1, 0, 3);  // default stroke width 0.5
    // AddLine takes the width as a factor of the default, 2 * 0.5 = 1, while AddPolyLine writes a
    // given width as it is and uses the default for 0.
    svg.AddLine(0, 0, 1, 1, 0, 2, "", "");
    svg.AddPolyLine(Points({0, 0, 1}), Points({0, 0, 1}), 0, 2, "", "");
    svg.AddPolyLine(Points({0, 0, 1}), Points({0, 0, 1}), 0, 0, "", "");
    const std::vector<std::string> body = Body();
    EXPECT_EQ(body.at(1), "    style=\"fill:none; stroke:black; stroke-width: 1\" />");
    EXPECT_EQ(body.at(3), "    style=\"fill:none; stroke:black; stroke-width: 2\" />");
    EXPECT_EQ(body.at(5), "    style=\"fill:none; stroke:black; stroke-width: .5\" />");
}

TEST_F(cSVGTest, TextIsEscapedAndRotatedInGroups) {
    // Small letters pass through; capitals, digits and blanks become four-digit hexadecimal
    // references. Text is taken by UTF-16 unit, so a character above U+FFFF gives two references,
    // one for each surrogate.
    EXPECT_EQ(cSVGPrivateAccess::EscapeText(u"Ab 1"), "&#x0041;b&#x0020;&#x0031;");
    EXPECT_EQ(cSVGPrivateAccess::EscapeText(u"\U0001F600"), "&#xD83D;&#xDE00;");
    EXPECT_EQ(cSVGPrivateAccess::EscapeText(u"abc"), "abc");
    EXPECT_EQ(cSVGPrivateAccess::EscapeText(u""), "");
    EXPECT_EQ(cSVGPrivateAccess::EscapeText(std::u16string(1, u'\0')), "&#x0000;");

    Open(0, 0, 10, 10);
    float size = 0;
    // Turned text is placed by two groups, a shift to the text's place and a turn about that
    // place, so the text itself stands at 0,0. With y turned the angle changes its sign too, 30 to
    // -30.
    EXPECT_TRUE(svg.AddText(u"x", 2, 3, size, 30, 255, 0, "", ""));
    EXPECT_EQ(size, 1.0f);  // a size of 0 becomes 1
    const std::vector<std::string> expected = {
        "   <g transform=\"translate( 2,-3)\">",
        "   <g transform=\"rotate(-30)\">",
        "      <text x=\" 0\" y=\" 0\"",
        "    style=\"font-family:Verdana; font-size: 1; fill:red\">",
        "      x",
        "      </text>",
        "   </g>",
        "   </g>",
    };
    EXPECT_EQ(Body(), expected);
    EXPECT_EQ(cSVGPrivateAccess::sIndent(svg), "   ");

    float big = 2.5f;
    svg.AddText(u"A", 2, 3, big, 0, 0, 0, "", "");
    // At angle 0 no groups are written. The turned text took records 0 to 7, so this one starts at
    // 8.
    EXPECT_EQ(Body().at(8), "   <text x=\" 2\" y=\"-3\"");
    EXPECT_EQ(Body().at(10), "   &#x0041;");
}

TEST_F(cSVGTest, ArcsEndAtTheirEndAngle) {
    struct Row {
        float start, end;
        std::vector<double> angles;  // of the points written
    };
    std::vector<double> quarter;
    for (int a = 0; a <= 90; a += 5) quarter.push_back(a);
    // Points come every 5 degrees, and the end angle closes the list even where it is no full
    // step: 12.5 follows 10. An end below the start runs through 0, as from 350 to 10. As a float
    // 10.00001 differs from 10, but the arc is too short and nothing is written.
    const std::vector<Row> rows = {
        {0, 90, quarter},
        {350, 10, {350, 355, 0, 5, 10}},
        {30, 32, {30, 32}},
        {0, 12.5f, {0, 5, 10, 12.5}},
        {10, 10.00001f, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.start) + " to " + std::to_string(row.end));
        sink.bytes.clear();
        cSVG writer;
        writer.SetOutputFactory(qx::test::MemoryOutputs(sink));
        writer.SetOriginTopLeft(true);
        writer.OpenSVG("a.svg", 12, 12, -2, -2, 2, 2, "", "", "cm", true);
        const bool written = writer.AddArc(0, 0, 1, row.start, row.end, 0, 0, "", "");
        EXPECT_EQ(written, !row.angles.empty());
        // A row without angles leaves no point list, and ParsePoints needs one.
        if (!written) continue;
        const auto lines = CrLfLines(sink.bytes);
        std::string record;
        for (std::size_t i = 5; i < lines.size(); ++i) record += lines[i] + "\n";
        const auto points = ParsePoints(record);
        ASSERT_EQ(points.size(), row.angles.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            double x = 0, y = 0;
            cSVGPrivateAccess::ToDrawing(writer, points[i].first, points[i].second, x, y);
            const double a = row.angles[i] / 180.0 * 3.14159265358979;
            EXPECT_NEAR(x, std::cos(a), 3e-6) << i;
            EXPECT_NEAR(y, std::sin(a), 3e-6) << i;
        }
    }
    cSVG writer;
    writer.SetOutputFactory(qx::test::MemoryOutputs(sink));
    writer.OpenSVG("a.svg", 12, 12, 0, 0, 1, 1, "", "", "cm", true);
    // Some overlap past a full turn is accepted: 364 degrees pass, 365 raise an error.
    EXPECT_THROW(writer.AddArc(0, 0, 1, 0, 365, 0, 0, "", ""), RuntimeError);
    EXPECT_TRUE(writer.AddArc(0, 0, 1, 0, 364, 0, 0, "", ""));
}

TEST_F(cSVGTest, OtherElementsAndGroups) {
    Open(0, 0, 10, 10);
    float rx = 0, ry = 2;
    // A single radius of 0 takes the value of the other, in the caller's variable as well as in
    // the record; with both 0 neither is written.
    svg.AddRect(1, 2, 3, 4, 255, 0, 0, rx, ry, "", "s");
    EXPECT_EQ(rx, 2.0f);
    float rx0 = 0, ry0 = 0;
    svg.AddRect(1, 2, 3, 4, 255, 0, 0, rx0, ry0, "", "s");
    svg.AddEllipse(5, 5, 2, 1, -1, 0, 0, "", "s");
    // The height counts for an image: 2 + 4 = 6 turned gives y -6, while the rect above gets -2
    // from its y alone. The last argument does not reach the record.
    svg.AddImage(1, 2, 3, 4, "pic.png", "", "unused");
    svg.AddDescription("a <b>");
    cSVG::FloatMatrix m(3, 3);
    // Each entry names its row and column, 21 for row 2 and column 1, so the record shows which
    // entries were used and in what order.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) m(i, j) = static_cast<float>(10 * i + j);
    svg.BeginTransformMatrix(m);
    float sx = 0, sy = 0;
    svg.BeginTransformScale(sx, sy);
    svg.BeginTransformRotate(45, 1.0f, 2.0f);
    svg.BeginTransformRotate(45, std::nullopt, 2.0f);
    svg.BeginTransformSkewX(10);
    svg.BeginTransformSkewY(-10);
    svg.BeginG("id=\"g\"");
    svg.EndG();
    svg.EndTransform();
    const std::vector<std::string> expected = {
        "   <rect x=\" 1\" y=\"-2\" width=\" 3\" height=\" 4\" rx=\" 2\" ry=\" 2\"",
        "    style=\"s\" />",
        "   <rect x=\" 1\" y=\"-2\" width=\" 3\" height=\" 4\"",
        "    style=\"s\" />",
        "   <ellipse cx=\" 5\" cy=\"-5\" rx=\" 2\" ry=\" 1\"",
        "    style=\"s\" />",
        "   <image x=\" 1\" y=\"-6\" width=\" 3\" height=\" 4\" xlink:href=\"pic.png\" />",
        "   <desc>a <b></desc>",
        "   <g transform=\"matrix( 11, 12, 13, 21, 22, 23)\">",
        "   <g transform=\"scale( 1, 1)\">",
        "   <g transform=\"rotate( 45, 1, 2)\">",
        "   <g transform=\"rotate( 45, 0, 2)\">",
        "   <g transform=\"skewX( 10)\">",
        "   <g transform=\"skewY(-10)\">",
        "   <g id=\"g\">",
        "   </g>",
        "   </g>",
    };
    EXPECT_EQ(Body(), expected);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
}

TEST_F(cSVGTest, NothingIsWrittenWithoutAFile) {
    float size = 0, rx = 0, ry = 0, sx = 0, sy = 0;
    EXPECT_FALSE(svg.AddLine(0, 0, 1, 1, 0, 0, "", ""));
    EXPECT_FALSE(svg.AddArc(0, 0, 1, 0, 90, 0, 0, "", ""));
    EXPECT_FALSE(svg.AddCircle(0, 0, 1, 0, 0, 0, "", ""));
    EXPECT_FALSE(svg.AddRect(0, 0, 1, 1, 0, 0, 0, rx, ry, "", ""));
    EXPECT_FALSE(svg.AddText(u"a", 0, 0, size, 0, 0, 0, "", ""));
    EXPECT_FALSE(svg.AddPolyLine(Points({0, 1}), Points({0, 1}), 0, 0, "", ""));
    EXPECT_FALSE(svg.BeginTransformScale(sx, sy));
    EXPECT_FALSE(svg.EndG());
    EXPECT_FALSE(svg.CloseSVG());
    EXPECT_EQ(svg.SVGStrokeWidth(1), 0);
    EXPECT_TRUE(sink.bytes.empty());
    // Zero width, zero height and an empty name each make OpenSVG return false; they do not raise
    // an error.
    EXPECT_FALSE(svg.OpenSVG("a.svg", 0, 12, 0, 0, 1, 1, "", "", "cm", true));
    EXPECT_FALSE(svg.OpenSVG("a.svg", 12, 0, 0, 0, 1, 1, "", "", "cm", true));
    EXPECT_FALSE(svg.OpenSVG("", 12, 12, 0, 0, 1, 1, "", "", "cm", true));
    EXPECT_FALSE(svg.IsOpen());
}

TEST_F(cSVGTest, StrokeWidthInUserUnits) {
    Open(0, 0, 10, 10);  // 1.2 cm per unit in both directions, default width 0.001
    EXPECT_EQ(svg.SVGStrokeWidth(1), 1131);
    EXPECT_THROW(svg.SVGStrokeWidth(100), RuntimeError);
    // A box without width allows no scale across, as 12 / 0 has no value; the result is 0 and not
    // an error.
    Open(0, 0, 0, 10);
    EXPECT_EQ(svg.SVGStrokeWidth(1), 0);
}

TEST_F(cSVGTest, ReopeningEndsTheFirstFile) {
    Open(0, 0, 1, 1);
    svg.AddLine(0, 0, 1, 1, 0, 0, "", "");
    Open(0, 0, 2, 2);
    EXPECT_EQ(sink.commits, 1);
    EXPECT_EQ(CrLfLines(sink.committed).at(7), "</svg>");
}

TEST_F(cSVGTest, WriteFailureRaisesAndAbandonLeavesNothing) {
    Open(0, 0, 1, 1);
    // The header is already through, so the limit is reached 10 bytes into the line's output.
    sink.failAfterBytes = sink.bytes.size() + 10;
    EXPECT_THROW(svg.AddLine(0, 0, 1, 1, 0, 0, "", ""), RuntimeError);
    svg.AbandonSVG();
    EXPECT_FALSE(svg.IsOpen());
    EXPECT_EQ(sink.discards, 1);
    EXPECT_EQ(sink.commits, 0);
}

TEST(cSVGFileTest, FilesAppearOnlyWhenComplete) {
    qx::test::TempDir dir;
    const std::string path = dir.file("a.svg");
    qx::test::WriteAll(path, "old");
    {
        cSVG svg;
        ASSERT_TRUE(svg.OpenSVG(path, 12, 12, 0, 0, 1, 1, "", "", "cm", true));
        svg.AddLine(0, 0, 1, 1, 0, 0, "", "");
        EXPECT_EQ(qx::test::ReadAll(path), "old");
        // Without this call the destructor would complete the file and replace the old content.
        svg.AbandonSVG();
    }
    EXPECT_EQ(qx::test::ReadAll(path), "old");
    {
        cSVG svg;
        ASSERT_TRUE(svg.OpenSVG(path, 12, 12, 0, 0, 1, 1, "", "", "cm", true));
        svg.AddLine(0, 0, 1, 1, 0, 0, "", "");
    }  // a writer that goes ends its file
    EXPECT_NE(qx::test::ReadAll(path).find("</svg>\r\n\r\n"), std::string::npos);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left beside it

    cSVG svg;
    // A folder that does not exist raises an error, unlike the arguments refused with false, and
    // the writer stays closed.
    EXPECT_THROW(svg.OpenSVG(dir.file("missing/a.svg"), 12, 12, 0, 0, 1, 1, "", "", "cm", true), RuntimeError);
    EXPECT_FALSE(svg.IsOpen());
}
