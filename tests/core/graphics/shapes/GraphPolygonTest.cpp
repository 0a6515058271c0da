/*
 * Builds polygons and shapes from straight segments and checks what flattening, offsetting,
 * copying and stream records make of them. Segments fills a polygon with primitives, Flatten turns
 * these into a point list, and bounds, containment and offsets are then asked of that result until
 * it is freed. The point list functions are also tested without a polygon, on lists made by
 * MakeList, with fixed expectations and with Boost.Geometry as a reference. Most expectations rest
 * on winding: kSquare has orientation -1, and its reverse has 1.
 */
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/graphics/shapes/PointList.h"
#include "core/graphics/shapes/ShapeItems.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Stores the points exactly as given. A caller that wants a contour ending on its first point, as
// flattening produces, has to repeat that point itself.
std::unique_ptr<STLpIntVector> MakeList(const std::vector<CPointF>& pts)
{
    auto l = std::make_unique<STLpIntVector>(8);
    for (const auto& p : pts)
        qx::AddPoint(*l, p.x, p.y);
    return l;
}

// Reads a list back through PointCount and PointAt, so the tests can compare whole contours with
// == and don't depend on how the list stores a point.
std::vector<CPointF> PolygonPoints(const STLpIntVector& l)
{
    std::vector<CPointF> v;
    for (int i = 0; i < qx::PointCount(l); ++i)
        v.push_back(qx::PointAt(l, i));
    return v;
}

// A closed polygon of segments through the points.
std::unique_ptr<CGraphPolygon> Segments(const std::vector<CPointF>& pts)
{
    auto poly = std::make_unique<CGraphPolygon>();
    // The modulo makes the last segment return to the first point: for kSquare, i = 3 gives (0,
    // 10000) to (0, 0). With no points the loop body never runs, so there is no modulo by zero.
    // The new segments are handed to the polygon, and nothing here deletes them.
    for (size_t i = 0; i < pts.size(); ++i)
        poly->AddPrimitive(new CGraphVector(pts[i], pts[(i + 1) % pts.size()]));
    // Set by hand and not through UpdateClosed, so tests that only need a closed polygon don't
    // depend on that method.
    poly->m_bClosed = true;
    return poly;
}

// Counter-clockwise with y up, and without a repeated first point. Reordering the corners would
// flip the orientation, containment and offset results expected below.
const std::vector<CPointF> kSquare = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};

}  // namespace

TEST(GraphPolygonTest, FlattenClosedSquare)
{
    // The identity transform keeps the coordinates, so the flattened points can be compared
    // exactly with the corners.
    auto poly = Segments(kSquare);
    ASSERT_TRUE(poly->Flatten(CTransMatrix(), 1000));
    const auto pts = PolygonPoints(*poly->GetPoints());
    // Four segments give one start and four ends, which is five points with the first corner at
    // both ends. Closing the contour adds that corner once more, hence six points.
    const std::vector<CPointF> expected = {kSquare[0], kSquare[1], kSquare[2], kSquare[3], kSquare[0], kSquare[0]};
    EXPECT_EQ(pts, expected);
    CPointF min, max;
    ASSERT_TRUE(poly->GetBounds(min, max));
    EXPECT_EQ(min, CPointF(0, 0));
    EXPECT_EQ(max, CPointF(10000, 10000));
    EXPECT_FALSE(poly->IsPositive());  // clockwise in a y-down sense: orientation -1

    // Without primitives there is nothing to flatten: the call reports failure and no bounds
    // become available.
    CGraphPolygon empty;
    EXPECT_FALSE(empty.Flatten(CTransMatrix(), 1000));
    EXPECT_FALSE(empty.GetBounds(min, max));
}

TEST(GraphPolygonTest, UpdateClosedAndCopies)
{
    auto poly = Segments(kSquare);
    // Clears what Segments has set, so that UpdateClosed must find the closure from the segments
    // themselves.
    poly->m_bClosed = false;
    poly->UpdateClosed();
    EXPECT_TRUE(poly->m_bClosed);
    poly->m_iPen = 5;
    poly->m_bWhite = true;
    CGraphPolygon copy(*poly);
    EXPECT_EQ(copy.GetPrimitiveCount(), 4);
    EXPECT_TRUE(copy.m_bClosed);
    EXPECT_TRUE(copy.m_bWhite);
    EXPECT_EQ(copy.m_iPen, 5);
    CGraphPolygon assigned;
    assigned.Assign(copy);
    EXPECT_EQ(assigned.GetPrimitiveCount(), 4);
    EXPECT_TRUE(assigned.m_bClosed);
    // Moves only the last polygon in the chain. Its first start becomes (5, 5) while the one in
    // copy stays at (0, 0), which shows that Assign duplicates the primitives and doesn't share
    // them.
    assigned.Translate(5, 5);
    CPointF s;
    assigned.GetPrimitive(0)->GetStart(s);
    EXPECT_EQ(s, CPointF(5, 5));
    CPointF c;
    copy.GetPrimitive(0)->GetStart(c);
    EXPECT_EQ(c, CPointF(0, 0));
}

