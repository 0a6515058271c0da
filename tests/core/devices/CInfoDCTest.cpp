/*
 * Feeds move, line and jump calls to an estimating device and compares what it adds up: extent,
 * point and jump counts, lengths, times and parameter usage. The timed tests build a parameter set
 * with Timing, hand it to the device, draw, and then read the sums. MoveTo announces how many
 * points its polyline has, its own included, and the following LineTo calls use that number up.
 * Ten units make a micrometre, so 10000 units at speed 1000 take 1000 µs. Counts, lengths and
 * times need time calculation switched on, while the extent is kept either way.
 */
#include "core/devices/CInfoDC.h"

#include "core/model/CParameterSet.h"
#include "tests/core/devices/DeviceTestKit.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Extent = std::array<int32_t, 4>;

Extent GetExtent(const CInfoDC& dc)
{
    Extent e{};
    dc.GetExtent(e[0], e[1], e[2], e[3]);
    return e;
}

Extent Clipped(const CInfoDC& dc, int32_t minSize)
{
    Extent e{};
    dc.GetClippedExtent(e[0], e[1], e[2], e[3], minSize);
    return e;
}

// A minVector of 0 keeps short test vectors from being dropped; maxVector stays at its default, so
// a test that wants splitting has to set it.
ParameterValues Timing(int32_t markSpeed, int32_t jumpSpeed, int32_t jumpDelay, int32_t markDelay,
                       int32_t strokeDelay)
{
    ParameterValues values;
    values.markSpeed = markSpeed;
    values.jumpSpeed = jumpSpeed;
    values.jumpDelay = jumpDelay;
    values.markDelay = markDelay;
    values.strokeDelay = strokeDelay;
    values.minVector = 0;
    return values;
}

constexpr int32_t kMaxInt = 2147483647;
// Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
// spelled as one negated int literal.
constexpr int32_t kMinInt = -2147483647 - 1;

TEST(CInfoDCTest, FreshEstimator)
{
    CInfoDC dc;
    // An empty extent is inverted, minimum at the largest int and maximum at the smallest, so the
    // first point drawn replaces both ends. The Z range below starts the same way.
    EXPECT_EQ(GetExtent(dc), (Extent{kMaxInt, kMaxInt, kMinInt, kMinInt}));
    // With nothing drawn, the clipped form must not hand out the inverted values; it gives a
    // square of the minimum size at the origin.
    EXPECT_EQ(Clipped(dc, 100), (Extent{0, 0, 100, 100}));
    EXPECT_EQ(dc.GetProjectionDistance(), 2000000.0f);
    EXPECT_FALSE(dc.IsTimeCalculation());
    EXPECT_TRUE(CInfoDC(true).IsTimeCalculation());
    // Indices run from 0 to 1024, hence 1025 counters.
    EXPECT_EQ(dc.GetParameterUsage().size(), 1025u);
    int32_t zMin = 0, zMax = 0;
    dc.GetZRange(zMin, zMax);
    EXPECT_EQ(zMin, kMaxInt);
    EXPECT_EQ(zMax, kMinInt);
}

TEST(CInfoDCTest, TimeCalculationOffKeepsOnlyTheExtent)
{
    CInfoDC dc(false);
    dc.MoveTo(0, 0, 2);
    dc.LineTo(1000, 500);
    EXPECT_EQ(dc.GetMarkCount(), 0);
    EXPECT_EQ(dc.GetJumpCount(), 0);
    EXPECT_EQ(dc.GetMarkLength(), 0);
    EXPECT_EQ(GetExtent(dc), (Extent{0, 0, 1000, 500}));
}

TEST(CInfoDCTest, CountsWithoutParameter)
{
    CInfoDC dc(true);
    dc.MoveTo(0, 0, 2);
    dc.LineTo(1000, 500);
    // The MoveTo point counts as a mark point, so one line gives 2. The length is the square root
    // of 1000² + 500², about 1118.03, held as 1118.
    EXPECT_EQ(dc.GetMarkCount(), 2);
    EXPECT_EQ(dc.GetJumpCount(), 1);
    EXPECT_EQ(dc.GetMarkLength(), 1118);
    EXPECT_EQ(dc.GetJumpLength(), 0);
    // Without a parameter set there are no speeds or delays, so counts and lengths grow but the
    // time stays 0.
    EXPECT_EQ(dc.GetMarkingTime(), 0);
}

