/*
 * Feeds Adobe Illustrator text to ReadIllustratorPaths() and checks the shapes, sizes and
 * coordinates that come out. Most tests pass a short string through Read() or ReadBody() and
 * compare the short text that Describe() makes of the result, which shows how paths are grouped
 * into shapes and which flags and pens they carry. Coordinates arrive in points and are kept in
 * micrometres. The last test runs a real converter on an EPS file and reads what it writes.
 */
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One point is 1/72 inch, and 25400 / 72 = 352.777... micrometres.
constexpr float kUm = 352.77777f;

// A size in points as the reader gives it: micrometres in single precision, truncated.
std::int32_t Size(float points) { return static_cast<std::int32_t>(points * kUm); }

// The return value is kept apart from the object, because a read can succeed and still yield no
// shapes.
struct Result {
    std::unique_ptr<CGraphObject> object = std::make_unique<CGraphObject>();
    bool ok = false;
};

Result Read(const std::string& text)
{
    Result r;
    std::istringstream in(text);
    r.ok = r.object->ReadIllustratorPaths(in);
    return r;
}

// Drawing operators count only after %%EndSetup, so the body needs this header in front of it.
Result ReadBody(const std::string& body) { return Read("%!PS-Adobe-3.0\n%%EndSetup\n" + body); }

// Shapes as text: "[" per shape, per polygon its primitive kinds and flags
// (c closed, s stroke, w white), "p" and the pen.
std::string Describe(const CGraphObject& o)
{
    // A filled square, for example, reads "[DVVVcp7]": a dot for the moveto, three vectors, the
    // closed flag and pen 7.
    std::string out;
    for (int i = 0; i < o.GetShapeCount(); ++i) {
        out += "[";
        const CGraphShape* shape = o.GetShape(i);
        for (int j = 0; j < shape->GetPolygonCount(); ++j) {
            const CGraphPolygon* p = shape->GetPolygon(j);
            if (j > 0)
                out += " ";
            for (int k = 0; k < p->GetPrimitiveCount(); ++k)
                out += p->GetPrimitive(k)->Kind();
            out += std::string(p->m_bClosed ? "c" : "") + (p->m_bStroke ? "s" : "") + (p->m_bWhite ? "w" : "") +
                   "p" + std::to_string(p->m_iPen);
        }
        out += "]";
    }
    return out;
}

// The side back to the start is not written out. Filling marks the path as closed and adds no
// fourth vector.
const std::string kAiSquare = "0 0 m\n10 0 l\n10 10 l\n0 10 l\n";

