// SVG fonts: recognising files, glyph codes, the import with its metrics and
// messages, and the path-data reader.
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/FontImport.h"
#include "core/graphics/fonts/SvgFontImport.h"
#include "core/persist/MessageSink.h"
#include "core/persist/PathHelpers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Without the environment variable the path is relative, so the tests then have to run from the
// directory that contains tests/data.
std::string DataFile(const char* name)
{
    const char* root = std::getenv("QX_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/graphics/" + name;
}

// Isolates the process-wide state that the importer uses: the data root, the code table and the
// message sink. The data root points into a temporary folder, so a code table file written by one
// test is not seen by another.
class SvgFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::SetDataRoot(m_dir.file("data"));
        ClearCodeTable();
        // The sink captures this fixture, so TearDown has to replace it before the object goes
        // away. It answers OK at once, and the text is kept for the tests to compare.
        qx::SetMessageSink([this](std::string_view text, unsigned) {
            m_messages.emplace_back(text);
            return qx::kMsgIdOk;
        });
    }
    void TearDown() override
    {
        qx::SetMessageSink({});
        qx::SetDataRoot("");
        ClearCodeTable();
    }
    // An import takes the codes marked in the table, so tests that are not about the selection
    // mark the whole table first.
    static void SelectAll()
    {
        std::fill(qx::GetCodeTable(), qx::GetCodeTable() + qx::kCodeTableSize, 1);
    }

    qx::test::TempDir m_dir;
    std::vector<std::string> m_messages;
};

std::string Basic()
{
    return DataFile("svgfont_basic.svg");
}

// A point of a primitive's start or end.
CPointF Start(const CGraphPrimitive* p)
{
    CPointF out;
    p->GetStart(out);
    return out;
}
CPointF End(const CGraphPrimitive* p)
{
    CPointF out;
    p->GetEnd(out);
    return out;
}

}  // namespace

