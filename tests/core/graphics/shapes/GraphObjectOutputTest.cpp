/*
 * Checks the strokes a CGraphObject sends to a device for hatch fills, outlines and whole
 * drawings, by comparing the device's call log or the strokes rebuilt from it. Scene computes the
 * points beforehand, so FillShape and OutlineShape can be called on their own; the tests that call
 * Draw leave that step to the object. The segment tests go lower: BeginOutput sets the device,
 * EmitSegment or OutlineContour add to an open polyline, and FlushPolyline has to follow before
 * the log is read. The last value of a logged MoveTo is the number of points in its run, its own
 * included.
 */
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/PointList.h"
#include "core/persist/CDrawOptions.h"
#include "tests/core/graphics/shapes/GraphObjectTestKit.h"
#include "tests/support/CallLogDC.h"

#include <boost/geometry.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace qx::test;

namespace {

// An object of the given shapes, flattened (identity, no offsets), and a
// device with the options set and its log cleared.
struct Scene {
    CGraphObject object;
    CCallLogDC dc;
    // The device holds the address of this member, so a test may change a flag here and draw again
    // with the same flattened points. For the same reason a Scene must stay where it was built.
    CDrawOptions options;

    // The object takes over the raw shape pointers, so a shape may go into one Scene. FillShape
    // and OutlineShape work on flattened polygons, hence CalcShapes comes first, and a failure
    // there is reported here. Clear runs last to keep the setup out of the compared log.
    explicit Scene(std::vector<CGraphShape*> shapes, CDrawOptions o = HatchOptions(1000.0f)) : options(o)
    {
        for (CGraphShape* s : shapes)
            object.AddShape(s);
        EXPECT_TRUE(object.CalcShapes(nullptr, 1000.0f, 0.0f, 0.0f));
        dc.SetDrawOptions(&options);
        dc.Clear();
    }
    void FillAll()
    {
        for (int i = 0; i < object.GetShapeCount(); ++i)
            object.FillShape(i, &dc, 0.0f, 0.0f, 0.0f);
    }
};

STLpIntVector Pairs(const std::vector<Pt>& pts)
{
    STLpIntVector list(8);
    for (const Pt& p : pts)
        qx::AddPoint(list, static_cast<float>(p.x), static_cast<float>(p.y));
    return list;
}

}  // namespace

TEST(GraphObjectHatch, SquareGivesTenAlternatingRunsOnTheGrid)
{
    Scene scene({ShapeOf({ClosedPolygon(Rect(500, 500, 10500, 10500))})});
    scene.FillAll();
    std::vector<std::string> expected;
    for (int k = 1; k <= 10; ++k) {
        const std::string y = std::to_string(1000 * k);
        if (k % 2 == 1) {
            expected.push_back("MoveTo 500 " + y + " 2");
            expected.push_back("LineTo 10500 " + y);
        } else {
            expected.push_back("MoveTo 10500 " + y + " 2");
            expected.push_back("LineTo 500 " + y);
        }
    }
    EXPECT_EQ(scene.dc.Lines(), expected);
}

TEST(GraphObjectHatch, VisibilityOfNestedAndCoveringPolygons)
{
    const auto outer = [](bool ccw) { return ClosedPolygon(Rect(0, 0, 10000, 10000, ccw)); };
    const auto inner = [](bool ccw, bool white = false) {
        return ClosedPolygon(Rect(3000, 3000, 7000, 7000, ccw), white);
    };
    // Lies away from both squares, so it cannot cover the tested points. It is there to give the
    // object a second shape, which changes how a nested polygon of the same winding is treated.
    const auto elsewhere = [] { return ShapeOf({ClosedPolygon(Rect(20000, 0, 22000, 2000))}); };
    struct Case {
        const char* name;
        std::vector<CGraphShape*> shapes;
        bool centreHatched;
    };
    std::vector<Case> cases;
    cases.push_back({"one shape, opposite windings", {ShapeOf({outer(true), inner(false)})}, false});
    // With a single shape the winding decides: an inner polygon that turns the same way as the
    // outer one leaves the centre hatched, while the opposite winding above cuts a hole.
    cases.push_back({"one shape, same winding", {ShapeOf({outer(true), inner(true)})}, true});
    cases.push_back({"two shapes, opposite windings", {ShapeOf({outer(true), inner(false)}), elsewhere()}, false});
    // The same two polygons as in the single-shape case, but with a second shape in the object the
    // inner one leaves a hole in spite of its winding.
    cases.push_back({"two shapes, same winding", {ShapeOf({outer(true), inner(true)}), elsewhere()}, false});
    cases.push_back({"white polygon in a later shape", {ShapeOf({outer(true)}), ShapeOf({inner(true, true)})}, false});
    // White clears the centre even with the winding that leaves a plain inner polygon hatched, and
    // from within the same shape as well.
    cases.push_back({"white polygon in its own shape", {ShapeOf({outer(true), inner(true, true)})}, false});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(c.shapes);
        scene.FillAll();
        const auto strokes = Strokes(scene.dc);
        EXPECT_EQ(Covered(strokes, 5000, 5000), c.centreHatched);
        // Outside the inner square the area is hatched in every case.
        EXPECT_TRUE(Covered(strokes, 1500, 5000));
        EXPECT_TRUE(Covered(strokes, 8500, 5000));
    }
}

