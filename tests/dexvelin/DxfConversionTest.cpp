/*
 * Converts small DXF drawings, built as text, to SVG in memory and checks the result.
 * ConversionHarness reads the text, measures the drawing when its header gives no usable extents,
 * writes the SVG and parses it again. Some tests compare the SVG text itself, where y is negated;
 * others use Lines or Polylines, which turn points back into drawing units. Refused drawings and
 * failing outputs must throw RuntimeError and commit nothing to the sink.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dexvelin/internal/DxfConversion.h"
#include "dexvelin/internal/RuntimeError.h"
#include "tests/dexvelin/ConversionHarness.h"
#include "tests/dexvelin/DxfTestDrawings.h"

using qx::dexvelin::DxfConversion;
using qx::dexvelin::RuntimeError;
using qx::test::ConversionHarness;
using qx::test::CrLfLines;
using qx::test::DxfText;

namespace {

// Wraps bare block and entity records in their sections, blocks first, and ends the file. The
// arguments must not open sections of their own.
std::string Drawing(const DxfText& blocks, const DxfText& entities) {
    return DxfText().Section("BLOCKS").str() + blocks.str() + DxfText().EndSection().Section("ENTITIES").str() +
           entities.str() + DxfText().EndSection().Eof().str();
}

// The end points count in order, so a line drawn backwards fails. The tolerance allows for the
// rounding of coordinates that were printed as text and turned back.
void ExpectLine(const std::array<double, 4>& line, double x1, double y1, double x2, double y2,
                double tolerance = 1e-4) {
    EXPECT_NEAR(line[0], x1, tolerance);
    EXPECT_NEAR(line[1], y1, tolerance);
    EXPECT_NEAR(line[2], x2, tolerance);
    EXPECT_NEAR(line[3], y2, tolerance);
}

}  // namespace

TEST(DxfConversionTest, HeaderExtentsGiveTheExactFile) {
    DxfText d;
    d.Section("HEADER").Extents(0, 0, 10, 5).EndSection().Section("ENTITIES").Line(0, 0, 10, 5, 1).EndSection().Eof();
    ConversionHarness h;
    ASSERT_TRUE(h.Run(d.str()));
    std::vector<std::string> lines = CrLfLines(h.sink.committed);
    // Eight lines of text plus the empty piece after the last line break.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[3].substr(0, 5), "<!-- ");
    // Only the start of the comment line is checked; its text is replaced so that the rest can be
    // compared as a whole. In the expected lines, the drawing's y range 0 to 5 becomes -5 to 0, so
    // the viewBox starts at y -5 with height 5, without margins because the header gave the
    // extents. Numbers that are not negative carry a leading blank.
    lines[3] = "<!-- ours -->";
    const std::vector<std::string> expected = {
        "<?xml version=\"1.0\" standalone=\"no\"?>",
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 20001102 Stylable//EN\"",
        "   \"http://www.w3.org/TR/2000/03/WD-SVG-20001102/DTD/svg-20001102-stylable.dtd\">",
        "<!-- ours -->",
        "<svg width=\" 12cm\" height=\" 12cm\" viewBox=\" 0 -5  10  5\" enableZoomAndPanControls=\"true\">",
        "   <line x1=\" 0\" y1=\" 0\" x2=\" 10\" y2=\"-5\"",
        "    style=\"fill:none; stroke:red; stroke-width: .001\" />",
        "</svg>",
        "",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(h.sink.committed.substr(h.sink.committed.size() - 2), "\r\n");
}

// A frame drawn at x 10..30 and y 5..15 keeps its x and has its y turned about 0 in the file,
// whatever its box: a reader that turns y back (every SVG reader of the program) finds it where
// it was drawn. Before, y was mirrored inside the box: the frame lay at -15..-5 for the reader.
TEST(DxfConversionTest, ADrawingKeepsItsCoordinates) {
    // Runs once with extents from the header and once measured, since the two ways give different
    // viewBoxes but must put the lines at the same coordinates.
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "header extents" : "measured");
        DxfText d;
        if (header) d.Section("HEADER").Extents(0, 0, 50, 40).EndSection();
        d.Section("ENTITIES").Line(10, 5, 30, 5).Line(30, 5, 30, 15).Line(30, 15, 10, 15).Line(10, 15, 10, 5);
        ConversionHarness h;
        ASSERT_TRUE(h.Run(d.EndSection().Eof().str()));
        const auto lines = h.probe.Named("line");
        ASSERT_EQ(lines.size(), 4u);
        // Each row is the drawn line with y negated: (30, 15) to (10, 15) becomes 30, -15, 10,
        // -15. Whole numbers survive printing, so they are compared exactly.
        const double expected[4][4] = {{10, -5, 30, -5}, {30, -5, 30, -15}, {30, -15, 10, -15}, {10, -15, 10, -5}};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(lines[i]->Number("x1"), expected[i][0]);
            EXPECT_EQ(lines[i]->Number("y1"), expected[i][1]);
            EXPECT_EQ(lines[i]->Number("x2"), expected[i][2]);
            EXPECT_EQ(lines[i]->Number("y2"), expected[i][3]);
        }
        // The viewBox holds them.
        EXPECT_LE(h.probe.viewBox[1], -15);
        // Top edge plus height is the bottom edge, so both checks together make the viewBox cover
        // y -15 to -5.
        EXPECT_GE(h.probe.viewBox[1] + h.probe.viewBox[3], -5);
    }
}

TEST(DxfConversionTest, MeasuredExtentsGetMargins) {
    ConversionHarness h;
    ASSERT_TRUE(h.Run(DxfText().Section("ENTITIES").Line(0, 0, 10, 5, 1).EndSection().Eof().str()));
    const std::vector<std::string> lines = CrLfLines(h.sink.committed);
    // The drawing keeps its coordinates (y turned about 0); the viewBox takes the margins.
    EXPECT_NE(lines[4].find("viewBox=\"-2 -6.2  14.4  7.2\""), std::string::npos);
    EXPECT_EQ(lines[5], "   <line x1=\" 0\" y1=\" 0\" x2=\" 10\" y2=\"-5\"");
}

TEST(DxfConversionTest, UnsetHeaderExtentsAreMeasured) {
    // Three kinds of header box count as unset: an inverted one, one that is all zero, and one
    // without height. Each must give the same viewBox as a drawing without a header.
    for (const auto& box : std::vector<std::array<double, 4>>{{1e20, 1e20, -1e20, -1e20}, {0, 0, 0, 0}, {0, 0, 10, 0}}) {
        SCOPED_TRACE(box[2]);
        DxfText d;
        d.Section("HEADER").Extents(box[0], box[1], box[2], box[3]).EndSection()
            .Section("ENTITIES").Line(0, 0, 10, 5).EndSection().Eof();
        ConversionHarness h;
        ASSERT_TRUE(h.Run(d.str()));
        EXPECT_EQ(h.probe.elements[0].attributes.at("viewBox"), "-2 -6.2  14.4  7.2");
    }
}

// A margin that is a share of the size adds nothing to a size of 0, and an SVG viewBox without
// width or height shows nothing, so a flat drawing needs a page from elsewhere. The texts have
// neither sections nor an end record, which the reader accepts.
TEST(DxfConversionTest, FlatDrawingsGetAPage) {
    for (auto [name, text] : std::vector<std::pair<const char*, std::string>>{
             {"horizontal line", DxfText().Line(0, 3, 10, 3).str()},
             {"vertical line", DxfText().Line(3, 0, 3, 10).str()},
             {"a point", DxfText().Line(1e6, 1e6, 1e6, 1e6).str()},
         }) {
        SCOPED_TRACE(name);
        ConversionHarness h;
        ASSERT_TRUE(h.Run(text));
        ASSERT_TRUE(h.probe.hasViewBox);
        EXPECT_GT(h.probe.viewBox[2], 0);
        EXPECT_GT(h.probe.viewBox[3], 0);
    }
}

TEST(DxfConversionTest, Polylines) {
    auto polyline = [](int flags, double w1, double w2) {
        DxfText d;
        // Group 70 carries the flags, where 1 means closed, and 40 and 41 are the start and end
        // width. Every vertex also has a bulge in group 42, yet the point counts below show that
        // only the corners are drawn.
        d.G(0, "POLYLINE").G(8, "0").G(66, "1").G(70, std::to_string(flags)).G(40, w1).G(41, w2);
        const double xy[4][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
        for (const auto& p : xy) d.G(0, "VERTEX").G(8, "0").G(10, p[0]).G(20, p[1]).G(42, 0.5);
        return d.G(0, "SEQEND").str();
    };
    ConversionHarness closed;
    ASSERT_TRUE(closed.Run(polyline(1, 0.5, 1.5)));
    auto points = closed.Polylines().at(0);
    // A closed polyline repeats its first point, so four vertices give five points.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[4], points[0]);
    // The stroke takes the mean of both widths: (0.5 + 1.5) / 2 = 1.
    EXPECT_EQ(ConversionHarness::StyleValue(*closed.probe.Named("polyline")[0], "stroke-width"), " 1");
    ConversionHarness open;
    ASSERT_TRUE(open.Run(polyline(0, 0, 2)));
    EXPECT_EQ(open.Polylines().at(0).size(), 4u);
    // With a start width of 0 the thin default is used, although the mean of 0 and 2 would be 1.
    EXPECT_EQ(ConversionHarness::StyleValue(*open.probe.Named("polyline")[0], "stroke-width"), " .001");
}

// Each row draws a single line through an INSERT or a DIMENSION and gives its expected end points
// in drawing units. An inserted point has the block's base point subtracted, is scaled, then
// rotated, then moved to the insertion point.
TEST(DxfConversionTest, BlockPlacement) {
    struct Row {
        const char* name;
        DxfText blocks, entities;
        std::array<double, 4> expected;
    };
    std::vector<Row> rows;
    // The end (1, 0) is doubled to (2, 0), turned to (0, 2) and moved to (100, 52).
    rows.push_back({"scaled and rotated", DxfText().Block("B").Line(0, 0, 1, 0).EndBlock(),
                    DxfText().Insert("B", 100, 50, 2, 90), {100, 50, 100, 52}});
    // The end (6, 5) less the base (5, 5) is (1, 0), which lands at (11, 0).
    rows.push_back({"base point goes to the insertion point", DxfText().Block("B", 5, 5).Line(5, 5, 6, 5).EndBlock(),
                    DxfText().Insert("B", 10, 0), {10, 0, 11, 0}});
    rows.push_back({"nested", DxfText().Block("C").Line(0, 0, 1, 0).EndBlock().Block("B").Insert("C", 1, 0).EndBlock(),
                    DxfText().Insert("B", 10, 0), {11, 0, 12, 0}});
    // The inner insert moves the line to (1, 0) to (2, 0). The outer rotation turns that offset as
    // well, giving (0, 1) to (0, 2) before the move by 10.
    rows.push_back({"nested, rotated", DxfText().Block("C").Line(0, 0, 1, 0).EndBlock().Block("B").Insert("C", 1, 0).EndBlock(),
                    DxfText().Insert("B", 10, 0, 1, 90), {10, 1, 10, 2}});
    // The factors differ, so the order shows: (1, 0) becomes (3, 0) and then (0, 3). Rotating
    // first would end at (0, 1).
    rows.push_back({"scale then rotation", DxfText().Block("B").Line(0, 0, 1, 0).EndBlock(),
                    DxfText().G(0, "INSERT").G(8, "0").G(2, "B").G(10, 0.0).G(20, 0.0).G(41, 3.0).G(42, 1.0).G(50, 90.0),
                    {0, 0, 0, 3}});
    // A missing group 41 leaves the x scale at 1; it does not follow the y scale.
    rows.push_back({"only a y scale", DxfText().Block("B").Line(0, 0, 1, 1).EndBlock(),
                    DxfText().G(0, "INSERT").G(8, "0").G(2, "B").G(10, 0.0).G(20, 0.0).G(42, 2.0), {0, 0, 1, 2}});
    // The insertion point still applies; only the 30 degrees are ignored.
    rows.push_back({"anonymous blocks are not rotated", DxfText().Block("*U1").Line(0, 0, 1, 0).EndBlock(),
                    DxfText().Insert("*U1", 5, 5, 1, 30), {5, 5, 6, 5}});
    // Groups 42 and 50 do not scale or rotate a DIMENSION as they do an INSERT, and none of its
    // points in 10, 11, 13 and 14 moves the block.
    rows.push_back({"dimension: no scale", DxfText().Block("*D1").Line(0, 0, 1, 0).EndBlock(),
                    DxfText().G(0, "DIMENSION").G(8, "0").G(2, "*D1").G(10, 7.0).G(20, 7.0).G(11, 3.0).G(21, 3.0)
                        .G(13, 9.0).G(23, 9.0).G(14, 8.0).G(24, 8.0).G(42, 25.4).G(50, 30.0),
                    {0, 0, 1, 0}});
    // Of the points given, only group 12 shifts the block, here by (2, 1).
    rows.push_back({"dimension: moved by its group 12", DxfText().Block("*D1").Line(0, 0, 1, 0).EndBlock(),
                    DxfText().G(0, "DIMENSION").G(8, "0").G(2, "*D1").G(10, 7.0).G(20, 7.0).G(11, 3.0).G(21, 3.0)
                        .G(12, 2.0).G(22, 1.0),
                    {2, 1, 3, 1}});
    rows.push_back({"dimension with two points", DxfText().Block("*D1").Line(0, 0, 1, 0).EndBlock(),
                    DxfText().G(0, "DIMENSION").G(8, "0").G(2, "*D1").G(10, 7.0).G(20, 7.0).G(11, 3.0).G(21, 3.0),
                    {0, 0, 1, 0}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ConversionHarness h;
        ASSERT_TRUE(h.Run(Drawing(row.blocks, row.entities)));
        const auto lines = h.Lines();
        ASSERT_EQ(lines.size(), 1u);
        ExpectLine(lines[0], row.expected[0], row.expected[1], row.expected[2], row.expected[3]);
    }
}

TEST(DxfConversionTest, BlockColours) {
    DxfText blocks;
    blocks.Block("*U1").Line(0, 0, 1, 0, 1).EndBlock().Block("N").Line(0, 0, 1, 0, 1).EndBlock();
    DxfText entities;
    // Both inserts have colour 5 and both blocks hold a line of colour 1. The anonymous block
    // takes the insert's colour, blue, while the named block keeps its own red. An insert of an
    // unknown block is passed over without an error, and the lines come out in the order of the
    // entities.
    entities.Insert("*U1", 0, 0, 1, 0, 5).Insert("N", 0, 5, 1, 0, 5).Insert("missing", 3, 3).Line(0, 9, 1, 9, 7);
    ConversionHarness h;
    ASSERT_TRUE(h.Run(Drawing(blocks, entities)));
    std::vector<std::string> colours;
    for (const auto* e : h.probe.Named("line")) colours.push_back(ConversionHarness::StyleValue(*e, "stroke"));
    EXPECT_EQ(colours, (std::vector<std::string>{"blue", "red", "black"}));
}

TEST(DxfConversionTest, ColourIndices) {
    // Index 7 is drawn black and 0 white. An index outside the table, such as -3, is drawn black
    // too.
    const std::vector<std::pair<int, std::string>> rows = {
        {10, "rgb( 76, 0, 0)"}, {130, "rgb( 255, 127, 127)"}, {7, "black"}, {0, "white"}, {1, "red"},
        {249, "rgb( 76, 38, 47)"}, {11, "rgb( 76, 19, 0)"}, {250, "rgb( 51, 51, 51)"}, {255, "black"}, {-3, "black"},
    };
    DxfText d;
    for (const auto& row : rows)
        d.G(0, "LINE").G(8, "0").G(62, std::to_string(row.first)).G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 1.0);
    ConversionHarness h;
    ASSERT_TRUE(h.Run(d.str()));
    const auto lines = h.probe.Named("line");
    ASSERT_EQ(lines.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(ConversionHarness::StyleValue(*lines[i], "stroke"), rows[i].second) << rows[i].first;
    // Every fourth index from 106 to 126 equals one of the basic colours: 106 gives (106 - 102) /
    // 4 = 1, and 126 gives 6. The cast is needed because the arithmetic is done in int.
    for (int16_t k = 106; k <= 126; k += 4)
        EXPECT_EQ(DxfConversion::GetDxfColor(k), DxfConversion::GetDxfColor(static_cast<int16_t>((k - 102) / 4)));
    EXPECT_EQ(DxfConversion::GetDxfColor(-3), 0);
    EXPECT_EQ(DxfConversion::GetDxfColor(256), 0);
}

TEST(DxfConversionTest, TextsCirclesArcsAndSolids) {
    DxfText d;
    d.G(0, "TEXT").G(8, "0").G(10, 1.0).G(20, 2.0).G(40, 3.0).G(50, 0.0).G(1, "45%%d")
        .G(0, "CIRCLE").G(8, "0").G(10, 5.0).G(20, 5.0).G(40, 2.0)
        .G(0, "ARC").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(50, 0.0).G(51, 90.0)
        .G(0, "SOLID").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0).G(12, 0.0).G(22, 1.0).G(13, 1.0).G(23, 1.0);
    ConversionHarness h;
    ASSERT_TRUE(h.Run(d.str()));
    // The DXF code %%d stands for the degree sign, so the text is written as three character
    // references, for 4, 5 and the sign.
    EXPECT_NE(h.sink.committed.find("\r\n   &#x0034;&#x0035;&#x00B0;\r\n"), std::string::npos);
    EXPECT_EQ(ConversionHarness::StyleValue(*h.probe.Named("text")[0], "font-size"), " 3");
    const auto circle = h.probe.Named("circle").at(0);
    EXPECT_EQ(circle->attributes.at("r"), " 2");
    EXPECT_EQ(ConversionHarness::StyleValue(*circle, "fill"), "none");
    const auto arc = h.Polylines().at(0);
    // A quarter circle has 19 points, that is 18 steps of 5 degrees with both ends included. The
    // last point must be the end of the arc at (0, 1).
    ASSERT_EQ(arc.size(), 19u);
    EXPECT_NEAR(arc.back()[0], 0, 1e-5);
    EXPECT_NEAR(arc.back()[1], 1, 1e-5);
    // The corners of a SOLID are stored in Z order: drawn as the square's outline.
    const auto solid = h.Polylines("polygon").at(0);
    // The third and fourth stored corners change places: (0, 1), (1, 1) is drawn as (1, 1), (0,
    // 1). In stored order the outline would cross itself.
    const std::vector<std::array<double, 2>> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ASSERT_EQ(solid.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(solid[i][0], square[i][0], 1e-5);
        EXPECT_NEAR(solid[i][1], square[i][1], 1e-5);
    }
}

// An x scale of -1 moves the arc's start from 0 to 180 degrees and leaves its end at 90. Drawn
// counter-clockwise from the new start, it would sweep 270 degrees, so a mirrored arc has to run
// the other way.
TEST(DxfConversionTest, MirroredBlockKeepsItsArcs) {
    DxfText blocks;
    blocks.Block("A").G(0, "ARC").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(50, 0.0).G(51, 90.0).EndBlock();
    DxfText entities;
    entities.G(0, "INSERT").G(8, "0").G(2, "A").G(10, 0.0).G(20, 0.0).G(41, -1.0).G(42, 1.0);
    ConversionHarness h;
    ASSERT_TRUE(h.Run(Drawing(blocks, entities)));
    const auto arc = h.Polylines().at(0);
    for (const auto& p : arc) {  // the quarter from (0,1) to (-1,0), not the other three
        EXPECT_LE(p[0], 1e-5);
        EXPECT_GE(p[1], -1e-5);
    }
}

TEST(DxfConversionTest, NothingToDrawIsAnError) {
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"no records", DxfText().Section("ENTITIES").EndSection().Eof().str()},
        {"only empty blocks", Drawing(DxfText().Block("E").EndBlock(), DxfText().Insert("E", 1, 1).Insert("nope", 2, 2))},
        {"header extents, no records",
         DxfText().Section("HEADER").Extents(0, 0, 1, 1).EndSection().Eof().str()},
    };
    for (const auto& [name, text] : rows) {
        SCOPED_TRACE(name);
        ConversionHarness h;
        EXPECT_THROW(h.Run(text), RuntimeError);
        EXPECT_EQ(h.sink.commits, 0);
    }
}

// Blocks that insert themselves, directly or through another block, and blocks that multiply are
// refused with different messages. The message is compared so that a case cannot pass because
// another guard stopped it.
TEST(DxfConversionTest, RunawayBlocksAreRefused) {
    DxfText chain;  // 30 blocks, each inserting the next twice
    for (int i = 0; i < 30; ++i) {
        chain.Block("B" + std::to_string(i));
        // Each level doubles the inserts, so the last of the 30 blocks would be drawn 2^29 times,
        // over 500 million lines. No block contains itself here, so only a limit on the number of
        // inserts can stop it.
        if (i < 29) chain.Insert("B" + std::to_string(i + 1), 0, 0).Insert("B" + std::to_string(i + 1), 1, 0);
        else chain.Line(0, 0, 1, 1);
        chain.EndBlock();
    }
    const std::vector<std::pair<std::string, std::string>> rows = {
        {Drawing(DxfText().Block("A").Insert("A", 1, 0).EndBlock(), DxfText().Insert("A", 0, 0)), "inserts itself"},
        {Drawing(DxfText().Block("A").Insert("B", 1, 0).EndBlock().Block("B").Insert("A", 0, 1).EndBlock(),
                 DxfText().Insert("A", 0, 0)),
         "inserts itself"},
        {Drawing(chain, DxfText().Insert("B0", 0, 0)), "inserted more than"},
    };
    for (const auto& [text, message] : rows) {
        SCOPED_TRACE(message);
        ConversionHarness h;
        try {
            h.Run(text);
            // Reached only when the conversion did not throw.
            ADD_FAILURE() << "converted";
        } catch (const RuntimeError& e) {
            EXPECT_NE(e.Description().find(message), std::string::npos) << e.Description();
        }
        EXPECT_EQ(h.sink.commits, 0);
    }
}

TEST(DxfConversionTest, DescentLimits) {
    DxfText chain;  // B0 inserts B1 inserts ... B4, which draws a line
    for (int i = 0; i < 5; ++i) {
        chain.Block("B" + std::to_string(i));
        if (i < 4) chain.Insert("B" + std::to_string(i + 1), 1, 0);
        else chain.Line(0, 0, 1, 1);
        chain.EndBlock();
    }
    const std::string nested = Drawing(chain, DxfText().Insert("B0", 0, 0));
    ConversionHarness deepEnough;
    // The limit is inclusive: the line lies five blocks deep, so 5 is enough and 4 is not.
    deepEnough.options.maxBlockDepth = 5;
    EXPECT_TRUE(deepEnough.Run(nested));
    ConversionHarness tooDeep;
    tooDeep.options.maxBlockDepth = 4;
    EXPECT_THROW(tooDeep.Run(nested), RuntimeError);

    DxfText many;
    for (int i = 0; i < 20; ++i) many.Line(i, 0, i, 1);
    ConversionHarness capped;
    // Also inclusive: 20 lines fail with a limit of 19 and pass with 20, although the drawing is
    // measured as well as written. The same harness can run again after the failure because each
    // run makes a new conversion from the current options.
    capped.options.maxVisitedRecords = 19;
    EXPECT_THROW(capped.Run(many.str()), RuntimeError);
    capped.options.maxVisitedRecords = 20;
    EXPECT_TRUE(capped.Run(many.str()));
}

// 40000 lies above 32767, the largest signed 16-bit number, so a counter of that width for records
// or for vertices would fail here.
TEST(DxfConversionTest, LargeDrawingsHaveNoRecordLimit) {
    DxfText d;
    for (int i = 0; i < 40000; ++i) d.Line(i, 0, i, 1);
    d.G(0, "POLYLINE").G(8, "0").G(66, "1").G(70, "0");
    for (int i = 0; i < 40000; ++i) d.G(0, "VERTEX").G(8, "0").G(10, static_cast<double>(i)).G(20, 2.0);
    d.G(0, "SEQEND").Eof();
    ConversionHarness h;
    ASSERT_TRUE(h.Run(d.str()));
    EXPECT_EQ(h.probe.Named("line").size(), 40000u);
    EXPECT_EQ(h.Polylines().at(0).size(), 40000u);
}

TEST(DxfConversionTest, OutputFailuresLeaveNoFile) {
    const std::string drawing = DxfText().Line(0, 0, 10, 5).Line(1, 1, 2, 2).str();
    // The output breaks at the very first write, then after 100 and after 400 bytes, so that both
    // an empty and a partly written output are covered.
    for (std::size_t failAfter : {std::size_t{0}, std::size_t{100}, std::size_t{400}}) {
        SCOPED_TRACE(failAfter);
        ConversionHarness h;
        h.sink.failAfterBytes = failAfter;
        EXPECT_THROW(h.Run(drawing), RuntimeError);
        EXPECT_EQ(h.sink.commits, 0);
        // Exactly one discard: the harness abandons the conversion after the exception, and that
        // must not discard the output a second time.
        EXPECT_EQ(h.sink.discards, 1);
    }
    ConversionHarness atClose;
    // Here every write succeeds and only the final commit fails. The output must still be
    // discarded and not count as committed.
    atClose.sink.failAtCommit = true;
    EXPECT_THROW(atClose.Run(drawing), RuntimeError);
    EXPECT_EQ(atClose.sink.commits, 0);
    EXPECT_EQ(atClose.sink.discards, 1);
}
