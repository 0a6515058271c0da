/*
 * Parses short template texts of drawing statements and checks the path items the reader files for
 * them. Most tests build a GeomReader, parse it through GeometryParseOk, take the items out with
 * Paths and then look at them as calls drawn into a log, as unpacked 16-bit contour words or as
 * the primitives of a graph polygon. The texts give millimetres, while matrices, primitives and
 * drawn calls count 0.0001 mm, hence the factor 10000 in the expected values. The pointers taken
 * from a reader point into its path list, so the reader has to outlive them.
 */
#include "core/graphics/shapes/CGraphArc.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/graphics/polygroups/CPolyPoint.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/templatetext/CTemplate.h"
#include "core/templatetext/CParser.h"
#include "tests/core/templatetext/TestReader.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using qx::test::CCallLogDC;
using qx::test::TryParse;

namespace {

// The plain reader on a text it keeps, with layers declared as a LAYER
// statement would: layer n gets MSeq n.
class GeomReader : private qx::test::TextHolder, public CParser {
public:
    // The text holder is the first base, so its string is built before CParser takes a pointer
    // into it; swapping the bases would break that. The initializer has to say this->text, because
    // the plain name is the parameter, which has already been moved from.
    explicit GeomReader(std::string text)
        : TextHolder(std::move(text)), CParser(nullptr, this->text.c_str(), static_cast<int>(this->text.size()))
    {
    }
    // Call this before the parse, so that a layer number in a statement finds its record in
    // m_LayerMap. Number and sequence get the same value, which lets a test compare
    // GetLayerSequence directly with the number written in the text.
    void Declare(int number)
    {
        qx::LayerRecord* r = NewLayerRecord();
        r->m_iNumber = number;
        r->m_iMSeq = number;
        m_LayerMap[number] = r;
        // Asks for one more record so that the numbered one is not the newest. The DOT test
        // depends on it: with layer 3 declared, an item filed before any layer number is read
        // still reports sequence 1.
        NewLayerRecord();  // the default layer stays current
    }
};

// Returns void because the ASSERT macros return from the function they stand in. A failure
// therefore ends this helper but not the calling test.
void GeometryParseOk(CParser& r)
{
    auto outcome = TryParse(r);
    ASSERT_FALSE(outcome.error) << "code " << outcome.error->code << " column " << outcome.error->column;
}

// Gives an empty vector when the reader has no path list, so a caller can assert on the size
// before indexing. The pointers are borrowed; the list keeps ownership.
std::vector<PPath*> Paths(const CParser& r)
{
    std::vector<PPath*> out;
    if (auto* list = r.GetPathList())
        for (auto& p : *list)
            out.push_back(p.get());
    return out;
}

// The single polygon of the single shape of a graph object item.
const CGraphPolygon& PolygonOf(const PPath& path)
{
    // The cast tells a graph object from the polygroup that a LINE statement makes. The checks are
    // EXPECTs because an ASSERT cannot be used in a function that returns a value.
    auto* object = dynamic_cast<CGraphObject*>(path.GetItem());
    EXPECT_NE(object, nullptr);
    EXPECT_EQ(object->GetShapeCount(), 1);
    EXPECT_EQ(object->GetShape(0)->GetPolygonCount(), 1);
    return *object->GetShape(0)->GetPolygon(0);
}

// Joins the kinds of the primitives in stored order, so that a test compares a whole outline with
// one string. The edge that closes an outline has no letter here: a plain rectangle reads VVV, and
// its fourth side shows only in m_bClosed.
std::string Kinds(const CGraphPolygon& polygon)
{
    std::string kinds;
    for (int i = 0; i < polygon.GetPrimitiveCount(); ++i)
        kinds += polygon.GetPrimitive(i)->Kind();
    return kinds;
}

// The contour of a LINE record drawn through its own transform (0.0001 mm).
std::vector<std::pair<long, long>> DrawnPoints(PPath& path)
{
    // The log takes the place of a device and keeps the calls by name with their values. For
    // MoveTo and LineTo the first two values are x and y; calls with other names are left out of
    // the contour.
    CCallLogDC dc;
    const CTransMatrix placed = *path.GetMatrix();
    path.GetItem()->Draw(&dc, &placed, 0.0f, ParamRef(), ParamRef());
    std::vector<std::pair<long, long>> points;
    for (const auto& call : dc.Calls())
        if (call.name == "MoveTo" || call.name == "LineTo")
            points.emplace_back(call.values[0], call.values[1]);
    return points;
}

// Reads the points as they are stored, before the matrix of the item is applied. One contour word
// packs both coordinates of a point, each a step between -32768 and 32767.
std::vector<std::pair<int, int>> Encoded(const PPath& path)
{
    auto* item = dynamic_cast<CPolygroup*>(path.GetItem());
    EXPECT_NE(item, nullptr);
    EXPECT_EQ(item->GetContourCount(), 1);
    std::vector<std::pair<int, int>> points;
    const auto contour = item->GetContour(0);
    for (int i = 0; i < contour->Count(); ++i) {
        const intptr_t word = *contour->GetAt(i);
        points.emplace_back(CPolygroup::UnpackX(word), CPolygroup::UnpackY(word));
    }
    return points;
}

// The expected points include any scaling, but the pen is in the coordinates of the text. After
// SCALE(2,1) LINE(0,0:10,5) the line ends at 20,5 while the pen stands at 10,5.
struct LineCase {
    const char* text;
    std::vector<std::pair<float, float>> points;  // template millimetres
    float penX, penY;
};

// A LINE with a single point draws from the pen to that point, while a longer list starts at its
// own first point wherever the pen is. RLINE starts at the pen and adds its pairs up: from 2,3 the
// pairs 1,0 and 0,1 lead to 3,3 and then 3,4.
TEST(GeometryStatementTest, LinesReproduceTheirPointsThroughTheItemTransform)
{
    const LineCase cases[] = {
        {"LINE(10,10)", {{0, 0}, {10, 10}}, 10, 10},
        {"ABS(4,1) LINE(3,0:3,10)", {{3, 0}, {3, 10}}, 3, 10},
        {"ABS(8,8) line (0,0:10,0:10,10)", {{0, 0}, {10, 0}, {10, 10}}, 10, 10},
        {"ABS(2,3) RLINE(1,0:0,1)", {{2, 3}, {3, 3}, {3, 4}}, 3, 4},
        {"RLINE(-5,2.5)", {{0, 0}, {-5, 2.5f}}, -5, 2.5f},
        {"LINE(uid=\"u1\",name=\"n\",1,1:-2,7)", {{1, 1}, {-2, 7}}, -2, 7},
        {"SCALE(2,1) LINE(0,0:10,5)", {{0, 0}, {20, 5}}, 10, 5},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.text);
        GeomReader r(c.text);
        GeometryParseOk(r);
        auto paths = Paths(r);
        ASSERT_EQ(paths.size(), 1u);
        const CTransMatrix& m = *paths[0]->GetMatrix();
        // Stops at an infinite or NaN cell, before it can turn up as a confusing difference
        // between drawn points.
        for (float v : {m.a11, m.a12, m.a21, m.a22, m.tx, m.ty})
            ASSERT_TRUE(std::isfinite(v));
        auto drawn = DrawnPoints(*paths[0]);
        ASSERT_EQ(drawn.size(), c.points.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            // The tolerance is one unit of 0.0001 mm. Over a 10 mm extent one 16-bit step is 10000
            // / 6553.5, about 1.53 units, so a point half a step off is still within it.
            EXPECT_NEAR(drawn[i].first, c.points[i].first * 10000.0, 1.0) << "point " << i;
            EXPECT_NEAR(drawn[i].second, c.points[i].second * 10000.0, 1.0) << "point " << i;
        }
        EXPECT_FLOAT_EQ(r.GetContext()->m_fCurrentX, c.penX);
        EXPECT_FLOAT_EQ(r.GetContext()->m_fCurrentY, c.penY);
        EXPECT_EQ(r.GetPolygroupList()->size(), 1u);
    }
}

