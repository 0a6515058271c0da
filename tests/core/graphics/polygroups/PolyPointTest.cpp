/*
 * Tests how a dot is turned into polylines, either as concentric rings through Draw or as a square
 * meander through DrawSquareDot. Line width and overlap come from the device's current parameter
 * and set the spacing of the lines; without a parameter a short diagonal mark is drawn. Each
 * MoveTo announces its number of points in advance and AddPoints raises it later, so announced and
 * drawn points are compared. The meander holds back its last point, which makes the order of
 * DrawSquareDot calls and the closing FlushPending matter.
 */
#include "core/graphics/polygroups/CPolyPoint.h"

#include "core/geometry/CTransMatrix.h"
#include "core/model/CNdYAGParameter.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A device whose current parameter has line width 10 and overlap 1.0 (W = S = 100).
class PolyPointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected coordinates are worked out from these defaults, so a changed default must
        // stop the test here.
        ASSERT_EQ(parameter.GetLineWidth(), 10);
        ASSERT_EQ(parameter.GetLineOverlapFactor(), 1.0f);
        dc.SetParameter(ParamRef::Object(&parameter));
        dc.Clear();
    }

    // Every polyline announces exactly the points it gets.
    void ExpectCountsMatch() const
    {
        int64_t announced = 0, drawn = 0;
        for (const auto& call : dc.Calls()) {
            if (call.name == "MoveTo") {
                // A new polyline ends the one before it, which must have received its full count
                // by now; the check after the loop covers the last one.
                EXPECT_EQ(announced, drawn);
                announced = call.values[2];
                drawn = 1;
            } else if (call.name == "LineTo") {
                ++drawn;
            } else if (call.name == "AddPoints") {
                announced += call.values[0];
            }
        }
        EXPECT_EQ(announced, drawn);
    }

    CNdYAGParameter parameter;
    qx::test::CCallLogDC dc;
    CPolyPoint point;
};

// Maps a length of 1 to the diameter and puts the centre at (1000, 1000). Draw takes the size of
// the dot from this matrix.
CTransMatrix Dot(float diameter) { return CTransMatrix(diameter, 0, 0, diameter, 1000, 1000); }

TEST_F(PolyPointTest, RingDotFollowsTheDiameter)
{
    // f is (E - W) / S, rounded. The ring sizes in the table are outer edges: for E = 400 the ring
    // 4S has an outer radius of 200, and its centre line runs at 200 - 50 = 150, so the last point
    // is (1150, 1000).
    const struct {
        float e;
        std::string move;
        std::size_t lineTos;
        std::string last;
    } cases[] = {
        {100, "MoveTo 1000 1000 2", 1, "LineTo 1000 1000"},   // f = 0: a single dot
        {140, "MoveTo 1000 1000 2", 1, "LineTo 1000 1000"},   // 0.4 rounds to 0
        {400, "MoveTo 1050 1000 15", 14, "LineTo 1150 1000"}, // f = 3: rings 2S and 4S
        {300, "MoveTo 1000 1000 9", 8, "LineTo 1100 1000"},   // f = 2: centre, ring 3S
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.e);
        dc.Clear();
        const CTransMatrix t = Dot(c.e);
        point.Draw(&dc, &t, 0, {}, {});
        const Lines lines = dc.Lines();
        ASSERT_EQ(lines.size(), 1 + c.lineTos);
        EXPECT_EQ(lines.front(), c.move);
        EXPECT_EQ(lines.back(), c.last);
        ExpectCountsMatch();
    }
}

TEST_F(PolyPointTest, HalfRingsRoundAwayFromZero)
{
    // (250 - 100) / 100 = 1.5 -> f = 2: the centre, then the ring of diameter 3S.
    const CTransMatrix t = Dot(250);
    point.Draw(&dc, &t, 0, {}, {});
    // Truncation would give f = 1 here; the nine points are those of the 300 case above.
    EXPECT_EQ(dc.Lines().front(), "MoveTo 1000 1000 9");
    ExpectCountsMatch();
}

TEST_F(PolyPointTest, CountsMatchForManySizesAndRasters)
{
    for (int lineOverlap : {0, 500, 1500}) {
        for (const char* width : {"10", "20", "5"}) {
            ASSERT_TRUE(parameter.SetAttribute("LineWidth", width));
            ASSERT_TRUE(parameter.SetAttribute("LineOverlap", std::to_string(lineOverlap).c_str()));
            for (float e : {0.0f, 1.0f, 99.0f, 150.0f, 333.0f, 1000.0f, 2345.0f, 10000.0f}) {
                SCOPED_TRACE(std::string(width) + " " + std::to_string(lineOverlap) + " " + std::to_string(e));
                dc.Clear();
                const CTransMatrix t(0, e, -e, 0, 5, -5);  // turned: the diameter is the column length
                point.Draw(&dc, &t, 0, {}, {});
                ExpectCountsMatch();
                std::vector<int32_t> points;
                point.CalcRingPoints(&dc, &t, points);
                // The list is flat, x then y for each point, and has to repeat the coordinates of
                // the drawing calls one for one. The size is asserted first because the loop
                // indexes both.
                ASSERT_EQ(points.size(), 2 * dc.Calls().size());
                for (std::size_t i = 0; i < dc.Calls().size(); ++i) {
                    EXPECT_EQ(points[2 * i], dc.Calls()[i].values[0]);
                    EXPECT_EQ(points[2 * i + 1], dc.Calls()[i].values[1]);
                }
            }
        }
    }
}