// One row of the table: the parameter, a drawing routine without captures that fits a plain
// function pointer, and the expected sums. The rows are filled by position, so the order of the
// fields matters.
struct TimeCase {
    const char* name;
    ParameterValues parameter;
    void (*draw)(CInfoDC&);
    int64_t jumpTime, jumpDelay, markTime, markDelay, strokeDelay;
    int32_t markCount, jumpCount, markLength, jumpLength;
};

TEST(CInfoDCTest, TimesAndLengths)
{
    const TimeCase cases[] = {
        {"1 mm at 1000 mm/s", Timing(1000, 1000, 0, 0, 0),
         [](CInfoDC& dc) {
             dc.MoveTo(0, 0, 2);
             dc.LineTo(10000, 0);
         },
         0, 0, 1000, 0, 0, 2, 1, 10000, 0},
        {"three points: one mark delay, one stroke delay", Timing(1000, 1000, 0, 100, 200),
         [](CInfoDC& dc) {
             // The middle point is a corner and books the mark delay of 100; the last announced
             // point ends the polyline and books the stroke delay of 200 instead. 20000 units at
             // speed 1000 give 2000 µs.
             dc.MoveTo(0, 0, 3);
             dc.LineTo(10000, 0);
             dc.LineTo(10000, 10000);
         },
         0, 0, 2000, 100, 200, 3, 1, 20000, 0},
        {"the first MoveTo adds no jump, the second the straight distance", Timing(1000, 10000, 300, 0, 0),
         [](CInfoDC& dc) {
             // The distance from (0, 0) to (30000, 40000) is 50000 units, which at jump speed
             // 10000 takes 500 µs. The jump delay of 300 is booked once, for the second MoveTo,
             // yet both moves raise the jump count.
             dc.MoveTo(0, 0, 1);
             dc.MoveTo(30000, 40000, 1);
         },
         500, 300, 0, 0, 0, 2, 2, 0, 50000},
        {"JumpTo adds its delay even as the first point", Timing(1000, 10000, 300, 0, 0),
         [](CInfoDC& dc) {
             // Two JumpTo calls book 2 × 300 = 600 of delay but leave the jump count at 0, since
             // that count follows MoveTo.
             dc.JumpTo(0, 0);
             dc.JumpTo(0, 10000);
         },
         100, 600, 0, 0, 0, 0, 0, 0, 10000},
        {"speed 0 books lengths but no time", Timing(0, 0, 300, 100, 200),
         [](CInfoDC& dc) {
             // A speed of 0 must not lead to a division. Travel times stay 0, while the stroke
             // delay of 200 and the jump delay of 300 are still booked.
             dc.MoveTo(0, 0, 2);
             dc.LineTo(5000, 0);
             dc.MoveTo(5000, 5000, 1);
         },
         0, 300, 0, 0, 200, 3, 2, 5000, 5000},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The device gets a raw pointer, so the set is declared before it and is destroyed after
        // it.
        auto set = qx::test::MakeParameterSet({c.parameter});
        CInfoDC dc(true);
        dc.SetParameterSet(set.get());
        c.draw(dc);
        EXPECT_EQ(dc.GetJumpTime(), c.jumpTime);
        EXPECT_EQ(dc.GetJumpDelayTime(), c.jumpDelay);
        EXPECT_EQ(dc.GetMarkTime(), c.markTime);
        EXPECT_EQ(dc.GetMarkDelayTime(), c.markDelay);
        EXPECT_EQ(dc.GetStrokeDelayTime(), c.strokeDelay);
        EXPECT_EQ(dc.GetMarkingTime(), c.jumpTime + c.jumpDelay + c.markTime + c.markDelay + c.strokeDelay);
        EXPECT_EQ(dc.GetMarkCount(), c.markCount);
        EXPECT_EQ(dc.GetJumpCount(), c.jumpCount);
        EXPECT_EQ(dc.GetMarkLength(), c.markLength);
        EXPECT_EQ(dc.GetJumpLength(), c.jumpLength);
    }
}