// With all points equal the extent is zero on both axes and there is nothing to divide the 16-bit
// range by. The factor is then 1, so the matrix scales by the plain 10000 units per millimetre.
// The texts reach this with an explicit pair, with the pen as the start and with zero offsets.
TEST(GeometryStatementTest, CoincidentPointsUseFactorOne)
{
    for (const char* text : {"LINE(5,5:5,5)", "ABS(7,-7) LINE(7,-7)", "ABS(1,1) RLINE(0,0:0,0)"}) {
        SCOPED_TRACE(text);
        GeomReader r(text);
        GeometryParseOk(r);
        PPath& path = *Paths(r)[0];
        const CTransMatrix& m = *path.GetMatrix();
        EXPECT_FLOAT_EQ(m.a11, 10000.0f);
        EXPECT_FLOAT_EQ(m.a22, 10000.0f);
        EXPECT_TRUE(std::isfinite(m.tx) && std::isfinite(m.ty));
        const float x = r.GetContext()->m_fCurrentX, y = r.GetContext()->m_fCurrentY;
        // The 16-bit offset times 10000 cancels in single precision: a few units.
        for (auto [dx, dy] : DrawnPoints(path)) {
            // Near 32768 * 10000 = 327680000 neighbouring single precision values lie 32 apart, so
            // the tolerance is one such gap.
            EXPECT_NEAR(dx, x * 10000.0, 32.0);
            EXPECT_NEAR(dy, y * 10000.0, 32.0);
        }
    }
}