TEST_F(PolyPointTest, RingsStayOnTheirCircles)
{
    // f = 3 at E = 400: ring points at radius 50 (4 points) then 150 (10 points).
    std::vector<int32_t> points;
    const CTransMatrix t = Dot(400);
    point.CalcRingPoints(&dc, &t, points);
    ASSERT_EQ(points.size(), 2u * 15);
    for (std::size_t i = 0; i < 15; ++i) {
        const double r = std::hypot(points[2 * i] - 1000.0, points[2 * i + 1] - 1000.0);
        // Coordinates are whole numbers, so each axis can be off by up to 1 and the radius by
        // about 1.42, hence the tolerance of 1.5.
        EXPECT_NEAR(r, i < 4 ? 50.0 : 150.0, 1.5) << i;
    }
    // The list is emptied first.
    point.CalcRingPoints(&dc, &t, points);
    EXPECT_EQ(points.size(), 2u * 15);
}

// Counts polylines without keeping them (a huge dot has millions of points).
class CountingDC : public PDC {
public:
    void MoveTo(int32_t, int32_t, int32_t count) override
    {
        // Once false, the flag stays false, so a mismatch in an earlier polyline is not forgotten.
        // The last polyline has no MoveTo after it and is left to the test to compare.
        matched = matched && announced == drawn;
        announced = count;
        drawn = 1;
    }
    void LineTo(int32_t, int32_t) override { ++drawn; }
    void Begin() override {}
    void End() override {}
    void AddPoints(int32_t count) override { announced += count; }

    int64_t announced = 0;
    int64_t drawn = 0;
    bool matched = true;
};

