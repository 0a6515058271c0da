/*
 * Checks hit testing of regions made of polygons: a point hits when it lies inside or no farther
 * from an edge than the tolerance, and the index form tells which polygon was hit.
 */
#include <gtest/gtest.h>

#include "platform/diagram/Region.h"

using qx::diagram::IntPoint;
using qx::diagram::Region;
using qx::diagram::RegionHitIndex;
using qx::diagram::RegionHitTest;

namespace {

TEST(RegionHitTest, InsideOrWithinToleranceOfAnEdge)
{
    Region square{{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}};
    struct Row {
        IntPoint point;
        int tolerance;
        bool hit;
    };
    // The point -3,-4 is exactly 5 from the corner 0,0, so tolerance 5 hits and 4 misses. 103,50
    // is 3 from the right edge.
    const Row rows[] = {{{50, 50}, 0, true},  {{103, 50}, 5, true},  {{103, 50}, 2, false},
                        {{100, 100}, 0, true}, {{-3, -4}, 5, true},  {{-3, -4}, 4, false},
                        {{200, 50}, 5, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.point.x << "," << row.point.y << " tol " << row.tolerance);
        EXPECT_EQ(RegionHitTest(square, row.point, row.tolerance), row.hit);
    }
}

TEST(RegionHitTest, PolygonsInOrderAndEmptyNeverHits)
{
    Region two{{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{100, 100}, {110, 100}, {110, 110}, {100, 110}}}};
    EXPECT_EQ(RegionHitIndex(two, {105, 105}, 0), 1);
    EXPECT_EQ(RegionHitIndex(two, {5, 5}, 0), 0);
    // Between the polygons but within the bounds of the region: the bounds alone do not make a
    // hit.
    EXPECT_EQ(RegionHitIndex(two, {50, 50}, 0), -1);
    EXPECT_FALSE(RegionHitTest(Region{}, {0, 0}, 1000));
    // One polygon without points must behave like no polygon, even with a large tolerance.
    EXPECT_FALSE(RegionHitTest(Region{{{}}}, {0, 0}, 1000));
    // A line (two points) is hit along it.
    Region line{{{{0, 0}, {100, 0}}}};
    // A distance equal to the tolerance still counts; 3 against 2 does not.
    EXPECT_TRUE(RegionHitTest(line, {50, 2}, 2));
    EXPECT_FALSE(RegionHitTest(line, {50, 3}, 2));
    EXPECT_EQ(two.GetBounds(), (qx::diagram::IntRect{0, 0, 110, 110}));
}

}  // namespace