TEST(GraphObjectHatch, LaterShapeCoversEarlierHatch)
{
    // The strip from x = 4000 to 6000 reaches past the square above and below, so it splits the
    // hatch lines of the first shape: one part ends at 4000, the other starts at 6000. Just the
    // first shape is filled, or the strip's own hatch would show at x = 5000.
    Scene scene({ShapeOf({ClosedPolygon(Rect(0, 0, 10000, 10000))}),
                 ShapeOf({ClosedPolygon(Rect(4000, -1000, 6000, 11000))})});
    scene.object.FillShape(0, &scene.dc, 0.0f, 0.0f, 0.0f);
    const auto strokes = Strokes(scene.dc);
    EXPECT_FALSE(Covered(strokes, 5000, 5000));
    EXPECT_TRUE(Covered(strokes, 3000, 5000));
    EXPECT_TRUE(Covered(strokes, 7000, 5000));
    for (const Stroke& s : strokes)
        EXPECT_FALSE(std::min(s.x0, s.x1) < 5000 && std::max(s.x0, s.x1) > 5000);
}

TEST(GraphObjectHatch, NothingForBadIndexOrShapeWithoutArea)
{
    Scene scene({ShapeOf({ClosedPolygon(Rect(0, 0, 10000, 10000), true)})});
    for (int index : {-1, 0, 1}) {
        scene.object.FillShape(index, &scene.dc, 0.0f, 0.0f, 0.0f);
        // Index 0 names an existing shape, so it is replaced by 5. Outlining is thus checked with
        // indices outside the list (-1, 5 and 1), while filling also gets the valid index of a
        // white shape.
        scene.object.OutlineShape(index == 0 ? 5 : index, &scene.dc, 0.0f, 0.0f);
    }
    EXPECT_TRUE(scene.dc.Calls().empty());
}

TEST(GraphObjectHatch, FillExtensionAtStartLengthensEveryLineAtItsStart)
{
    Scene scene({ShapeOf({ClosedPolygon(Rect(500, 500, 10500, 10500))})});
    // The fourth argument is the start extension, and it follows the running direction: the first
    // line starts at 500 - 100 = 400, the second, which runs back, at 10500 + 100 = 10600. The
    // ends stay on the square's edge.
    scene.object.FillShape(0, &scene.dc, 0.0f, 100.0f, 0.0f);
    const auto moves = scene.dc.CallsNamed("MoveTo");
    const auto lines = scene.dc.CallsNamed("LineTo");
    ASSERT_EQ(moves.size(), 10u);
    for (size_t k = 0; k < moves.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(moves[k].values[0], k % 2 == 0 ? 400 : 10600);
        EXPECT_EQ(lines[k].values[0], k % 2 == 0 ? 10500 : 500);
    }
}

