/*
 * Checks the polygon operations: containment, self-crossing, centroid, area, perimeter, extents,
 * transformation and the comparison of two polygons. A polygon is a pair of parallel coordinate
 * arrays filled from index 1, normally ending with a repeat of the first vertex, and many cases
 * concern what happens when that repeat is absent or the arrays differ in length. Some operations
 * report bad input by returning false, others let a RuntimeError through, and the tests fix which
 * one applies. Result variables are loaded with marker values so that "reset" and "left untouched"
 * can be told apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/cTvMath.h"
#include "tests/dexvelin/cTvMathPrivateAccess.h"
#include "tests/dexvelin/cTvMathTestArrays.h"

using qx::dexvelin::FloatArray;

TEST(cTvMathPolygonTest, PointInVertices) {
    struct Row {
        float x, y;
        bool inside;
    };
    // The border belongs to the polygon, corners included. The tolerance around it accepts 0.00005
    // outside but not 0.001.
    const std::vector<Row> square = {
        {5, 5, true},    {10, 5, true},   {5, 0, true},       {0, 0, true},
        {5, 10.00005f, true},  // on the edge within the tolerance
        {15, 5, false},  {5, -3, false},  {10.001f, 5, false}, {9.9f, 9.9f, true},
    };
    // Both forms must give the same answers, so containment cannot rely on the caller having
    // repeated the first vertex.
    for (bool closed : {true, false}) {
        const Polygon p = Square(0, 0, 10, closed);
        for (const Row& row : square) {
            SCOPED_TRACE(testing::Message() << (closed ? "closed " : "open ") << row.x << ","
                                            << row.y);
            EXPECT_EQ(cTvMath::PointInVertices(row.x, row.y, p.x, p.y), row.inside);
        }
    }

    struct Case {
        const char* name;
        std::vector<float> x, y;
        Row point;
    };
    // The notched shape dips to (5,5) between its two upper corners, so along x = 5 only heights
    // below 5 are inside. The triangle's point (9,9) is in the box, but the right-hand edge is at
    // x = 5.5 at that height.
    const std::vector<Case> cases = {
        {"triangle, inside", {0, 10, 5, 0}, {0, 0, 10, 0}, {5, 5, true}},
        {"triangle, in its box only", {0, 10, 5, 0}, {0, 0, 10, 0}, {9, 9, false}},
        {"triangle, just below the apex", {0, 10, 5, 0}, {0, 0, 10, 0}, {5, 9.999f, true}},
        {"notch: probe along the top", {0, 10, 10, 5, 0, 0}, {0, 0, 10, 5, 10, 0}, {5, 10, false}},
        {"notch: below the dent", {0, 10, 10, 5, 0, 0}, {0, 0, 10, 5, 10, 0}, {5, 3, true}},
        {"notch: in the dent", {0, 10, 10, 5, 0, 0}, {0, 0, 10, 5, 10, 0}, {5, 7, false}},
        // The probe through the vertex (10,5) of the diamond counts it once.
        {"diamond, probe through a vertex", {5, 10, 5, 0, 5}, {0, 5, 10, 5, 0}, {3, 5, true}},
        {"flat", {0, 5, 10, 0}, {2, 2, 2, 2}, {5, 2, false}},
        {"one point", {1}, {1}, {1, 1, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloatArray x, y;
        // The bound equals the vertex count because slot 0 stays unused; the loop writes from
        // index 1.
        x.ReDim(0, static_cast<int32_t>(c.x.size()));
        y.ReDim(0, static_cast<int32_t>(c.y.size()));
        for (size_t i = 0; i < c.x.size(); ++i) {
            x[static_cast<int32_t>(i) + 1] = c.x[i];
            y[static_cast<int32_t>(i) + 1] = c.y[i];
        }
        EXPECT_EQ(cTvMath::PointInVertices(c.point.x, c.point.y, x, y), c.point.inside);
    }
    const FloatArray x = From1({0, 10, 10, 0, 0}), shortY = From1({0, 0, 10});
    // The private version trusts the bounds of the x array, so a shorter y array ends in a
    // subscript error instead of a false result.
    EXPECT_THROW(Tv::PointInPolygon(5, 5, x, shortY, 0, 0, 10, 10), qx::dexvelin::RuntimeError);
}

TEST(cTvMathPolygonTest, CrossingSegmentsAndEdges) {
    EXPECT_TRUE(Tv::SegmentsCross(0, 0, 10, 10, 0, 10, 10, 0));
    // Shared end points must not count, otherwise every pair of neighbouring polygon edges would
    // be reported as crossing.
    EXPECT_FALSE(Tv::SegmentsCross(0, 0, 5, 5, 5, 5, 10, 0));    // shared end point
    EXPECT_TRUE(Tv::SegmentsCross(0, 0, 10, 0, 5, 0, 5, 5));     // end inside the other
    EXPECT_FALSE(Tv::SegmentsCross(0, 0, 10, 0, 0, 1, 10, 1));   // parallel
    EXPECT_FALSE(Tv::SegmentsCross(0, 0, 10, 0, 20, -5, 20, 5)); // lines meet off the segment

    const Polygon square = Square(0, 0, 10);
    EXPECT_FALSE(cTvMath::CrossVertices(square.x, square.y));
    // The edge from (0,0) to (10,10) and the edge from (10,0) to (0,10) meet at (5,5), inside
    // both.
    const FloatArray ex = From1({0, 10, 10, 0, 0}), ey = From1({0, 10, 0, 10, 0});
    EXPECT_TRUE(cTvMath::CrossVertices(ex, ey));
    EXPECT_FALSE(cTvMath::CrossVertices(From1({0, 1}), From1({0, 1})));
    EXPECT_FALSE(cTvMath::CrossVertices(From1({0, 1}), From1({0, 1, 2})));  // too few: no test
    // From here on, arrays of different length are answered with "crossing" whichever of the two
    // is longer.
    EXPECT_TRUE(cTvMath::CrossVertices(square.x, From1({0, 0, 10, 10, 0, 0})));  // yV longer
    EXPECT_TRUE(Tv::EdgesCross(From1({0, 10, 10, 0, 0}), From1({0, 0, 10, 10})));  // yV shorter
}

TEST(cTvMathPolygonTest, CentroidAndArea) {
    struct Row {
        const char* name;
        Polygon p;
        bool ok;
        float cx, cy, area;
    };
    const Polygon clockwise{From1({0, 0, 10, 10, 0}), From1({0, 10, 10, 0, 0})};
    // Clockwise order must still give a positive area. The open square sums only three edges, (-10
    // + 110 + 110) / 2 = 105, where the closing edge would add another -10 and bring it to 100.
    // Its centroid follows the same three edges: 3620 / 630 = 5.746032.
    const std::vector<Row> rows = {
        {"closed square", Square(0, 0, 10), true, 5, 5, 100},
        {"clockwise", clockwise, true, 5, 5, 100},
        {"moved", Square(1, 1, 10), true, 6, 6, 100},
        {"open: no closing edge", Square(1, 1, 10, false), true, 5.746032f, 5.904762f, 105},
        {"figure-eight", {From1({0, 10, 10, 0, 0}), From1({0, 10, 0, 10, 0})}, false, 0, 0, 0},
        {"two points", {From1({0, 1}), From1({0, 1})}, false, 0, 0, 0},
        {"no area", {From1({0, 5, 10, 0}), From1({0, 0, 0, 0})}, false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        float area = -1;
        EXPECT_EQ(cTvMath::VerticesArea(row.p.x, row.p.y, area), row.ok);
        // Refused polygons return an area of 0, not the -1 loaded before the call; the centre
        // below is zeroed in the same way.
        EXPECT_NEAR(area, row.area, 1e-3f);
        float cx = -1, cy = -1;
        EXPECT_EQ(cTvMath::VerticesCenter(row.p.x, row.p.y, cx, cy), row.ok);
        EXPECT_NEAR(cx, row.cx, 1e-5f);
        EXPECT_NEAR(cy, row.cy, 1e-5f);
    }
    // Rounded to 5 decimals when positive; a negative coordinate comes back unrounded.
    const Polygon third{From1({0, 1, 0, 0}), From1({-1, -1, 0, -1})};
    float cx = 0, cy = 0;
    // The triangle (0,-1), (1,-1), (0,0) has its centroid at (1/3, -2/3), which covers both signs
    // in one call.
    ASSERT_TRUE(cTvMath::VerticesCenter(third.x, third.y, cx, cy));
    EXPECT_EQ(cx, 0.33333f);
    EXPECT_EQ(cy, static_cast<float>(-2.0 / 3.0));
    float area = 0;
    ASSERT_TRUE(cTvMath::VerticesArea(third.x, third.y, area));
    EXPECT_EQ(area, 0.5f);

    // Unequal bounds: false, area 0, centre untouched.
    const FloatArray x5 = From1({0, 10, 10, 0, 0}), y4 = From1({0, 0, 10, 10});
    area = 7;
    EXPECT_FALSE(cTvMath::VerticesArea(x5, y4, area));
    EXPECT_EQ(area, 0.0f);
    cx = cy = 7;
    EXPECT_FALSE(cTvMath::VerticesCenter(x5, y4, cx, cy));
    EXPECT_EQ(cx, 7.0f);
    EXPECT_EQ(cy, 7.0f);
    // Too far out for a float area: the fault is trapped.
    const Polygon huge = Square(0, 0, 3e19f);
    area = 7;
    EXPECT_FALSE(cTvMath::VerticesArea(huge.x, huge.y, area));
    EXPECT_EQ(area, 0.0f);
}

TEST(cTvMathPolygonTest, Measures) {
    // The first argument is the radius of the circle through the corners: a hexagon side equals
    // that radius, and a square in a unit circle has area 2.
    EXPECT_NEAR(cTvMath::RegularPolygonSideLength(1, 6), 1.0f, 1e-6f);
    EXPECT_NEAR(cTvMath::RegularPolygonArea(1, 4), 2.0f, 1e-6f);
    EXPECT_NEAR(cTvMath::RegularPolygonPerimeter(1, 4), 4 * std::sqrt(2.0f), 1e-5f);
    // Fewer than three sides make no polygon, and all three measures answer 0 without an error.
    for (int32_t n : {2, 0, -3}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(cTvMath::RegularPolygonSideLength(1, n), 0.0f);
        EXPECT_EQ(cTvMath::RegularPolygonPerimeter(1, n), 0.0f);
        EXPECT_EQ(cTvMath::RegularPolygonArea(1, n), 0.0f);
    }
    EXPECT_NEAR(cTvMath::CirclePerimeter(1), 6.2831853f, 1e-6f);
    EXPECT_NEAR(cTvMath::CircleArea(2), 12.566371f, 1e-5f);
    EXPECT_NEAR(cTvMath::EllipsePerimeter(1, 2), 9.424778f, 1e-5f);  // pi (a + b)
    EXPECT_NEAR(cTvMath::EllipseArea(1, 2), 6.2831853f, 1e-6f);
    EXPECT_THROW(cTvMath::CircleArea(1e20f), qx::dexvelin::RuntimeError);  // beyond a float

    struct Row {
        const char* name;
        Polygon p;
        float perimeter;
    };
    // The last vertex is taken to be the repeat of the first and is dropped. For the open square
    // this leaves 1 + 1 and then the diagonal back from (1,1) to (0,0). A doubled closing vertex
    // only adds an edge of length zero.
    const std::vector<Row> rows = {
        {"closed unit square", Square(0, 0, 1), 4},
        {"open: vertex 4 left out", Square(0, 0, 1, false), 2 + std::sqrt(2.0f)},
        {"two vertices", {From1({0, 3}), From1({0, 4})}, 0},
        {"doubled closing vertex", {From1({0, 1, 1, 0, 0, 0}), From1({0, 0, 1, 1, 0, 0})}, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        float perimeter = -1;
        EXPECT_TRUE(cTvMath::VerticesPerimeter(row.p.x, row.p.y, perimeter));
        EXPECT_NEAR(perimeter, row.perimeter, 1e-6f);
    }
    float perimeter = -1;
    // Unequal bounds give false and also reset the perimeter to 0.
    EXPECT_FALSE(cTvMath::VerticesPerimeter(From1({0, 1}), From1({0}), perimeter));
    EXPECT_EQ(perimeter, 0.0f);
}

TEST(cTvMathPolygonTest, PointsBordersAndTransform) {
    // The tolerance applies to each axis separately: the two points are about 0.00013 apart in a
    // straight line and still count as the same. The limit of 0.0001 itself is already different.
    EXPECT_TRUE(cTvMath::IsSamePoint(0, 0, 0.00009f, -0.00009f));
    EXPECT_FALSE(cTvMath::IsSamePoint(0, 0, 0.0001f, 0));

    FloatArray none;
    float b[4] = {7, 7, 7, 7};
    EXPECT_FALSE(cTvMath::VerticesBorder(none, none, b[0], b[1], b[2], b[3]));
    EXPECT_EQ(b[0], 7.0f);
    EXPECT_FALSE(cTvMath::VerticesBorder(From1({1, 2}), From1({1}), b[0], b[1], b[2], b[3]));
    EXPECT_EQ(b[0], 7.0f);
    // The results arrive as smallest x, smallest y, largest x, largest y. The two refusals above
    // must not have touched them.
    EXPECT_TRUE(cTvMath::VerticesBorder(From1({3, -2}), From1({1, 5}), b[0], b[1], b[2], b[3]));
    // The extra parentheses keep the macro from splitting the braced lists at their commas.
    EXPECT_EQ((std::vector<float>{b[0], b[1], b[2], b[3]}), (std::vector<float>{-2, 1, 3, 5}));

    cTvMath math;
    cTvMath::FloatMatrix move(3, 3);
    int16_t done = 0;
    cTvMath::Move2dMat(5, -1, done, move);
    Polygon p = Square(0, 0, 1);
    EXPECT_TRUE(math.TransformVertices(move, p.x, p.y));
    EXPECT_EQ(p.x[3], 6.0f);
    EXPECT_EQ(p.y[3], 0.0f);
    FloatArray y4 = From1({0, 0, 1, 1});
    // The lengths are compared before any vertex is written, so x cannot end up moved without its
    // y.
    EXPECT_FALSE(math.TransformVertices(move, p.x, y4));
    EXPECT_EQ(p.x[1], 5.0f);  // nothing moved
    cTvMath::FloatMatrix never;
    EXPECT_FALSE(math.TransformVertices(never, p.x, p.y));  // the fault is trapped
}

TEST(cTvMathPolygonTest, ComparePolygons) {
    const Polygon main = Square(0, 0, 10);
    struct Row {
        const char* name;
        Polygon second;
        bool result;
        int32_t iAns;
    };
    // The answer codes are 1 for inside, 2 for outside, 3 for overlapping and 4 for touching from
    // outside. The centroids that decide the two mixed cases are about (9.33, 6.33), within the
    // main square, and (11.67, 5), beyond its right side. An empty second polygon counts as
    // inside.
    const std::vector<Row> rows = {
        {"inside", Square(2, 2, 2), true, 1},
        {"side by side", Square(10, 0, 10), true, 4},
        {"overlapping at a corner", Square(5, 5, 10), true, 3},
        {"far away", Square(30, 30, 5), true, 2},
        {"touching from inside", Square(0, 0, 5), true, 1},
        // Vertices on both sides, the edges leaving through corners of the main polygon
        // only: the centroid decides.
        {"both sides, centroid inside", {From1({2, 16, 10, 2}), From1({2, 16, 1, 2})}, true, 1},
        {"both sides, centroid outside", {From1({5, 15, 15, 5}), From1({5, 15, -5, 5})}, true, 2},
        {"empty", {FloatArray(), FloatArray()}, true, 1},
        {"unequal bounds", {From1({1, 2, 3}), From1({1, 2})}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t iAns = -1;
        EXPECT_EQ(cTvMath::ComparePolygons(main.x, main.y, row.second.x, row.second.y, iAns),
                  row.result);
        EXPECT_EQ(iAns, row.iAns);
    }
    // A self-crossing main polygon cannot be classified.
    const Polygon eight{From1({0, 10, 10, 0, 0}), From1({0, 10, 0, 10, 0})};
    int32_t iAns = -1;
    EXPECT_FALSE(cTvMath::ComparePolygons(eight.x, eight.y, From1({20, 21, 21, 20}),
                                          From1({20, 20, 21, 21}), iAns));
    EXPECT_EQ(iAns, 0);

    int16_t found = 5;
    bool valid = true;
    // Two vertices are too few for a second polygon. Starting from 5 and true shows that both
    // outputs are written on refusal.
    Tv::CrossPolygonEdges(main.x, main.y, From1({1, 2}), From1({1, 2}), found, valid);
    EXPECT_EQ(found, 0);
    EXPECT_FALSE(valid);
}