TEST(GraphPolygonTest, PolygonRecord)
{
    CGraphPolygon poly;
    poly.m_iPen = 3;
    poly.AddPrimitive(new CGraphVector(1.0f, 0.0f, 0.0f, 1.0f));
    poly.AddPrimitive(new CGraphVector(0.0f, 1.0f, 1.0f, 0.0f));
    poly.m_bClosed = true;
    COStream out;
    poly.Write(out);
    const std::string rec = out.GetString();
    // 1.0f is 0x3F800000, written with its high byte first. The explicit lengths are needed
    // because a plain C string would end at the first zero byte.
    const std::string one("\x3F\x80\x00\x00", 4), zero(4, '\0');
    // The layout is four flag bytes, then pen and primitive count as decimal text, each followed
    // by a colon, then one record per primitive: a kind letter and, for a vector, four floats for
    // start and end. The first vector, (1, 0) to (0, 1), thus becomes V, one, zero, zero, one.
    const std::string expected = std::string("\0\0\1\1", 4) + "3:2:" + "V" + one + zero + zero + one + "V" + zero +
                                 one + one + zero;
    EXPECT_EQ(rec, expected);

    CGraphPolygon back;
    CIStream in(rec);
    back.Read(in);
    EXPECT_FALSE(in.bad());
    EXPECT_EQ(back.m_iPen, 3);
    EXPECT_TRUE(back.m_bClosed);
    EXPECT_EQ(back.GetPrimitiveCount(), 2);
    // Writing the polygon that was read must give the same bytes, which also covers the
    // coordinates that the checks above don't look at.
    COStream again;
    back.Write(again);
    EXPECT_EQ(again.GetString(), rec);
}

