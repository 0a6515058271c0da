/*
 * Exercises the drawing primitives (dot, straight vector, cubic spline and arc) by comparing their
 * results with values worked out from known geometry. The central path is the walk: First() takes
 * a step width and a transform and delivers the first point, then Next() continues from a position
 * held in the primitive until it returns false. SegmentCount() is checked beside it, since the
 * number of segments and the number of points walked need not agree. Further tests cover the
 * geometric helpers, the quick arc tangent, the binary records and translation.
 */
#include "core/graphics/shapes/CGraphArc.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/geometry/CTransMatrix.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A point is stored only after the call that filled it returned true, so the final refusal adds
// nothing. The primitive is taken by non-const reference because the walk position lives in it;
// two walks over one object cannot be interleaved.
std::vector<CPointF> Walk(CGraphPrimitive& p, float step, const CTransMatrix& m = CTransMatrix())
{
    std::vector<CPointF> out;
    CPointF q;
    for (bool more = p.First(q, m, step); more; more = p.Next(q, m))
        out.push_back(q);
    return out;
}

// Distance from q to the cubic, sampled finely in double precision.
double DistanceToCubic(const CPointF* c, const CPointF& q)
{
    double best = 1e300;
    // The samples lie on the curve, so rounding aside the smallest sampled distance is never below
    // the true one. A point accepted by this measure is therefore also close enough by the exact
    // distance.
    for (int i = 0; i <= 20000; ++i) {
        const double t = i / 20000.0, u = 1 - t;
        const double x = u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x;
        const double y = u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y;
        best = std::min(best, std::hypot(x - q.x, y - q.y));
    }
    return best;
}

}  // namespace

// For splines the count follows the length of the control polygon divided by the step, cut to an
// integer, plus one, up to a cap of 101. For arcs it follows the arc length in the same way, up to
// 201.
TEST(GraphPrimitiveTest, WalkCounts)
{
    struct Case {
        const char* name;
        std::unique_ptr<CGraphPrimitive> prim;
        float step;
        int segments;
        int points;  // -1: not checked
    };
    std::vector<Case> cases;
    cases.push_back({"dot", std::make_unique<CGraphDot>(3.0f, 4.0f), 1000, 1, 1});
    cases.push_back({"segment", std::make_unique<CGraphVector>(0.0f, 0.0f, 10.0f, 0.0f), 1000, 1, 2});
    // The control polygon runs 500000 out and 500000 back, so step 1000 would give 1001 segments;
    // the cap makes it 101.
    cases.push_back({"long spline",
                     std::make_unique<CGraphSpline>(CPointF(0, 0), CPointF(0, 500000), CPointF(0, 0),
                                                    CPointF(0, 0)),
                     1000, 101, -1});
    // 3000 / 1000 + 1 = 4 segments, yet the walk delivers only 3 points, because a straight spline
    // needs no finer division.
    cases.push_back({"straight spline",
                     std::make_unique<CGraphSpline>(CPointF(0, 0), CPointF(1000, 0), CPointF(2000, 0),
                                                    CPointF(3000, 0)),
                     1000, 4, 3});
    // 3000 / 100 + 1 = 31, so a small step is not raised for the count. The walk still has 3
    // points.
    cases.push_back({"small step counts as given",
                     std::make_unique<CGraphSpline>(CPointF(0, 0), CPointF(1000, 0), CPointF(2000, 0),
                                                    CPointF(3000, 0)),
                     100, 31, 3});
    // With equal start and end angle the sweep is nothing, not a full turn: one segment, whose two
    // ends are both delivered.
    cases.push_back({"arc start = end", std::make_unique<CGraphArc>(100.0f, 100.0f, 1.0f, 1.0f, 0.0f, 0.0f), 10, 1, 2});
    // The circumference is 62832, which gives 62 + 1 = 63 segments and, with both ends, 64 points.
    cases.push_back({"full circle", std::make_unique<CGraphArc>(10000.0f, 10000.0f, 0.0f, 2 * kPi, 0.0f, 0.0f), 1000, 63, 64});
    cases.push_back({"huge arc capped", std::make_unique<CGraphArc>(1e30f, 1e30f, 0.0f, 2 * kPi, 0.0f, 0.0f), 1000, 201, 202});
    // The arc is only 0.1 long, far below the step, but an arc with a real sweep still gets two
    // segments and so a point between its ends.
    cases.push_back({"tiny arc", std::make_unique<CGraphArc>(0.1f, 0.1f, 0.0f, 1.0f, 0.0f, 0.0f), 1000, 2, 3});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.prim->SegmentCount(CTransMatrix(), c.step), c.segments);
        if (c.points >= 0) {
            EXPECT_EQ(static_cast<int>(Walk(*c.prim, c.step).size()), c.points);
        }
    }
}