TEST(CInfoDCTest, VectorLimitsLikeTheMarkingDevice)
{
    ParameterValues limits = Timing(1000, 1000, 0, 0, 0);
    // The limits are in micrometres while coordinates are in tenths of one: 5 means 50 units and
    // 100 means 1000 units.
    limits.minVector = 5;
    limits.maxVector = 100;
    auto set = qx::test::MakeParameterSet({limits});
    CInfoDC dc(true);
    dc.SetParameterSet(set.get());
    dc.MoveTo(0, 0, 4);
    dc.LineTo(20, 0);    // 2 µm, not the last point: dropped
    EXPECT_EQ(dc.GetMarkCount(), 1);
    dc.LineTo(2520, 0);  // 2520 units: pieces at 1000 and 2000, then the end
    EXPECT_EQ(dc.GetMarkCount(), 4);
    // The dropped point did not move the start of the next vector, so the length is measured from
    // 0 and comes to 2520, not 2500.
    EXPECT_EQ(dc.GetMarkLength(), 2520);
    dc.LineTo(2540, 0);  // short, but the last announced point... after the split
    // The split pieces counted down the remaining points, so this one was dropped.
    EXPECT_EQ(dc.GetMarkCount(), 4);

    CInfoDC last(true);
    last.SetParameterSet(set.get());
    last.MoveTo(0, 0, 2);
    last.LineTo(20, 0);  // the last announced point is kept
    EXPECT_EQ(last.GetMarkCount(), 2);
    EXPECT_EQ(last.GetMarkLength(), 20);
}

TEST(CInfoDCTest, ParameterLimitsOutOfRangeFallBack)
{
    ParameterValues odd = Timing(1000, 1000, 0, 0, 0);
    odd.minVector = 6000;  // above 5000: no minimum
    odd.maxVector = 5;     // below 10: no maximum
    auto set = qx::test::MakeParameterSet({odd});
    CInfoDC dc(true);
    dc.SetParameterSet(set.get());
    dc.MoveTo(0, 0, 3);
    dc.LineTo(20, 0);
    dc.LineTo(500000, 0);
    // Both lines count once: the 20 units are not dropped and the 500000 units are not split,
    // giving 3 points with the MoveTo.
    EXPECT_EQ(dc.GetMarkCount(), 3);
}

TEST(CInfoDCTest, ClippedExtent)
{
    CInfoDC dc;
    dc.MoveTo(0, 0, 2);
    dc.LineTo(1000, 8000);
    // The width of 1000 is below the minimum and grows from the lower edge to 5000; the height of
    // 8000 is large enough and stays.
    EXPECT_EQ(Clipped(dc, 5000), (Extent{0, 0, 5000, 8000}));
    EXPECT_EQ(Clipped(dc, 100), (Extent{0, 0, 1000, 8000}));
}

TEST(CInfoDCTest, JumpTo3DTracksZ)
{
    CInfoDC dc;
    dc.JumpTo3D(1, 2, -30);
    dc.JumpTo3D(3, 4, 70);
    int32_t zMin = 0, zMax = 0;
    dc.GetZRange(zMin, zMax);
    EXPECT_EQ(zMin, -30);
    EXPECT_EQ(zMax, 70);
    EXPECT_EQ(GetExtent(dc), (Extent{1, 2, 3, 4}));
}

TEST(CInfoDCTest, ParameterUsage)
{
    qx::test::CTestParameter object;
    CInfoDC dc;
    dc.SetParameter(ParamRef::Index(3));
    dc.SetParameter(ParamRef::Index(3));
    // A parameter given as an object has no index of its own and is counted in slot 0.
    dc.SetParameter(ParamRef::Object(&object));
    dc.SetParameter(ParamRef::Index(1024));
    const auto usage = dc.GetParameterUsage();
    EXPECT_EQ(usage[0], 1);
    EXPECT_EQ(usage[3], 2);
    EXPECT_EQ(usage[1024], 1);
}