TEST(GraphObjectHatch, TurnedPassesShareOneGrid)
{
    // A second pass turned by a quarter turn hatches along y at multiples of d.
    CDrawOptions o = HatchOptions(1000.0f);
    // Two cycles hatch the shape twice, the second time turned by the fill angle. The ten strokes
    // of the first pass come first in the log, so the loop below starts at 10.
    o.m_iFillCycles = 2;
    o.m_fFillAngle = static_cast<float>(M_PI / 2);
    Scene scene({ShapeOf({ClosedPolygon(Rect(500, 500, 10500, 10500))})}, o);
    scene.FillAll();
    const auto strokes = Strokes(scene.dc);
    ASSERT_EQ(strokes.size(), 20u);
    for (size_t k = 10; k < strokes.size(); ++k) {
        SCOPED_TRACE(k);
        const Stroke& s = strokes[k];
        EXPECT_NEAR(s.x0, s.x1, 1.0);
        EXPECT_NEAR(std::round(s.x0 / 1000.0) * 1000.0, s.x0, 1.0);
        EXPECT_NEAR(s.Length(), 10000.0, 2.0);
    }
}

TEST(GraphObjectHatch, SortedOrderKeepsTheSegmentsAndShortensTheJumps)
{
    // Two prongs: every scan line meets both.
    const std::vector<Pt> u = {{0, 0}, {10000, 0}, {10000, 20000}, {7000, 20000},
                               {7000, 3000}, {3000, 3000}, {3000, 20000}, {0, 20000}};
    auto run = [&](bool sorted, double& jumps) {
        CDrawOptions o = HatchOptions(500.0f);
        o.m_bFillSort = sorted ? 1 : 0;
        Scene scene({ShapeOf({ClosedPolygon(u)})}, o);
        scene.FillAll();
        jumps = 0;
        double x = 0, y = 0;
        // Each logged call is read as a position, which holds as long as filling logs just MoveTo
        // and LineTo. The first jump is measured from (0, 0).
        for (const auto& c : scene.dc.Calls()) {
            if (c.name == "MoveTo")
                jumps += std::hypot(static_cast<double>(c.values[0]) - x, static_cast<double>(c.values[1]) - y);
            x = static_cast<double>(c.values[0]);
            y = static_cast<double>(c.values[1]);
        }
        std::vector<std::vector<double>> segs;
        for (const Stroke& s : Strokes(scene.dc))
            segs.push_back({std::min(s.x0, s.x1), s.y0, std::max(s.x0, s.x1), s.y1});
        std::sort(segs.begin(), segs.end());
        return segs;
    };
    double plainJumps = 0, sortedJumps = 0;
    const auto plain = run(false, plainJumps);
    const auto sorted = run(true, sortedJumps);
    EXPECT_EQ(plain, sorted);
    // The 33 lines from y = 3500 to 19500 cross both prongs and give 66 segments; the full lines
    // from 500 to 2500 come on top. A count above 60 shows that the prongs are hatched separately.
    EXPECT_GT(plain.size(), 60u);
    EXPECT_LT(sortedJumps, plainJumps * 0.5);
}

TEST(GraphObjectHatch, WithoutOptionsUsesDefaultDistanceAndInset)
{
    Scene scene({ShapeOf({ClosedPolygon(Rect(1000, 1000, 41000, 41000))})});
    scene.dc.SetDrawOptions(nullptr);
    scene.dc.Clear();
    // The inset works along the lines: 1000 + 5000 = 6000 and 41000 - 5000 = 36000. Across them it
    // has no effect, as the line at y = 40000 is drawn although the upper edge is just 1000 away.
    scene.FillAll();
    // Lines every 10000, each shortened by 5000 at both ends.
    EXPECT_EQ(scene.dc.Lines(),
              (std::vector<std::string>{"MoveTo 6000 10000 2", "LineTo 36000 10000", "MoveTo 36000 20000 2",
                                        "LineTo 6000 20000", "MoveTo 6000 30000 2", "LineTo 36000 30000",
                                        "MoveTo 36000 40000 2", "LineTo 6000 40000"}));
}

