/*
 * Runs SyncEvent against real threads and short timeouts to pin down what a set does in each mode.
 * In auto-reset mode a wait that passes uses up the signal, while in manual-reset mode the signal
 * stays until Reset. The waiter tests share one event and an atomic counter, and they join their
 * threads before reading the results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/sys/SyncEvent.h"

using qx::platform::SyncEvent;
using namespace std::chrono_literals;

TEST(SyncEvent, AutoResetCreatedSignalledLetsOneWaitPass)
{
    SyncEvent event(SyncEvent::Mode::AutoReset, true);
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_FALSE(event.Wait(50ms));
    EXPECT_FALSE(event.IsSet());
}

TEST(SyncEvent, AutoResetOneSetReleasesExactlyOneOfTwoWaiters)
{
    SyncEvent event(SyncEvent::Mode::AutoReset, false);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            // The waiter that loses times out here, so the joins below return even though one Set
            // was made for two threads.
            if (event.Wait(600ms))
                ++passed;
        });
    std::this_thread::sleep_for(100ms);  // both asleep in Wait
    event.Set();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(passed.load(), 1);
    EXPECT_FALSE(event.IsSet());
}

TEST(SyncEvent, ManualResetReleasesAllAndStaysSetUntilReset)
{
    SyncEvent event(SyncEvent::Mode::ManualReset, false);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event.Wait(5000ms))
                ++passed;
        });
    std::this_thread::sleep_for(50ms);
    event.Set();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(passed.load(), 3);
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    EXPECT_FALSE(event.Wait(20ms));
}

TEST(SyncEvent, SetBeforeWaitIsKeptForTheNextWaiter)
{
    // The default event acts as auto-reset and unsignalled: one Set lets one wait through, and the
    // next fails.
    SyncEvent event;
    event.Set();
    std::thread later([&] { EXPECT_TRUE(event.Wait(0ms)); });
    later.join();
    EXPECT_FALSE(event.Wait(0ms));
}

TEST(SyncEvent, WaitAnyConsumesOnlyTheEventThatPassed)
{
    SyncEvent first;
    SyncEvent second(SyncEvent::Mode::AutoReset, false);
    std::thread setter([&] {
        std::this_thread::sleep_for(30ms);
        second.Set();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SyncEvent::WaitAny({&first, &second}, 5000ms), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
    setter.join();
    EXPECT_FALSE(second.IsSet());
    first.Set();
    second.Set();
    EXPECT_EQ(SyncEvent::WaitAny({&first, &second}, 0ms), 0);  // the earlier wins a tie
    // Index 0 was returned, so only first lost its signal.
    EXPECT_TRUE(second.IsSet());
    // The tie used up first's signal, so WaitAny runs out its 10 ms and reports -1.
    EXPECT_EQ(SyncEvent::WaitAny({&first}, 10ms), -1);
}

TEST(SyncEvent, TimeOutIsKept)
{
    SyncEvent event;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.Wait(100ms));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 2000ms);
}