TEST(GraphPolygonTest, BadRecordsStopReading)
{
    // primitives is the number that must survive the failed read: those completed before the error
    // are kept.
    struct Case {
        const char* name;
        std::string bytes;
        int primitives;
    };
    const std::string flags("\0\0\1\1", 4);
    // A vector needs 16 bytes after its letter. In the truncated record the first one is complete
    // and the second has only 5 bytes, so one remains. The huge count must end when the input runs
    // out after its single primitive, and must not be taken as an amount to rely on.
    const Case cases[] = {
        {"unknown kind", flags + "7:2:" + "X" + std::string(16, '\0'), 0},
        {"truncated record", flags + "7:2:" + "V" + std::string(16, '\0') + "V" + std::string(5, '\0'), 1},
        {"huge count", flags + "7:2147483647:" + "D" + std::string(8, '\0'), 1},
        {"negative count", flags + "7:-5:", 0},
        {"no flags", std::string("\0\1", 2), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGraphPolygon p;
        CIStream in(c.bytes);
        p.Read(in);
        EXPECT_TRUE(in.bad());
        EXPECT_EQ(p.GetPrimitiveCount(), c.primitives);
    }
}

TEST(GraphShapeTest, RecordAndFlags)
{
    CGraphShape shape;
    shape.m_iIndex = 2;
    shape.m_iPen = 4;
    shape.AddPolygon(Segments(kSquare).release());
    COStream out;
    shape.Write(out);
    const std::string rec = out.GetString();
    // Index 2, pen 4 and one polygon, each followed by a colon, make six characters. The polygon's
    // own record follows unchanged, as the comparison from position 6 shows.
    EXPECT_EQ(rec.substr(0, 6), "2:4:1:");
    COStream poly;
    shape.GetPolygon(0)->Write(poly);
    EXPECT_EQ(rec.substr(6), poly.GetString());

    CGraphShape back;
    CIStream in(rec);
    back.Read(in);
    EXPECT_FALSE(in.bad());
    EXPECT_EQ(back.GetPolygonCount(), 1);
    EXPECT_EQ(back.m_iIndex, 2);

    CGraphShape truncated;
    // Cuts right after the header, which still announces one polygon, so the reader must report
    // the missing record. The view refers to rec, which outlives the stream.
    CIStream cut(std::string_view(rec).substr(0, 6));
    truncated.Read(cut);
    EXPECT_TRUE(cut.bad());
}

TEST(GraphShapeTest, FlattenSetsFlags)
{
    struct Case {
        const char* name;
        bool closed, stroke, white;
        bool fill, area;
    };
    // A polygon counts as fill when it is closed and not a stroke; to count as area it must also
    // not be white. The white case is the one that tells the two flags apart.
    const Case cases[] = {
        {"black area", true, false, false, true, true},
        {"white area", true, false, true, true, false},
        {"stroke", true, true, false, false, false},
        {"open", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGraphShape shape;
        auto p = Segments(kSquare);
        p->m_bClosed = c.closed;
        p->m_bStroke = c.stroke;
        p->m_bWhite = c.white;
        shape.AddPolygon(p.release());
        // Both distances are zero, so neither an outline offset nor a fill offset may be created.
        ASSERT_TRUE(shape.Flatten(CTransMatrix(), 1000, 0, 0));
        EXPECT_EQ(shape.IsFill(), c.fill);
        EXPECT_EQ(shape.IsArea(), c.area);
        EXPECT_EQ(shape.GetPolygon(0)->GetOutlineOffset(), nullptr);
        EXPECT_EQ(shape.GetPolygon(0)->GetFillOffset(), nullptr);
    }
    // One polygon without primitives is enough to make the flattening of the whole shape fail and
    // leave it without bounds.
    CGraphShape bad;
    bad.AddPolygon(new CGraphPolygon());
    EXPECT_FALSE(bad.Flatten(CTransMatrix(), 1000, 0, 0));
    CPointF min, max;
    EXPECT_FALSE(bad.GetBounds(min, max));
}

// The area and fill flags share their word with the polygon list: neither
// growing the list nor deleting its polygons touches them.
TEST(GraphShapeTest, FlagsStayApartFromThePolygonList)
{
    EXPECT_TRUE(CGraphShape().IsArea());
    EXPECT_TRUE(CGraphShape().IsFill());
    for (const int polygons : {0, 1, 9}) {
        for (const int flags : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << polygons << " polygons, flags " << flags);
            CGraphShape shape;
            for (int i = 0; i < polygons; ++i)
                ASSERT_TRUE(shape.AddPolygon(Segments(kSquare).release(), 1));
            // Bit 0 of the loop value stands for area and bit 1 for fill, so 0 to 3 cover all
            // combinations. They are set after the polygons are added because AddPolygon itself
            // turns both on, as the end of the loop body checks.
            shape.SetArea((flags & 1) != 0);
            shape.SetFill((flags & 2) != 0);
            EXPECT_EQ(shape.GetPolygonCount(), polygons);
            shape.DeletePolygons();
            EXPECT_EQ(shape.GetPolygonCount(), 0);
            EXPECT_EQ(shape.IsArea(), (flags & 1) != 0);
            EXPECT_EQ(shape.IsFill(), (flags & 2) != 0);
            ASSERT_TRUE(shape.AddPolygon(Segments(kSquare).release(), 1));
            EXPECT_TRUE(shape.IsArea());
            EXPECT_TRUE(shape.IsFill());
        }
    }
}

// A list never reserves beyond its bound: the request leaves it as it was.
TEST(ShapeItemsTest, ReserveBeyondTheBoundChangesNothing)
{
    ShapeItems items;
    items.SetFlag(1, true);
    items.Reserve(ShapeItems::kMaxCapacity + 1);
    EXPECT_TRUE(items.IsMade());
    // The entries are addresses of locals, so the list must hold them without owning them, and
    // Release must not delete them.
    int a = 0, b = 0;
    ASSERT_EQ(items.Add(&a), 1);
    ASSERT_EQ(items.Add(&b), 1);
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(items.GetPtrAt<int>(1), &b);
    EXPECT_FALSE(items.GetFlag(0));
    EXPECT_TRUE(items.GetFlag(1));
    items.Release();
    EXPECT_FALSE(items.IsMade());
    // Release gives up the list but keeps the flag, so flags live independently of the entries.
    EXPECT_TRUE(items.GetFlag(1));
}

// Each flattening numbers the polygons of a shape by their place (contour
// following finds a polygon's contours by it); freeing the points keeps the
// numbers, and a polygon never flattened is number 0.
TEST(GraphShapeTest, FlatteningNumbersThePolygons)
{
    CGraphShape shape;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(shape.AddPolygon(Segments({{0, 0}, {1000.0f * (i + 1), 0}, {0, 1000}}).release()));
    // All numbers are still 0 here, so the 0, 1, 2 found later come from Flatten and not from
    // AddPolygon.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shape.GetPolygon(i)->GetIndex(), 0);
    ASSERT_TRUE(shape.Flatten(CTransMatrix(), 1000, 0, 0));
    shape.FreeFlattened();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shape.GetPolygon(i)->GetIndex(), i);

    CGraphPolygon fresh;
    EXPECT_EQ(fresh.GetIndex(), 0);
    // Giving a number, whether 0 or 7, must not make the polygon look flattened: it still has no
    // points and no bounds.
    fresh.SetIndex(0);
    EXPECT_EQ(fresh.GetPoints(), nullptr);
    fresh.SetIndex(7);
    EXPECT_EQ(fresh.GetIndex(), 7);
    CPointF min, max;
    EXPECT_FALSE(fresh.GetBounds(min, max));  // numbered, still never flattened
}

