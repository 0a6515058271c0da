/*
 * Tests hatch filling that follows the contour from one hatch line to the next instead of lifting
 * the pen. The first group fills the same area with and without following, logs the device calls
 * and compares strokes and MoveTo counts. The second works one level lower: a fixture collects
 * scan line intersections, which inserts points into the polygon contours and leaves records of
 * their positions. CanFollowContour() and FollowContour() are then asked about pairs of those
 * records. After a fill, records and scratch lists must be empty again.
 */
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/PointList.h"
#include "core/persist/CDrawOptions.h"
#include "tests/core/graphics/shapes/GraphObjectTestKit.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace qx::test;

namespace {

using Record = CGraphObject::ContourRecord;

// The two variants compared in the tests differ only in m_bFillMeander, so any difference in the
// strokes comes from following the contour.
CDrawOptions ContourOptions(float d, bool follow, int passes = 1)
{
    CDrawOptions o = HatchOptions(d);
    o.m_bFillMeander = follow ? 1 : 0;
    o.m_bFillBidirectional = 0;
    o.m_iFillCycles = passes;
    return o;
}

// The moves count the separate runs: each MoveTo starts a new one.
struct Drawn {
    std::vector<Stroke> strokes;
    size_t moves = 0;
};

// All polygons go into one shape, so holes and islands are filled together by the single
// FillShape() call. CalcShapes() has to run before it. Pass keep to look at the object's state
// after the fill; otherwise the object ends with this function.
Drawn Fill(std::vector<std::vector<Pt>> polygons, const CDrawOptions& options, CGraphObject* keep = nullptr)
{
    CGraphObject local;
    CGraphObject& object = keep ? *keep : local;
    std::vector<CGraphPolygon*> list;
    for (const auto& p : polygons)
        list.push_back(ClosedPolygon(p));
    object.AddShape(ShapeOf(list));
    EXPECT_TRUE(object.CalcShapes(nullptr, 1000.0f, 0.0f, 0.0f));
    CCallLogDC dc;
    dc.SetDrawOptions(&options);
    dc.Clear();
    object.FillShape(0, &dc, 0.0f, 0.0f, 0.0f);
    return {Strokes(dc), dc.CallsNamed("MoveTo").size()};
}

// The direction is ignored because chained lines may be drawn from either end. Each coordinate may
// be off by up to 1.
bool SameEnds(const Stroke& a, const Stroke& b)
{
    auto near = [](double x0, double y0, double x1, double y1) {
        return std::fabs(x0 - x1) <= 1.0 && std::fabs(y0 - y1) <= 1.0;
    };
    return (near(a.x0, a.y0, b.x0, b.y0) && near(a.x1, a.y1, b.x1, b.y1)) ||
           (near(a.x0, a.y0, b.x1, b.y1) && near(a.x1, a.y1, b.x0, b.y0));
}

// Every hatch segment of the plain fill is drawn whole by the chained fill.
void ExpectSameHatch(const Drawn& plain, const Drawn& chained)
{
    // The check goes one way only: the chained fill also contains the pieces along the contour,
    // which have no partner in the plain fill.
    for (const Stroke& s : plain.strokes) {
        bool found = false;
        for (const Stroke& c : chained.strokes)
            found = found || SameEnds(s, c);
        EXPECT_TRUE(found) << s.x0 << "," << s.y0 << " - " << s.x1 << "," << s.y1;
    }
}

// Leftover records or inserted points would be taken for part of the contour by the next fill, so
// both must be gone.
void ExpectCleanedUp(CGraphObject& object)
{
    EXPECT_EQ(object.GetContourRecords().Count(), 0);
    for (int i = 0; i < object.GetShapeCount(); ++i)
        for (int j = 0; j < object.GetShape(i)->GetPolygonCount(); ++j) {
            CGraphPolygon* p = object.GetShape(i)->GetPolygon(j);
            EXPECT_EQ(p->GetScratchList().Count(), 0);
            // Without point objects the list asked for is the polygon's own.
            EXPECT_EQ(p->GetPointList(false), p->GetPoints());
        }
}

}  // namespace

