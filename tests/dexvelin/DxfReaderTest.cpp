/*
 * Converts small drawings held in strings and checks how their groups are read: line ends,
 * malformed input, layers, blocks, attributes, splines, skipped entities and text encoding. Most
 * tests build code and value pairs with DxfText, run them through a new ConversionHarness and
 * inspect the resulting SVG, either as elements and styles or as geometry mapped back to drawing
 * units. The malformed rows go straight to DxfConversion, because there the raised error is the
 * result. No state passes from one test to another, and each harness converts a single drawing.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "dexvelin/internal/DxfConversion.h"
#include "dexvelin/internal/ModGen.h"
#include "dexvelin/internal/RuntimeError.h"
#include "tests/dexvelin/ConversionHarness.h"
#include "tests/dexvelin/DxfTestDrawings.h"

using qx::dexvelin::DxfConversion;
using qx::dexvelin::ErrorCode;
using qx::dexvelin::RuntimeError;
using qx::test::ConversionHarness;
using qx::test::DxfText;

namespace {

// Wraps bare entities in an ENTITIES section and closes it with EOF, so the body must bring
// neither a section nor an EOF of its own.
std::string Entities(const DxfText& body) {
    return DxfText().Section("ENTITIES").str() + body.str() + DxfText().EndSection().Eof().str();
}

// The colour names of the lines drawn, in order.
std::vector<std::string> LineColours(const ConversionHarness& h) {
    std::vector<std::string> colours;
    for (const auto* e : h.probe.Named("line")) colours.push_back(ConversionHarness::StyleValue(*e, "stroke"));
    return colours;
}

}  // namespace

TEST(DxfReaderTest, LineEndsOfAllKindsReadTheSame) {
    const std::string lf = Entities(DxfText().Line(0, 0, 10, 5, 1).Line(1, 1, 2, 3));
    ConversionHarness reference;
    ASSERT_TRUE(reference.Run(lf));
    // The whole committed file is compared with that of the "\n" version, so a line end that
    // shifted even one group, or leaked into a value, would show. A lone "\r" has to end a line
    // too.
    for (const std::string end : {"\r\n", "\r"}) {
        std::string text = lf;
        ModGen::ReplaceAll(text, "\n", end);
        ConversionHarness h;
        ASSERT_TRUE(h.Run(text));
        EXPECT_EQ(h.sink.committed, reference.sink.committed);
    }
    ConversionHarness padded;  // code lines with leading blanks, no line end at the very end
    // The LINE also stands outside any section and is ended by the EOF keyword, which is the very
    // last text of the input.
    ASSERT_TRUE(padded.Run("  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n10\n 21\n5\n  0\nEOF"));
    ASSERT_EQ(padded.Lines().size(), 1u);
    // A line comes back as x1, y1, x2, y2, so index 2 is the end's x, taken from group 11.
    EXPECT_NEAR(padded.Lines()[0][2], 10, 1e-5);
}

TEST(DxfReaderTest, MalformedInputRaisesWithItsLine) {
    struct Row {
        const char* name;
        std::string text;
        ErrorCode code;
        std::string where;
    };
    // Each row breaks one limit: 40000 is above 32767, the largest signed 16-bit number, and 1e39
    // is above the largest float, about 3.4e38. A y needs an x before it to belong to, and a code
    // line needs its value line.
    const std::vector<Row> rows = {
        {"code out of 16 bits", "0\nLINE\n40000\n1\n", ErrorCode::Overflow, "line 3"},
        {"y before any x", "0\nLINE\n8\n0\n20\n5\n", ErrorCode::SubscriptOutOfRange, "line 6"},
        {"ends after a code line", "0\nLINE\n10\n", ErrorCode::InputPastEnd, "line 3"},
        {"number beyond a float", "0\nLINE\n10\n1e39\n", ErrorCode::Overflow, "line 4"},
        {"binary", "AutoCAD Binary DXF\r\n\x1a", ErrorCode::InvalidCall, "line 1"},
        {"endless line", std::string(70000, 'x'), ErrorCode::InvalidCall, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own conversion, so nothing read before an earlier error can influence
        // the next row.
        DxfConversion c;
        try {
            c.ReadDxfText(row.text);
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Code(), row.code);
            EXPECT_NE(e.Description().find(row.where), std::string::npos) << e.Description();
        }
    }
}

TEST(DxfReaderTest, LayerColoursAndFirstOfAName) {
    DxfText d;
    // L1 is listed twice and its first entry counts, so its lines take colour 3 (lime) and not 1
    // (red). Colour 256 means by layer, the same as giving no colour group, and a layer missing
    // from the table gives white.
    d.Section("TABLES").G(0, "TABLE").G(2, "LAYER").Layer("L1", 3).Layer("L1", 1).Layer("L2", 5)
        .G(0, "ENDTAB").EndSection().Section("ENTITIES")
        .Line(0, 0, 1, 1, 256, "L1")
        .Line(0, 0, 1, 1, 256, "nolayer")
        .Line(0, 0, 1, 1, -1, "L1")  // no colour group: by layer
        .Line(0, 0, 1, 1, -1, "L2")
        .EndSection().Eof();
    ConversionHarness h;
    ASSERT_TRUE(h.Run(d.str()));
    EXPECT_EQ(LineColours(h), (std::vector<std::string>{"lime", "white", "lime", "blue"}));
}

TEST(DxfReaderTest, IgnoredInput) {
    // A keyword in lower case is no keyword; a lone "$EXTMIN" leaves the extents measured.
    DxfText d;
    d.Section("HEADER").G(9, "$EXTMIN").G(10, 0.0).G(20, 0.0).EndSection().Section("ENTITIES")
        .G(0, "line").G(8, "0").G(10, 50.0).G(20, 50.0).G(11, 60.0).G(21, 60.0)
        .Line(0, 0, 10, 5).EndSection().Eof();
    ConversionHarness h;
    ASSERT_TRUE(h.Run(d.str()));
    EXPECT_EQ(h.Lines().size(), 1u);
    // The box runs from -2 to 12.4 across, which holds the line from 0 to 10 but not the
    // lower-case one at 50 to 60. The comparison is by text, so the double blanks belong to the
    // expected value.
    EXPECT_EQ(h.probe.elements[0].attributes.at("viewBox"), "-2 -6.2  14.4  7.2");
    // The lower-case record must not be stored either, not merely left undrawn.
    EXPECT_TRUE(h.conversion->Entities.size() == 1);
}

TEST(DxfReaderTest, FirstBlockOfANameCounts) {
    DxfText d;
    // The two blocks differ in base and direction so that the result tells them apart. The first
    // puts its line from (10, 10) to (11, 10); the second, with base (7, 7), would start it at (3,
    // 3) and run upwards.
    d.Section("BLOCKS").Block("B").Line(0, 0, 1, 0).EndBlock().Block("B", 7, 7).Line(0, 0, 0, 1).EndBlock()
        .EndSection().Section("ENTITIES").Insert("B", 10, 10).EndSection().Eof();
    ConversionHarness h;
    ASSERT_TRUE(h.Run(d.str()));
    const auto lines = h.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0][0], 10, 1e-5);
    EXPECT_NEAR(lines[0][2], 11, 1e-5);
    EXPECT_NEAR(lines[0][3], 10, 1e-5);
}

TEST(DxfReaderTest, EofEndsOnlyAsAnEntityKeyword) {
    DxfText text;  // a TEXT reading "EOF", then a LINE directly before "0" "EOF"
    text.G(0, "TEXT").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(1, "EOF").Line(0, 0, 4, 4).Eof();
    ConversionHarness h;
    // No ENDSEC comes before EOF, so the LINE still being read has to be completed by the EOF
    // keyword itself.
    ASSERT_TRUE(h.Run(DxfText().Section("ENTITIES").str() + text.str()));
    EXPECT_EQ(h.probe.Named("text").size(), 1u);
    EXPECT_EQ(h.Lines().size(), 1u);
    ConversionHarness noEof;  // the file simply ends after the record
    // Here the input ends after a complete value, which is accepted and completes the record;
    // ending after a code line is an error, as the malformed rows show.
    ASSERT_TRUE(noEof.Run(DxfText().Line(0, 0, 4, 4).str()));
    EXPECT_EQ(noEof.Lines().size(), 1u);
}

TEST(DxfReaderTest, AttributesLeaveTheirInsertAlone) {
    DxfText d;
    // The ATTRIB reuses the group codes of its INSERT with other values. If they leaked, the
    // insert would look for block TAG, move to (90, 90), turn by 45 degrees and become red.
    // Instead the line must run from (5, 5) to (6, 5) in white.
    d.Section("BLOCKS").Block("B").Line(0, 0, 1, 0).EndBlock().EndSection().Section("ENTITIES")
        .G(0, "INSERT").G(8, "0").G(66, "1").G(2, "B").G(10, 5.0).G(20, 5.0)
        .G(0, "ATTRIB").G(8, "other").G(10, 90.0).G(20, 90.0).G(11, 91.0).G(21, 91.0)
        .G(2, "TAG").G(1, "value").G(62, "1").G(50, 45.0)
        .G(0, "SEQEND").G(8, "0")
        .EndSection().Eof();
    ConversionHarness h;
    ASSERT_TRUE(h.Run(d.str()));
    const auto lines = h.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0][0], 5, 1e-5);
    EXPECT_NEAR(lines[0][2], 6, 1e-5);
    EXPECT_NEAR(lines[0][3], 5, 1e-5);
    EXPECT_EQ(LineColours(h)[0], "white");  // layer 0 has no table entry: colour 0
}

TEST(DxfReaderTest, SplinesAndSequencesDoNotSwallowWhatFollows) {
    DxfText d;
    // Each record is followed by another kind, so one that reads too far would lose its neighbour.
    // The TEXT whose content is "SEQEND" checks that only a keyword after code 0 ends a sequence.
    d.Section("ENTITIES")
        .G(0, "SPLINE").G(8, "0").G(70, "8").G(71, "3").G(40, 0.0).G(40, 1.0)
        .G(10, 0.0).G(20, 0.0).G(10, 1.0).G(20, 1.0)     // control points of a newer file
        .Line(0, 0, 10, 0)
        .G(0, "TEXT").G(8, "0").G(10, 1.0).G(20, 1.0).G(40, 1.0).G(1, "SEQEND").G(72, "0")
        .G(0, "POLYLINE").G(8, "0").G(62, "1").G(66, "1").G(10, 0.0).G(20, 0.0).G(70, "0")
        .G(0, "VERTEX").G(8, "0").G(10, 0.0).G(20, 5.0)
        .G(0, "VERTEX").G(8, "0").G(10, 5.0).G(20, 5.0)
        .G(0, "SEQEND").G(8, "0")
        .EndSection().Eof();
    ConversionHarness h;
    ASSERT_TRUE(h.Run(d.str()));
    EXPECT_EQ(h.Lines().size(), 1u);
    ASSERT_EQ(h.probe.Named("text").size(), 1u);
    // The probe reports the line ends around the text as "\n", though the committed file holds
    // "\r\n".
    EXPECT_EQ(h.probe.Named("text")[0]->text, "\n   SEQEND\n   ");
    const auto polylines = h.Polylines();
    ASSERT_EQ(polylines.size(), 2u) << "the spline, then the polyline";
    EXPECT_EQ(polylines[0].size(), 2u);
    // The POLYLINE's own point (0, 0) is not a vertex; counting it would give three points.
    EXPECT_EQ(polylines[1].size(), 2u);
    // The colour comes from the POLYLINE record, as its vertices carry none.
    EXPECT_EQ(ConversionHarness::StyleValue(*h.probe.Named("polyline")[1], "stroke"), "red");
}

// A SPLINE of a newer file holds its points itself: it is drawn as lines through its fit
// points (on the curve), or through its control points when it has fewer than two fit
// points; its knots (40) and weights (41) are no widths, its flag 1 closes it.
TEST(DxfReaderTest, SplinesAreDrawnThroughTheirOwnPoints) {
    struct Row {
        const char* name;
        std::string groups;  // the SPLINE's groups after its layer
        std::vector<std::array<double, 2>> points;  // a closed one back to its first point
    };
    // Appends the control points (0, 0), (4, 4) and (8, 0), each with a z, and returns the same
    // builder so that calls can be chained.
    auto control = [](DxfText& d) -> DxfText& {
        return d.G(10, 0.0).G(20, 0.0).G(30, 0.0).G(10, 4.0).G(20, 4.0).G(30, 0.0).G(10, 8.0).G(20, 0.0).G(30, 0.0);
    };
    DxfText withFit, controlOnly, closed, oneFit;
    // The middle fit point (4, 2) differs from the control point (4, 4), so the result shows which
    // set was drawn.
    control(withFit.G(70, "8").G(71, "3").G(40, 0.0).G(40, 0.0).G(40, 1.0).G(41, 2.0))
        .G(11, 0.0).G(21, 0.0).G(31, 0.0).G(11, 4.0).G(21, 2.0).G(31, 0.0).G(11, 8.0).G(21, 0.0).G(31, 0.0);
    control(controlOnly.G(70, "8").G(40, 0.0).G(40, 1.0));
    // 11 is 8 + 2 + 1, so flag 1 is set and the first point is repeated at the end; the 8 used in
    // the other rows leaves it clear.
    control(closed.G(70, "11"));
    control(oneFit.G(70, "8")).G(11, 1.0).G(21, 1.0);
    const std::vector<Row> rows = {
        {"fit points", withFit.str(), {{0, 0}, {4, 2}, {8, 0}}},
        {"control points", controlOnly.str(), {{0, 0}, {4, 4}, {8, 0}}},
        {"closed", closed.str(), {{0, 0}, {4, 4}, {8, 0}, {0, 0}}},
        {"a single fit point", oneFit.str(), {{0, 0}, {4, 4}, {8, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = DxfText().Section("ENTITIES").str() + DxfText().G(0, "SPLINE").G(8, "0").str() +
                                 row.groups + DxfText().EndSection().Eof().str();
        ConversionHarness drawn;
        ASSERT_TRUE(drawn.Run(text));
        const auto shapes = drawn.Polylines();
        ASSERT_EQ(shapes.size(), 1u);
        // The sizes must agree before the loop, which indexes both lists by the expected count.
        ASSERT_EQ(shapes[0].size(), row.points.size());
        for (std::size_t i = 0; i < row.points.size(); ++i) {
            EXPECT_NEAR(shapes[0][i][0], row.points[i][0], 1e-4);
            EXPECT_NEAR(shapes[0][i][1], row.points[i][1], 1e-4);
        }
    }
}

// The entities of the ENTITIES and BLOCKS sections that are not drawn are counted by kind,
// an insert's ATTRIB texts too; the tables and objects hold no entities, block attribute
// definitions and viewports are no geometry.
TEST(DxfReaderTest, EntitiesNotDrawnAreCounted) {
    DxfText d;
    // LAYER, DICTIONARY and LAYOUT records also start with code 0, so counting has to depend on
    // the section and not just on the keyword.
    d.Section("TABLES").G(0, "TABLE").G(2, "LAYER").Layer("L1", 3).G(0, "ENDTAB").EndSection()
        .Section("BLOCKS").Block("B").G(0, "ATTDEF").G(8, "0").G(10, 0.0).G(20, 0.0)
        .G(0, "HATCH").G(8, "0").G(10, 0.0).G(20, 0.0).Line(0, 0, 1, 0).EndBlock().EndSection()
        .Section("ENTITIES")
        .G(0, "LWPOLYLINE").G(8, "0").G(90, "2").G(10, 0.0).G(20, 0.0).G(10, 1.0).G(20, 1.0)
        .G(0, "LWPOLYLINE").G(8, "0").G(90, "2").G(10, 0.0).G(20, 0.0).G(10, 1.0).G(20, 1.0)
        .G(0, "ELLIPSE").G(8, "0").G(10, 0.0).G(20, 0.0)
        .G(0, "VIEWPORT").G(8, "0").G(10, 0.0).G(20, 0.0)
        .G(0, "INSERT").G(8, "0").G(66, "1").G(2, "B").G(10, 5.0).G(20, 5.0)
        .G(0, "ATTRIB").G(8, "0").G(10, 9.0).G(20, 9.0).G(1, "value")
        .G(0, "SEQEND").G(8, "0")
        .Line(0, 0, 3, 3)
        .EndSection()
        .Section("OBJECTS").G(0, "DICTIONARY").G(5, "C").G(0, "LAYOUT").G(5, "D").EndSection().Eof();
    ConversionHarness h;
    ASSERT_TRUE(h.Run(d.str()));
    // The maps must be equal, so a count for VIEWPORT, ATTDEF or SEQEND would fail as surely as a
    // missing one.
    EXPECT_EQ(h.conversion->Skipped,
              (std::map<std::string, int64_t>{{"ATTRIB", 1}, {"ELLIPSE", 1}, {"HATCH", 1}, {"LWPOLYLINE", 2}}));
    // One line comes from block B through the insert, the other stands in ENTITIES itself.
    EXPECT_EQ(h.Lines().size(), 2u);
}

TEST(DxfReaderTest, SkippedEntityAfterABlockHeaderKeepsTheBase) {
    DxfText d;
    // The skipped LWPOLYLINE has groups 10 and 20, the same codes that give a block its base. Had
    // its last point (60, 60) replaced the base, the inserted line would start at (-50, -50) and
    // not at (10, 10).
    d.Section("BLOCKS").Block("B", 0, 0)
        .G(0, "LWPOLYLINE").G(8, "0").G(90, "2").G(10, 50.0).G(20, 50.0).G(10, 60.0).G(20, 60.0)
        .Line(0, 0, 1, 0).EndBlock().EndSection()
        .Section("ENTITIES").Insert("B", 10, 10).EndSection().Eof();
    ConversionHarness h;
    ASSERT_TRUE(h.Run(d.str()));
    ASSERT_EQ(h.Lines().size(), 1u);
    EXPECT_NEAR(h.Lines()[0][0], 10, 1e-5);
    EXPECT_NEAR(h.Lines()[0][1], 10, 1e-5);
}

TEST(DxfReaderTest, TextsAreDecodedFromTheDrawingsCodePage) {
    struct Row {
        const char* version;
        const char* codePage;
        std::string raw;
        std::string expected;  // escaped text content
    };
    // The same bytes mean different characters depending on the version and code page: AC1021 is
    // read as UTF-8 even when ANSI_1252 is named, and a byte that is not valid UTF-8 becomes
    // U+FFFD. Digits are written as character references while the letter x stays plain. In
    // "\xA4x" the x ends the hex escape; a following letter from a to f would be taken into it.
    const std::vector<Row> rows = {
        {"AC1015", "ANSI_1252", "\xB0", "&#x00B0;"},
        {"AC1015", "", "\x80", "&#x20AC;"},               // Windows 1252 without a code page
        {"AC1015", "ANSI_1251", "\xC0", "&#x0410;"},
        {"AC1015", "nonsense", "\xE4", "&#x00E4;"},
        {"AC1021", "ANSI_1252", "\xC3\xA4x", "&#x00E4;x"},  // UTF-8 from 2007 on
        {"AC1021", "", "\xFF", "&#xFFFD;"},
        {"AC1015", "ANSI_1252", "45%%d", "&#x0034;&#x0035;&#x00B0;"},
        {"AC1015", "ANSI_1252", "%%%%d", "&#x00B0;"},
        {"AC1015", "ANSI_1252", "%%p1", "&#x00B1;&#x0031;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.raw);
        DxfText d;
        d.Section("HEADER").G(9, "$ACADVER").G(1, row.version).G(9, "$DWGCODEPAGE").G(3, row.codePage)
            .EndSection().Section("ENTITIES")
            .G(0, "TEXT").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 2.0).G(1, row.raw).EndSection().Eof();
        ConversionHarness h;
        ASSERT_TRUE(h.Run(d.str()));
        // The line ends and blanks around the expected text make the whole content count: a degree
        // sign alone would not match the end of "45%%d".
        EXPECT_NE(h.sink.committed.find("\r\n   " + row.expected + "\r\n"), std::string::npos);
    }
    // Only the lower-case codes are replaced; upper-case ones stay in the text as they are.
    EXPECT_EQ(DxfConversion::DecodeDxfText("%%D %%P"), "%%D %%P");
}