// At t = 0.5 the x value is (0 + 3 * 1000 + 3 * 2000 + 3000) / 8 = 1500. Once the end point is
// out, Next() must return false and leave its argument alone.
TEST(GraphPrimitiveTest, StraightSplineWalksItsMidpoint)
{
    CGraphSpline s(CPointF(0, 0), CPointF(1000, 0), CPointF(2000, 0), CPointF(3000, 0));
    const auto pts = Walk(s, 1000);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0], CPointF(0, 0));
    EXPECT_EQ(pts[1], CPointF(1500, 0));
    EXPECT_EQ(pts[2], CPointF(3000, 0));
    CPointF untouched(-1, -1);
    EXPECT_FALSE(s.Next(untouched, CTransMatrix()));
    EXPECT_EQ(untouched, CPointF(-1, -1));
}

// A cubic is a raised quadratic when both inner points lead to the same single control point, P0 +
// 1.5 * (P1 - P0) = P3 + 1.5 * (P2 - P3). The first curve gives (15, 30) from both ends. The
// second gives (15, 30) and (15, 45), the third (15, 30) and (25, 30), so neither qualifies.
TEST(GraphPrimitiveTest, QuadraticFlag)
{
    EXPECT_TRUE(CGraphSpline(CPointF(0, 0), CPointF(10, 20), CPointF(20, 20), CPointF(30, 0)).IsQuadratic());
    EXPECT_FALSE(CGraphSpline(CPointF(0, 0), CPointF(10, 20), CPointF(20, 30), CPointF(30, 0)).IsQuadratic());
    EXPECT_FALSE(CGraphSpline(CPointF(0, 0), CPointF(10, 20), CPointF(30, 20), CPointF(40, 0)).IsQuadratic());
    EXPECT_FALSE(CGraphSpline().IsQuadratic());
    // The flag has to survive copying, so the clone is asked as well as the original.
    auto clone = CGraphSpline(CPointF(0, 0), CPointF(10, 20), CPointF(20, 20), CPointF(30, 0)).Clone();
    EXPECT_TRUE(static_cast<CGraphSpline&>(*clone).IsQuadratic());
}

TEST(GraphPrimitiveTest, FlattenedCubicsStayNearTheCurve)
{
    // The last two curves are degenerate: one has each inner point lying on an end point, the
    // other runs out along a line to x = 2250 and returns to its start.
    const CPointF curves[][4] = {
        {{0, 0}, {10000, 30000}, {30000, 30000}, {40000, 0}},
        {{0, 0}, {40000, 40000}, {0, 40000}, {40000, 0}},    // loop-like S
        {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}},
        {{0, 0}, {10000, 20000}, {20000, 20000}, {30000, 0}},  // quadratic
        {{-5000, 7000}, {-5000, 7000}, {20000, -3000}, {20000, -3000}},
        {{0, 0}, {3000, 0}, {3000, 0}, {0, 0}},
    };
    const float steps[] = {100, 500, 1000, 5000};
    for (const auto& c : curves) {
        for (float step : steps) {
            SCOPED_TRACE(testing::Message() << c[1].x << "," << c[1].y << " step " << step);
            CGraphSpline s(c[0], c[1], c[2], c[3]);
            const auto pts = Walk(s, step);
            ASSERT_GE(pts.size(), 2u);
            EXPECT_EQ(pts.front(), c[0]);
            EXPECT_EQ(pts.back(), c[3]);
            // The permitted distance does not shrink below 500: steps 100 and 500 both allow 502,
            // step 5000 allows 5002. The end points get no such allowance and must match exactly.
            const float t = std::max(step, 500.0f);
            for (const auto& p : pts)
                EXPECT_LE(DistanceToCubic(c, p), t + 2.0);
        }
    }
}