// One factor serves both axes, which keeps the proportions: 65535 steps divided by the larger
// extent. The lowest value on each axis is stored as -32768. For 10 mm that makes 6553.5 steps per
// millimetre.
TEST(GeometryStatementTest, TheLargerExtentSpansTheSixteenBitRange)
{
    GeomReader diagonal("LINE(10,10)");
    GeometryParseOk(diagonal);
    EXPECT_EQ(Encoded(*Paths(diagonal)[0]), (std::vector<std::pair<int, int>>{{-32768, -32768}, {32767, 32767}}));

    // A vertical line: only the y extent sets the factor (6553.5 per mm).
    GeomReader vertical("LINE(3,0:3,10)");
    GeometryParseOk(vertical);
    PPath& path = *Paths(vertical)[0];
    EXPECT_EQ(Encoded(path), (std::vector<std::pair<int, int>>{{-32768, -32768}, {-32768, 32767}}));
    // The matrix undoes the factor: 10000 units over 6553.5 steps is about 1.526 units for each
    // step.
    EXPECT_NEAR(path.GetMatrix()->a22, 10000.0 / 6553.5, 1e-4);

    // A wide, flat line keeps its small y steps proportional.
    GeomReader flat("LINE(0,0:100,1)");
    GeometryParseOk(flat);
    // Here 100 mm share the 65535 steps, 655.35 for each millimetre, so the 1 mm rise in y becomes
    // 655 whole steps and ends at -32113.
    EXPECT_EQ(Encoded(*Paths(flat)[0]), (std::vector<std::pair<int, int>>{{-32768, -32768}, {32767, -32768 + 655}}));
}

struct GeometryCodeCase {
    const char* text;
    int code;
};

