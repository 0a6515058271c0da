/*
 * Checks how lines are intersected and what is built on that: extending, trimming, filleting,
 * measuring an angle and mirroring. Most tests run a table of segments through one function and
 * compare the returned status with the coordinates. Many functions change their arguments in
 * place, so each case works on a fresh copy of its segment, and outputs are preset to odd values
 * such as -7 to tell "not written" from "written as 0". The two intersection functions use
 * different status codes, which must not be mixed up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dexvelin/internal/cTvMath.h"
#include "tests/dexvelin/cTvMathPrivateAccess.h"

using qx::dexvelin::FloatMatrix;

namespace {

constexpr float kIntersectNear = 1e-4f;

struct Segment {
    float x1, y1, x2, y2;
};

}  // namespace

// The first segment is fixed at (0,0)-(10,0). A dne of 2 means the crossing lies on both segments,
// 1 that the lines cross outside at least one of them, 0 that there is no crossing. The return
// value is true for 1 as well, so a caller that needs a real hit has to look at dne. The slanted
// row climbs at slope 1 from (3,-3) and meets y = 0 at x = 6.
TEST(cTvMathIntersectTest, InterSectLinesStatus) {
    struct Row {
        Segment b;
        bool result;
        int16_t dne;
        float xn, yn;
    };
    const std::vector<Row> rows = {
        {{5, -5, 5, 5}, true, 2, 5, 0},     // axis-parallel shortcut, on both
        {{20, -5, 20, 5}, true, 1, 20, 0},  // beyond the first segment
        {{0, 1, 10, 1}, false, 0, -7, -7},  // parallel: xn, yn untouched
        {{3, -3, 7, 1}, true, 2, 6, 0},     // slanted, on both
        {{10, 0, 10, 5}, true, 2, 10, 0},   // a shared end point
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.b.x1 << "," << row.b.y1);
        float xn = -7, yn = -7;
        int16_t dne = -9;
        EXPECT_EQ(cTvMath::InterSectLines(0, 0, 10, 0, row.b.x1, row.b.y1, row.b.x2, row.b.y2, xn,
                                          yn, dne),
                  row.result);
        EXPECT_EQ(dne, row.dne);
        EXPECT_NEAR(xn, row.xn, kIntersectNear);
        EXPECT_NEAR(yn, row.yn, kIntersectNear);
    }
    // The core reports the shared end point itself; fillet has nothing to do there.
    float xn = 0, yn = 0;
    int16_t dne = 0;
    Tv::IntersectLinePair(0, 0, 10, 0, 10, 0, 10, 5, xn, yn, dne);
    EXPECT_EQ(dne, 2);
    EXPECT_EQ(xn, 10.0f);
    EXPECT_EQ(yn, 0.0f);
    float a[] = {0, 0, 10, 0}, b[] = {10, 0, 10, 5};
    // The corner is already an end of both segments, so there is nothing to cut or extend: the
    // call returns false and leaves the coordinates alone.
    EXPECT_FALSE(cTvMath::FilletLines(a[0], a[1], a[2], a[3], 2, 0, b[0], b[1], b[2], b[3], 10, 3));
    EXPECT_EQ(a[2], 10.0f);
    EXPECT_EQ(b[3], 5.0f);
    // A degenerate line meets nothing.
    dne = 5;
    Tv::IntersectLinePair(1, 1, 1, 1, 0, 0, 5, 5, xn, yn, dne);
    EXPECT_EQ(dne, 0);
}

// Codes of ans: 3 inside both segments, 5 at an end point, 1 or 2 on the first or second only, 4
// on neither, 0 parallel, -1 the same line or a second segment shrunk to a point.
TEST(cTvMathIntersectTest, InterSectLinesXClassifies) {
    struct Row {
        const char* name;
        Segment a, b;
        int16_t ans;
        float xin, yin;  // checked when ans >= 0
    };
    const std::vector<Row> rows = {
        {"crossing", {0, 0, 10, 10}, {0, 10, 10, 0}, 3, 5, 5},
        {"at an end point", {0, 0, 10, 10}, {0, 10, 5, 5}, 5, 5, 5},
        {"on the second only", {0, 0, 1, 1}, {0, 10, 10, 0}, 2, 5, 5},
        {"on the first only", {0, 10, 10, 0}, {0, 0, 1, 1}, 1, 5, 5},
        {"on neither", {0, 0, 1, 1}, {0, 10, 1, 9}, 4, 5, 5},
        {"same line by ratios", {0, 0, 10, 10}, {1, 1, 2, 2}, -1, 0, 0},
        {"parallel", {0, 0, 10, 10}, {0, 1, 10, 11}, 0, 0, 0},
        {"0.005 beyond the first's end", {0, 0, 10, 10}, {10.005f, 0, 10.005f, 20}, 3, 10.005f,
         10.005f},
        {"0.02 beyond it", {0, 0, 10, 10}, {10.02f, 0, 10.02f, 20}, 2, 10.02f, 10.02f},
        {"second a point", {0, 0, 10, 10}, {3, 4, 3, 4}, -1, 0, 0},
        {"nearly equal coefficients", {0, 0, 10, 0}, {0, 0.0005f, 10, 0.0005f}, -1, 0, 0},
        // Second line horizontal or vertical through the origin (C2 = 0).
        {"horizontal through 0, same line", {0, 0, 10, 0}, {1, 0, 2, 0}, -1, 0, 0},
        {"horizontal through 0, parallel", {0, 5, 10, 5}, {1, 0, 2, 0}, 0, 0, 0},
        {"vertical through 0, same line", {0, -3, 0, 8}, {0, 1, 0, 2}, -1, 0, 0},
        {"vertical through 0, parallel", {4, -3, 4, 8}, {0, 1, 0, 2}, 0, 0, 0},
        {"vertical through 0, crossing", {-4, 1, 4, 1}, {0, 1, 0, 2}, 5, 0, 1},
        // A zero coefficient of the second line must be zero in the first too: a slanted
        // line with matching ratios elsewhere is not the same line.
        {"slanted against horizontal", {0, 1, 1, 2}, {0, 1, 1, 1}, 5, 0, 1},
        {"parallel to a line through 0", {0, 1, 10, 11}, {0, 0, 10, 10}, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        float xin = -7, yin = -7;
        int16_t ans = -9;
        cTvMath::InterSectLinesX(row.a.x1, row.a.y1, row.a.x2, row.a.y2, row.b.x1, row.b.y1,
                                 row.b.x2, row.b.y2, xin, yin, ans);
        EXPECT_EQ(ans, row.ans);
        if (row.ans == -1) {  // decided before the point is computed: untouched
            EXPECT_EQ(xin, -7.0f);
            EXPECT_EQ(yin, -7.0f);
        } else {
            // For parallel lines the expected point is (0,0), so the presets do get overwritten
            // there, in contrast to InterSectLines. ans has to be read before the point is used.
            EXPECT_NEAR(xin, row.xin, kIntersectNear);
            EXPECT_NEAR(yin, row.yin, kIntersectNear);
        }
    }
}

TEST(cTvMathIntersectTest, ExtendTrimFillet) {
    struct Row {
        const char* name;
        Segment s, boundary;
        bool result;
        Segment after;
    };
    // The end nearer to the crossing moves: 4 becomes 10 in the first row, and the start goes from
    // 4 to 0 in the second. The crossing must lie on the boundary segment itself and outside the
    // segment being extended, otherwise nothing changes.
    const std::vector<Row> extend = {
        {"to the boundary", {0, 0, 4, 0}, {10, -5, 10, 5}, true, {0, 0, 10, 0}},
        {"start end nearer", {4, 0, 8, 0}, {0, -5, 0, 5}, true, {0, 0, 8, 0}},
        {"boundary missed", {0, 0, 4, 0}, {10, 1, 10, 5}, false, {0, 0, 4, 0}},
        {"already on it", {0, 0, 10, 0}, {5, -5, 5, 5}, false, {0, 0, 10, 0}},
        {"parallel", {0, 0, 4, 0}, {0, 1, 4, 1}, false, {0, 0, 4, 0}},
    };
    for (const Row& row : extend) {
        SCOPED_TRACE(row.name);
        Segment s = row.s;
        EXPECT_EQ(cTvMath::ExtendLines(s.x1, s.y1, s.x2, s.y2, row.boundary.x1, row.boundary.y1,
                                       row.boundary.x2, row.boundary.y2),
                  row.result);
        EXPECT_EQ(s.x1, row.after.x1);
        EXPECT_EQ(s.y1, row.after.y1);
        EXPECT_EQ(s.x2, row.after.x2);
        EXPECT_EQ(s.y2, row.after.y2);
    }

    // The pick marks the part to cut away: picking at x = 8 with a cut at x = 5 leaves 0 to 5,
    // picking at x = 2 leaves 5 to 10.
    struct TrimRow {
        float pickX, pickY;
        Segment cut;
        bool result;
        Segment after;
    };
    const std::vector<TrimRow> trim = {
        {8, 0, {5, -5, 5, 5}, true, {0, 0, 5, 0}},
        {2, 0, {5, -5, 5, 5}, true, {5, 0, 10, 0}},
        {2, 0, {10, -5, 10, 5}, false, {0, 0, 10, 0}},  // the cut is an end point
        {2, 0, {20, -5, 20, 5}, false, {0, 0, 10, 0}},  // no cut on the segment
    };
    for (const TrimRow& row : trim) {
        SCOPED_TRACE(testing::Message() << "trim " << row.pickX << " by x=" << row.cut.x1);
        Segment s{0, 0, 10, 0};
        // The cutting line comes first here and the segment to change second, the reverse of
        // ExtendLines. Swapping them would modify the wrong line.
        EXPECT_EQ(cTvMath::TrimLines(row.cut.x1, row.cut.y1, row.cut.x2, row.cut.y2, s.x1, s.y1,
                                     s.x2, s.y2, row.pickX, row.pickY),
                  row.result);
        EXPECT_EQ(s.x1, row.after.x1);
        EXPECT_EQ(s.x2, row.after.x2);
    }

    // Fillet: the picked parts stay, segments short of the corner are extended.
    Segment a{0, 0, 10, 0}, b{5, -5, 5, 5};
    // Each segment is followed by its pick point, and in contrast to trimming the pick marks the
    // part that stays. Picks at (2,0) and (5,3) keep the left part of a and the upper part of b,
    // which meet at (5,0).
    EXPECT_TRUE(cTvMath::FilletLines(a.x1, a.y1, a.x2, a.y2, 2, 0, b.x1, b.y1, b.x2, b.y2, 5, 3));
    EXPECT_EQ((std::vector<float>{a.x1, a.y1, a.x2, a.y2}), (std::vector<float>{0, 0, 5, 0}));
    EXPECT_EQ((std::vector<float>{b.x1, b.y1, b.x2, b.y2}), (std::vector<float>{5, 0, 5, 5}));
    a = {0, 0, 4, 0};
    b = {5, 1, 5, 5};
    // The corner (5,0) lies on neither segment now: a stops at x = 4 and b starts at y = 1, so
    // both are lengthened to reach it.
    EXPECT_TRUE(cTvMath::FilletLines(a.x1, a.y1, a.x2, a.y2, 2, 0, b.x1, b.y1, b.x2, b.y2, 5, 3));
    EXPECT_EQ((std::vector<float>{a.x1, a.y1, a.x2, a.y2}), (std::vector<float>{0, 0, 5, 0}));
    EXPECT_EQ((std::vector<float>{b.x1, b.y1, b.x2, b.y2}), (std::vector<float>{5, 0, 5, 5}));
    // Picked on the other sides, the other parts stay.
    a = {0, 0, 10, 0};
    b = {5, -5, 5, 5};
    EXPECT_TRUE(cTvMath::FilletLines(a.x1, a.y1, a.x2, a.y2, 8, 0, b.x1, b.y1, b.x2, b.y2, 5, -3));
    EXPECT_EQ((std::vector<float>{a.x1, a.y1, a.x2, a.y2}), (std::vector<float>{5, 0, 10, 0}));
    EXPECT_EQ((std::vector<float>{b.x1, b.y1, b.x2, b.y2}), (std::vector<float>{5, -5, 5, 0}));
}

TEST(cTvMathIntersectTest, EndPointMoves) {
    Segment s{0, 0, 10, 0};
    // Both ends are 5 away from the target (5,0), so distance alone cannot decide.
    Tv::MoveNearerEnd(s.x1, s.y1, s.x2, s.y2, 5, 0);  // a tie moves the second end
    EXPECT_EQ(s.x1, 0.0f);
    EXPECT_EQ(s.x2, 5.0f);
    s = {0, 0, 10, 0};
    // Pick and target are both (2,0), so neither side is favoured and the leading argument settles
    // it: 1 moves the first end, 0 the second.
    Tv::MovePickedEnd(1.0f, 2, 0, s.x1, s.y1, s.x2, s.y2, 2, 0);  // pick exactly at X
    EXPECT_EQ(s.x1, 2.0f);
    EXPECT_EQ(s.x2, 10.0f);
    s = {0, 0, 10, 0};
    Tv::MovePickedEnd(0.0f, 2, 0, s.x1, s.y1, s.x2, s.y2, 2, 0);
    EXPECT_EQ(s.x1, 0.0f);
    EXPECT_EQ(s.x2, 2.0f);
}

TEST(cTvMathIntersectTest, AngleBetweenTwoLines) {
    struct Row {
        float px, py, angle;
    };
    for (const Row& row : std::vector<Row>{{1, 1, 90}, {-1, -1, 270}, {2, -1, 270}}) {
        SCOPED_TRACE(testing::Message() << row.px << "," << row.py);
        // Reset for each row, because the call overwrites them with the arc's data: the a ends
        // become the arc's ends, the first b point the intersection and xb2 the radius. yb2 is not
        // written, so it can be const.
        float xa1 = 10, ya1 = 0, xa2 = 0, ya2 = 0, xb1 = 0, yb1 = 10, xb2 = 0;
        const float yb2 = 0;
        float angle = -1, ok = -1;
        // The lines run from the origin along +x and +y. A point between those directions, such as
        // (1,1), selects the 90 degree side; (-1,-1) and (2,-1) lie outside it and select the
        // remaining 270.
        cTvMath::Angle2Lines(row.px, row.py, xa1, ya1, xa2, ya2, xb1, yb1, xb2, yb2, angle, ok);
        EXPECT_EQ(ok, 1.0f);
        EXPECT_NEAR(angle, row.angle, kIntersectNear);
        // The arc passes through the given point, so its radius is that point's distance from the
        // intersection: sqrt(5) for (2,-1).
        const float r = std::sqrt(row.px * row.px + row.py * row.py);
        // The arc's ends at the smaller and the larger direction whatever the side.
        EXPECT_NEAR(xa1, r, kIntersectNear);
        EXPECT_NEAR(ya1, 0, kIntersectNear);
        EXPECT_NEAR(xa2, 0, kIntersectNear);
        EXPECT_NEAR(ya2, r, kIntersectNear);
        EXPECT_EQ(xb1, 0.0f);
        EXPECT_EQ(yb1, 0.0f);
        EXPECT_NEAR(xb2, r, kIntersectNear);
    }
    // Same direction, and opposite directions without an intersection: nothing changes.
    const std::vector<std::vector<float>> unchanged = {
        {0, 0, 10, 0, 0, 1, 10, 1},
        {0, 0, 10, 0, 10, 1, 0, 1},
    };
    // Both pairs are the parallel lines y = 0 and y = 1. The call works on a copy so that the
    // eight coordinates can be compared with the originals; ok = 0 is the one output written.
    for (const auto& in : unchanged) {
        std::vector<float> v = in;
        float angle = -1, ok = -1;
        cTvMath::Angle2Lines(3, 3, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], angle, ok);
        EXPECT_EQ(ok, 0.0f);
        EXPECT_EQ(angle, -1.0f);
        EXPECT_EQ(v, in);
    }
}

TEST(cTvMathIntersectTest, MirrorMatrix) {
    cTvMath math;
    struct Row {
        const char* name;
        float x1, y1, x2, y2;
        float px, py, ex, ey;
    };
    // Each row gives two points of the mirror line, a point and its image. For y = 2 the point
    // (1,5) goes to 2 * 2 - 5 = -1; for the line x + y = 2 the origin goes to (2,2). Lines off the
    // origin test the translation part of the matrix.
    const std::vector<Row> rows = {
        {"diagonal", 0, 0, 1, 1, 1, 0, 0, 1},
        {"vertical x = 3", 3, 0, 3, 5, 1, 2, 5, 2},
        {"x axis", 0, 0, 1, 0, 2, 3, 2, -3},
        {"horizontal y = 2", -1, 2, 4, 2, 1, 5, 1, -1},
        {"slanted off the origin", 0, 2, 2, 0, 0, 0, 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FloatMatrix m(3, 3);
        int16_t done = -5;
        ASSERT_TRUE(math.Mirror2dMat(row.x1, row.y1, row.x2, row.y2, done, m));
        EXPECT_EQ(done, 1);
        float x = row.px, y = row.py;
        math.Transform2xy(x, y, m);
        EXPECT_NEAR(x, row.ex, kIntersectNear);
        EXPECT_NEAR(y, row.ey, kIntersectNear);
        // The object keeps a result matrix of its own between calls; its storage has to be gone
        // once the caller has the result.
        EXPECT_FALSE(Tv::ResultMatrixHasStorage(math));
    }
    FloatMatrix m(3, 3);
    m(2, 2) = 42;
    int16_t done = 1;
    // Two equal points define no mirror line. The 42 and the 0 at (1,1) show that the caller's
    // matrix was not touched, not even set to identity.
    EXPECT_FALSE(math.Mirror2dMat(2, 2, 2, 2, done, m));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(m(2, 2), 42.0f);
    EXPECT_EQ(m(1, 1), 0.0f);

    ASSERT_TRUE(math.Mirror2dMat(0, 0, 1, 0, done, m));
    // Mirroring on the x axis turns 30 degrees into -30, which is reported as 330.
    EXPECT_NEAR(math.TransformAngle(30, m), 330.0f, kIntersectNear);
}