TEST_F(SvgFontTest, RecognisesSvgFontFiles)
{
    struct Case {
        const char* name;
        std::string text;
        bool expected;
    };
    // The last text is given with its length because it starts with a zero byte, which would
    // otherwise make it empty.
    const Case cases[] = {
        {"font.svg", "<svg><defs><g><font><glyph unicode='a'/></font></g></defs></svg>", true},
        {"nofont.svg", "<svg><defs><g/></defs></svg>", false},
        {"outside.svg", "<svg><font/><defs/></svg>", false},  // the font must lie below "defs"
        {"html.svg", "<html><defs><font/></defs></html>", false},
        {"broken.svg", "<svg><defs><font></svg>", false},
        {"binary.svg", std::string("\x00\x01\x02", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qx::test::WriteAll(m_dir.file(c.name), c.text);
        EXPECT_EQ(IsSvgFontFile(m_dir.file(c.name)), c.expected);
    }
    EXPECT_TRUE(IsSvgFontFile(Basic()));
    EXPECT_FALSE(IsSvgFontFile(m_dir.file("absent.svg")));
    EXPECT_TRUE(m_messages.empty());  // recognising is silent
}

TEST_F(SvgFontTest, GlyphCodesOfTheFirstFont)
{
    // The table starts out filled with 5, so the short list of marked codes below also proves that
    // the reader clears old marks.
    std::vector<std::int32_t> table(qx::kCodeTableSize, 5);
    // f (of "ffi"), A, e-acute and A again; not U+10000, not the empty code, not
    // the second font's B.
    EXPECT_EQ(ReadSvgGlyphCodes(Basic(), table.data()), 4);
    // The return value counts glyphs and the table marks codes: A occurs twice in the font, so 4
    // glyphs give 3 marks.
    std::vector<int> marked;
    for (int c = 0; c < qx::kCodeTableSize; ++c)
        if (table[c])
            marked.push_back(c);
    EXPECT_EQ(marked, (std::vector<int>{'A', 'f', 0xE9}));

    std::vector<std::int32_t> counts(qx::kCodeRangeCount, -1);
    EXPECT_EQ(CountSvgGlyphsPerRange(Basic(), counts.data()), qx::kCodeRangeCount);
    // Index 0 matches the sum over the ranges: 2 codes in Basic Latin and 1 in the Latin-1
    // Supplement make 3.
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[5], 2);  // Basic Latin
    EXPECT_EQ(counts[8], 1);  // Latin-1 Supplement

    // The outline-font counters take SVG fonts too.
    EXPECT_EQ(CountGlyphsInRange(Basic(), 5), 3);  // distinct codes, whatever the range
    ResetCodeTable();                              // 0..127
    // With 0 to 127 selected, A and f count, while e-acute at 233 lies outside, which gives 2.
    EXPECT_EQ(CountGlyphsPerRange(Basic(), counts.data()), 2);
    EXPECT_EQ(counts[0], 3);  // left as it was
}

TEST_F(SvgFontTest, ImportTakesSelectedCodesWithMetrics)
{
    SelectAll();
    CCFont font;
    // One glyph path contains an arc, which the path reader does not know and reports on stderr.
    // The capture has to start before the import to catch it.
    testing::internal::CaptureStderr();
    ASSERT_EQ(ImportSvgFont(Basic(), &font, nullptr), &font);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "Unknown type 'A' found in path specification\n");

    // ascent 1000 - descent -200 exceeds the 1000 units per em
    EXPECT_EQ(font.GetCellHeight(), 1000);
    EXPECT_EQ(font.GetBaseline(), 0);
    // The cell width comes from the widest advance in the whole font, including a glyph whose code
    // does not fit the table.
    EXPECT_EQ(font.GetCellWidth(), 5000);  // the U+10000 glyph, not imported
    std::vector<int> codes;
    for (const auto& entry : font.GetGlyphs())
        codes.push_back(entry.first);
    EXPECT_EQ(codes, (std::vector<int>{0, 'A', 'f', 0xE9}));  // the empty code is 0

    struct Case {
        int code;
        int advance;
        int polygons;
    };
    // The advance has to show up both as the glyph's own width and in the font's width table. Code
    // 0 has no outline, yet it still gets one shape, with no polygon in it.
    for (const Case& c : {Case{'f', 900, 1}, Case{'A', 650, 1}, Case{0xE9, 1000, 1}, Case{0, 250, 0}}) {
        SCOPED_TRACE(c.code);
        auto* glyph = dynamic_cast<CGraphObject*>(font.FindElement(c.code));
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->GetWidth(), c.advance);
        EXPECT_EQ(font.GetCharWidth(c.code), c.advance);
        EXPECT_EQ(glyph->GetHeight(), 1000);
        ASSERT_EQ(glyph->GetShapeCount(), 1);
        EXPECT_EQ(glyph->GetShape(0)->GetPolygonCount(), c.polygons);
    }
    // The baseline 100 comes off every absolute y.
    CGraphPolygon* f = dynamic_cast<CGraphObject*>(font.FindElement('f'))->GetShape(0)->GetPolygon(0);
    EXPECT_TRUE(f->m_bClosed);
    // Closing is kept as a flag and not as a line: the two primitives run from (0,0) to (800,800),
    // and none leads back to the start.
    ASSERT_EQ(f->GetPrimitiveCount(), 2);
    EXPECT_EQ(Start(f->GetPrimitive(0)), CPointF(0, 0));
    EXPECT_EQ(End(f->GetPrimitive(1)), CPointF(800, 800));
    // After the arc the reader goes on at the next command.
    CGraphPolygon* e = dynamic_cast<CGraphObject*>(font.FindElement(0xE9))->GetShape(0)->GetPolygon(0);
    ASSERT_EQ(e->GetPrimitiveCount(), 1);
    EXPECT_EQ(End(e->GetPrimitive(0)), CPointF(100, 0));
}

TEST_F(SvgFontTest, ImportFontFileAndTheCodeTableFile)
{
    // Without a table file, counting writes the SVG font's codes as the table.
    EXPECT_EQ(CountImportableGlyphs(Basic()), 4);
    // The 4 counted above includes A twice, so the table that was written marks 3 codes.
    std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
    EXPECT_EQ(ReadDefaultCodeTableInto(table.data()), 3);

    // Replaces the table file written by the count above, so the file now selects the Latin-1
    // range and no longer the font's own codes.
    ASSERT_EQ(WriteCodeTableRange(qx::GetDefaultCodeTablePath(), 8), 0);  // Latin-1 Supplement
    EXPECT_EQ(CountImportableGlyphs(Basic()), 3);  // 0..127 and the file: A, f, e-acute

    // The count above was 3 and the import brings 4 glyphs, because the glyph with the empty code
    // is stored under 0 but is left out when codes are counted.
    auto font = ImportFontFile(Basic(), nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetGlyphCount(), 4);  // 0 is selected too
    EXPECT_TRUE(font->IsLoaded());

    // A ".svg" that is no SVG font: the font unchanged; one that cannot be read as
    // a font after all gives null.
    qx::test::WriteAll(m_dir.file("picture.svg"), "<svg><rect/></svg>");
    auto plain = ImportFontFile(m_dir.file("picture.svg"), nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetGlyphCount(), 0);
}

