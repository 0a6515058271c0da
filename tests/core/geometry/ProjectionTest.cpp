/*
 * Checks the perspective projections onto a plane and onto an ellipsoid. A projected point is
 * scaled by distance / (distance + depth), so the position, the turn angles and the distance
 * together decide the result. The tests configure an object with Set and SetDistance, send a point
 * through the Project helper and compare it with values worked out by hand. They also cover the
 * transform applied after projecting, cloning, and the cases where the denominator becomes 0.
 */
#include "core/geometry/CEllipsoid.h"
#include "core/geometry/CPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

CPointF Project(const PProjection& p, float x, float y)
{
    CPointF q(x, y);
    p.Project(q);
    return q;
}

}  // namespace

TEST(ProjectionTest, PlaneAtOriginAndAtDistance)
{
    const CPointF points[] = {{0, 0}, {100, -50}, {-2500, 7000}, {12345, 0.5f}};
    CPlane flat;
    // Depth 0 gives the factor 1000 / 1000 = 1, so points stay put; the second plane at depth 1000
    // gives 1000 / 2000 = 0.5.
    flat.Set(CPoint3F(0, 0, 0), CPoint3F(0, 0, 0));
    flat.SetDistance(1000);
    CPlane far;
    far.Set(CPoint3F(0, 0, 1000), CPoint3F(0, 0, 0));
    far.SetDistance(1000);
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const CPointF a = Project(flat, p.x, p.y);
        EXPECT_FLOAT_EQ(a.x, p.x);
        EXPECT_FLOAT_EQ(a.y, p.y);
        const CPointF b = Project(far, p.x, p.y);
        EXPECT_FLOAT_EQ(b.x, p.x / 2);
        EXPECT_FLOAT_EQ(b.y, p.y / 2);
    }
}

TEST(ProjectionTest, PostTransformAndClone)
{
    CPlane plane;
    plane.Set(CPoint3F(0, 0, 0), CPoint3F(0, 0, 0));
    plane.SetDistance(1000);
    CTransMatrix post(1, 0, 0, 1, 10, 20);
    plane.SetTransform(post);
    EXPECT_EQ(plane.GetPostTransform(), post);
    CTransMatrix same(post);
    // Setting an equal transform a second time must not add up: the shift stays (10, 20) and does
    // not become (20, 40).
    plane.SetTransform(same);
    EXPECT_EQ(plane.GetPostTransform(), post);
    const auto clone = plane.Clone();
    ASSERT_NE(dynamic_cast<CPlane*>(clone.get()), nullptr);
    // The clone carries the distance and the post transform: the plane leaves (1, 2) unchanged and
    // the shift then makes it (11, 22).
    const CPointF p = Project(*clone, 1, 2);
    EXPECT_FLOAT_EQ(p.x, 11);
    EXPECT_FLOAT_EQ(p.y, 22);
    EXPECT_FLOAT_EQ(clone->GetDistance(), 1000);
}

TEST(ProjectionTest, PlaneRotationTiltsAndScales)
{
    // Turned about z by 90°: x goes to y.
    CPlane plane;
    plane.Set(CPoint3F(0, 0, 0), CPoint3F(0, 0, static_cast<float>(M_PI / 2)));
    plane.SetDistance(1000);
    const CPointF p = Project(plane, 100, 0);
    // The float nearest to π/2 has a cosine that is not quite 0, hence a tolerance and not an
    // exact match.
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, 100, 1e-3);
}

TEST(ProjectionTest, EllipsoidModes)
{
    struct Case {
        CPoint3F radii;
        int mode;
        CPointF in;
        bool xKept;  // mode 1 with rz = 0 keeps x, mode 2 keeps y
    };
    // A vanishing x radius gives mode 1 and a vanishing y radius gives mode 2, both cylinders;
    // three full radii give mode 0. Radii as small as 0.00001 already count as zero.
    const Case cases[] = {
        {{100, 100, 100}, 0, {0, 0}, false},
        {{0, 100, 0}, 1, {37, 10}, true},
        {{0.000001f, 100, 0}, 1, {-12, 5}, true},
        {{100, 0, 0}, 2, {10, 37}, false},
        {{100, 0.00001f, 0}, 2, {10, -3}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radii.x << " " << c.radii.y << " " << c.radii.z);
        CEllipsoid e;
        EXPECT_EQ(e.Set(CPoint3F(0, 0, 0), c.radii, CPoint3F(0, 0, 0)), 0);
        e.SetDistance(1000);
        EXPECT_EQ(e.GetMode(), c.mode);
        const CPointF p = Project(e, c.in.x, c.in.y);
        if (c.mode == 0) {
            EXPECT_FLOAT_EQ(p.x, 0);
            EXPECT_FLOAT_EQ(p.y, 0);
        } else if (c.mode == 1) {
            EXPECT_FLOAT_EQ(p.x, c.in.x);
            // The curved axis must really bend the coordinate, so an implementation that passes
            // points through unchanged fails here.
            EXPECT_NE(p.y, c.in.y);
        } else {
            EXPECT_FLOAT_EQ(p.y, c.in.y);
            EXPECT_NE(p.x, c.in.x);
        }
    }
}

