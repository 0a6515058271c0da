/*
 * Checks the conversion between calendar fields and seconds, the reading of the current local
 * time, and the lock around conversions. LocalTm builds the calendar fields, MakeTime turns them
 * into seconds, and those seconds either pin the clock or are converted back for comparison. A
 * pinned clock lasts as long as its scoped object, after which the real time is expected again.
 * The failure cases fill the output first, so that a write to it would show.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <ctime>
#include <thread>

#include "core/persist/Clock.h"

namespace {

using namespace std::chrono_literals;

// Takes a calendar year and a month counted from 1 and shifts them to what struct tm holds: 2024
// and 6 become 124 and 5. Values out of range pass through unchanged, which MakeTimeNormalises
// relies on.
struct tm LocalTm(int year, int mon, int mday, int hour, int min, int sec)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = mon - 1;
    t.tm_mday = mday;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    // A negative value leaves the conversion to find out whether daylight saving applies; 0 would
    // claim standard time and could shift a summer hour.
    t.tm_isdst = -1;
    return t;
}

TEST(Clock, FixedClockDrivesGetCurrentLocalTime)
{
    struct tm stamp = LocalTm(2024, 6, 12, 10, 5, 7);
    const int64_t seconds = MakeTime(stamp);
    ASSERT_NE(seconds, kNoTime);
    {
        qx::ScopedFixedClock clock(seconds);
        struct tm now {};
        EXPECT_EQ(GetCurrentLocalTime(now), seconds);
        EXPECT_EQ(now.tm_year, 124);
        EXPECT_EQ(now.tm_mon, 5);
        EXPECT_EQ(now.tm_mday, 12);
        EXPECT_EQ(now.tm_hour, 10);
        EXPECT_EQ(now.tm_min, 5);
        EXPECT_EQ(now.tm_sec, 7);
        EXPECT_EQ(now.tm_wday, 3);  // a Wednesday
        clock.Set(seconds + 60);
        EXPECT_EQ(GetCurrentLocalTime(now), seconds + 60);
        EXPECT_EQ(now.tm_min, 6);
    }
    // The scope has ended, so the real time must be back. Two seconds of slack cover a tick
    // between the two readings.
    struct tm now {};
    const int64_t real = GetCurrentLocalTime(now);
    EXPECT_LE(std::llabs(real - static_cast<int64_t>(std::time(nullptr))), 2);
}

TEST(Clock, NoTimeLeavesOutputUntouched)
{
    qx::ScopedFixedClock clock(kNoTime);
    struct tm out {};
    out.tm_year = 77;
    EXPECT_EQ(GetCurrentLocalTime(out), kNoTime);
    EXPECT_EQ(out.tm_year, 77);
    EXPECT_EQ(kNoTime, int64_t{~0LL});
}

TEST(Clock, MakeTimeNormalises)
{
    struct Row {
        struct tm in;
        int year, mon, mday, hour, min, sec, yday;
    };
    // Each row overflows or underflows one field. In the third, 86461 seconds are a day, a minute
    // and a second, so noon on 28 February 2024 becomes 12:01:01 on the 29th, day 31 + 28 = 59 of
    // the year counted from 0.
    const Row rows[] = {
        {LocalTm(2024, 1, 32, 12, 0, 0), 2024, 2, 1, 12, 0, 0, 31},
        {LocalTm(2023, 13, 1, 12, 0, 0), 2024, 1, 1, 12, 0, 0, 0},
        {LocalTm(2024, 2, 28, 12, 0, 86400 + 61), 2024, 2, 29, 12, 1, 1, 59},
        {LocalTm(2024, 3, 0, 12, 0, 0), 2024, 2, 29, 12, 0, 0, 59},
        {LocalTm(2024, 1, 1, 12, -1, 0), 2024, 1, 1, 11, 59, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.yday);
        struct tm t = row.in;
        const int64_t seconds = MakeTime(t);
        ASSERT_NE(seconds, kNoTime);
        EXPECT_EQ(t.tm_year + 1900, row.year);
        EXPECT_EQ(t.tm_mon + 1, row.mon);
        EXPECT_EQ(t.tm_mday, row.mday);
        EXPECT_EQ(t.tm_hour, row.hour);
        EXPECT_EQ(t.tm_min, row.min);
        EXPECT_EQ(t.tm_sec, row.sec);
        EXPECT_EQ(t.tm_yday, row.yday);
        struct tm back {};
        ASSERT_TRUE(qx::ToLocalTime(seconds, back));
        EXPECT_EQ(back.tm_mday, row.mday);
        EXPECT_EQ(back.tm_hour, row.hour);
    }
}

TEST(Clock, MakeTimeFailureLeavesInputUntouched)
{
    struct tm t = LocalTm(2024, 1, 1, 0, 0, 0);
    // With this many months carried into it, the year no longer fits an int, so no normalised
    // result exists.
    t.tm_year = INT_MAX;
    t.tm_mon = INT_MAX;
    EXPECT_EQ(MakeTime(t), kNoTime);
    EXPECT_EQ(t.tm_year, INT_MAX);
    EXPECT_EQ(t.tm_mon, INT_MAX);
}

TEST(Clock, ConversionLockIsRecursiveAndExcludesOthers)
{
    LockTimeConversion();
    struct tm now {};
    EXPECT_NE(GetCurrentLocalTime(now), kNoTime);  // the holder may convert
    std::atomic<bool> done{false};
    std::thread other([&] {
        struct tm t = LocalTm(2024, 6, 12, 10, 5, 7);
        MakeTime(t);
        done = true;
    });
    // Gives the other thread time to reach MakeTime. While this thread holds the lock, done must
    // stay false, so a slow start cannot fail the check.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(done.load());
    // Must come before the join: the other thread waits for this lock, and joining first would
    // hang.
    UnlockTimeConversion();
    other.join();
    EXPECT_TRUE(done.load());
}

}  // namespace