// Pins which error wins for each kind of mistake. A layer written as L2 is not a number, so the
// reader asks for the closing parenthesis instead; a spline with three points is one short of its
// first segment. Values past a limit report the limit they cross, so -501 and 500.5 fail with
// different codes.
TEST(GeometryStatementTest, MalformedStatementsFailWithTheirCodeAndLeaveNothing)
{
    const GeometryCodeCase cases[] = {
        {"LINE(0,0:)", CParser::kErrArgument},
        {"LINE(0,0:10,10,L2)", CParser::kErrParenthesis},
        {"LINE 0,0", CParser::kErrArgument},
        {"LINE()", CParser::kErrArgument},
        {"LINE(1 2)", CParser::kErrComma},
        {"LINE(1,)", CParser::kErrSecondNumber},
        {"LINE(0,0:1,1", CParser::kErrParenthesis},
        {"RLINE(1,1:)", CParser::kErrArgument},
        {"RLINE(uid=\"u\",1,1)", CParser::kErrArgument},
        {"RLINE(1,1:2,2,L3)", CParser::kErrParenthesis},
        {"POLYGON(x)", CParser::kErrArgument},
        {"POLYGON(0,0:1,1:2,0", CParser::kErrParenthesis},
        {"RECT(0,0:10)", CParser::kErrArgument},
        {"RECT(0,0:10:)", CParser::kErrArgument},
        {"RECT(0,0:10:20:5", CParser::kErrParenthesis},
        {"ARC(10,10,0,361,ARC_OPEN)", CParser::kErrAboveMaximum},
        {"ARC(5001,1,0,90,ARC_OPEN)", CParser::kErrAboveMaximum},
        {"ARC(-1,1,0,90,ARC_OPEN)", CParser::kErrBelowMinimum},
        {"ARC(1,1,-0.5,90,ARC_OPEN)", CParser::kErrBelowMinimum},
        {"ARC(1,1,0,90,ARC_X)", CParser::kErrStray},
        {"ARC(1,1,0,90,5)", CParser::kErrStray},
        {"ARC(1,1,0 90,ARC_OPEN)", CParser::kErrComma},
        {"ARC(1,1,0,,ARC_OPEN)", CParser::kErrArgument},
        {"ARC(1,1,0,90,ARC_OPEN,2)", CParser::kErrComma},
        {"ARC(1,1,0,90,ARC_OPEN,2,)", CParser::kErrArgument},
        {"ARC(1,1,0,90,ARC_OPEN", CParser::kErrParenthesis},
        {"ELLIPSE(501,1)", CParser::kErrAboveMaximum},
        {"ELLIPSE(10,10,-501,0)", CParser::kErrBelowMinimum},
        {"ELLIPSE(10,10,0,500.5)", CParser::kErrAboveMaximum},
        {"ELLIPSE(1 1)", CParser::kErrComma},
        {"ELLIPSE(1,)", CParser::kErrArgument},
        {"ELLIPSE(1,1,2)", CParser::kErrComma},
        {"DOT", CParser::kErrArgument},
        {"DOT(1", CParser::kErrParenthesis},
        {"BBSPLINE(+0,0:1,1:2,1:3,0)", CParser::kErrArgument},
        {"BBSPLINE(x:0,0:1,1:2,1:3,0)", CParser::kErrArgument},
        {"BBSPLINE(0,0)", CParser::kErrArgument},
        {"BBSPLINE(0,0:1,1:2,2)", CParser::kErrArgument},
        {"BBSPLINE(C:", CParser::kErrArgument},
        {"BBSPLINE(0,0:1,1:2,1:3,0", CParser::kErrParenthesis},
        // A failure after earlier items destroys those too.
        {"LINE(1,1) POLYGON(0,0:1,1) RECT(0,0:1:1", CParser::kErrParenthesis},
    };
    for (const GeometryCodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        GeomReader r(c.text);
        auto outcome = TryParse(r);
        // Has to be an ASSERT, since the next line dereferences the error.
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
        // Both lists must be gone altogether, not just empty, even when earlier statements of the
        // same text had already filed items.
        EXPECT_EQ(r.GetPathList(), nullptr);
        EXPECT_EQ(r.GetPolygroupList(), nullptr);
    }
}

TEST(GeometryStatementTest, ALayerNumberSelectsADeclaredLayer)
{
    // The third number of a LINE is its layer, and it already applies to that line itself, unlike
    // the number in DOT below.
    GeomReader line("LINE(0,0:10,10,2) LINE(1,1)");
    line.Declare(2);
    GeometryParseOk(line);
    auto paths = Paths(line);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0]->GetLayerSequence(), 2);
    EXPECT_EQ(paths[1]->GetLayerSequence(), 2);  // the layer stays current

    // DOT files its dot before reading the number: the layer is for what follows.
    GeomReader dot("DOT(0.5,3) LINE(1,1)");
    dot.Declare(3);
    GeometryParseOk(dot);
    paths = Paths(dot);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0]->GetItem()->GetKind(), qx::ItemKind::PolyPoint);
    EXPECT_EQ(paths[0]->GetLayerSequence(), 1);
    EXPECT_EQ(paths[1]->GetLayerSequence(), 3);
}