TEST(ProjectionTest, EllipsoidPerimeterConstants)
{
    CEllipsoid e;
    e.Set(CPoint3F(0, 0, 0), CPoint3F(100, 200, 300), CPoint3F(0, 0, 0));
    // π/2 and 2π as rounded to float, so that the expected values go through the same precision.
    const float halfPi = static_cast<float>(1.5707963705062866);
    const float twoPi = static_cast<float>(6.2831854820251465);
    // The approximate ellipse perimeter is π/2 · (√(2(a² + b²)) + a + b), which becomes 2πr when a
    // = b = r. For 100 and 300 it is about 847.2 · 1.5708 = 1330.8, so Kx is about 0.00472.
    const float px = (std::sqrt(2.0f * (100.0f * 100 + 300.0f * 300)) + 100 + 300) * halfPi;
    const float py = (std::sqrt(2.0f * (100.0f * 100 + 200.0f * 200)) + 100 + 200) * halfPi;
    EXPECT_FLOAT_EQ(e.GetKx(), twoPi / px);
    EXPECT_FLOAT_EQ(e.GetKy(), twoPi / py);
    CEllipsoid cyl;
    cyl.Set(CPoint3F(0, 0, 0), CPoint3F(0, 50, 80), CPoint3F(0, 0, 0));
    // With x radius 0 the perimeter is that of a full circle with the other radius, so the factors
    // reduce to 1/80 and 1/50.
    EXPECT_FLOAT_EQ(cyl.GetKx(), twoPi / (twoPi * 80));
    EXPECT_FLOAT_EQ(cyl.GetKy(), twoPi / (twoPi * 50));
}

TEST(ProjectionTest, TinyAnglesLeaveEllipsoidUnrotated)
{
    CEllipsoid e;
    // Angles of this size, of either sign, count as zero and leave the rotation flag unset; 0.5
    // below sets it.
    e.Set(CPoint3F(5, 6, 0), CPoint3F(0, 100, 0), CPoint3F(0.000009f, -0.000009f, 0.000001f));
    e.SetDistance(1000);
    EXPECT_FALSE(e.IsRotated());
    const CPointF p = Project(e, 7, 0);
    EXPECT_FLOAT_EQ(p.x, 12);  // only the centre is added
    EXPECT_FLOAT_EQ(p.y, 6);
    CEllipsoid r;
    r.Set(CPoint3F(0, 0, 0), CPoint3F(0, 100, 0), CPoint3F(0, 0, 0.5f));
    EXPECT_TRUE(r.IsRotated());
}

TEST(ProjectionTest, ZeroDenominatorStaysFinite)
{
    CPlane plane;
    plane.Set(CPoint3F(0, 0, -1000), CPoint3F(0, 0, 0));
    plane.SetDistance(1000);  // distance + depth = 0
    const CPointF p = Project(plane, 30, 40);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // With a denominator of 0 the perspective factor is left out, so x stays 30.
    EXPECT_FLOAT_EQ(p.x, 30);

    CEllipsoid e;
    e.Set(CPoint3F(0, 0, 0), CPoint3F(100, 100, 100), CPoint3F(0, 0, 0));
    e.SetDistance(100);  // the origin projects to depth -100
    const CPointF q = Project(e, 0, 0);
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    // At the pole of the sphere (cos b = 0) x stays finite too.
    const float pole = static_cast<float>(M_PI / 2) / e.GetKy();
    const CPointF r = Project(e, 50, pole);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
}
