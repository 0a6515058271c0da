/*
 * Checks the numeric behaviour of cTvMath and of the helpers reached through Tv: trigonometry in
 * degrees, tolerance tests, planes, 2x2 systems, line and plane intersections, and running
 * extents. Many of these functions hand results back through reference arguments, so the tests
 * preload those with marker values such as 9, 7 or -7 and then see which ones were overwritten.
 * Arrays and matrices are filled from subscript 1. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/cTvMath.h"
#include "tests/dexvelin/cTvMathPrivateAccess.h"

using qx::dexvelin::FloatArray;
using qx::dexvelin::FloatMatrix;

// The cosine of 90 degrees is not zero because the pi in use falls slightly short of the true
// value. Half the shortfall remains as 1.6e-15, so the cosine is positive and the tangent, about 1
// / 1.6e-15, stays finite. A more exact pi would change both numbers.
TEST(cTvMathTrigTest, DegreesWithTheClassPi) {
    EXPECT_GT(cTvMath::FnCos(90), 0.0f);
    EXPECT_NEAR(cTvMath::FnCos(90), 1.6e-15f, 0.1e-15f);
    const float tan90 = cTvMath::FnTan(90);
    EXPECT_TRUE(std::isfinite(tan90));
    EXPECT_NEAR(tan90, 6.19e14f, 0.01e14f);
    EXPECT_EQ(cTvMath::FnSin(90), 1.0f);
    EXPECT_NEAR(cTvMath::FnSin(30), 0.5f, 1e-7f);
    EXPECT_NEAR(Tv::FnSinDbl(30), 0.5, 1e-14);
    EXPECT_NEAR(Tv::FnCosDbl(60), 0.5, 1e-14);
    EXPECT_NEAR(cTvMath::FnArcTan(1), 45.0f, 1e-5f);
    EXPECT_NEAR(cTvMath::FnArcTan(-1e30f), -90.0f, 1e-5f);

    EXPECT_EQ(cTvMath::FnArcSin(1), 90.0f);
    EXPECT_EQ(cTvMath::FnArcSin(-1), -90.0f);
    EXPECT_NEAR(cTvMath::FnArcSin(0.5f), 30.0f, 1e-5f);
    // Arguments outside -1 to 1 give 0 instead of NaN. The next line uses the first float below
    // -1, so there is no tolerance at the edge.
    EXPECT_EQ(cTvMath::FnArcSin(1.5f), 0.0f);
    EXPECT_EQ(cTvMath::FnArcSin(-1.0000001f), 0.0f);
    EXPECT_EQ(cTvMath::FnArcSin(0), 0.0f);
}

// A value equal to the limit counts as not near. The limits differ by helper: 0.0001, 0.00001 and
// 0.0005, and the sign of the value does not matter.
TEST(cTvMathTrigTest, ToleranceTestsAreStrict) {
    EXPECT_EQ(Tv::NearZero(0.0001), 0.0f);
    EXPECT_EQ(Tv::NearZero(0.00009), 1.0f);
    EXPECT_EQ(Tv::NearZero(-0.00009), 1.0f);
    EXPECT_EQ(Tv::NearZeroFine(0.00001), 0.0f);
    EXPECT_EQ(Tv::NearZeroFine(0.000009), 1.0f);
    EXPECT_EQ(Tv::NearZeroMid(0.0005), 0);
    EXPECT_EQ(Tv::NearZeroMid(-0.00049), 1);
    EXPECT_EQ(Tv::SamePointFlag(1, 1, 1.00005f, 0.99995f), 1.0f);
    EXPECT_EQ(Tv::SamePointFlag(1, 1, 1.0002f, 1), 0.0f);
}

TEST(cTvMathTrigTest, SmallHelpers) {
    float x1 = 5, y1 = 1, x2 = 2, y2 = 3;
    // Each axis is ordered by itself: x goes from 5, 2 to 2, 5 while y is already in order and
    // stays.
    Tv::OrderBox(x1, y1, x2, y2);
    EXPECT_EQ(x1, 2.0f);
    EXPECT_EQ(y1, 1.0f);
    EXPECT_EQ(x2, 5.0f);
    EXPECT_EQ(y2, 3.0f);
    x1 = 1, y1 = 9, x2 = 1, y2 = -9;
    Tv::OrderBox(x1, y1, x2, y2);
    EXPECT_EQ(y1, -9.0f);
    EXPECT_EQ(y2, 9.0f);

    float p = 1, q = 2;
    Tv::ExchangeValues(p, q);
    EXPECT_EQ(p, 2.0f);
    EXPECT_EQ(q, 1.0f);

    double r1 = 0, r2 = 0;
    int16_t flag = 0;
    // The discriminant is 9 - 8 = 1, so the roots are (3 + 1) / 2 = 2 and (3 - 1) / 2 = 1, the
    // larger one first.
    Tv::SolveQuadratic(1, -3, 2, r1, r2, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(r1, 2.0);
    EXPECT_EQ(r2, 1.0);
    // With a zero leading coefficient the equation is not solved as a linear one: the flag is 0
    // and the roots keep their 7.
    r1 = r2 = 7;
    Tv::SolveQuadratic(0, 1, 1, r1, r2, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(r1, 7.0);
    Tv::SolveQuadratic(1, 0, 1, r1, r2, flag);  // negative discriminant
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(r2, 7.0);

    FloatArray never;
    EXPECT_EQ(Tv::VertexCount(never), 0);
    FloatArray some;
    // Bounds 0 to 4 mean four vertices, since element 0 is not counted.
    some.ReDim(0, 4);
    EXPECT_EQ(Tv::VertexCount(some), 4);
}

TEST(cTvMathTrigTest, PlaneThroughThreePoints) {
    struct Row {
        float p[9];
        float A, B, C, d;
    };
    // Rows satisfy Ax + By + Cz + d = 0. In the first, the cross product of the edges is (2, 4, 8)
    // but (1, 2, 4) is expected, so the scaling is part of the result.
    const std::vector<Row> rows = {
        {{4, 0, 0, 0, 2, 0, 0, 0, 1}, 1, 2, 4, -4},
        {{0, 0, 5, 1, 0, 5, 0, 1, 5}, 0, 0, 1, -5},
        {{0, 0, 0, 1, 1, 1, 2, 2, 2}, 0, 0, 0, 0},  // one line
        {{0, 0, 0, 0, 1, 0, 0, 0, 1}, 1, 0, 0, 0},  // x = 0: B = C = 0 leaves A alone
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.A << " " << row.B << " " << row.C);
        float A = 9, B = 9, C = 9, d = 9;
        const float* p = row.p;
        cTvMath::PlaneEquation(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], A, B, C, d);
        EXPECT_EQ(A, row.A);
        EXPECT_EQ(B, row.B);
        EXPECT_EQ(C, row.C);
        EXPECT_EQ(d, row.d);
    }
}

TEST(cTvMathTrigTest, TwoByTwoSystems) {
    // Column 3 is the right-hand side: x + y = 3 and x - y = 1 give 2 and 1.
    FloatMatrix A(2, 3);
    A(1, 1) = 1, A(1, 2) = 1, A(1, 3) = 3;
    A(2, 1) = 1, A(2, 2) = -1, A(2, 3) = 1;
    FloatArray x;
    x.ReDim(0, 2);
    int16_t nosolve = 9;
    cTvMath::Solve2x2(A, x, nosolve);
    EXPECT_EQ(nosolve, 0);
    EXPECT_EQ(x[1], 2.0f);
    EXPECT_EQ(x[2], 1.0f);

    // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0 and the result
    // array must stay untouched.
    A(1, 1) = 1, A(1, 2) = 2, A(1, 3) = 3;
    A(2, 1) = 2, A(2, 2) = 4, A(2, 3) = 6;
    x[1] = 5, x[2] = 6;
    cTvMath::Solve2x2(A, x, nosolve);
    EXPECT_EQ(nosolve, 1);
    EXPECT_EQ(x[1], 5.0f);
    EXPECT_EQ(x[2], 6.0f);

    // A result array too short: the run-time error, after the first element was written.
    A(1, 1) = 1, A(1, 2) = 1, A(1, 3) = 3;
    A(2, 1) = 1, A(2, 2) = -1, A(2, 3) = 1;
    FloatArray shortResult;
    shortResult.ReDim(0, 1);
    try {
        cTvMath::Solve2x2(A, shortResult, nosolve);
        FAIL() << "no error";
    } catch (const qx::dexvelin::RuntimeError& e) {
        EXPECT_EQ(e.Code(), qx::dexvelin::ErrorCode::SubscriptOutOfRange);
    }
    EXPECT_EQ(shortResult[1], 2.0f);
    FloatMatrix tooSmall(2, 2);  // solvable, but without the right-hand side
    tooSmall(1, 1) = tooSmall(2, 2) = 1;
    EXPECT_THROW(cTvMath::Solve2x2(tooSmall, x, nosolve), qx::dexvelin::RuntimeError);
}

TEST(cTvMathTrigTest, LineMeetsSecondPlane) {
    struct Row {
        float plane1[4];  // the line lies in it
        float x1, y1, z1, x2, y2, z2;
        float plane2[4];
        int16_t okd;
        float Xc, Yc, zc;
    };
    const std::vector<Row> rows = {
        // along x, planes x = 3 and x + z = 5: plane 2 alone decides
        {{0, 1, 0, -1}, 0, 1, 2, 5, 1, 2, {1, 0, 0, -3}, 1, 3, 1, 2},
        {{0, 1, 0, -1}, 0, 1, 2, 5, 1, 2, {1, 0, 1, -5}, 1, 3, 1, 2},
        // along x, plane 2 y + z - 10 = 0 parallel to it: zc is written, Xc and Yc are not
        {{0, 1, 0, -1}, 0, 1, 2, 5, 1, 2, {0, 1, 1, -10}, 0, -7, -7, 2},
        // along z, plane z = 6
        {{0, 1, 0, -1}, 4, 1, 0, 4, 1, 9, {0, 0, 1, -6}, 1, 4, 1, 6},
        // x fixed: solved for y and z in plane 8y - z - 8 = 0
        {{0, 8, -1, -8}, 2, 1, 0, 2, 1.5f, 4, {0, 0, 1, -2}, 1, 2, 1.25f, 2},
        // slanted in all three axes, plane 1 x - y = 0
        {{1, -1, 0, 0}, 0, 0, 0, 4, 4, 4, {1, 0, 0, -3}, 1, 3, 3, 3},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(i);
        // On the parallel row zc is overwritten although okd is 0, so a caller has to look at okd
        // before using any coordinate.
        float Xc = -7, Yc = -7, zc = -7;
        int16_t okd = 9;
        const float* a = row.plane1;
        const float* b = row.plane2;
        cTvMath::IntersecLineAnd2Planes(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], row.x1,
                                        row.y1, row.z1, row.x2, row.y2, row.z2, Xc, Yc, zc, okd);
        EXPECT_EQ(okd, row.okd);
        EXPECT_NEAR(Xc, row.Xc, 1e-5f);
        EXPECT_NEAR(Yc, row.Yc, 1e-5f);
        EXPECT_NEAR(zc, row.zc, 1e-5f);
    }
}

TEST(cTvMathTrigTest, RunningExtents) {
    // The extremes start beyond any point used here, so the first point sets all four.
    float maxX = -1e30f, minX = 1e30f, maxY = -1e30f, minY = 1e30f;
    cTvMath::FindMaxMinXY(3, 4, maxX, minX, maxY, minY);
    EXPECT_EQ(maxX, 3.0f);
    EXPECT_EQ(minX, 3.0f);
    EXPECT_EQ(maxY, 4.0f);
    EXPECT_EQ(minY, 4.0f);
    cTvMath::FindMaxMinXY(3, 4, maxX, minX, maxY, minY);
    EXPECT_EQ(maxX, 3.0f);
    EXPECT_EQ(minX, 3.0f);
    EXPECT_EQ(maxY, 4.0f);
    EXPECT_EQ(minY, 4.0f);
    cTvMath::FindMaxMinXY(5, 1, maxX, minX, maxY, minY);
    EXPECT_EQ(maxX, 5.0f);
    EXPECT_EQ(minX, 3.0f);
    EXPECT_EQ(maxY, 4.0f);
    EXPECT_EQ(minY, 1.0f);
    // Starting values take part in the comparison: -2 lowers lo, but hi stays at its initial 0.
    float hi = 0, lo = 0;
    cTvMath::FindMaxMin(-2, hi, lo);
    EXPECT_EQ(hi, 0.0f);
    EXPECT_EQ(lo, -2.0f);
}