// Empty entries between colons and after the last one are skipped, so 0,0:10,0::10,10: holds three
// points. They make two segments, and the closed flag supplies the edge back to the start. The
// points are absolute: the pen at 1,1 adds nothing to them.
TEST(GeometryStatementTest, PolygonsAreClosedOutOfTheirSegments)
{
    GeomReader r("ABS(1,1) POLYGON(uid=\"p\",0,0:10,0::10,10:)");
    GeometryParseOk(r);
    auto paths = Paths(r);
    ASSERT_EQ(paths.size(), 1u);
    const CGraphPolygon& polygon = PolygonOf(*paths[0]);
    EXPECT_EQ(Kinds(polygon), "VV");
    EXPECT_TRUE(polygon.m_bClosed);
    CPointF end;
    polygon.GetPrimitive(1)->GetEnd(end);
    // The primitives already count 0.0001 mm, 10 mm being 100000, which is why the matrix below
    // keeps a scale of 1.
    EXPECT_FLOAT_EQ(end.x, 100000.0f);
    EXPECT_FLOAT_EQ(end.y, 100000.0f);
    EXPECT_FLOAT_EQ(paths[0]->GetMatrix()->a11, 1.0f);
    EXPECT_FLOAT_EQ(r.GetContext()->m_fCurrentX, 10.0f);
    EXPECT_FLOAT_EQ(r.GetContext()->m_fCurrentY, 10.0f);

    // One point gives no segment, so no item is filed, and the pen stays at 1,2 instead of moving
    // to 5,5.
    GeomReader single("ABS(1,2) POLYGON(5,5)");
    GeometryParseOk(single);
    EXPECT_EQ(single.GetPathList(), nullptr);
    EXPECT_FLOAT_EQ(single.GetContext()->m_fCurrentX, 1.0f);
    EXPECT_FLOAT_EQ(single.GetContext()->m_fCurrentY, 2.0f);
}

TEST(GeometryStatementTest, RectanglesPlainAndRounded)
{
    GeomReader plain("RECT(1,2:10:20)");
    GeometryParseOk(plain);
    PPath& p = *Paths(plain)[0];
    const CGraphPolygon& box = PolygonOf(p);
    EXPECT_EQ(Kinds(box), "VVV");
    EXPECT_TRUE(box.m_bClosed);
    // Placed at the mapped corner; the pen goes to the corner as given.
    EXPECT_FLOAT_EQ(p.GetMatrix()->tx, 10000.0f);
    EXPECT_FLOAT_EQ(p.GetMatrix()->ty, 20000.0f);
    EXPECT_FLOAT_EQ(plain.GetContext()->m_fCurrentX, 1.0f);
    EXPECT_FLOAT_EQ(plain.GetContext()->m_fCurrentY, 2.0f);

    // The corner radius is limited to half the shorter side: 100 mm is asked for, but a box 10 mm
    // wide allows only 5 mm, which is 50000 units. Sides and corner arcs alternate, starting with
    // the bottom side, so the arcs sit at the odd indices.
    GeomReader rounded("RECT(0,0:10:20:100)");
    GeometryParseOk(rounded);
    const CGraphPolygon& pill = PolygonOf(*Paths(rounded)[0]);
    ASSERT_EQ(Kinds(pill), "VAVAVAVA");
    EXPECT_TRUE(pill.m_bClosed);
    for (int i : {1, 3, 5, 7}) {
        auto* arc = static_cast<const CGraphArc*>(pill.GetPrimitive(i));
        EXPECT_FLOAT_EQ(arc->Rx(), 50000.0f);
        EXPECT_FLOAT_EQ(arc->Ry(), 50000.0f);
    }
    for (int i : {0, 4}) {  // bottom and top shrink to nothing
        CPointF a, b;
        pill.GetPrimitive(i)->GetStart(a);
        pill.GetPrimitive(i)->GetEnd(b);
        EXPECT_EQ(a, b);
    }
    // The corners meet the sides: the first arc ends where the right side starts.
    CPointF arcEnd, sideStart;
    pill.GetPrimitive(1)->GetEnd(arcEnd);
    pill.GetPrimitive(2)->GetStart(sideStart);
    EXPECT_NEAR(arcEnd.x, sideStart.x, 1.0f);
    EXPECT_NEAR(arcEnd.y, sideStart.y, 1.0f);

    // A radius of zero gives the same three segments as no radius, without arcs of zero size.
    GeomReader zero("RECT(0,0:10:20:0)");
    GeometryParseOk(zero);
    EXPECT_EQ(Kinds(PolygonOf(*Paths(zero)[0])), "VVV");
}