// Covers which operators build, finish or discard a path, and into which shape the finished
// polygon goes.
TEST(IllustratorReader, OperatorTable)
{
    struct Case {
        const char* what;
        std::string body;
        std::string shapes;
    };
    // A fill outside a group opens a new shape, while fills inside u and U share one. A stroke
    // joins the current shape, which after U is the one from before the group. Of the four lines
    // with malformed numbers just one adds a vector. 1e39 does not fit a float at all; 3e37 does,
    // but times 352.78 it comes to about 1e40 and overflows, so that line is dropped as well.
    const Case cases[] = {
        {"stroked line", "100 200 m\n300 200 l\nS\n", "[DVsp7]"},
        {"black fill", "0 g\n" + kAiSquare + "f\n", "[DVVVcp7]"},
        {"white fill", "1 g\n" + kAiSquare + "f\n", "[DVVVcwp7]"},
        {"white stroke dropped", "1 G\n100 200 m\n300 200 l\nS\n", ""},
        {"two fills, two shapes", kAiSquare + "f\n" + kAiSquare + "F\n", "[DVVVcp7][DVVVcp7]"},
        {"two fills in a group", "u\n" + kAiSquare + "f\n" + kAiSquare + "b\nU\n", "[DVVVcp7 DVVVcp7]"},
        {"group ends: the earlier shape is current again",
         kAiSquare + "f\nu\n" + kAiSquare + "f\nU\n0 0 m\n5 5 l\nS\n", "[DVVVcp7 DVsp7][DVVVcp7]"},
        {"compound: fills are black", "1 g\n*u\n" + kAiSquare + "f\n" + kAiSquare + "f\n*U\n" + kAiSquare + "f\n",
         "[DVVVcp7 DVVVcp7][DVVVcwp7]"},
        {"'s' closes, a later 'S' path is open", "0 0 m\n5 5 l\ns\n0 0 m\n5 5 l\nS\n", "[DVcsp7 DVsp7]"},
        {"moveto inside a path adds a dot", "0 0 m\n5 5 l\n9 9 m\n8 8 l\nS\n", "[DVDVsp7]"},
        {"curves", "0 0 m\n1 1 2 2 3 3 c\n4 4 5 5 v\n6 6 7 7 y\nS\n", "[DSSSsp7]"},
        {"upper-case operators", "0 0 m\n1 1 L\n1 1 2 2 3 3 C\n4 4 5 5 V\n6 6 7 7 Y\nS\n", "[DVSSSsp7]"},
        {"discarded path", "0 0 m\n5 5 l\nn\nS\n", ""},
        {"unfinished path", "0 0 m\n5 5 l\n", ""},
        {"operators outside a path", "5 5 l\nS\nf\n", ""},
        {"comment with operator letters", "0 0 m\n%5 5 l\n%S\n5 5 l\nS\n", "[DVsp7]"},
        {"malformed numbers", "0 0 m\n5 l\n5,5 l\n5 5 x l\n5 5 l junk\nS\n", "[DVsp7]"},
        {"numbers beyond the float range", "0 0 m\n1e39 5 l\n3e37 5 l\n5 5 l\nS\n", "[DVsp7]"},
        {"CR line ends", "0 0 m\r\n5 5 l\r\nS\r\n", "[DVsp7]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = ReadBody(c.body);
        // Lines that cannot be used are passed over and do not make the read fail, so every body
        // here must report success.
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(Describe(*r.object), c.shapes);
    }
}

// Grey runs from 0, black, to 1, white, and becomes a level from 7 down to 0 that is cut to an
// integer: 0.5 gives (1 - 0.5) * 7 = 3.5, so 3. Values outside 0 to 1 are limited first, which is
// why -3 acts like 0 and 7 like 1.
TEST(IllustratorReader, GreyAndCmykLevels)
{
    // The level shows as the pen of a fill (pen = stroke level).
    struct Case {
        const char* colour;
        int pen;  // -1: the stroke level is 0 and the stroke is dropped
    };
    const Case cases[] = {
        {"0 G", 7},          {"0.5 G", 3},         {"1 G", -1},          {"-3 G", 7},
        {"7 G", -1},         {"0 0 1 0 K", -1},    {"0 0 0 1 K", 7},     {"1 0 0 0 K", 2},
        {"0 0 0 0 K", -1},   {"0 1 0 0 K", 4},     {"0.2 0.2 0.2 0 K", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        Result stroke = ReadBody(std::string(c.colour) + "\n0 0 m\n5 5 l\nS\n");
        Result fill = ReadBody(std::string(c.colour) + "\n" + kAiSquare + "f\n");
        if (c.pen < 0) {
            EXPECT_EQ(Describe(*stroke.object), "");
            // The upper-case operators set the stroke level only. The fill therefore takes pen 0
            // from it but is still black, without the w.
            EXPECT_EQ(Describe(*fill.object), "[DVVVcp0]");
        } else {
            EXPECT_EQ(Describe(*stroke.object), "[DVsp" + std::to_string(c.pen) + "]");
        }
    }
    // The fill level decides white: cyan 0, magenta 0, yellow 1, black 0 is level 0.
    EXPECT_EQ(Describe(*ReadBody("0 0 1 0 k\n" + kAiSquare + "f\n").object), "[DVVVcwp7]");
    // The lower-case operator leaves the stroke level alone, so the pen stays 7.
    EXPECT_EQ(Describe(*ReadBody("0 0 0 1 k\n" + kAiSquare + "f\n").object), "[DVVVcp7]");
}

// The high-resolution box wins wherever it stands in the header, and the lower left corner becomes
// the origin of the coordinates.
TEST(IllustratorReader, BoundingBoxSizeAndOrigin)
{
    struct Case {
        const char* what;
        std::string header;
        std::int32_t width, height;
        float originX, originY;  // points subtracted from coordinates
    };
    // 100 points are 35277.78 micrometres and are cut to 35277; the high-resolution box is 60.5 -
    // 10.5 = 50 points wide, which gives 17638. 612 points come so close to 215900 that single
    // precision rounding decides the result, hence Size() for the expected value.
    const Case cases[] = {
        {"plain box", "%%BoundingBox: 10 20 110 220\n", 35277, 70555, 10, 20},
        {"hi-res after plain", "%%BoundingBox: 10 20 110 220\n%%HiResBoundingBox: 10.5 20 60.5 120\n", 17638,
         35277, 10.5f, 20},
        {"hi-res before plain", "%%HiResBoundingBox: 10.5 20 60.5 120\n%%BoundingBox: 10 20 110 220\n", 17638,
         35277, 10.5f, 20},
        {"reversed corners", "%%BoundingBox: 110 220 10 20\n", 35277, 70555, 10, 20},
        {"line end right after the fourth number", "%%BoundingBox: 0 0 612 792", Size(612), Size(792), 0, 0},
        {"carriage return", "%%BoundingBox: 0 0 612 792\r", Size(612), Size(792), 0, 0},
        {"blanks before the line end", "%%BoundingBox: 0 0 612 792 \t\r", Size(612), Size(792), 0, 0},
        {"unreadable box", "%%BoundingBox: (atend)\n", 0, 0, 0, 0},
        {"no box", "", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string header = c.header;
        // Headers without a line feed get one here, so the case ending in a carriage return is
        // read with CR LF.
        if (!header.empty() && header.back() != '\n')
            header += '\n';
        Result r = Read(header + "%%EndSetup\n200 300 m\n210 300 l\nS\n");
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.object->GetWidth(), c.width);
        EXPECT_EQ(r.object->GetHeight(), c.height);
        EXPECT_EQ(r.object->GetRefX(), 0);
        EXPECT_EQ(r.object->GetRefY(), 0);
        ASSERT_EQ(Describe(*r.object), "[DVsp7]");
        CPointF start;
        // Primitive 0 is the dot of the moveto; the vector follows at 1.
        ASSERT_TRUE(r.object->GetShape(0)->GetPolygon(0)->GetPrimitive(1)->GetStart(start));
        // With the high-resolution box the start is 200 - 10.5 = 189.5 points from the origin.
        // Without a readable box nothing is subtracted.
        EXPECT_FLOAT_EQ(start.x, kUm * (200.0f - c.originX));
        EXPECT_FLOAT_EQ(start.y, kUm * (300.0f - c.originY));
    }
}

// The position is rounded, unlike the size: 352.78 becomes 353 and -352.78 becomes -353. The
// comment is found even after the end of the setup.
TEST(IllustratorReader, OriginalBoxGivesTheSourcePosition)
{
    Result r = Read("%%BoundingBox: 0 0 10 10\n%%EndSetup\n%%OriginalHiResBoundingBox: 1 -1 5 5\n");
    std::int32_t x = 0, y = 0;
    r.object->GetOrigin(x, y);
    EXPECT_EQ(x, 353);
    EXPECT_EQ(y, -353);

    Result none = Read("%%BoundingBox: 0 0 10 10\n%%EndSetup\n");
    // x and y still hold 353 and -353 here, so the zeros show that GetOrigin() sets both values.
    none.object->GetOrigin(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// A text without %%EndSetup is no error. The header is still evaluated, 10 points giving a width
// of 3527, but the path after it is ignored.
TEST(IllustratorReader, WithoutSetupEndNothingIsRead)
{
    Result r = Read("%%BoundingBox: 0 0 10 10\n0 0 m\n5 5 l\nS\n");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.object->GetShapeCount(), 0);
    EXPECT_EQ(r.object->GetWidth(), 3527);

    // Earlier shapes go in every case.
    std::istringstream empty("");
    EXPECT_TRUE(r.object->ReadIllustratorPaths(empty));
    Result again = ReadBody("0 0 m\n5 5 l\nS\n");
    std::istringstream in("%%EndSetup\n");
    EXPECT_TRUE(again.object->ReadIllustratorPaths(in));
    EXPECT_EQ(again.object->GetShapeCount(), 0);
}

TEST(IllustratorReader, LongLinesAreSplitAt253Characters)
{
    // 250 blanks and "100 200 m": the first piece ends inside the numbers, the
    // rest holds one number only. Neither is a moveto.
    const std::string longMove = std::string(250, ' ') + "100 200 m\n";
    EXPECT_EQ(Describe(*ReadBody(longMove + "5 5 l\nS\n").object), "");
    // Just short enough.
    const std::string fits = std::string(244, ' ') + "100 200 m\n";
    // 244 blanks and the 9 characters of the moveto make exactly 253, so the line stays in one
    // piece.
    EXPECT_EQ(Describe(*ReadBody(fits + "5 5 l\nS\n").object), "[DVsp7]");
}

// An operator with four numbers leaves out one control point. For v the first one is the current
// point, here (5, 6); for y the second one is the end point, (13, 14).
TEST(IllustratorReader, SplineControlPoints)
{
    Result r = ReadBody("0 0 m\n1 2 3 4 5 6 c\n7 8 9 10 v\n11 12 13 14 y\nS\n");
    ASSERT_EQ(Describe(*r.object), "[DSSSsp7]");
    const CGraphPolygon* p = r.object->GetShape(0)->GetPolygon(0);
    auto points = [&](int k) {
        // The cast cannot yield null for primitives 1 to 3, because the description checked above
        // shows them to be splines. The values are divided back into points.
        const auto* s = dynamic_cast<const CGraphSpline*>(p->GetPrimitive(k));
        std::vector<float> v;
        for (int i = 0; i < 4; ++i) {
            v.push_back(s->GetPoint(i).x / kUm);
            v.push_back(s->GetPoint(i).y / kUm);
        }
        return v;
    };
    auto near = [](const std::vector<float>& a, const std::vector<float>& b) {
        // A failed ASSERT leaves only this lambda, which protects the loop below from running past
        // the shorter list.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], 1e-4) << i;
    };
    near(points(1), {0, 0, 1, 2, 3, 4, 5, 6});
    near(points(2), {5, 6, 5, 6, 7, 8, 9, 10});
    near(points(3), {9, 10, 11, 12, 13, 14, 13, 14});
}

// The converter Debian ships writes bare line feeds and the page as its box.
TEST(IllustratorReader, ConverterOutputOfAnEpsFile)
{
    const std::string pstoedit = qx::platform::FindInPath("pstoedit");
    // The converter is an optional tool, so its absence skips the test. A missing test data
    // directory or a failed run counts as a failure.
    if (pstoedit.empty())
        GTEST_SKIP() << "pstoedit is not installed";
    const char* data = std::getenv("QX_TEST_DATA");
    // Checked before use, since building a std::string from a null pointer is undefined.
    ASSERT_NE(data, nullptr);
    qx::test::TempDir dir;
    const std::string out = dir.file("drawing.ai");
    const auto run = qx::platform::RunAndWait(
        {pstoedit, "-q", "-f", "ps2ai", std::string(data) + "/graphics/triangle_and_line.eps", out},
        std::chrono::seconds(60));
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.exitCode, 0);
    const std::string text = qx::test::ReadAll(out);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("%%BoundingBox: 0 0 612 792\n"), std::string::npos);

    Result r = Read(text);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.object->GetWidth(), Size(612));
    EXPECT_EQ(r.object->GetHeight(), Size(792));
    // The triangle has three vectors because the converter's path returns to its start explicitly.
    // Both paths end up in one shape.
    ASSERT_EQ(Describe(*r.object), "[DVVVcp7 DVsp7]");

    // Triangle (100,100) (300,100) (200,250), line (120,200)-(180,240), in points.
    const CGraphShape* shape = r.object->GetShape(0);
    const std::vector<std::vector<CPointF>> expected = {
        {{100, 100}, {300, 100}, {200, 250}, {100, 100}},
        {{120, 200}, {180, 240}},
    };
    for (int j = 0; j < 2; ++j) {
        const CGraphPolygon* p = shape->GetPolygon(j);
        // Primitive 0 is the dot, so vector k runs from expected point k - 1 to point k. The page
        // box starts at 0 0 and shifts nothing.
        for (int k = 1; k < p->GetPrimitiveCount(); ++k) {
            CPointF a, b;
            ASSERT_TRUE(p->GetPrimitive(k)->GetStart(a));
            ASSERT_TRUE(p->GetPrimitive(k)->GetEnd(b));
            EXPECT_NEAR(a.x, expected[j][k - 1].x * kUm, 1.0f);
            EXPECT_NEAR(a.y, expected[j][k - 1].y * kUm, 1.0f);
            EXPECT_NEAR(b.x, expected[j][k].x * kUm, 1.0f);
            EXPECT_NEAR(b.y, expected[j][k].y * kUm, 1.0f);
        }
    }
}

}  // namespace