TEST(PolyPoint, HugeDotsAreBounded)
{
    CNdYAGParameter parameter;
    CountingDC dc;
    dc.SetParameter(ParamRef::Object(&parameter));
    CPolyPoint point;
    const CTransMatrix t = Dot(1e12f);
    point.Draw(&dc, &t, 0, {}, {});
    EXPECT_TRUE(dc.matched);
    EXPECT_EQ(dc.announced, dc.drawn);
    // The counters restart at each MoveTo, so these limits apply to the last polyline.
    EXPECT_GT(dc.drawn, 1'000'000);
    EXPECT_LT(dc.drawn, 30'000'000);

    qx::test::CCallLogDC log;
    log.SetParameter(ParamRef::Object(&parameter));
    log.Clear();
    // A diameter that is not a number has to end as a two-call polyline, like the smallest dots.
    const CTransMatrix nan(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 0, 0);
    point.Draw(&log, &nan, 0, {}, {});
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(PolyPoint, WithoutParameterMarksAShortLine)
{
    qx::test::CCallLogDC dc;
    CPolyPoint point;
    const CTransMatrix t = Dot(400);
    point.Draw(&dc, &t, 0, {}, {});
    // The mark runs from (0.5, 0.5) to (-0.5, -0.5) through the matrix: 1000 + 400 * 0.5 = 1200
    // and 1000 - 200 = 800.
    EXPECT_EQ(dc.Lines(), (Lines{"MoveTo 1200 1200 2", "LineTo 800 800"}));
    EXPECT_FALSE(point.IsEmpty());

    dc.Clear();
    bool xf = true, yf = true;
    point.DrawSquareDot(&dc, &t, false, xf, yf, true, 1, 1, 2, 300);
    // The same mark is set around the given position: (1, 2) maps to (1400, 1800), then plus and
    // minus 200. The size of 300 does not show in the result.
    EXPECT_EQ(dc.Lines(), (Lines{"MoveTo 1600 2000 2", "LineTo 1200 1600"}));
}

TEST(PolyPoint, CopiesTheBoxOnly)
{
    CPolyPoint point;
    point.SetRefPoint(1, 2);
    point.SetWidth(3);
    point.SetHeight(4);
    auto copy = point.CopyByKind();
    ASSERT_EQ(copy->GetKind(), qx::ItemKind::PolyPoint);
    EXPECT_EQ(copy->GetRefX(), 1);
    EXPECT_EQ(copy->GetRefY(), 2);
    EXPECT_EQ(copy->GetWidth(), 3);
    EXPECT_EQ(copy->GetHeight(), 4);
    // Unlike the copy, a new item starts with width 0.
    EXPECT_EQ(point.NewOfKind()->GetWidth(), 0);
}

TEST_F(PolyPointTest, SquareDotIsAMeanderWithAPendingEnd)
{
    bool xf = true, yf = true;
    point.DrawSquareDot(&dc, nullptr, false, xf, yf, true, 1, 0, 0, 300);
    // A size of 300 holds n = 3 lines of width 100, whose centre lines are 200 long and 100 apart.
    // Three lines have six end points; five are drawn and (200, 200) is held back.
    EXPECT_EQ(dc.Lines(), (Lines{"MoveTo 0 0 6", "LineTo 200 0", "LineTo 200 100", "LineTo 0 100", "LineTo 0 200"}));
    EXPECT_FALSE(xf);  // three lines along x: flipped three times
    EXPECT_TRUE(yf);   // the stepping axis keeps its direction
    EXPECT_TRUE(point.HasPending());

    point.FlushPending(&dc);
    EXPECT_EQ(dc.Lines().back(), "LineTo 200 200");
    EXPECT_FALSE(point.HasPending());
    // A second flush must add nothing, or the polyline would exceed its announced count.
    point.FlushPending(&dc);
    EXPECT_EQ(dc.Lines().size(), 6u);
    ExpectCountsMatch();
}

TEST_F(PolyPointTest, SquareDotsJoinIntoOneMeander)
{
    // Two pixels in a column (lines along y, steps along x), the second without a
    // jump: it announces its points on the open polyline, marks the pending end and
    // continues from there; the toggles carry over.
    bool xf = true, yf = true;
    const CTransMatrix t(1, 0, 0, 1, 10, 20);
    point.DrawSquareDot(&dc, &t, true, xf, yf, true, 2, 0, 0, 300);
    EXPECT_FALSE(yf);
    EXPECT_TRUE(xf);
    point.DrawSquareDot(&dc, &t, true, xf, yf, false, 2, 150, 100, 200);
    point.FlushPending(&dc);
    // The scale of 2 halves lengths and steps, 200 to 100 and 100 to 50, but not positions: (150,
    // 100) only gets the matrix offset and becomes (160, 120). The first six points and the four
    // added make ten.
    EXPECT_EQ(dc.Lines(), (Lines{"MoveTo 10 20 6", "LineTo 10 120", "LineTo 60 120", "LineTo 60 20",
                                 "LineTo 110 20", "AddPoints 4", "LineTo 110 120", "LineTo 160 120",
                                 "LineTo 160 70", "LineTo 210 70", "LineTo 210 120"}));
    EXPECT_FALSE(yf);
    ExpectCountsMatch();
}

TEST_F(PolyPointTest, SquareDotSizes)
{
    const struct {
        float size;
        std::size_t calls;
        const char* first;
    } cases[] = {
        {99, 0, nullptr},             // n < 1: nothing
        {-300, 0, nullptr},
        {100, 2, "MoveTo 7 8 2"},     // n = 1: a dot
        {198, 2, "MoveTo 7 8 2"},     // 1.98 truncates to 1
        {299.5f, 6, "MoveTo 7 8 6"},  // 2.995 is taken as 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        dc.Clear();
        // A fresh item for each row keeps a pending end of the row before out of the log.
        CPolyPoint p;
        bool xf = true, yf = true;
        p.DrawSquareDot(&dc, nullptr, false, xf, yf, true, 1, 7, 8, c.size);
        p.FlushPending(&dc);
        ASSERT_EQ(dc.Calls().size(), c.calls);
        if (c.first) {
            EXPECT_EQ(dc.Lines().front(), c.first);
        }
    }

    // A single dot first marks the pending end of the meander before it.
    dc.Clear();
    bool xf = true, yf = true;
    point.DrawSquareDot(&dc, nullptr, false, xf, yf, true, 1, 0, 0, 200);
    point.DrawSquareDot(&dc, nullptr, false, xf, yf, false, 1, 500, 0, 100);
    // The dot starts its own polyline although no jump was asked for, and (0, 100) is the pending
    // end that completes the four announced points.
    EXPECT_EQ(dc.Lines(), (Lines{"MoveTo 0 0 4", "LineTo 100 0", "LineTo 100 100", "LineTo 0 100",
                                 "MoveTo 500 0 2", "LineTo 500 0"}));
    EXPECT_FALSE(point.HasPending());

    // A scale of 0 draws nothing.
    dc.Clear();
    point.DrawSquareDot(&dc, nullptr, false, xf, yf, true, 0, 0, 0, 300);
    EXPECT_TRUE(dc.Calls().empty());
}

}  // namespace