// The constructor takes both radii, then start and end angle, then the centre. The first and last
// point of a full circle must be equal without tolerance, or the contour would not close.
TEST(GraphPrimitiveTest, ArcGeometry)
{
    CGraphArc circle(10000, 10000, 0, 2 * kPi, 0, 0);
    const auto pts = Walk(circle, 1000);
    ASSERT_EQ(pts.size(), 64u);
    EXPECT_EQ(pts.front(), pts.back());
    for (const auto& p : pts)
        EXPECT_NEAR(p.Length(), 10000, 0.01);

    // The end angle is smaller than the start angle, so the arc runs on through 2 pi: pi / 2 + 2
    // pi - 3 pi / 2 = pi.
    CGraphArc half(100, 100, 3 * kPi / 2, kPi / 2, 0, 0);
    EXPECT_NEAR(half.Sweep(), kPi, 1e-6);
    CPointF s, e;
    half.GetStart(s);
    half.GetEnd(e);
    EXPECT_NEAR(s.y, -100, 1e-3);
    EXPECT_NEAR(e.y, 100, 1e-3);
    const auto hp = Walk(half, 1);
    EXPECT_NEAR(hp.back().y, 100, 1e-3);  // 200 apart: the end point
    // The walk passes through angle 0 (x = +100) on its way.
    float maxX = -1e9f;
    for (const auto& p : hp)
        maxX = std::max(maxX, p.x);
    EXPECT_NEAR(maxX, 100, 0.1);

    // Under a transform the count follows the mapped radii.
    CTransMatrix m;
    m.Scale(2, 2);
    // The scaled circumference is 125664, so step 1000 gives 125 + 1 = 126, where the unscaled
    // circle has 63.
    EXPECT_EQ(circle.SegmentCount(m, 1000), 126);
}

// Lengths computed from such values overflow or become NaN, and converting those to an integer is
// undefined in C++. The count must still land in its normal range, because it also decides when
// the walk ends.
TEST(GraphPrimitiveTest, HugeAndNaNGeometryGivesCappedCounts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float bad[] = {1e30f, -1e30f, nan, inf};
    for (float v : bad) {
        SCOPED_TRACE(v);
        CGraphSpline s(CPointF(0, 0), CPointF(v, 1), CPointF(2, v), CPointF(v, v));
        const int n = s.SegmentCount(CTransMatrix(), 1000);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 101);
        const auto pts = Walk(s, 1000);
        EXPECT_GE(pts.size(), 2u);
        CGraphArc a(v, v, 0, v, v, 0);
        const int an = a.SegmentCount(CTransMatrix(), 1000);
        EXPECT_GE(an, 1);
        EXPECT_LE(an, 201);
        EXPECT_LE(Walk(a, 1000).size(), 202u);
    }
}

TEST(GraphVectorTest, Helpers)
{
    float x = 0;
    // A horizontal vector has no single x for a given y, so the answer is false even at its own
    // height.
    EXPECT_FALSE(CGraphVector(0, 5, 10, 5).XAtY(5, x));
    EXPECT_TRUE(CGraphVector(0, 0, 10, 20).XAtY(10, x));
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_TRUE(CGraphVector(10, 20, 0, 0).XAtY(5, x));
    EXPECT_FLOAT_EQ(x, 2.5f);
    // y = 21 lies beyond the vector's end at 20; the line is not extended.
    EXPECT_FALSE(CGraphVector(0, 0, 10, 20).XAtY(21, x));

    const CGraphVector v(0, 0, 10, 20);
    // The end heights do not count as straddled, only those strictly between them.
    EXPECT_FALSE(v.StraddlesY(0));
    EXPECT_FALSE(v.StraddlesY(20));
    EXPECT_TRUE(v.StraddlesY(10));

    struct ShortenCase {
        float d;
        float length;
    };
    // The vector is 10 long and loses d at both ends: 2 leaves 6, and 5 leaves exactly 0. 6 would
    // take away 12, more than there is, so the vector keeps its length.
    for (const auto& c : {ShortenCase{6, 10}, ShortenCase{2, 6}, ShortenCase{0, 10}, ShortenCase{5, 0}}) {
        SCOPED_TRACE(c.d);
        CGraphVector s(0, 0, 6, 8);
        s.Shorten(c.d);
        EXPECT_NEAR(std::hypot(s.X1() - s.X0(), s.Y1() - s.Y0()), c.length, 1e-5);
    }

    CPointF p;
    EXPECT_TRUE(CGraphVector(0, 0, 10, 10).Intersect(CGraphVector(0, 10, 10, 0), p));
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.y, 5);
    // Parallel vectors have no crossing. In the last case the lines would meet at (20, 0), but
    // that is outside the first vector.
    EXPECT_FALSE(CGraphVector(0, 0, 10, 10).Intersect(CGraphVector(0, 1, 10, 11), p));
    EXPECT_FALSE(CGraphVector(0, 0, 10, 10).Intersect(CGraphVector(20, 0, 30, 10), p));
    EXPECT_FALSE(CGraphVector(0, 0, 10, 0).Intersect(CGraphVector(20, -5, 20, 5), p));

    EXPECT_TRUE(CGraphVector(0, 0, 10, 10).OverlapsBox(CPointF(5, 5), CPointF(20, 20)));
    EXPECT_FALSE(CGraphVector(0, 0, 10, 10).OverlapsBox(CPointF(11, 0), CPointF(20, 20)));
    EXPECT_FALSE(CGraphVector(0, 0, 10, 10).OverlapsBox(CPointF(0, -9), CPointF(20, -1)));
}