TEST(ContourFollowing, RectangleIsOneRunThroughEveryHatchLine)
{
    // The height of 5400 gives five hatch lines at distance 1000, each 9400 long.
    const auto rect = Rect(300, 300, 9700, 5700);
    const Drawn plain = Fill({rect}, ContourOptions(1000.0f, false));
    ASSERT_EQ(plain.moves, 5u);
    CGraphObject object;
    const Drawn chained = Fill({rect}, ContourOptions(1000.0f, true), &object);
    EXPECT_EQ(chained.moves, 1u);
    ExpectSameHatch(plain, chained);
    // Every second line is entered at its end and drawn right to left.
    size_t reversed = 0;
    // The limit of 9000 picks out the hatch lines, since no side along which the run climbs is
    // longer than 5400. Of the five lines the second and fourth run leftwards.
    for (const Stroke& s : chained.strokes)
        reversed += s.Length() > 9000 && s.x1 < s.x0;
    EXPECT_EQ(reversed, 2u);
    ExpectCleanedUp(object);
}

TEST(ContourFollowing, AwkwardAreasLoseNoHatchLine)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Pt>> polygons;
        float angle;
    };
    // Above y = 3000 a level line meets the U in two separate legs, so one hatch line falls into
    // two pieces there.
    const std::vector<Pt> u = {{0, 0}, {10000, 0}, {10000, 20000}, {7000, 20000},
                               {7000, 3000}, {3000, 3000}, {3000, 20000}, {0, 20000}};
    const std::vector<Pt> star = {{0, 10000}, {2500, 2500}, {10000, 0}, {2500, -2500},
                                  {0, -10000}, {-2500, -2500}, {-10000, 0}, {-2500, 2500}};
    const Case cases[] = {
        {"ring", {Rect(0, 0, 20000, 20000), Rect(5000, 5000, 15000, 15000, false)}, 0.0f},
        {"U", {u}, 0.0f},
        {"U turned", {u}, 0.4f},
        {"star", {star}, 0.3f},
        {"two islands", {Rect(0, 0, 5000, 5000), Rect(8000, 1000, 13000, 9000)}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Spacing and direction must be equal in both fills, or the hatch lines would not coincide
        // and could not be compared.
        CDrawOptions plainOptions = ContourOptions(370.0f, false);
        plainOptions.m_fFillDirection = c.angle;
        CDrawOptions chainOptions = ContourOptions(370.0f, true);
        chainOptions.m_fFillDirection = c.angle;
        const Drawn plain = Fill(c.polygons, plainOptions);
        CGraphObject object;
        const Drawn chained = Fill(c.polygons, chainOptions, &object);
        ExpectSameHatch(plain, chained);
        // Awkward areas may need several runs, but fewer than a quarter of the plain number; 60
        // plain moves would allow at most 14.
        EXPECT_LT(chained.moves, plain.moves / 4);
        ExpectCleanedUp(object);
    }
}

TEST(ContourFollowing, EveryPassStartsFromCleanContours)
{
    CGraphObject object;
    CDrawOptions options = ContourOptions(1000.0f, true, 3);
    options.m_fFillAngle = static_cast<float>(M_PI / 2);
    const Drawn chained = Fill({Rect(300, 300, 9700, 9700)}, options, &object);
    // Each pass is one run of its own; stale inserted points would break it up.
    EXPECT_EQ(chained.moves, 3u);
    ExpectCleanedUp(object);
}

// Provides records on two separate squares. For the first, right and left hold the crossings at y
// = 2000, 4000 and 6000 in that order; foreign belongs to the second square. The object keeps the
// records, and the tests use the pointers after further intersections were collected, so a record
// must stay at its address while others are added.
class ContourRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        object.AddShape(ShapeOf({ClosedPolygon(Rect(0, 0, 10000, 10000))}));
        object.AddShape(ShapeOf({ClosedPolygon(Rect(20000, 0, 30000, 10000))}));
        ASSERT_TRUE(object.CalcShapes(nullptr, 1000.0f, 0.0f, 0.0f));
        // Three scan lines cross the right edge (R) and the left edge (L).
        for (float y : {2000.0f, 4000.0f, 6000.0f}) {
            // The scan line sticks out by 1 on both sides so that it properly crosses both edges.
            STLpIntVector stops(8);
            object.CollectIntersections(0, -1, CGraphVector(-1.0f, y, 10001.0f, y), stops, true);
            // A crossing takes three entries: the first holds its position as a float, the third
            // the address of its record. Two crossings make six. A position above 5000, the middle
            // of the square, means the right edge.
            ASSERT_EQ(stops.Count(), 6);
            for (int k = 0; k < 2; ++k) {
                Record* r = reinterpret_cast<Record*>(*stops.GetAt(3 * k + 2));
                (qx::EntryFloat(*stops.GetAt(3 * k)) > 5000.0f ? right : left).push_back(r);
            }
        }
        STLpIntVector other(8);
        object.CollectIntersections(1, -1, CGraphVector(19999.0f, 5000.0f, 30001.0f, 5000.0f), other, true);
        ASSERT_EQ(other.Count(), 6);
        foreign = reinterpret_cast<Record*>(*other.GetAt(2));
    }

    CGraphObject object;
    std::vector<Record*> right, left;  // by scan line
    Record* foreign = nullptr;
};

