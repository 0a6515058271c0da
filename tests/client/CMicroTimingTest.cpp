/*
 * Checks the stopwatch against a clock that the test moves by hand, so elapsed times and their
 * texts can be compared exactly. A test starts the timing, advances the clock, then reads the
 * result while running or after a stop, as a number through GetTiming or as text through
 * GetFormattedTiming. The last test puts in its own counter source instead, to make each reading
 * cost a known number of ticks.
 */
#include "client/engine/CMicroTiming.h"

#include <gtest/gtest.h>

#include "tests/client/ManualClock.h"

namespace qx::client {
namespace {

TEST(CMicroTimingTest, FormattedTiming) {
    // The time below is 1 h 2 min 3 s 456 ms 789 us. The largest unit in a format takes over what
    // lies above it, so "MM:SS" gives 62 minutes. A longer run of letters pads with zeros.
    const std::pair<const char*, const char*> rows[] = {
        {"HHH:MM:SS.mmm.uuu", "001:02:03.456.789"},
        {"MM:SS", "62:03"},
        {"SS.mmm", "3723.456"},
        {"HH:MM", "01:02"},
        {"HH-MM", "01:02"},
        {"SS.uuu", "3723.456.789"},
        {"SS.mmmm", "3723.4560"},
        {"HH:MM:SS.m", "01:02:03.4"},
        {"hh:ss", ""},
        {"", ""},
        {"MMMM", "0062"},
        {"mmm", "3723456"},
    };
    test::ManualClock clock;
    CMicroTiming timing;
    timing.StartTiming();
    clock.AdvanceNs(3723456789000);
    timing.StopTiming();
    EXPECT_EQ(timing.GetFormattedTiming(), "001:02:03.456.789");
    // An empty format yields an empty text, unlike the call without an argument, which uses the
    // full format.
    for (const auto& [format, text] : rows) {
        SCOPED_TRACE(format);
        EXPECT_EQ(timing.GetFormattedTiming(format), text);
    }
}

TEST(CMicroTimingTest, HoursBeyondTheWidthAreWrittenInFull) {
    test::ManualClock clock;
    CMicroTiming timing;
    timing.StartTiming();
    // The three-digit hour field is a minimum width, so four digits are not cut.
    clock.Advance(1234.0 * 3600);
    EXPECT_EQ(timing.GetFormattedTiming(), "1234:00:00.000.000");
}

TEST(CMicroTimingTest, TimingUnitsFormatsAndPauses) {
    test::ManualClock clock;
    CMicroTiming never;
    EXPECT_EQ(never.GetTiming(), 0);
    EXPECT_EQ(never.get_m_dblFrequency(), 1e9);

    CMicroTiming timing;
    timing.StartTiming();
    EXPECT_EQ(timing.get_m_dblDelay(), 0);
    clock.Advance(0.5);
    timing.PauseTiming();
    // These two seconds fall into the pause and must not count: 0.5 + 0.5 = 1.
    clock.Advance(2);
    timing.ResumeTiming();
    clock.Advance(0.5);
    timing.StopTiming();
    // Reading must not change the timing, so repeated reads give the same values.
    for (int read = 0; read < 3; ++read) {
        SCOPED_TRACE(read);
        EXPECT_EQ(timing.GetTiming(qxcMicroTimingSeconds, qxcMicroTimingRound), 1);
        EXPECT_EQ(timing.GetTiming(qxcMicroTimingMilliSeconds, qxcMicrotimingFix), 1000);
    }
    for (int32_t unit : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(timing.GetTiming(unit, 3), 0) << unit;
    for (int32_t format : {0, 1, 2}) EXPECT_EQ(timing.GetTiming(qxcMicroTimingFormat, format), 0) << format;
    EXPECT_EQ(timing.GetTiming(qxcMicroTimingMinutes, qxcMicroTimingFrac), 1.0 / 60);
    EXPECT_EQ(timing.GetTiming(qxcMicroTimingTicks, qxcMicroTimingRound), 1e9);

    // Halves go to the even neighbour: 2.5 becomes 2, but 3.5 becomes 4.
    const std::pair<double, double> rounding[] = {{2.5, 2}, {3.5, 4}, {2.9, 3}};
    for (const auto& [seconds, rounded] : rounding) {
        SCOPED_TRACE(seconds);
        CMicroTiming t;
        t.StartTiming();
        clock.Advance(seconds);
        t.StopTiming();
        EXPECT_EQ(t.GetTiming(qxcMicroTimingSeconds, qxcMicroTimingRound), rounded);
    }
    CMicroTiming t;
    t.StartTiming();
    clock.Advance(2.9);
    EXPECT_EQ(t.GetTiming(qxcMicroTimingSeconds, qxcMicrotimingFix), 2);
    EXPECT_DOUBLE_EQ(t.GetTiming(qxcMicroTimingSeconds, qxcMicroTimingFrac), 2.9);
    // A start while running changes nothing.
    t.StartTiming();
    // 2.9 s + 0.1 s gives 3000 ms; a restart would have left only about 100.
    clock.Advance(0.1);
    EXPECT_EQ(t.GetTiming(qxcMicroTimingMilliSeconds, qxcMicrotimingFix), 3000);
}

// The cost of one reading, measured at the start, is taken off once per reading and per resume.
TEST(CMicroTimingTest, ReadingCostIsCompensated) {
    int64_t now = 0;
    const CounterSource old = SetCounterSource([&] { return now += 100; });
    CMicroTiming timing;
    timing.StartTiming();  // start 100, stop 200: one reading costs 100 ticks; start again 300
    EXPECT_EQ(timing.get_m_dblDelay(), 100);
    // The second start read 300 and the next reading returns 10400, a difference of 10100.
    now += 10000;
    EXPECT_EQ(timing.GetTiming(qxcMicroTimingTicks, qxcMicroTimingFrac), 10100 + 100);  // calls was -1
    // The source refers to the local counter, so it has to be replaced before the test returns.
    SetCounterSource(old);
}

}  // namespace
}  // namespace qx::client