TEST(GraphObjectOutput, EmitSegmentExtensionsByKind)
{
    struct Case {
        int kind;
        float a, b;
        Pt start, end;
        Pt wantStart, wantEnd;
    };
    // From (0, 0) to (3000, 4000) the direction is (0.6, 0.8), so an extension of 100 becomes (60,
    // 80) and one of 50 becomes (30, 40). The diagonal in the first row gives 70.7 per axis,
    // logged as -70 because the conversion cuts towards zero.
    const Case cases[] = {
        {0, 100, 100, {0, 0}, {1000, 1000}, {-70, -70}, {1000, 1000}},   // start only, truncated per axis
        {1, 100, 100, {0, 0}, {3000, 4000}, {0, 0}, {3060, 4080}},       // end only
        {2, 100, 50, {0, 0}, {3000, 4000}, {-60, -80}, {3030, 4040}},    // both
        {3, 100, 100, {0, 0}, {3000, 4000}, {0, 0}, {3000, 4000}},       // middle: none
        {2, -100, 0, {0, 0}, {0, 1000}, {0, 100}, {0, 1000}},            // negative shortens
        {2, 100, 100, {50, 50}, {50, 50}, {50, 50}, {50, 50}},           // zero length stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CGraphObject object;
        CCallLogDC dc;
        object.BeginOutput(&dc);
        CPointF end;
        const CPointF ret = object.EmitSegment(
            CGraphVector(static_cast<float>(c.start.x), static_cast<float>(c.start.y),
                         static_cast<float>(c.end.x), static_cast<float>(c.end.y)),
            end, c.a, c.b, c.kind);
        EXPECT_FLOAT_EQ(ret.x, static_cast<float>(c.wantEnd.x));
        EXPECT_FLOAT_EQ(ret.y, static_cast<float>(c.wantEnd.y));
        EXPECT_EQ(ret, end);
        object.FlushPolyline();
        ASSERT_EQ(dc.Calls().size(), 2u);
        EXPECT_EQ(dc.Calls()[0].values, (std::vector<int64_t>{static_cast<int64_t>(c.wantStart.x),
                                                               static_cast<int64_t>(c.wantStart.y), 2}));
        EXPECT_FALSE(object.HasOpenPolyline());
    }
}