TEST_F(SvgFontTest, ReadFailuresShowTheirMessageAndKeepTheFont)
{
    qx::test::WriteAll(m_dir.file("broken.svg"), "<svg><defs>");
    qx::test::WriteAll(m_dir.file("root.svg"), "<html><defs><font/></defs></html>");
    qx::test::WriteAll(m_dir.file("empty.svg"), "<svg><defs/></svg>");
    struct Case {
        std::string path;
        std::string message;
    };
    // A file that does not exist and one that does not parse give the same message. A wrong root
    // element and a missing font are told apart from these.
    const Case cases[] = {
        {m_dir.file("broken.svg"), "error: could not open file " + m_dir.file("broken.svg")},
        {m_dir.file("absent.svg"), "error: could not open file " + m_dir.file("absent.svg")},
        {m_dir.file("root.svg"), "root element was html -- expecting 'svg'."},
        {m_dir.file("empty.svg"), "This file contains no SVG fonts"},
        // The entity is declared but never read: the font it would bring is not there.
        {DataFile("svgfont_external_entity.svg"), "This file contains no SVG fonts"},
    };
    // With the whole table marked, an empty result cannot be blamed on the selection.
    SelectAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_messages.clear();
        CCFont font;
        // Arbitrary metrics that a failed import has to leave alone; the cell height is checked
        // below.
        font.SetMetrics(7, 1, 3);
        EXPECT_EQ(ImportSvgFont(c.path, &font, nullptr), nullptr);
        EXPECT_EQ(font.GetCellHeight(), 7);
        EXPECT_EQ(font.GetGlyphCount(), 0);
        std::vector<std::int32_t> table(qx::kCodeTableSize, 0), counts(qx::kCodeRangeCount, 0);
        EXPECT_EQ(ReadSvgGlyphCodes(c.path, table.data()), 0);
        EXPECT_EQ(CountSvgGlyphsPerRange(c.path, counts.data()), 0);
        // The import and the two readers above each send one message. The list is cleared at the
        // start of every round, so 3 is the exact number for this path.
        ASSERT_EQ(m_messages.size(), 3u);
        for (const std::string& m : m_messages)
            EXPECT_EQ(m, c.message);
    }
    EXPECT_FALSE(IsSvgFontFile(DataFile("svgfont_external_entity.svg")));
}