TEST_F(ContourRecords, InsertedPointsMoveLaterRecordsOn)
{
    // Contour: (0,0) (10000,0) R1 R2 R3 (10000,10000) (0,10000) L3 L2 L1 (0,0).
    const int wantRight[] = {2, 3, 4}, wantLeft[] = {9, 8, 7};
    // Points inserted in front of a record must raise its index. The crossing at (0, 2000) starts
    // at index 5; the second and third scan lines each insert two points before it, which takes it
    // to 9.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(right[k]->index, wantRight[k]);
        EXPECT_EQ(left[k]->index, wantLeft[k]);
        EXPECT_EQ(right[k]->contour, -1);
        const STLpIntVector* contour = right[k]->polygon->GetPointList(true);
        ASSERT_EQ(contour->Count(), qx::PointCount(*right[k]->polygon->GetPoints()) + 6);
        EXPECT_EQ(*contour->GetPtrAt<CPointF>(right[k]->index), CPointF(10000.0f, 2000.0f * (k + 1)));
        EXPECT_EQ(*contour->GetPtrAt<CPointF>(left[k]->index), CPointF(0.0f, 2000.0f * (k + 1)));
    }
    // Three scan lines with two crossings each, plus two on the second square, make 8 records. The
    // scratch list belongs to one polygon and so counts 6.
    EXPECT_EQ(object.GetContourRecords().Count(), 8);
    EXPECT_EQ(right[0]->polygon->GetScratchList().Count(), 6);
}

TEST_F(ContourRecords, WhichRecordsConnect)
{
    struct Case {
        const char* name;
        const Record* a;
        const Record* b;
        bool connects;
    };
    // The positions are R1 to R3 at 2 to 4, corners at 5 and 6, L3 to L1 at 7 to 9. R3 and L3 have
    // only corners between them and connect. R2 and L2 do not, since R3 and L3 lie on one way and
    // R1 and L1 on the other. R1 and R3 are allowed despite R2, being just two positions apart.
    const Case cases[] = {
        {"neighbours", right[0], right[1], true},
        {"three positions, a record between", right[0], right[2], true},
        {"over two corners", right[2], left[2], true},
        {"records on the way", right[1], left[1], false},
        {"round the end of the list", right[0], left[0], true},
        {"round the end, a record on the way", right[0], left[1], false},
        {"missing record", right[0], nullptr, false},
        {"other polygon", right[0], foreign, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer must not depend on the order of the two records.
        EXPECT_EQ(object.CanFollowContour(c.a, c.b), c.connects);
        EXPECT_EQ(object.CanFollowContour(c.b, c.a), c.connects);
    }
}

TEST_F(ContourRecords, FollowContourTakesTheShorterWay)
{
    struct Case {
        const char* name;
        const Record* a;
        const Record* b;
        std::vector<std::string> log;
    };
    // From R1 the short way to L1 leads back over the start of the list. The corner (0, 0) is
    // stored there both first and last, but must be drawn once. Records on different polygons draw
    // nothing.
    const Case cases[] = {
        {"direct", right[2], left[2],
         {"MoveTo 10000 6000 4", "LineTo 10000 10000", "LineTo 0 10000", "LineTo 0 6000"}},
        {"backwards", left[2], right[2],
         {"MoveTo 0 6000 4", "LineTo 0 10000", "LineTo 10000 10000", "LineTo 10000 6000"}},
        {"round the end", right[0], left[0],
         {"MoveTo 10000 2000 4", "LineTo 10000 0", "LineTo 0 0", "LineTo 0 2000"}},
        {"other polygon", right[0], foreign, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCallLogDC dc;
        object.BeginOutput(&dc);
        CPointF end;
        object.FollowContour(c.a, c.b, end);
        // FollowContour() is not given the device; it reaches it through BeginOutput(). The flush
        // sends out what is still pending before the log is compared.
        object.FlushPolyline();
        EXPECT_EQ(dc.Lines(), c.log);
    }
}
