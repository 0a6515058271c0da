/*
 * Checks plane line, circle and rounding operations against literal coordinates with answers that
 * can be worked out by hand. Results come back through reference parameters, and several of those
 * also carry input, so the tests load them with a reference point or a marker value before a call.
 * Some operations are private and are reached through the Tv accessor, the others directly on
 * cTvMath. No state passes from one test to the next. Exact comparison is used where the numbers
 * are representable, a tolerance where a root or an angle function is involved.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dexvelin/internal/cTvMath.h"
#include "tests/dexvelin/cTvMathPrivateAccess.h"

namespace {
// Expected values are typed with about six digits: 1.41421 differs from the square root of 2 by
// roughly 3.6e-6, so a much tighter limit would reject correct results.
constexpr float kLinesNear = 1e-5f;
}

// The angle is that of the vector from the second point to the first, in degrees counterclockwise
// from the positive x axis and without negative results: (1, -1) seen from the origin gives 315,
// not -45.
TEST(cTvMathLinesTest, DirectionAngle) {
    struct Row {
        float x, y;
        float expected;
    };
    // The last two rows fix the near-vertical case: an x difference of 0.00005 counts as vertical,
    // and with no positive y difference the answer is 270. Exactly coincident points give 0
    // instead.
    const std::vector<Row> rows = {
        {1, 1, 45},  {-1, 1, 135}, {-1, -1, 225}, {1, -1, 315}, {0, 5, 90},
        {0, -5, 270}, {-5, 0, 180}, {5, 0, 0},     {0, 0, 0},    {0.00005f, 0, 270},
        {-0.00005f, 0, 270},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
        EXPECT_NEAR(Tv::LineAngle(row.x, row.y, 0, 0), row.expected, 1e-4);
        float inclination = -1;
        cTvMath::LineInclination(row.x, row.y, 0, 0, inclination);
        // Exact equality is intended, as the public and the private route must agree to the last
        // bit. Both start from -1, so it is the check against the table that proves a value was
        // written.
        EXPECT_EQ(inclination, Tv::LineAngle(row.x, row.y, 0, 0));
    }
    // First point minus second point is (0, -1), which points straight down, hence 270.
    float angle = 0;
    cTvMath::LineInclination(0, 0, 0, 1, angle);  // the two points swapped
    EXPECT_EQ(angle, 270.0f);
}

TEST(cTvMathLinesTest, CoefficientsDistanceAndCentre) {
    float A = 0, B = 0, C = 0;
    // The signs are fixed too, not only the line: A = y1 - y2 = -4, B = x2 - x1 = 3, and C follows
    // from -4*1 + 3*2 + C = 0, so C = -2. The second point agrees: -16 + 18 - 2 = 0.
    cTvMath::LineEquation(1, 2, 4, 6, A, B, C);
    EXPECT_EQ(A, -4.0f);
    EXPECT_EQ(B, 3.0f);
    EXPECT_EQ(C, -2.0f);
    double a = 0, b = 0, c = 0;
    // Coincident points define no direction, which shows as A and B both zero. Callers that divide
    // by either must expect this.
    Tv::LineCoefficients(3, 3, 3, 3, a, b, c);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);

    float d = 0;
    cTvMath::Distance(0, 0, 3, 4, d);
    EXPECT_EQ(d, 5.0f);
    double dd = 0;
    Tv::DistanceDbl(1, 1, 4, 5, dd);
    EXPECT_EQ(dd, 5.0);

    float xb = 0, yb = 0;
    cTvMath::LineCenter(10, 4, 2, 8, xb, yb);  // end points in any order
    EXPECT_EQ(xb, 6.0f);
    EXPECT_EQ(yb, 6.0f);
    // A segment of zero length has its own point as centre.
    cTvMath::LineCenter(1.5f, -2, 1.5f, -2, xb, yb);
    EXPECT_EQ(xb, 1.5f);
    EXPECT_EQ(yb, -2.0f);
}

TEST(cTvMathLinesTest, PerpendicularFootAndOffsets) {
    float xp = -1, yp = -1;
    // The foot of (0,5) on the diagonal lies at the fraction (0*10 + 5*10) / 200 = 0.25 of the
    // segment, which is (2.5, 2.5).
    cTvMath::VertFromPointToLine(0, 5, 0, 0, 10, 10, xp, yp);
    EXPECT_NEAR(xp, 2.5f, kLinesNear);
    EXPECT_NEAR(yp, 2.5f, kLinesNear);
    cTvMath::VertFromPointToLine(0, 5, 3, 0, 3, 10, xp, yp);
    EXPECT_EQ(xp, 3.0f);
    EXPECT_EQ(yp, 5.0f);
    // With both line points equal there is no line to project on, and that common point is
    // returned.
    cTvMath::VertFromPointToLine(0, 5, 7, 8, 7, 8, xp, yp);
    EXPECT_EQ(xp, 7.0f);
    EXPECT_EQ(yp, 8.0f);
    cTvMath::VertFromPointToLine(4, 9, 0, 2, 10, 2, xp, yp);
    EXPECT_EQ(xp, 4.0f);
    EXPECT_EQ(yp, 2.0f);

    float px = -1, py = -1;
    // The outputs are the sizes of the x and y shift, not a point on the new line: the vertical
    // line at x = 5 below gives (2, 0). For this diagonal both are 2 / sqrt(2) and positive,
    // although a real perpendicular shift would need opposite signs.
    cTvMath::ParallelFromDistance(0, 0, 1, 1, 2, px, py);
    EXPECT_NEAR(px, 1.41421f, kLinesNear);
    EXPECT_NEAR(py, 1.41421f, kLinesNear);
    cTvMath::ParallelFromDistance(5, 0, 5, 9, 2, px, py);
    EXPECT_EQ(px, 2.0f);
    EXPECT_EQ(py, 0.0f);
    cTvMath::ParallelFromDistance(0, 5, 9, 5, 2, px, py);
    EXPECT_EQ(px, 0.0f);
    EXPECT_EQ(py, 2.0f);

    float ox = -1, oy = -1;
    // The point (5, -3) only selects the side. The distance 1 is applied to the first line point,
    // so (0,0) moves to (0,-1).
    cTvMath::OffsetLinePoint(0, 0, 10, 0, 1, 5, -3, ox, oy);
    EXPECT_EQ(ox, 0.0f);
    EXPECT_EQ(oy, -1.0f);
    // A side point lying on the line selects no side, and the first line point comes back
    // unshifted.
    cTvMath::OffsetLinePoint(0, 0, 10, 0, 1, 5, 0, ox, oy);
    EXPECT_EQ(ox, 0.0f);
    EXPECT_EQ(oy, 0.0f);
    cTvMath::OffsetLinePoint(0, 0, 10, 10, 2, 0, 10, ox, oy);  // the side up and left
    EXPECT_NEAR(ox, -1.41421f, kLinesNear);
    EXPECT_NEAR(oy, 1.41421f, kLinesNear);
}

TEST(cTvMathLinesTest, PointOnSegment) {
    // The status comes back as a float, and x and y are in-out because a point close to an end is
    // pulled exactly onto it. They are therefore set again before each call.
    float ok = 0;
    float x = 3, y = 7;  // in the box, off the line
    cTvMath::CheckPointOnLine(0, 0, 10, 10, x, y, ok);
    EXPECT_EQ(ok, 1.0f);
    x = 10.000005f;
    y = 0;
    cTvMath::CheckPointOnLine(0, 0, 10, 0, x, y, ok);
    EXPECT_EQ(ok, 2.0f);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 0.0f);
    // Within the tolerance of the first end, x becomes exactly 0 with status 3. The point at x =
    // 11 further down gets the same status but keeps its coordinates.
    x = -0.000005f;
    y = 0;
    cTvMath::CheckPointOnLine(0, 0, 10, 0, x, y, ok);
    EXPECT_EQ(ok, 3.0f);
    EXPECT_EQ(x, 0.0f);
    x = 11;
    y = 0;
    cTvMath::CheckPointOnLine(0, 0, 10, 0, x, y, ok);
    EXPECT_EQ(ok, 3.0f);
    EXPECT_EQ(x, 11.0f);
}

TEST(cTvMathLinesTest, CircleThroughThreePoints) {
    float xc = 9, yc = 9, r = 9;
    EXPECT_TRUE(cTvMath::CircleFromThreePoints(0, 1, 1, 0, 0, -1, xc, yc, r));
    EXPECT_NEAR(xc, 0.0f, kLinesNear);
    EXPECT_NEAR(yc, 0.0f, kLinesNear);
    EXPECT_NEAR(r, 1.0f, kLinesNear);
    // x1 = x2: computed with the first and third point exchanged.
    EXPECT_TRUE(cTvMath::CircleFromThreePoints(2, 1, 2, -1, 3, 0, xc, yc, r));
    EXPECT_NEAR(xc, 2.0f, kLinesNear);
    EXPECT_NEAR(yc, 0.0f, kLinesNear);
    EXPECT_NEAR(r, 1.0f, kLinesNear);

    struct Row {
        float x1, y1, x2, y2, x3, y3;
    };
    const std::vector<Row> degenerate = {
        {1, 1, 1, 1, 5, 0},  // two identical points
        {1, 1, 3, 3, 1, 1},
        {2, 0, 2, 5, 2, 9},  // vertical line
        {0, 4, 3, 4, 8, 4},  // horizontal line
        {0, 0, 1, 1, 2, 2},  // slanted line: w = 0
    };
    for (const Row& row : degenerate) {
        SCOPED_TRACE(testing::Message() << row.x1 << "," << row.y1 << " " << row.x3 << "," << row.y3);
        // Loaded again for each row, because a refused circle must leave centre and radius as the
        // caller had them.
        xc = 7, yc = 8, r = 9;
        EXPECT_FALSE(cTvMath::CircleFromThreePoints(row.x1, row.y1, row.x2, row.y2, row.x3, row.y3,
                                                    xc, yc, r));
        EXPECT_EQ(xc, 7.0f);
        EXPECT_EQ(yc, 8.0f);
        EXPECT_EQ(r, 9.0f);
    }
}

TEST(cTvMathLinesTest, TangentPoint) {
    struct Row {
        float x, y, aR, bR, refX, refY;
        int16_t tangDn;
        float newX, newY;
    };
    // For an outside point on an axis at distance d from the centre, the tangent point lies at
    // r*r/d along that axis: 1/2 = 0.5, with sqrt(1 - 0.25) = 0.866025 across it. The reference
    // point picks one of the two solutions, and a point on the circle is its own tangent point.
    const std::vector<Row> rows = {
        {2, 0, 1, 1, 1, 1, 1, 0.5f, 0.866025f},
        {2, 0, 1, 1, 1, -1, 1, 0.5f, -0.866025f},
        {0, 2, 1, 1, 1, 1, 1, 0.866025f, 0.5f},     // above the centre: axes swapped
        {0, 2, 1, 1, -1, 1, 1, -0.866025f, 0.5f},
        {0.5f, 0, 1, 1, 1, 1, 0, 1, 1},             // inside
        {2, 0, 1, 2, 1, 1, 0, 1, 1},                // not a circle
        {0, 1, 1, 1, 5, 5, 1, 0, 1},                // on the circle
        {-3, 0, 1.5f, 1.5f, 0, -5, 1, -0.75f, -1.299038f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y << " ref " << row.refX << "," << row.refY);
        // The reference point goes in through the same variables that return the result, so a
        // refusal hands it back unchanged.
        float newX = row.refX, newY = row.refY;
        int16_t tangDn = 7;
        cTvMath::TangetFromPointToCircle(row.x, row.y, 0, 0, row.aR, row.bR, newX, newY, tangDn);
        EXPECT_EQ(tangDn, row.tangDn);
        EXPECT_NEAR(newX, row.newX, kLinesNear);
        EXPECT_NEAR(newY, row.newY, kLinesNear);
    }
}

TEST(cTvMathLinesTest, QuadrantPoint) {
    struct Row {
        float refX, refY, bR;
        int16_t quadDn;
        float newX, newY;
    };
    // The candidates are the four axis points of the circle, and the nearest one wins. The
    // reference (-1,1) is equally far from (0,2) and (-2,0) and also gives (0,2), so that
    // candidate is compared after both points on the x axis.
    const std::vector<Row> rows = {
        {3, 1, 2, 1, 2, 0},  {1, 1, 2, 1, 0, 2},  // equal distances: the later candidate
        {-1, 1, 2, 1, 0, 2}, {-5, 0.5f, 2, 1, -2, 0}, {0.5f, -4, 2, 1, 0, -2},
        {0, 0, 2, 0, 0, 0},  // the centre
        {3, 1, 1, 0, 3, 1},  // not a circle
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.refX << "," << row.refY);
        float newX = row.refX, newY = row.refY;
        int16_t quadDn = 7;
        // The first point (99,99) lies far to the upper right, yet rows expect (-2,0) and (0,-2):
        // the choice depends on the reference point alone.
        cTvMath::QuadrantFromPointToEllipse(99, 99, 0, 0, 2, row.bR, newX, newY, quadDn);
        EXPECT_EQ(quadDn, row.quadDn);
        EXPECT_EQ(newX, row.newX);
        EXPECT_EQ(newY, row.newY);
    }
}

TEST(cTvMathLinesTest, Rounding) {
    struct SingleRow {
        float value, decimals, expected;
    };
    // An exact half goes down (2.5 to 2, 1.25 to 1.2), and negative values pass through unrounded.
    const std::vector<SingleRow> singles = {
        {2.5f, 0, 2},      {2.51f, 0, 3},      {-2.7f, 0, -2.7f},  {0, 0, 0},
        {1.25f, 1, 1.2f},  {1.26f, 1, 1.3f},   {3.0f, 2, 3.0f},    {-1.26f, 1, -1.26f},
    };
    for (const SingleRow& row : singles) {
        SCOPED_TRACE(testing::Message() << row.value << " / " << row.decimals);
        float v = row.value;
        Tv::RoundSingle(v, row.decimals);
        // Compared within a few units in the last place, since 1.2 has no exact binary form.
        EXPECT_FLOAT_EQ(v, row.expected);
    }
    // 7.5 tells rounding halves down from rounding halves to even, which would give 8.
    float s = 7.5f;
    Tv::RoundSingleInt(s);
    EXPECT_EQ(s, 7.0f);

    struct DoubleRow {
        double value;
        float decimals;
        double round, ceil;
    };
    // Unlike the single version, RoundDouble does round negatives, with -2.5 going to -2 and -2.6
    // to -3. CeilDouble still returns negatives as they came.
    const std::vector<DoubleRow> doubles = {
        {-2.5, 0, -2, -2.5},  {2.5, 0, 2, 3},      {2.0, 0, 2, 2},       {2.1, 0, 2, 3},
        {-2.6, 0, -3, -2.6},  {1.25, 1, 1.2, 1.3}, {-1.26, 1, -1.3, -1.26}, {0, 0, 0, 0},
    };
    for (const DoubleRow& row : doubles) {
        SCOPED_TRACE(testing::Message() << row.value << " / " << row.decimals);
        double r = row.value;
        Tv::RoundDouble(r, row.decimals);
        EXPECT_DOUBLE_EQ(r, row.round);
        double c = row.value;
        Tv::CeilDouble(c, row.decimals);
        EXPECT_DOUBLE_EQ(c, row.ceil);
    }
    double v = -2.5;
    Tv::RoundDoubleInt(v);
    EXPECT_EQ(v, -2.0);
    // A value that is already whole must not step up to the next integer.
    v = 2.0;
    Tv::CeilDoubleInt(v);
    EXPECT_EQ(v, 2.0);
    v = 2.1;
    Tv::CeilDoubleInt(v);
    EXPECT_EQ(v, 3.0);
}