TEST(SvgNumbers, IntegersAndFirstCodePoints)
{
    struct IntCase {
        const char* text;
        int value;
    };
    // Reading skips leading blanks, takes a sign and stops at the first character that is no
    // digit, so "-200px" gives -200 and "+7.9" gives 7. Text without digits gives 0, and a value
    // too large for int is held at 2147483647.
    for (const IntCase& c : {IntCase{"1000", 1000}, IntCase{"  -200px", -200}, IntCase{"+7.9", 7}, IntCase{"", 0},
                             IntCase{"abc", 0}, IntCase{"99999999999999", 2147483647}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(qx::ParseSvgInteger(c.text), c.value);
    }
    struct CodeCase {
        const char* text;
        int code;
    };
    // The text is UTF-8, and what follows the first character is ignored. C3 A9 gives (3 << 6) |
    // 0x29 = 0xE9. An empty text and a sequence that breaks off, such as E2 82, give -1.
    for (const CodeCase& c : {CodeCase{"ffi", 'f'}, CodeCase{"\xC3\xA9", 0xE9}, CodeCase{"\xE2\x82\xAC!", 0x20AC},
                              CodeCase{"\xF0\x9F\x98\x80", 0x1F600}, CodeCase{"", -1}, CodeCase{"\xE2\x82", -1}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(qx::FirstSvgCodePoint(c.text), c.code);
    }
}

// ---------------------------------------------------------------- path data

namespace {

struct Segment {
    char kind;  // 'V' vector, 'S' spline
    CPointF start;
    CPointF end;
};

// Per polygon: closed flag and its primitives.
struct PolygonView {
    bool closed;
    std::vector<Segment> segments;
};

// Copies the points by value, so the result stays valid after the shape is destroyed.
std::vector<PolygonView> View(const CGraphShape& shape)
{
    std::vector<PolygonView> out;
    for (int i = 0; i < shape.GetPolygonCount(); ++i) {
        CGraphPolygon* polygon = shape.GetPolygon(i);
        PolygonView view{polygon->m_bClosed, {}};
        for (int k = 0; k < polygon->GetPrimitiveCount(); ++k) {
            const CGraphPrimitive* p = polygon->GetPrimitive(k);
            view.segments.push_back({p->Kind(), Start(p), End(p)});
        }
        out.push_back(view);
    }
    return out;
}

// Writes the polygons in one line of text that a case can state literally. Coordinates are cut
// toward zero, so (10,-5.5) shows as (10,-5) and (0.5,0.5) as (0,0).
std::string Describe(const std::vector<PolygonView>& polygons)
{
    std::string text;
    for (const auto& p : polygons) {
        text += p.closed ? "[closed" : "[open";
        for (const auto& s : p.segments)
            text += " " + std::string(1, s.kind) + "(" + std::to_string(static_cast<int>(s.start.x)) + "," +
                    std::to_string(static_cast<int>(s.start.y)) + ")-(" + std::to_string(static_cast<int>(s.end.x)) +
                    "," + std::to_string(static_cast<int>(s.end.y)) + ")";
        text += "]";
    }
    return text;
}

std::string Parse(const char* data, float baseline = 0.0f)
{
    CGraphShape shape;
    ParseSvgPathData(data, shape, baseline);
    return Describe(View(shape));
}

}  // namespace

TEST(SvgPathData, CommandsMakePolygons)
{
    struct Case {
        const char* data;
        // Subtracted from absolute y values and left out of relative ones. With 100, "M 0 150 l 10
        // 10" starts at 150 - 100 = 50 and ends at 50 + 10 = 60; V 120 goes to 20, and a following
        // v -5 to 15.
        float baseline;
        const char* expected;
    };
    // After Z the current point is back at the start of the polygon, and the next drawing opens a
    // new one: in "m 1 1 l 2 0 z m 3 0 l 0 1" the second polygon starts at (1 + 3, 1) = (4,1). Z
    // on a polygon without primitives leaves it open, and a coordinate pair that is cut short adds
    // nothing.
    const Case cases[] = {
        {"M 0 0 L 10 0 L 10 10 Z", 0, "[closed V(0,0)-(10,0) V(10,0)-(10,10)]"},
        {"M 0 0 Z", 0, "[open]"},
        {"M 0 0 L 10 0 Z L 0 10", 0, "[closed V(0,0)-(10,0)][open V(0,0)-(0,10)]"},
        {"M 0 150 l 10 10", 100, "[open V(0,50)-(10,60)]"},
        {"M 5 5 H 20 V 120 h -5 v -5", 100, "[open V(5,-95)-(20,-95) V(20,-95)-(20,20) V(20,20)-(15,20) V(15,20)-(15,15)]"},
        // A second pair after M moves without drawing; a new letter draws.
        {"M 0 0 5 5 L 6 5", 0, "[open V(5,5)-(6,5)]"},
        {"m 1 1 l 2 0 z m 3 0 l 0 1", 0, "[closed V(1,1)-(3,1)][open V(4,1)-(4,2)]"},
        {"L 4 4", 0, "[open V(0,0)-(4,4)]"},  // drawing without a polygon starts one
        // Numbers: signs, exponents, packed forms, commas.
        {"M0,0L1e1-5.5L.5.5", 0, "[open V(0,0)-(10,-5) V(10,-5)-(0,0)]"},
        {"", 0, ""},
        // Stray characters and unknown letters skip to the next command.
        {"M 0 0 L # 3 3 L 4 4", 0, "[open V(0,0)-(4,4)]"},
        {"M 0 0 L 5", 0, "[open]"},
        {"M 0 0 Z 7 7 L 1 1", 0, "[open][open V(0,0)-(1,1)]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(Parse(c.data, c.baseline), c.expected);
    }
}

TEST(SvgPathData, CurvesAndTheirReflections)
{
    struct Expected {
        // Start point, the two control points and the end point, in the order of GetPoint.
        CPointF p[4];
    };
    struct Case {
        const char* data;
        std::vector<Expected> splines;
    };
    // S mirrors the last cubic control about the current point: (10,10) about (10,0) gives
    // (10,-10). For Q with control 30 from 0 to 60, x becomes (2 * 30 + 0) / 3 = 20 and (2 * 30 +
    // 60) / 3 = 40. T goes through the same formula with its mirrored control: (90,-30) gives
    // (80,-20) and (100,-20).
    const Case cases[] = {
        // S without a cubic before: the current point is the first control point.
        {"M 0 0 S 10 10 20 0", {{{{0, 0}, {0, 0}, {10, 10}, {20, 0}}}}},
        {"M 0 0 C 0 10 10 10 10 0 S 20 -10 20 0",
         {{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}, {{{10, 0}, {10, -10}, {20, -10}, {20, 0}}}}},
        {"M 0 0 c 0 10 10 10 10 0 s 10 -10 10 0",
         {{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}, {{{10, 0}, {10, -10}, {20, -10}, {20, 0}}}}},
        // Q raised to cubic: (2q + c) / 3 and (2q + p) / 3.
        {"M 0 0 Q 30 30 60 0", {{{{0, 0}, {20, 20}, {40, 20}, {60, 0}}}}},
        // T reflects the last quadratic control (30 30) about (60 0): (90 -30).
        {"M 0 0 Q 30 30 60 0 T 120 0",
         {{{{0, 0}, {20, 20}, {40, 20}, {60, 0}}}, {{{60, 0}, {80, -20}, {100, -20}, {120, 0}}}}},
        // T after a line: the control point is the current point.
        {"M 0 0 L 30 0 T 60 0", {{{{30, 0}, {30, 0}, {40, 0}, {60, 0}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        CGraphShape shape;
        ParseSvgPathData(c.data, shape, 0);
        ASSERT_EQ(shape.GetPolygonCount(), 1);
        std::vector<const CGraphSpline*> splines;
        // Lines are passed over: the last case begins with one, so the index below counts splines
        // and not primitives.
        for (int k = 0; k < shape.GetPolygon(0)->GetPrimitiveCount(); ++k)
            if (auto* s = dynamic_cast<const CGraphSpline*>(shape.GetPolygon(0)->GetPrimitive(k)))
                splines.push_back(s);
        // Stops here on a mismatch, since the loop below indexes both lists with the same counter.
        ASSERT_EQ(splines.size(), c.splines.size());
        for (std::size_t i = 0; i < splines.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(splines[i]->GetPoint(k).x, c.splines[i].p[k].x) << i << "/" << k;
                EXPECT_FLOAT_EQ(splines[i]->GetPoint(k).y, c.splines[i].p[k].y) << i << "/" << k;
            }
    }
}

TEST(SvgPathData, UnknownCommandsAreReportedOnceAndSkipped)
{
    struct Case {
        const char* data;
        const char* errors;
        const char* expected;
    };
    // The numbers of an unknown command are skipped without moving the current point, so after the
    // arc to (10,10) the line still starts at (0,0). The e in "1e2" belongs to the number and must
    // not be taken for the next command. A path that ends with the arc leaves the polygon from M
    // behind, empty and open.
    const Case cases[] = {
        {"M 0 0 A 5 5 0 0 1 10 10 L 20 0", "Unknown type 'A' found in path specification\n",
         "[open V(0,0)-(20,0)]"},
        {"M 0 0 a 1e2 2 0 0 1 3 3 A 1 1 0 0 0 2 2 l 1 1",
         "Unknown type 'a' found in path specification\nUnknown type 'A' found in path specification\n",
         "[open V(0,0)-(1,1)]"},
        {"M 1 1 A 2 2", "Unknown type 'A' found in path specification\n", "[open]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // The capture covers a single case, so the text compared below holds no messages from an
        // earlier one.
        testing::internal::CaptureStderr();
        const std::string shape = Parse(c.data);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
        EXPECT_EQ(shape, c.expected);
    }
}