TEST(GraphPrimitiveTest, FastAtan2)
{
    struct Case {
        float y, x, expected;
    };
    // The approximation has one formula for slopes below 1 and another for steeper ones. At (1, 1)
    // they differ slightly, 0.78125 against 0.78955, and the expected value fixes the steeper one.
    // The origin gives 0.
    const Case cases[] = {
        {0, 0, 0},
        {1, 0, kPi / 2},
        {-1, 0, -kPi / 2},
        {1, 1, kPi / 2 - 1 / 1.28f},
        {0.5f, 1, 0.5f / (1 + 0.28f * 0.25f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "," << c.x);
        EXPECT_FLOAT_EQ(FastAtan2(c.y, c.x), c.expected);
    }
    // The angles run from -179 to 178 degrees and so reach all four quadrants without touching
    // 180, where the sign of the result would be ambiguous.
    for (int deg = -179; deg < 180; deg += 7) {
        const double a = deg * std::numbers::pi / 180;
        EXPECT_NEAR(FastAtan2(static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a))), a, 0.006) << deg;
    }
}

TEST(GraphPrimitiveTest, RecordsRoundTrip)
{
    std::vector<std::unique_ptr<CGraphPrimitive>> prims;
    prims.push_back(std::make_unique<CGraphDot>(1.0f, -2.5f));
    prims.push_back(std::make_unique<CGraphVector>(1.0f, 2.0f, 3.0f, 4.0f));
    prims.push_back(std::make_unique<CGraphSpline>(CPointF(0, 0), CPointF(1, 2), CPointF(3, 4), CPointF(5, 6)));
    prims.push_back(std::make_unique<CGraphArc>(3.0f, 4.0f, 0.5f, 1.5f, 1.0f, 2.0f));
    // The sizes are 2, 4, 8 and 6 floats of 4 bytes.
    const size_t sizes[] = {8, 16, 32, 24};
    for (size_t i = 0; i < prims.size(); ++i) {
        SCOPED_TRACE(prims[i]->Kind());
        COStream out;
        prims[i]->Write(out);
        ASSERT_EQ(out.GetText().size(), sizes[i]);
        const std::string bytes = out.GetString();
        auto back = prims[i]->Clone();
        // Moving the clone first makes its coordinates wrong, so the bytes can match again only if
        // Read() really replaces them.
        back->Translate(100, 100);
        CIStream in(bytes);
        back->Read(in);
        COStream again;
        back->Write(again);
        EXPECT_EQ(again.GetString(), bytes);
    }
    // The arc record holds cx, cy, rx, ry, start, end.
    COStream out;
    CGraphArc(3.0f, 4.0f, 0.5f, 1.5f, 1.0f, 2.0f).Write(out);
    const std::string s = out.GetString();
    // Floats are stored with the most significant byte first. The explicit length is needed
    // because the literal contains zero bytes.
    EXPECT_EQ(s.substr(0, 4), std::string("\x3F\x80\x00\x00", 4));  // cx = 1
    EXPECT_EQ(s.substr(8, 4), std::string("\x40\x40\x00\x00", 4));  // rx = 3
    CGraphArc read;
    CIStream in(s);
    read.Read(in);
    EXPECT_FLOAT_EQ(read.Rx(), 3);
    EXPECT_FLOAT_EQ(read.Ry(), 4);
    EXPECT_EQ(read.Centre(), CPointF(1, 2));

    // A short record changes nothing.
    CGraphVector v(9, 9, 9, 9);
    // Ten bytes hold two and a half floats of the four needed. X0 must stay 9, although the first
    // float, 1, could have been read in full.
    CIStream shortIn(s.data(), 10);
    v.Read(shortIn);
    EXPECT_TRUE(shortIn.fail());
    EXPECT_FLOAT_EQ(v.X0(), 9);
}

TEST(GraphPrimitiveTest, TranslateMovesPointsAndArcCentre)
{
    CGraphSpline s(CPointF(0, 0), CPointF(1, 1), CPointF(2, 2), CPointF(3, 3));
    s.Translate(10, -10);
    CPointF e;
    s.GetEnd(e);
    EXPECT_EQ(e, CPointF(13, -7));
    CGraphArc a(5, 5, 0, 1, 0, 0);
    a.Translate(3, 4);
    EXPECT_EQ(a.Centre(), CPointF(3, 4));
    EXPECT_FLOAT_EQ(a.Rx(), 5);
    CGraphDot d(1, 1);
    d.Translate(-1, 2);
    d.GetStart(e);
    EXPECT_EQ(e, CPointF(0, 3));
    // A dot has a start but no end, which fits its one-point walk.
    EXPECT_FALSE(d.GetEnd(e));
}