TEST(GraphShapeTest, WidestPolygonDecidesOrientation)
{
    // A big counter-clockwise (negative) outer square and a small positive one:
    // the widest decides, so a positive distance grows the big one.
    CGraphShape shape;
    shape.AddPolygon(Segments(kSquare).release());
    shape.AddPolygon(Segments({{4000, 4000}, {4000, 6000}, {6000, 6000}, {6000, 4000}}).release());
    // With an outline distance of 500 the big square's span goes from 0..10000 to 500..9500, while
    // the small one, wound the other way, goes from 4000..6000 to 3500..6500. One shared sign is
    // therefore applied to both, and winding decides which way each edge moves.
    ASSERT_TRUE(shape.Flatten(CTransMatrix(), 1000, 500, 0));
    CPointF min, max;
    ASSERT_TRUE(shape.GetPolygon(0)->GetBounds(min, max));
    EXPECT_NEAR(min.x, 500, 1);
    EXPECT_NEAR(max.x, 9500, 1);
    ASSERT_NE(shape.GetPolygon(0)->GetOutlineOffset(), nullptr);
    ASSERT_TRUE(shape.GetPolygon(1)->GetBounds(min, max));
    EXPECT_NEAR(min.x, 3500, 1);
    EXPECT_NEAR(max.x, 6500, 1);
    // The bounds of the shape enclose those of its polygons after offsetting, so the big square
    // sets the maximum of 9500.
    ASSERT_TRUE(shape.GetBounds(min, max));
    EXPECT_NEAR(max.y, 9500, 1);
    shape.FreeFlattened();
    EXPECT_EQ(shape.GetPolygon(0)->GetPoints(), nullptr);
}

TEST(PointListTest, Orientation)
{
    struct Case {
        std::vector<CPointF> pts;
        int expected;
    };
    // The sign is opposite to that of the usual shoelace area: kSquare has a positive one and
    // yields -1. The unit square, whose doubled area is only 2, yields 0 just like an empty or
    // null list, so 0 means that no orientation is available.
    const Case cases[] = {
        {kSquare, -1},
        {{{0, 10000}, {10000, 10000}, {10000, 0}, {0, 0}}, 1},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Orientation(MakeList(c.pts).get()), c.expected);
    }
    EXPECT_EQ(Orientation(nullptr), 0);
}