TEST(GraphObjectOutput, TouchingSegmentsJoinIntoOnePolyline)
{
    struct Case {
        Pt secondStart;
        std::vector<std::string> log;
    };
    // A gap below 1 on both axes joins the segments; a gap of exactly 1 on either axis opens a new
    // run. The joint is logged as the start of the second segment: 999.6 becomes 999, although the
    // first segment ended at 1000.
    const Case cases[] = {
        {{1000.4, 0.5}, {"MoveTo 0 0 3", "LineTo 1000 0", "LineTo 2000 0"}},
        {{999.6, -0.5}, {"MoveTo 0 0 3", "LineTo 999 0", "LineTo 2000 0"}},
        {{1001.0, 0.0}, {"MoveTo 0 0 2", "LineTo 1000 0", "MoveTo 1001 0 2", "LineTo 2000 0"}},
        {{1000.0, 1.0}, {"MoveTo 0 0 2", "LineTo 1000 0", "MoveTo 1000 1 2", "LineTo 2000 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log.size());
        CGraphObject object;
        CCallLogDC dc;
        object.BeginOutput(&dc);
        CPointF end;
        object.EmitSegment(CGraphVector(0, 0, 1000, 0), end, 0, 0, 2);
        object.EmitSegment(CGraphVector(static_cast<float>(c.secondStart.x), static_cast<float>(c.secondStart.y),
                                        2000, 0),
                           end, 0, 0, 2);
        object.FlushPolyline();
        EXPECT_EQ(dc.Lines(), c.log);
    }
}

TEST(GraphObjectOutput, FlushWithoutPolylineOrDeviceDoesNothing)
{
    CGraphObject object;
    CCallLogDC dc;
    object.BeginOutput(&dc);
    object.FlushPolyline();
    EXPECT_TRUE(dc.Calls().empty());
    // With no device there is nowhere to write, but flushing must still close the polyline, so
    // that no points are left over for a later drawing.
    object.BeginOutput(nullptr);
    CPointF end;
    object.EmitSegment(CGraphVector(0, 0, 10, 0), end, 0, 0, 2);
    object.FlushPolyline();
    EXPECT_FALSE(object.HasOpenPolyline());
}

TEST(GraphObjectOutput, CoordinatesBeyondInt32SaturateAndNaNGivesZero)
{
    CGraphObject object;
    CCallLogDC dc;
    object.BeginOutput(&dc);
    CPointF end;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Casting NaN or a float beyond the int32 range is undefined in C++, so the conversion has to
    // treat these cases itself: -1e20 and 1e20 give the two ends of the range, NaN gives 0, and
    // 3.9 is cut to 3.
    object.EmitSegment(CGraphVector(-1e20f, nan, 1e20f, 3.9f), end, 0, 0, 2);
    object.FlushPolyline();
    EXPECT_EQ(dc.Lines(), (std::vector<std::string>{"MoveTo -2147483648 0 2", "LineTo 2147483647 3"}));
}

TEST(GraphObjectOutput, ClosedContourWithExtensions)
{
    CGraphObject object;
    CCallLogDC dc;
    object.BeginOutput(&dc);
    const STLpIntVector points = Pairs({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}});
    // The extensions apply to the two ends of the list even though the contour closes. The first
    // point moves to x = -100, and the last segment, coming from (0, 10000), runs past (0, 0) to y
    // = -100. The corners between them stay put.
    object.OutlineContour(0, &points, 0, false, 100.0f, 100.0f);
    object.FlushPolyline();
    EXPECT_EQ(dc.Lines(), (std::vector<std::string>{"MoveTo -100 0 5", "LineTo 10000 0", "LineTo 10000 10000",
                                                    "LineTo 0 10000", "LineTo 0 -100"}));
}

TEST(GraphObjectOutput, ContourShapes)
{
    struct Case {
        const char* name;
        std::vector<Pt> points;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        // A dot is a segment of length 0: it is not extended.
        {"one point", {{5, 5}}, {"MoveTo 5 5 2", "LineTo 5 5"}},
        {"repeated points merge", {{0, 0}, {0, 0}, {1000, 0}, {1000, 0}, {1000, 1000}},
         {"MoveTo -100 0 3", "LineTo 1000 0", "LineTo 1000 1100"}},
        // Two distinct points are one first segment: the start extension only.
        {"two points", {{0, 0}, {1000, 0}}, {"MoveTo -100 0 2", "LineTo 1000 0"}},
        {"all points equal", {{7, 7}, {7, 7}}, {"MoveTo 7 7 2", "LineTo 7 7"}},
    };
    // Equal neighbours must drop out before the first and last segments are extended. A doubled
    // (0, 0) left in place would make a first segment without direction; merged, the start moves
    // to -100 and the last segment ends at 1000 + 100 = 1100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGraphObject object;
        CCallLogDC dc;
        object.BeginOutput(&dc);
        const STLpIntVector points = Pairs(c.points);
        object.OutlineContour(0, &points, 0, false, 100.0f, 100.0f);
        object.FlushPolyline();
        EXPECT_EQ(dc.Lines(), c.log);
    }
}

TEST(GraphObjectOutput, OutlineShapeDrawsEveryDrawnPolygonAsOwnRun)
{
    CGraphPolygon* hidden = ClosedPolygon(Rect(100, 100, 200, 200));
    hidden->m_bDrawn = false;
    Scene scene({ShapeOf({ClosedPolygon(Rect(0, 0, 1000, 1000)), hidden, ClosedPolygon(Rect(3000, 0, 4000, 1000))})});
    scene.object.OutlineShape(0, &scene.dc, 0.0f, 0.0f);
    EXPECT_EQ(scene.dc.Lines(),
              (std::vector<std::string>{"MoveTo 0 0 5", "LineTo 1000 0", "LineTo 1000 1000", "LineTo 0 1000",
                                        "LineTo 0 0", "MoveTo 3000 0 5", "LineTo 4000 0", "LineTo 4000 1000",
                                        "LineTo 3000 1000", "LineTo 3000 0"}));
}