TEST(GeometryStatementTest, ArcsAndEllipses)
{
    GeomReader open("ABS(1,2) ARC(10,10,350,10,ARC_OPEN)");
    GeometryParseOk(open);
    PPath& o = *Paths(open)[0];
    const CGraphPolygon& through = PolygonOf(o);
    ASSERT_EQ(Kinds(through), "A");
    EXPECT_FALSE(through.m_bClosed);
    // From 350 to 10 degrees the arc runs on through zero, so it sweeps 20 degrees and not -340.
    // The sweep is kept in radians.
    EXPECT_NEAR(static_cast<const CGraphArc*>(through.GetPrimitive(0))->Sweep(), 20.0 * M_PI / 180.0, 1e-4);
    EXPECT_FLOAT_EQ(o.GetMatrix()->tx, 10000.0f);  // centred on the pen
    EXPECT_FLOAT_EQ(o.GetMatrix()->ty, 20000.0f);

    GeomReader pie("arc(10,10,0,90,arc_mid_close)");
    GeometryParseOk(pie);
    const CGraphPolygon& slice = PolygonOf(*Paths(pie)[0]);
    // ARC_MID_CLOSE adds one more primitive after the arc, whereas ARC_CLOSE below leaves the arc
    // alone and only sets the closed flag.
    EXPECT_EQ(Kinds(slice), "AD");
    EXPECT_TRUE(slice.m_bClosed);

    // A centre moves the pen but not the start position.
    GeomReader centred("ABS(1,1) ARC(1,1,0,90,ARC_CLOSE,5,6)");
    GeometryParseOk(centred);
    const CParseContext& c = *centred.GetContext();
    EXPECT_EQ(Kinds(PolygonOf(*Paths(centred)[0])), "A");
    EXPECT_TRUE(PolygonOf(*Paths(centred)[0]).m_bClosed);
    EXPECT_FLOAT_EQ(c.m_fCurrentX, 5.0f);
    EXPECT_FLOAT_EQ(c.m_fStartX, 1.0f);
    EXPECT_FLOAT_EQ(Paths(centred)[0]->GetMatrix()->ty, 60000.0f);

    // The first two numbers are radii and not diameters: 10 mm gives Rx 100000. The other two are
    // the centre, which may be negative.
    GeomReader ellipse("ELLIPSE(10,5,-3,4)");
    GeometryParseOk(ellipse);
    PPath& e = *Paths(ellipse)[0];
    const CGraphPolygon& ring = PolygonOf(e);
    ASSERT_EQ(Kinds(ring), "A");
    EXPECT_TRUE(ring.m_bClosed);
    auto* arc = static_cast<const CGraphArc*>(ring.GetPrimitive(0));
    EXPECT_FLOAT_EQ(arc->Rx(), 100000.0f);
    EXPECT_FLOAT_EQ(arc->Ry(), 50000.0f);
    EXPECT_FLOAT_EQ(e.GetMatrix()->tx, -30000.0f);
    EXPECT_FLOAT_EQ(e.GetMatrix()->ty, 40000.0f);
}