TEST(PointListTest, PointInPointList)
{
    const std::vector<CPointF> reversed = {{0, 10000}, {10000, 10000}, {10000, 0}, {0, 0}};
    // Diamond whose right vertex lies on the ray from (0, 0) but which the ray
    // touches only at a vertex of a spike.
    const std::vector<CPointF> spike = {{-10, -10}, {20, -10}, {20, 0}, {30, 10}, {-10, 10}};
    // The ray from (0, 0) towards positive x leaves exactly through the vertex (20, 0). The edges
    // below and above it share that point, and counting both would give 2 instead of 1.
    const std::vector<CPointF> cross = {{-10, -10}, {10, -10}, {20, 0}, {10, 10}, {-10, 10}, {-10, -10}};
    // Two edges come down to (10, 0) and go up again without crossing the ray, so only the right
    // edge at x = 30 counts. From (-10.5, 0) the ray also meets the left edge, which runs the
    // other way, and the two cancel to 0.
    const std::vector<CPointF> touch = {{-10, -10}, {30, -10}, {30, 10}, {15, 10}, {10, 0}, {5, 10}, {-10, 10}, {-10, -10}};
    // The same touch from the other side: the edges meet at (5, 0) and go back down, leaving the
    // edge at x = 10 as the only crossing. The edge back to the first point isn't listed, but at x
    // = -10 it lies behind the ray.
    const std::vector<CPointF> vee = {{-10, -10}, {5, 0}, {10, -10}, {10, 10}, {-10, 10}};
    struct Case {
        const char* name;
        const std::vector<CPointF>* pts;
        CPointF p;
        int expected;
    };
    // The result is signed by winding, 1 for kSquare and -1 for its reverse, so callers that only
    // want to know about containment must compare with 0. The corner (0, 0) itself counts as
    // outside.
    const Case cases[] = {
        {"centre", &kSquare, {5000, 5000}, 1},
        {"centre reversed", &reversed, {5000, 5000}, -1},
        {"outside", &kSquare, {15000, 5000}, 0},
        {"first corner", &kSquare, {0, 0}, 0},
        {"through a crossing vertex", &spike, {0, 0}, 1},
        {"crossing vertex counts once", &cross, {0, 0}, 1},
        {"vertex touched from above counts nothing", &touch, {0, 0}, 1},
        {"vertex touched from below counts nothing", &vee, {0, 0}, 1},
        {"touched vertex only", &touch, {-10.5f, 0}, 0},
        {"ray starting on the first point's line", &kSquare, {-5, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PointInPointList(MakeList(*c.pts).get(), c.p), c.expected);
    }
    EXPECT_EQ(PointInPointList(MakeList({{1, 1}}).get(), {0, 0}), 0);
}

TEST(GraphPolygonTest, ContainsNeedsClosedContour)
{
    auto poly = Segments(kSquare);
    ASSERT_TRUE(poly->Flatten(CTransMatrix(), 1000));
    EXPECT_NE(poly->Contains({5000, 5000}), 0);
    EXPECT_EQ(poly->Contains({-1, 5000}), 0);
    // The points are still there; clearing the flag alone must make Contains answer 0, so it is
    // consulted at the time of the call and not just during flattening.
    poly->m_bClosed = false;
    EXPECT_EQ(poly->Contains({5000, 5000}), 0);
}

TEST(GraphPolygonTest, PointListsAsObjects)
{
    auto poly = Segments(kSquare);
    ASSERT_TRUE(poly->Flatten(CTransMatrix(), 1000));
    EXPECT_EQ(poly->GetPointList(false), poly->GetPoints());
    // Asking with true builds a second list whose entries point to CPointF objects. From then on
    // asking with false returns that list too, until FreePointList brings back the flat one, so
    // the argument alone doesn't tell which layout a caller gets.
    STLpIntVector* objects = poly->GetPointList(true);
    ASSERT_EQ(objects->Count(), 6);
    EXPECT_EQ(*objects->GetPtrAt<CPointF>(2), CPointF(10000, 10000));
    EXPECT_EQ(poly->GetPointList(false), objects);  // made once, kept
    poly->FreePointList();
    EXPECT_EQ(poly->GetPointList(false), poly->GetPoints());
    poly->GetScratchList().Add(intptr_t{5});
    poly->ClearScratch();
    EXPECT_EQ(poly->GetScratchList().Count(), 0);
}

// A polygon keeps what flattening made in a block of its own, made at the
// first flattening: before it, every question has the answer of a polygon
// whose points were freed, and freeing keeps the transform of the last one.
TEST(GraphPolygonTest, NeverFlattenedAnswersAsFreedAndTheTransformStays)
{
    auto check_without_points = [](CGraphPolygon& poly, const CTransMatrix& transform) {
        CPointF min, max;
        EXPECT_EQ(poly.GetPoints(), nullptr);
        EXPECT_FALSE(poly.GetBounds(min, max));
        EXPECT_TRUE(poly.IsPositive());
        EXPECT_EQ(poly.Contains({5000, 5000}), 0);
        // Both calls must do nothing without points, which is why the offsets are checked only
        // after them.
        poly.MakeOutlineOffset(100.0f, true);
        poly.MakeFillOffset(100.0f, false);
        EXPECT_EQ(poly.GetOutlineOffset(), nullptr);
        EXPECT_EQ(poly.GetFillOffset(), nullptr);
        EXPECT_FALSE(poly.OutlineIsPolygons());
        EXPECT_FALSE(poly.FillIsPolygons());
        EXPECT_EQ(poly.GetPointList(false), nullptr);
        EXPECT_EQ(poly.GetPointList(true), nullptr);
        poly.FreePointList();
        poly.ClearScratch();
        EXPECT_EQ(poly.GetTransform(), transform);
    };
    const CTransMatrix moved(2, 0, 0, 2, 30, 40);

    auto fresh = Segments(kSquare);
    check_without_points(*fresh, CTransMatrix());
    // Asked only after the checks above, because this request itself creates the list.
    EXPECT_EQ(fresh->GetScratchList().Count(), 0);  // made on request, empty

    auto freed = Segments(kSquare);
    // Uses a transform other than the identity, so that keeping it after the points are freed can
    // be told apart from falling back to the default.
    ASSERT_TRUE(freed->Flatten(moved, 1000));
    freed->MakeOutlineOffset(100.0f, true);
    ASSERT_NE(freed->GetOutlineOffset(), nullptr);
    freed->FreePoints();
    freed->FreeOffsets();
    check_without_points(*freed, moved);

    // Drawn again after a change: the new points; without primitives the last
    // transform stays.
    freed->AddPrimitive(new CGraphVector(kSquare[0], kSquare[2]));
    ASSERT_TRUE(freed->Flatten(CTransMatrix(), 1000));
    EXPECT_EQ(qx::PointCount(*freed->GetPoints()), 6);
    freed->DeletePrimitives();
    // This flattening fails, so the transform must remain the identity of the previous successful
    // call and not become the one passed here.
    EXPECT_FALSE(freed->Flatten(moved, 1000));
    check_without_points(*freed, CTransMatrix());
}

TEST(PointListTest, AgreesWithBoostWithin)
{
    namespace bg = boost::geometry;
    using BPoint = bg::model::d2::point_xy<double>;
    using BPolygon = bg::model::polygon<BPoint, false, false>;
    // The fixed seed gives the same contours and sample points on each run, so a reported failure
    // can be reproduced.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> radius(2000, 10000), coord(-12000, 12000);
    int checked = 0;
    for (int poly = 0; poly < 200; ++poly) {
        // Star-shaped, hence simple: random radii at sorted angles.
        const int n = 3 + poly % 17;
        std::vector<double> angles(n);
        for (auto& a : angles)
            a = std::uniform_real_distribution<double>(0, 2 * M_PI)(rng);
        std::sort(angles.begin(), angles.end());
        std::vector<CPointF> pts;
        BPolygon bp;
        // Rising angles run counter-clockwise, as the first false in BPolygon declares. The second
        // false means an open ring, so the first point isn't appended again for Boost.
        for (double a : angles) {
            const double r = radius(rng);
            // Whole numbers up to 10000 are exact in a float, so both implementations work on
            // identical vertices.
            const CPointF p(static_cast<float>(std::round(r * std::cos(a))), static_cast<float>(std::round(r * std::sin(a))));
            pts.push_back(p);
            bg::append(bp.outer(), BPoint(p.x, p.y));
        }
        // Rounding or coinciding angles can spoil a contour, and Boost's answer is used as a
        // reference only for valid ones.
        if (!bg::is_valid(bp))
            continue;
        pts.push_back(pts.front());  // flattened closed contours end on their first point
        const auto list = MakeList(pts);
        for (int k = 0; k < 50; ++k) {
            // The vertices have whole coordinates, so a y ending in .25 or .75 never lies level
            // with one. Vertex hits are left to the fixed cases of the test above. The fractions
            // are exact in a float as well.
            const BPoint q(std::round(coord(rng)) + 0.5, std::round(coord(rng)) + 0.25);
            if (bg::distance(q, bp) < 1.0)
                continue;
            const bool inside = PointInPointList(list.get(), CPointF(static_cast<float>(q.x()), static_cast<float>(q.y()))) != 0;
            EXPECT_EQ(inside, bg::within(q, bp)) << poly << ": " << q.x() << "," << q.y();
            ++checked;
        }
    }
    // The skips could otherwise leave the loops with nothing compared and the test still green. At
    // most 200 * 50 = 10000 samples are possible, and more than half must be reached.
    EXPECT_GT(checked, 5000);
}