TEST(GraphObjectOutput, OutlineCuttingLeavesOutHiddenParts)
{
    CDrawOptions o = HatchOptions(1000.0f);
    o.m_bOverlappedLine = 1;
    // Square A, covered on its right half by the later square B.
    Scene scene({ShapeOf({ClosedPolygon(Rect(0, 0, 10000, 10000))}),
                 ShapeOf({ClosedPolygon(Rect(5000, 2000, 15000, 8000))})},
                o);
    scene.object.OutlineShape(0, &scene.dc, 0.0f, 0.0f);
    double length = 0;
    for (const Stroke& s : Strokes(scene.dc)) {
        length += s.Length();
        // A right side left whole would have its midpoint at (10000, 5000), inside B, and be
        // caught here. The strict comparisons let pieces that end on or touch B's border pass.
        const double mx = (s.x0 + s.x1) / 2, my = (s.y0 + s.y1) / 2;
        EXPECT_FALSE(mx > 5000 && mx < 15000 && my > 2000 && my < 8000) << mx << "," << my;
    }
    // The right side loses its middle 6000.
    EXPECT_NEAR(length, 40000.0 - 6000.0, 4.0);

    // Without cutting the whole outline is drawn.
    scene.options.m_bOverlappedLine = 0;
    scene.dc.Clear();
    scene.object.OutlineShape(0, &scene.dc, 0.0f, 0.0f);
    double full = 0;
    for (const Stroke& s : Strokes(scene.dc))
        full += s.Length();
    EXPECT_NEAR(full, 40000.0, 1.0);
}

TEST(GraphObjectDraw, ParametersSwitchOnlyWhenBothGivenAndDifferent)
{
    struct Case {
        ParamRef p1, p2;
        bool switches;
    };
    const Case cases[] = {
        {ParamRef::Index(2), ParamRef::Index(2), false},
        {ParamRef::Index(2), ParamRef(), false},
        {ParamRef(), ParamRef::Index(3), false},
        {ParamRef::Index(2), ParamRef::Index(3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p2.GetIndex());
        CGraphObject object;
        object.AddShape(ShapeOf({ClosedPolygon(Rect(500, 500, 10500, 10500))}));
        CCallLogDC dc;
        CDrawOptions o = HatchOptions(5000.0f);
        o.m_bOutline = 1;
        dc.SetDrawOptions(&o);
        dc.Clear();
        object.Draw(&dc, nullptr, 0.0f, c.p1, c.p2);
        const auto lines = dc.Lines();
        ASSERT_FALSE(lines.empty());
        if (!c.switches) {
            EXPECT_TRUE(dc.CallsNamed("SetParameter").empty());
            continue;
        }
        // P1 before the outline (one run of 5 points), P2 before the two hatch lines.
        EXPECT_EQ(lines[0], "SetParameter 2");
        EXPECT_EQ(lines[1], "MoveTo 500 500 5");
        // Entry 0 is the first parameter and entries 1 to 5 are the outline, one MoveTo and four
        // LineTo calls, so the second parameter has to be entry 6.
        EXPECT_EQ(lines[6], "SetParameter 3");
        EXPECT_EQ(dc.CallsNamed("SetParameter").size(), 2u);
    }
}

TEST(GraphObjectDraw, NoComputedPointsSurviveADrawing)
{
    // In the failing round the first shape is sound, so its points may exist by the time the
    // second one fails. They have to be released on that path too.
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        CGraphObject object;
        object.AddShape(ShapeOf({ClosedPolygon(Rect(0, 0, 10000, 10000))}));
        // A polygon without primitives cannot be flattened: nothing is drawn.
        object.AddShape(ShapeOf(failing ? std::vector<CGraphPolygon*>{new CGraphPolygon()}
                                        : std::vector<CGraphPolygon*>{ClosedPolygon(Rect(0, 0, 10, 10))}));
        CCallLogDC dc;
        CDrawOptions o = HatchOptions(1000.0f);
        o.m_bOutline = 1;
        o.m_fEdgeDist = 200.0f;
        dc.SetDrawOptions(&o);
        dc.Clear();
        object.Draw(&dc, nullptr, 0.0f, ParamRef(), ParamRef());
        // The good round has to log something, or the checks below would also hold for an object
        // that did no work.
        EXPECT_EQ(dc.Calls().empty(), failing);
        for (int i = 0; i < object.GetShapeCount(); ++i)
            for (int j = 0; j < object.GetShape(i)->GetPolygonCount(); ++j) {
                const CGraphPolygon* p = object.GetShape(i)->GetPolygon(j);
                EXPECT_EQ(p->GetPoints(), nullptr);
                EXPECT_EQ(p->GetOutlineOffset(), nullptr);
                EXPECT_EQ(p->GetFillOffset(), nullptr);
            }
        EXPECT_FALSE(object.HasOpenPolyline());
    }
}