// The first segment takes four points and each further one takes three, since it begins where the
// one before ended. Four points make one segment and seven make two. The prefix C closes the curve
// and O leaves it open, in either letter case.
TEST(GeometryStatementTest, BSplinesMakeOneSegmentPerThreePoints)
{
    // Five points are one more than a single segment needs. The fifth draws nothing, yet the pen
    // ends on it.
    GeomReader closed("BBSPLINE(c:0,0:1,1:2,1:3,0:4,4)");
    GeometryParseOk(closed);
    const CGraphPolygon& curve = PolygonOf(*Paths(closed)[0]);
    EXPECT_EQ(Kinds(curve), "S");
    EXPECT_TRUE(curve.m_bClosed);
    EXPECT_FLOAT_EQ(closed.GetContext()->m_fCurrentX, 4.0f);  // unused, still the pen
    EXPECT_FLOAT_EQ(closed.GetContext()->m_fCurrentY, 4.0f);

    GeomReader two("BBSpline(O:0,0:1,1:2,1:3,0:4,1:5,1:6,0)");
    GeometryParseOk(two);
    const CGraphPolygon& chain = PolygonOf(*Paths(two)[0]);
    EXPECT_EQ(Kinds(chain), "SS");
    EXPECT_FALSE(chain.m_bClosed);
    CPointF start;
    chain.GetPrimitive(1)->GetStart(start);
    EXPECT_FLOAT_EQ(start.x, 30000.0f);  // the second segment starts at the first's end
}

// The size of a dot goes into the scale of its matrix: 0.5 mm gives 5000, and DOT() without a size
// gives 0 but still files an item. Dots leave the pen where it was.
TEST(GeometryStatementTest, DotsAreScaledAtThePen)
{
    GeomReader r("ABS(2,3) DOT() DOT(0.5)");
    GeometryParseOk(r);
    auto paths = Paths(r);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_FLOAT_EQ(paths[0]->GetMatrix()->a11, 0.0f);
    EXPECT_FLOAT_EQ(paths[1]->GetMatrix()->a11, 5000.0f);
    EXPECT_FLOAT_EQ(paths[1]->GetMatrix()->tx, 20000.0f);
    EXPECT_FLOAT_EQ(paths[1]->GetMatrix()->ty, 30000.0f);
    EXPECT_FLOAT_EQ(r.GetContext()->m_fCurrentX, 2.0f);
}

TEST(GeometryStatementTest, TemplateExtentAndMatrixCells)
{
    const char* line = "LINE(0,0:10,10)";
    CTemplate t(nullptr, line, static_cast<int>(std::strlen(line)));
    t.CalcExtent();
    ASSERT_TRUE(t.IsExtentValid());
    std::int32_t x0, y0, x1, y1;
    t.GetExtent(x0, y0, x1, y1);
    // The extent counts 0.0001 mm too, so 10 mm is 100000; one unit is allowed for the 16-bit
    // rounding of the line.
    EXPECT_NEAR(x0, 0, 1);
    EXPECT_NEAR(y0, 0, 1);
    EXPECT_NEAR(x1, 100000, 1);
    EXPECT_NEAR(y1, 100000, 1);
    t.Release();

    const std::string cells = "MATRIXCELL(0) LINE(0,0:1,1) MATRIXCELL(1) LINE(0,0:2,2)";
    const std::string matrix = "MATRIX(uid=\"m1\",2,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) " + cells + " MATRIX()";
    struct Row {
        std::string text;
        std::size_t lines;
    };
    // The same cells are drawn with and without an enclosing MATRIX. Inside it only the line of
    // cell 1 is drawn, which its end at 2 mm, 20000 units, shows; without it both lines are drawn
    // and that one comes last.
    for (const Row& row : {Row{matrix, 1}, Row{cells, 2}}) {
        SCOPED_TRACE(row.text);
        CTemplate m(nullptr, row.text.c_str(), static_cast<int>(row.text.size()));
        ASSERT_TRUE(m.Build());
        CCallLogDC dc;
        m.Draw(&dc, CTransMatrix(), false, false);
        auto ends = dc.CallsNamed("LineTo");
        ASSERT_EQ(ends.size(), row.lines);
        EXPECT_NEAR(ends.back().values[0], 20000, 1);
        m.Release();
    }
}

}  // namespace
