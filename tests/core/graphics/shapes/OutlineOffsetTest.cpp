#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"  // gcc only, inside Boost.Geometry
#endif

#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/PointList.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <vector>

namespace {

STLpIntVector* MakeList(const std::vector<CPointF>& pts)
{
    auto* l = new STLpIntVector(8);
    for (const auto& p : pts)
        qx::AddPoint(*l, p.x, p.y);
    return l;
}

struct Offset {
    std::unique_ptr<STLpIntVector> list;
    bool polygons = false;
    Offset() = default;
    Offset(Offset&&) = default;
    ~Offset()
    {
        if (list && polygons)
            list->DeleteAll<CGraphPolygon>();
    }
};

Offset OffsetOf(CGraphPolygon& poly, const std::vector<CPointF>& pts, float d)
{
    std::unique_ptr<STLpIntVector> src(MakeList(pts));
    Offset o;
    o.list.reset(poly.OffsetPointList(src.get(), d, o.polygons));
    return o;
}

const std::vector<CPointF> kSquare = {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}, {0, 0}};

std::vector<CPointF> Reversed(std::vector<CPointF> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(OutlineOffsetTest, ClassifySegments)
{
    struct Case {
        float x3, y3, x4, y4;
        char code;
        CPointF point;
    };
    const Case cases[] = {
        {5, -5, 5, 5, 'S', {5, 0}},
        {5, 1, 5, 5, '0', {}},
        {20, -5, 20, 5, '0', {}},
        {0, 1, 10, 1, '0', {}},
        {5, 0, 15, 0, 'C', {}},
        {5, 5, 5, 5, '0', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x3 << "," << c.y3 << " " << c.x4 << "," << c.y4);
        const SegmentClass r = ClassifySegments(0, 0, 10, 0, c.x3, c.y3, c.x4, c.y4);
        EXPECT_EQ(r.code, c.code);
        if (c.code == 'S') {
            EXPECT_EQ(r.point, c.point);
        }
    }
    // Lines crossing outside one segment.
    const SegmentClass l = ClassifySegments(0, 0, 10, 10, 20, -10, 12, 0);
    EXPECT_EQ(l.code, '0');
    const SegmentClass slanted = ClassifySegments(0, 0, 10, 10, 0, 10, 10, 0);
    EXPECT_EQ(slanted.code, 'S');
    EXPECT_FLOAT_EQ(slanted.point.x, 5);
    EXPECT_FLOAT_EQ(slanted.point.y, 5);
}

TEST(OutlineOffsetTest, SquareShrinksAndGrows)
{
    struct Case {
        const char* name;
        std::vector<CPointF> pts;
        CPointF min, max;
    };
    const Case cases[] = {
        {"positive square shrinks", kSquare, {1000, 1000}, {9000, 9000}},
        {"negative square grows", Reversed(kSquare), {-1000, -1000}, {11000, 11000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGraphPolygon poly;
        poly.m_bClosed = true;
        Offset o = OffsetOf(poly, c.pts, 1000);
        ASSERT_NE(o.list, nullptr);
        EXPECT_FALSE(o.polygons);
        CPointF min, max;
        ASSERT_TRUE(qx::PointListBounds(*o.list, min, max));
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
    }
    // The grown square's corners are the miter points.
    CGraphPolygon poly;
    Offset o = OffsetOf(poly, Reversed(kSquare), 1000);
    int corners = 0;
    for (int i = 0; i < qx::PointCount(*o.list); ++i) {
        const CPointF p = qx::PointAt(*o.list, i);
        if ((p.x == -1000 || p.x == 11000) && (p.y == -1000 || p.y == 11000))
            ++corners;
    }
    EXPECT_GE(corners, 4);
}

TEST(OutlineOffsetTest, SmallContoursAndShortEdges)
{
    const std::vector<CPointF> small = {{0, 0}, {0, 500}, {500, 500}, {500, 0}, {0, 0}};
    CGraphPolygon poly;
    EXPECT_EQ(OffsetOf(poly, small, 1000).list, nullptr);
    EXPECT_NE(OffsetOf(poly, small, -1000).list, nullptr);

    // A chamfered corner whose edge (about 283 long) is below d/3: dropped for
    // d = 1000, kept (and displaced outwards) for d = -1000.
    const std::vector<CPointF> chamfer = {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 200}, {9800, 0}, {0, 0}};
    auto find = [](const STLpIntVector& l, auto pred) {
        for (int i = 0; i < qx::PointCount(l); ++i)
            if (pred(qx::PointAt(l, i)))
                return true;
        return false;
    };
    Offset shrunk = OffsetOf(poly, chamfer, 1000);
    ASSERT_NE(shrunk.list, nullptr);
    ASSERT_FALSE(shrunk.polygons);
    // Without the chamfer the two long edges meet in a plain corner.
    EXPECT_TRUE(find(*shrunk.list, [](const CPointF& p) { return std::fabs(p.x - 9000) < 0.01f && std::fabs(p.y - 1000) < 0.01f; }));
    Offset grown = OffsetOf(poly, chamfer, -1000);
    ASSERT_NE(grown.list, nullptr);
    ASSERT_FALSE(grown.polygons);
    // The chamfer's displaced edge lies on x - y = 9800 + 1000·√2.
    EXPECT_TRUE(find(*grown.list, [](const CPointF& p) { return std::fabs(p.x - p.y - 11214.2f) < 1 && p.y < 0; }));
}

TEST(OutlineOffsetTest, SplitLoopsKeepsTurningSense)
{
    // Figure of eight: the left loop turns one way, the right loop the other.
    const std::vector<CPointF> eight = {{0, 0}, {0, 1000}, {2000, 0}, {2000, 1000}, {0, 0}};
    for (bool keepPositive : {true, false}) {
        SCOPED_TRACE(keepPositive);
        STLpIntVector result(4);
        SplitLoops(MakeList(eight), result, keepPositive);
        ASSERT_EQ(result.Count(), 1);
        auto* loop = result.GetPtrAt<STLpIntVector>(0);
        EXPECT_EQ(Orientation(loop), keepPositive ? 1 : -1);
        CPointF min, max;
        qx::PointListBounds(*loop, min, max);
        EXPECT_EQ(keepPositive ? max.x : min.x, keepPositive ? 1000.0f : 1000.0f);
        delete loop;
    }
}

TEST(OutlineOffsetTest, PolygonOffsetsAndContains)
{
    CGraphPolygon poly;
    poly.m_bClosed = true;
    std::unique_ptr<STLpIntVector> pts(MakeList(kSquare));
    // Through the polygon's own points: flatten a copy of the square via segments
    // is covered elsewhere; here the points are handed in directly.
    Offset o = OffsetOf(poly, kSquare, 1000);
    CPointF min, max;
    ASSERT_NE(o.list, nullptr);
    ASSERT_TRUE(qx::PointListBounds(*o.list, min, max));
    EXPECT_EQ(PointInPointList(o.list.get(), {5000, 5000}) != 0, true);
    EXPECT_EQ(PointInPointList(o.list.get(), {500, 5000}), 0);
}

TEST(OutlineOffsetTest, ConvexPolygonsMatchBoostBuffer)
{
    namespace bg = boost::geometry;
    using BPoint = bg::model::d2::point_xy<double>;
    using BPolygon = bg::model::polygon<BPoint>;  // clockwise, closed
    using BMulti = bg::model::multi_polygon<BPolygon>;
    // Regular polygons, clockwise in a y-up plane (orientation +1).
    for (int n : {4, 6, 8, 12}) {
        for (float d : {1000.0f, -1000.0f}) {
            SCOPED_TRACE(testing::Message() << n << " sides, d " << d);
            std::vector<CPointF> pts;
            BPolygon bp;
            for (int i = 0; i <= n; ++i) {
                const double a = -2 * M_PI * (i % n) / n + M_PI / 4;
                const CPointF p(static_cast<float>(10000 * std::cos(a)), static_cast<float>(10000 * std::sin(a)));
                pts.push_back(p);
                bg::append(bp.outer(), BPoint(p.x, p.y));
            }
            ASSERT_EQ(Orientation(std::unique_ptr<STLpIntVector>(MakeList(pts)).get()), 1);
            CGraphPolygon poly;
            Offset o = OffsetOf(poly, pts, d);
            ASSERT_NE(o.list, nullptr);
            ASSERT_FALSE(o.polygons);
            BPolygon ours;
            for (int i = 0; i < qx::PointCount(*o.list); ++i) {
                const CPointF p = qx::PointAt(*o.list, i);
                bg::append(ours.outer(), BPoint(p.x, p.y));
            }
            bg::correct(ours);
            BMulti expected;
            // Positive d moves the boundary inwards; miters as joins.
            bg::buffer(bp, expected, bg::strategy::buffer::distance_symmetric<double>(-d),
                       bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_miter(1.0 + 1e-9 + (d < 0 ? 10 : 0)),
                       bg::strategy::buffer::end_flat(), bg::strategy::buffer::point_square());
            ASSERT_EQ(expected.size(), 1u);
            const double area = bg::area(expected);
            // Clipped miters cut off a little at sharp outer corners.
            EXPECT_NEAR(bg::area(ours), area, area * (d < 0 && n < 8 ? 0.02 : 0.002));
        }
    }
}

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;  // clockwise, closed
using BMulti = bg::model::multi_polygon<BPolygon>;

// 100 teeth, clockwise in a y-up plane; the first point at `start`.
std::vector<CPointF> Gear(int points, int start = 0)
{
    std::vector<CPointF> pts;
    for (int k = 0; k <= points; ++k) {
        const int i = (start + k) % points;
        const double a = -2 * M_PI * i / points;
        const double r = (200 * i / points) % 2 ? 100000 : 90000;
        pts.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    }
    return pts;
}

// A star-shaped blob with noise as a tracer leaves it: many short edges, spikes
// whose offsets cross edges far along the list.
std::vector<CPointF> Traced(int points, double noise, int start = 0)
{
    std::vector<double> r(points);
    unsigned seed = 12345;
    for (int i = 0; i < points; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double a = -2 * M_PI * i / points;
        r[i] = 60000 + 15000 * std::sin(5 * a) + noise * ((seed >> 16) % 2001 / 1000.0 - 1.0);
    }
    std::vector<CPointF> pts;
    for (int k = 0; k <= points; ++k) {
        const int i = (start + k) % points;
        const double a = -2 * M_PI * i / points;
        pts.emplace_back(static_cast<float>(r[i] * std::cos(a)), static_cast<float>(r[i] * std::sin(a)));
    }
    return pts;
}

BPolygon ToBoost(const std::vector<CPointF>& pts)
{
    BPolygon bp;
    for (const auto& p : pts)
        bg::append(bp.outer(), BPoint(p.x, p.y));
    return bp;
}

BPolygon ToBoost(const STLpIntVector& list)
{
    BPolygon bp;
    for (int i = 0; i < qx::PointCount(list); ++i)
        bg::append(bp.outer(), BPoint(qx::PointAt(list, i).x, qx::PointAt(list, i).y));
    bg::correct(bp);
    return bp;
}

// Area of boost's buffer of the clockwise outline, grown for positive d.
double BoostArea(const std::vector<CPointF>& pts, double d, double limit)
{
    BMulti grown;
    bg::buffer(ToBoost(pts), grown, bg::strategy::buffer::distance_symmetric<double>(d),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_miter(limit),
               bg::strategy::buffer::end_flat(), bg::strategy::buffer::point_square());
    return bg::area(grown);
}

// An offset by distance d (negative: grown) of the clockwise outline pts as one
// outline that does not cross itself; with `clear`, also every point of it on
// the right side of pts and at least |d| away.
double CheckedOffsetArea(const std::vector<CPointF>& pts, float d, bool clear)
{
    CGraphPolygon poly;
    Offset o = OffsetOf(poly, pts, d);
    if (!o.list || o.polygons) {
        ADD_FAILURE() << "not one outline";
        return 0;
    }
    const BPolygon ours = ToBoost(*o.list);
    EXPECT_FALSE(bg::intersects(ours)) << "crosses itself";
    if (clear) {
        const BPolygon input = ToBoost(pts);
        const bg::model::linestring<BPoint> border(input.outer().begin(), input.outer().end());
        int near = 0, wrongSide = 0;
        for (const BPoint& p : ours.outer()) {
            near += bg::distance(p, border) < 0.999 * std::fabs(d);
            wrongSide += bg::within(p, input) != (d > 0);
        }
        EXPECT_EQ(near, 0) << "points closer than the offset";
        EXPECT_EQ(wrongSide, 0) << "points on the wrong side";
    }
    return bg::area(ours);
}

}  // namespace

TEST(OutlineOffsetTest, GearOffsetsMatchBoostBufferFromAnyStart)
{
    // At the teeth's inner corners the grown edges run through many short edges
    // of the flanks' neighbours; the result must not depend on where the list starts.
    // Shrunk only where no edge is below a third of the distance (those are left out).
    const std::pair<int, float> cases[] = {{400, -1000}, {1600, -1000}, {5000, -1000}, {400, 1000}, {1600, 1000}};
    for (const auto& [points, d] : cases) {
        const double expected = BoostArea(Gear(points), -d, 10);
        double first = 0;
        for (int start : {0, 3, points / 2 + 1}) {
            SCOPED_TRACE(testing::Message() << points << " points, d " << d << ", start " << start);
            const double area = CheckedOffsetArea(Gear(points, start), d, true);
            EXPECT_NEAR(area, expected, expected * 1e-4);
            if (start == 0)
                first = area;
            EXPECT_NEAR(area, first, first * 1e-6);
        }
    }
}

TEST(OutlineOffsetTest, GrownNoisyOutlineLiesBetweenBevelAndMiter)
{
    // Spikes of the noise: their clipped miters give less than boost's long
    // miters and more than its miters cut at the distance itself.
    for (double noise : {300.0, 3000.0}) {
        const double least = BoostArea(Traced(1000, noise), 1000, 1.0);
        const double most = BoostArea(Traced(1000, noise), 1000, 10);
        double first = 0;
        for (int start : {0, 1, 500}) {
            SCOPED_TRACE(testing::Message() << "noise " << noise << ", start " << start);
            const double area = CheckedOffsetArea(Traced(1000, noise, start), -1000, false);
            EXPECT_GT(area, least);
            EXPECT_LT(area, most);
            if (start == 0)
                first = area;
            EXPECT_NEAR(area, first, first * 1e-6);
        }
    }
}