// The output state is made at the first drawing: a fresh object, the same
// object drawn again and a fresh copy of it draw the same, and an object
// never drawn has no contour records and no open polyline.
TEST(GraphObjectDraw, FirstDrawingOfAFreshObjectIsLikeEveryLaterOne)
{
    CDrawOptions o = HatchOptions(700.0f);
    o.m_bOutline = 1;
    o.m_fEdgeDist = 150.0f;
    auto drawn = [&o](CGraphObject& object) {
        CCallLogDC dc;
        dc.SetDrawOptions(&o);
        dc.Clear();
        object.Draw(&dc, nullptr, 0.0f, ParamRef(), ParamRef());
        return dc.Text();
    };
    CGraphObject object;
    object.AddShape(ShapeOf({ClosedPolygon(Rect(0, 0, 10000, 6000)), ClosedPolygon(Rect(2000, 2000, 4000, 4000))}));
    CGraphObject copy;
    copy = object;
    EXPECT_EQ(object.GetContourRecords().Count(), 0);
    EXPECT_FALSE(object.HasOpenPolyline());

    const auto first = drawn(object);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(drawn(object), first);
    // Two drawings of the source have left the copy as it was, so the two share no output state.
    EXPECT_EQ(copy.GetContourRecords().Count(), 0);
    EXPECT_EQ(drawn(copy), first);
    CGraphObject later;
    later = object;  // assigned from a drawn object
    EXPECT_FALSE(later.HasOpenPolyline());
    EXPECT_EQ(drawn(later), first);
}

// Against Boost.Geometry: random star-shaped areas with a hole, at least 50
// line distances across, hatched at random angles.
TEST(GraphObjectHatch, HatchCoversTheAreaAndNothingElse)
{
    namespace bg = boost::geometry;
    using BPoint = bg::model::d2::point_xy<double>;
    using BPolygon = bg::model::polygon<BPoint>;
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double d = 300.0;
    auto star = [&](double cx, double cy, double rMin, double rMax, int n, bool ccw) {
        std::vector<Pt> pts;
        for (int k = 0; k < n; ++k) {
            // A corner stays within the first 80 percent of its sector, so the angles rise
            // strictly and neighbours are less than 1.8 sectors apart. With five corners that is
            // under 130 degrees, less than a half turn, so the outline goes round the centre once
            // without crossing itself.
            const double a = (k + 0.8 * unit(random)) * 2.0 * M_PI / n;
            const double r = rMin + (rMax - rMin) * unit(random);
            pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        if (!ccw)
            std::reverse(pts.begin(), pts.end());
        return pts;
    };
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        const auto outer = star(30000, 30000, 9000, 13000, 8 + round % 20, true);
        // The hole stays inside: it reaches at most 1500 + 4500 = 6000 from the outer centre,
        // while the outer edges, at worst with eight corners at radius 9000, keep about 9000 *
        // cos(40.5 degrees) = 6843 away. It is wound the other way to count as a hole in a single
        // shape.
        const auto hole = star(30000 + 1500 * unit(random), 30000, 2000, 4500, 5 + round % 7, false);
        BPolygon region;
        for (const Pt& p : outer)
            bg::append(region.outer(), BPoint(p.x, p.y));
        region.inners().resize(1);
        for (const Pt& p : hole)
            bg::append(region.inners()[0], BPoint(p.x, p.y));
        // Boost's default polygon wants closed rings and a clockwise outer one. These rings are
        // open and wound the other way, so area and within need the correction first.
        bg::correct(region);

        CDrawOptions o = HatchOptions(static_cast<float>(d), static_cast<float>(unit(random) * M_PI));
        Scene scene({ShapeOf({ClosedPolygon(outer), ClosedPolygon(hole)})}, o);
        scene.FillAll();
        double sum = 0;
        for (const Stroke& s : Strokes(scene.dc)) {
            sum += s.Length() * d;
            // Each stroke stands for a strip as wide as the line distance, so the strips add up to
            // the hatched area. The sum alone would accept strokes of the right total length in
            // the wrong place; the midpoint catches one that spans the hole or lies outside.
            const BPoint mid((s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2);
            if (!bg::within(mid, region))
                ADD_FAILURE() << "midpoint outside " << mid.x() << "," << mid.y();
        }
        EXPECT_NEAR(sum / bg::area(region), 1.0, 0.02);
    }
}