TEST(CInfoDCTest, BeginStartsANewRunWithoutTheSet)
{
    auto set = qx::test::MakeParameterSet({Timing(1000, 1000, 10, 0, 0)});
    CInfoDC dc(true);
    dc.SetParameterSet(set.get());
    dc.SetParameter(ParamRef::Index(1));
    dc.SetProjectionDistance(5.0f);
    dc.MoveTo(0, 0, 2);
    dc.LineTo(10000, 0);
    // Sums, usage counters, extent, projection distance and parameter set are reset here, so a
    // caller has to set the parameter set again after Begin if the new run needs times.
    dc.Begin();
    EXPECT_EQ(dc.GetParameterSet(), nullptr);
    EXPECT_EQ(dc.GetCurrentParameter(), ParamRef::Index(1)) << "the current parameter stays";
    EXPECT_EQ(dc.GetProjectionDistance(), 2000000.0f);
    EXPECT_EQ(dc.GetMarkCount(), 0);
    EXPECT_EQ(dc.GetMarkLength(), 0);
    EXPECT_EQ(dc.GetMarkingTime(), 0);
    EXPECT_EQ(dc.GetParameterUsage()[1], 0);
    EXPECT_EQ(GetExtent(dc), (Extent{kMaxInt, kMaxInt, kMinInt, kMinInt}));
    // A new run's first MoveTo is again the first.
    dc.MoveTo(500, 500, 1);
    EXPECT_EQ(dc.GetJumpLength(), 0);
}

TEST(CInfoDCTest, SetParameterSetKeepsTheSums)
{
    auto set = qx::test::MakeParameterSet({Timing(1000, 1000, 0, 0, 0)});
    CInfoDC dc(true);
    dc.SetParameterSet(set.get());
    dc.MoveTo(0, 0, 2);
    dc.LineTo(10000, 0);
    dc.SetParameterSet(set.get());
    EXPECT_EQ(dc.GetMarkTime(), 1000);
}

TEST(CInfoDCTest, DrawingAllocatesNothing)
{
    auto set = qx::test::MakeParameterSet({Timing(1000, 1000, 10, 5, 5)});
    CInfoDC dc(true);
    dc.SetParameterSet(set.get());
    // Read after the set and the device exist, so that just the drawing calls fall between the two
    // readings.
    const long before = qx::test::AllocationCount();
    dc.MoveTo(0, 0, 10001);
    for (int i = 1; i <= 10000; ++i)
        dc.LineTo(i * 30000, i % 7);
    EXPECT_EQ(qx::test::AllocationCount(), before);
}

TEST(CInfoDCTest, FrequencyAdjustment)
{
    auto set = qx::test::MakeParameterSet({Timing(1000, 1000, 0, 0, 0)});
    CInfoDC dc(true);
    dc.SetParameterSet(set.get());
    dc.MoveTo(0, 0, 3);
    dc.LineTo(10000, 0);
    dc.LineTo(20000, 0);  // 2 vectors, 2000 µs
    int32_t count = -1;
    float frequency = -1.0f;

    testing::internal::CaptureStdout();
    // The requested 1000 µs is shorter than the 2000 µs the drawing needs, so 2000 is used: 2
    // vectors in 2000 µs make 1000 Hz, which is then cut to the maximum of 500.
    ASSERT_TRUE(dc.AdjustFrequency(1000, 0.0f, 500.0f, count, frequency));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "render time too low: instead of 1000 the minimal time 2000 will be used\n"
              "fltPulseFrequency 1000is out of range MaxPulseFrequency 500\n");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(frequency, 500.0f);

    testing::internal::CaptureStdout();
    // 2 vectors in one second make 2 Hz, raised to the minimum of 10.
    ASSERT_TRUE(dc.AdjustFrequency(1000000, 10.0f, 500.0f, count, frequency));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "fltPulseFrequency 2is out of range MinPulseFrequency 10\n");
    EXPECT_EQ(frequency, 10.0f);

    testing::internal::CaptureStdout();
    // 2 vectors in 10000 µs make 200 Hz, inside the limits, so nothing is printed.
    ASSERT_TRUE(dc.AdjustFrequency(10000, 10.0f, 500.0f, count, frequency));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(frequency, 200.0f);

    set->SetManualMode(true);
    // The marker value shows that a refused call leaves the output argument untouched.
    count = -1;
    EXPECT_FALSE(dc.AdjustFrequency(10000, 10.0f, 500.0f, count, frequency));
    EXPECT_EQ(count, -1);
    CInfoDC noSet(true);
    EXPECT_FALSE(noSet.AdjustFrequency(10000, 10.0f, 500.0f, count, frequency));
}

}  // namespace
