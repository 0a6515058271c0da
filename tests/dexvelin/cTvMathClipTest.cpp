/*
 * Checks box and clipping helpers, from position codes for single points up to the clipping of
 * whole segments. LineInBox gives a quick answer and moves nothing, while ClipLine moves the ends
 * onto the box edges through its reference arguments. Both take the box as two opposite corners in
 * either order. Tables fix the edge cases, and a random run at the end checks that accepted
 * segments lie inside the box.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "dexvelin/internal/cTvMath.h"
#include "tests/dexvelin/cTvMathPrivateAccess.h"
#include "tests/dexvelin/cTvMathTestArrays.h"

using qx::dexvelin::FloatArray;

TEST(cTvMathClipTest, BoxTests) {
    // A point left of the box sets 1 and one above it sets 8, so a point outside both ways gives
    // 9. The opposite corner gives 6, the remaining bits 2 and 4.
    EXPECT_EQ(Tv::OutCode(0, 0, 10, 10, -1, 11), 9);
    EXPECT_EQ(Tv::OutCode(0, 0, 10, 10, 10, 10), 0);  // on the edge is inside
    EXPECT_EQ(Tv::OutCode(0, 0, 10, 10, 11, -1), 6);
    EXPECT_EQ(Tv::OutCode(0, 0, 10, 10, 5, 5), 0);

    struct Overlap {
        float b[8];
        int16_t expected;
    };
    // Touching counts as overlap, and boxes without height still overlap along their common line.
    const std::vector<Overlap> overlaps = {
        {{0, 0, 1, 1, 1, 1, 2, 2}, 1},      // touching corner
        {{1, 1, 0, 0, 2, 2, 1, 1}, 1},      // corners in reverse order
        {{0, 0, 1, 1, 1.5f, 0, 2, 1}, 0},   // apart
        {{1, 1, 0, 0, 2, 1, 1.5f, 0}, 0},
        {{0, 0, 10, 10, 2, 2, 3, 3}, 1},    // one inside the other
        {{0, 0, 10, 0, -5, 0, 20, 0}, 1},   // flat boxes on one line
    };
    for (const Overlap& o : overlaps) {
        SCOPED_TRACE(testing::Message() << o.b[0] << "," << o.b[1] << " / " << o.b[4]);
        EXPECT_EQ(Tv::BoxesOverlap(o.b[0], o.b[1], o.b[2], o.b[3], o.b[4], o.b[5], o.b[6], o.b[7]),
                  o.expected);
    }

    EXPECT_FALSE(Tv::PointOutsideBox(-0.00005f, 5, 0, 0, 10, 10));  // within the tolerance
    EXPECT_TRUE(Tv::PointOutsideBox(-0.001f, 5, 0, 0, 10, 10));
    EXPECT_TRUE(Tv::PointOutsideBox(5, 10.001f, 0, 0, 10, 10));
    EXPECT_FALSE(Tv::PointOutsideBox(10, 10, 0, 0, 10, 10));

    EXPECT_TRUE(Tv::ValueInRange(5, 10, 0));
    EXPECT_TRUE(Tv::ValueInRange(10.00005f, 0, 10));
    EXPECT_FALSE(Tv::ValueInRange(10.01f, 0, 10));
    EXPECT_FALSE(Tv::ValueInRange(-0.01f, 10, 0));

    float Minx = 7, Miny = 7, Maxx = 7, Maxy = 7;
    FloatArray none;
    // Empty arrays give false and leave the results as they were, hence the 7 set beforehand.
    EXPECT_FALSE(Tv::VerticesExtents(none, none, Minx, Miny, Maxx, Maxy));
    EXPECT_EQ(Minx, 7.0f);
    const FloatArray x = From1({3, -2, 5}), y = From1({1, 4, -6});
    EXPECT_TRUE(Tv::VerticesExtents(x, y, Minx, Miny, Maxx, Maxy));
    EXPECT_EQ((std::vector<float>{Minx, Miny, Maxx, Maxy}), (std::vector<float>{-2, -6, 5, 4}));
    // The y array must reach as far as the x array; here x has 3 values and y only 2, which raises
    // an error.
    const FloatArray shortY = From1({1, 4});
    EXPECT_THROW(Tv::VerticesExtents(x, shortY, Minx, Miny, Maxx, Maxy),
                 qx::dexvelin::RuntimeError);
}

TEST(cTvMathClipTest, LineInBoxAndClipLine) {
    struct Row {
        const char* name;
        float x1, y1, x2, y2;
        bool finWin;
        bool inBox;
    };
    // A true answer means only that a hit is possible. The third segment follows y = x + 13 and
    // passes the box at 0,13, yet its end codes 1 and 8 share no bit, so it is not refused. Two
    // ends to the left share bit 1 and are.
    const std::vector<Row> quick = {
        {"crossing", -5, 5, 15, 5, false, true},
        {"crossing, whole only", -5, 5, 15, 5, true, false},
        {"missing a corner: codes 1 and 8", -5, 8, 2, 15, false, true},
        {"both left", -5, 1, -1, 9, false, false},
        {"inside, whole only", 1, 1, 9, 9, true, true},
    };
    for (const Row& row : quick) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cTvMath::LineInBox(0, 0, 10, 10, row.x1, row.y1, row.x2, row.y2, row.finWin),
                  row.inBox);
        EXPECT_EQ(cTvMath::LineInBox(10, 10, 0, 0, row.x1, row.y1, row.x2, row.y2, row.finWin),
                  row.inBox);
    }

    struct ClipRow {
        const char* name;
        float box[4];
        float s[4];
        bool finWin;
        bool result;
        float after[4];
    };
    // Where the result is false the end points must come back unchanged. With whole only set, a
    // segment that merely crosses is refused and not cut.
    const std::vector<ClipRow> clips = {
        {"crossing", {0, 0, 10, 10}, {-5, 5, 15, 5}, false, true, {0, 5, 10, 5}},
        {"box corners reversed", {10, 10, 0, 0}, {-5, 5, 15, 5}, false, true, {0, 5, 10, 5}},
        {"diagonal through corners", {0, 0, 10, 10}, {-5, -5, 15, 15}, false, true, {0, 0, 10, 10}},
        {"outside above", {0, 0, 10, 10}, {-5, 15, 15, 35}, false, false, {-5, 15, 15, 35}},
        {"whole only, crossing", {0, 0, 10, 10}, {-5, 5, 15, 5}, true, false, {-5, 5, 15, 5}},
        {"whole only, inside", {0, 0, 10, 10}, {1, 2, 3, 4}, true, true, {1, 2, 3, 4}},
        {"vertical crossing", {0, 0, 10, 10}, {4, -5, 4, 20}, false, true, {4, 0, 4, 10}},
    };
    for (const ClipRow& row : clips) {
        SCOPED_TRACE(row.name);
        float s[4] = {row.s[0], row.s[1], row.s[2], row.s[3]};
        EXPECT_EQ(cTvMath::ClipLine(row.box[0], row.box[1], row.box[2], row.box[3], s[0], s[1],
                                    s[2], s[3], row.finWin),
                  row.result);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(s[i], row.after[i], 1e-5f) << i;
    }

    // anyInside: an end point inside is enough, nothing is moved.
    float x1 = 5, y1 = 5, x2 = 50, y2 = 5;
    EXPECT_EQ(Tv::ClipSegment(1, 0, 0, 0, 10, 10, x1, y1, x2, y2), 3);
    EXPECT_EQ(x2, 50.0f);
    // A zero divisor leaves the end point where it is.
    float px = -5, py = 5;
    // Both ends have x = -5, so finding the crossing with the left edge would divide by 0.
    Tv::ClipEndPoint(0, 0, 10, 10, 1, px, py, -5, 8);
    EXPECT_EQ(px, -5.0f);
    Tv::ClipEndPoint(0, 0, 10, 10, 1 + 2, px, py, 5, 5);  // only the first bit is handled
    EXPECT_EQ(px, 0.0f);
    EXPECT_EQ(py, 5.0f);
}

TEST(cTvMathClipTest, RandomSegmentsClipIntoTheBox) {
    // The fixed seed repeats the same run, so the n in a failure message leads back to its case.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
    std::uniform_real_distribution<float> tiny(0.0f, 1e-3f);
    int accepted = 0;
    for (int n = 0; n < 100000; ++n) {
        float bx1 = coord(rng), by1 = coord(rng), bx2 = coord(rng), by2 = coord(rng);
        switch (n % 4) {  // thin boxes, flat ones and points among them
            case 1: bx2 = bx1 + tiny(rng); break;
            case 2: by2 = by1; break;
            case 3: bx2 = bx1; by2 = by1 + tiny(rng); break;
            default: break;
        }
        float x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
        // Multiples of 77 meet both conditions and shrink to a single point.
        if (n % 7 == 0) x2 = x1;  // axis-parallel segments
        if (n % 11 == 0) y2 = y1;
        const bool finWin = n % 13 == 0;
        if (!cTvMath::ClipLine(bx1, by1, bx2, by2, x1, y1, x2, y2, finWin)) continue;
        ++accepted;
        const float minx = std::min(bx1, bx2), maxx = std::max(bx1, bx2);
        const float miny = std::min(by1, by2), maxy = std::max(by1, by2);
        for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
            // No tolerance is allowed here: rounding in the clipping must not leave an end even
            // one float step outside the box.
            ASSERT_TRUE(minx <= x && x <= maxx && miny <= y && y <= maxy)
                << n << ": (" << x << ", " << y << ") outside " << minx << ".." << maxx << " x "
                << miny << ".." << maxy;
        }
    }
    // Without this a ClipLine that refused everything would pass, since the checks above run only
    // for accepted segments.
    EXPECT_GT(accepted, 1000);
}
