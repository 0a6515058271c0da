// The order lock of the proxy: recursive per thread, waited for without limit
// by other threads, dropped at once by ForceUnlock.
#include "core/geometry/CTransMatrix.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrderReal.h"
#include "core/orders/COrder.h"
#include "core/persist/CDeadLockFreeMutex.h"
#include "core/persist/Database.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Starts a thread that takes and releases the order lock; the future is ready
// once it got the lock.
std::future<void> TakeLockElsewhere(COrder& order)
{
    return std::async(std::launch::async, [&order] {
        order.Lock();
        order.Unlock();
    });
}

TEST(OrderLockTest, TwoLocksAndOneUnlockKeepOthersWaitingUntilForceUnlock)
{
    Database db;
    COrder order(&db);
    order.Lock();
    order.Lock();
    order.Unlock();
    std::future<void> other = TakeLockElsewhere(order);
    EXPECT_EQ(other.wait_for(150ms), std::future_status::timeout);
    order.ForceUnlock();
    EXPECT_EQ(other.wait_for(5s), std::future_status::ready);
}

TEST(OrderLockTest, BalancedLocksFreeTheOrder)
{
    Database db;
    COrder order(&db);
    order.Lock();
    order.Lock();
    order.Unlock();
    order.Unlock();
    std::future<void> other = TakeLockElsewhere(order);
    EXPECT_EQ(other.wait_for(5s), std::future_status::ready);
}

TEST(OrderLockTest, ForceUnlockFromAnotherThreadChangesNothing)
{
    Database db;
    COrder order(&db);
    order.Lock();
    std::async(std::launch::async, [&order] { order.ForceUnlock(); }).wait();
    EXPECT_TRUE(order.GetOrderLock().IsLockedByCurrentThread());
    order.Unlock();
    EXPECT_EQ(order.GetOrderLock().GetLockingCount(), 0);
}

// Drawing takes the lock and the working order gives it back on every exit,
// also when there is nothing to draw.
TEST(OrderLockTest, DrawReleasesTheLockItTook)
{
    Database db;
    COrder order(&db);
    qx::test::CCallLogDC device;
    order.Draw(&device);
    EXPECT_EQ(order.GetOrderLock().GetLockingCount(), 0);
    order.Lock();
    order.Draw(&device, CTransMatrix());
    EXPECT_EQ(order.GetOrderLock().GetLockingCount(), 1);  // the caller's own hold stays
    order.Unlock();
    std::future<void> other = TakeLockElsewhere(order);
    EXPECT_EQ(other.wait_for(5s), std::future_status::ready);
}

// A watched set that changes while another thread holds the order lock
// neither deadlocks nor gets lost: once the holder lets go, the change applies.
TEST(OrderLockTest, ChangeDuringAHeldLockAppliesAfterUnlock)
{
    Database db;
    CParameterSet set(&db);
    COrder order(&db);
    order.SetTemplateName("missing");
    order.SetMultiParameterSetMode(true);
    ASSERT_TRUE(order.AddParameterSet(&set, 1, true));
    order.GetRealOrder()->SetPrepared(true);

    order.Lock();
    order.Lock();
    auto notify = std::async(std::launch::async, [&set] { set.Notify(); });
    notify.wait_for(100ms);
    order.Unlock();
    order.Unlock();
    ASSERT_EQ(notify.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(order.IsPrepared());
}

}  // namespace
