/*
 * Checks a recursive lock and a named one: what owner and depth they report, who may unlock them,
 * and whether they really keep other threads out. The last can only be seen from another thread,
 * so Contender starts one that takes the lock and then raises a flag; the flag must stay down
 * while the test holds the lock and rise once it is freed. Two more tests let four threads add to
 * an unprotected counter, where a lost update would show in the total.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/persist/CDeadLockFreeMutex.h"
#include "core/persist/CNamedMutex.h"

namespace {

using namespace std::chrono_literals;

// Waits (bounded) until flag is set.
bool WaitFor(const std::atomic<bool>& flag)
{
    // At most 500 sleeps of 10 ms, so a flag that never rises gives false after about five
    // seconds. The last load catches one raised during the final sleep.
    for (int i = 0; i < 500 && !flag.load(); ++i)
        std::this_thread::sleep_for(10ms);
    return flag.load();
}

// A thread that takes the lock, reports, and gives it back when told.
template <class Mutex>
class Contender {
public:
    explicit Contender(Mutex& mutex)
        : m_thread([this, &mutex] {
              mutex.Lock();
              m_acquired = true;
              while (!m_release)
                  std::this_thread::sleep_for(1ms);
              mutex.Unlock();
          })
    {
    }
    // The join also waits for the thread's Lock to succeed, so the test must have freed the mutex
    // before a Contender goes out of scope, or it hangs here.
    ~Contender()
    {
        m_release = true;
        m_thread.join();
    }
    const std::atomic<bool>& Acquired() const { return m_acquired; }

private:
    // Both flags have to stay declared before m_thread: members are initialised in this order, and
    // the thread uses them as soon as it starts.
    std::atomic<bool> m_acquired{false};
    std::atomic<bool> m_release{false};
    std::thread m_thread;
};

TEST(CDeadLockFreeMutex, FreeStateAndRecursion)
{
    CDeadLockFreeMutex mutex;
    mutex.SetName("test");
    EXPECT_EQ(mutex.GetLockingThread(), -1);
    EXPECT_EQ(mutex.GetLockingCount(), 0);
    mutex.Lock();
    mutex.Lock();
    EXPECT_EQ(mutex.GetLockingThread(), qx::CurrentThreadId());
    EXPECT_EQ(mutex.GetLockingCount(), 2);
    EXPECT_TRUE(mutex.IsLockedByCurrentThread());
    mutex.Unlock();
    mutex.Unlock();
    EXPECT_EQ(mutex.GetLockingThread(), -1);
    EXPECT_EQ(mutex.GetLockingCount(), 0);
    mutex.Unlock();  // unlocking a free lock changes nothing
    EXPECT_EQ(mutex.GetLockingCount(), 0);

    for (int i = 0; i < 3; ++i)
        mutex.Lock();
    // One call drops all three levels, where Unlock would be needed three times.
    mutex.ForceUnlock();
    EXPECT_EQ(mutex.GetLockingThread(), -1);
    EXPECT_EQ(mutex.GetLockingCount(), 0);
    mutex.Lock();  // usable again afterwards
    EXPECT_EQ(mutex.GetLockingCount(), 1);
    mutex.Unlock();
}

TEST(CDeadLockFreeMutex, LockedTwiceUnlockedOnceStillBlocksOthers)
{
    CDeadLockFreeMutex mutex;
    mutex.Lock();
    mutex.Lock();
    mutex.Unlock();
    Contender<CDeadLockFreeMutex> other(mutex);
    // Gives the other thread time to start and try. Too short a pause could hide a broken lock but
    // never fail a working one.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(other.Acquired().load());
    mutex.Unlock();
    EXPECT_TRUE(WaitFor(other.Acquired()));
    // The other thread keeps the lock until its Contender is destroyed, so the owner can be read
    // here without a race.
    EXPECT_NE(mutex.GetLockingThread(), qx::CurrentThreadId());
}

TEST(CDeadLockFreeMutex, UnlockAndForceUnlockFromNonOwnerChangeNothing)
{
    CDeadLockFreeMutex mutex;
    mutex.Lock();
    mutex.Lock();
    const int64_t owner = mutex.GetLockingThread();
    // Joined at once, so both foreign unlocks are over before the owner and count are read.
    std::thread([&] {
        mutex.Unlock();
        mutex.ForceUnlock();
    }).join();
    EXPECT_EQ(mutex.GetLockingThread(), owner);
    EXPECT_EQ(mutex.GetLockingCount(), 2);
    // Owner and count could look right while the lock itself was free, so a second thread has to
    // be seen waiting.
    Contender<CDeadLockFreeMutex> other(mutex);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(other.Acquired().load());
    mutex.ForceUnlock();
    EXPECT_TRUE(WaitFor(other.Acquired()));
    EXPECT_NE(mutex.GetLockingThread(), owner);
}

TEST(CDeadLockFreeMutex, ExcludesOtherThreadsUnderNesting)
{
    CDeadLockFreeMutex mutex;
    // A plain long on purpose: nothing but the mutex guards it, and lost updates would leave it
    // below 4 * 20000 = 80000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                std::lock_guard<CDeadLockFreeMutex> outer(mutex);
                // Nests inside the guard's lock: the inner Unlock goes from depth 2 to 1, so the
                // mutex stays held until the guard ends.
                mutex.Lock();
                ++counter;
                mutex.Unlock();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
    EXPECT_EQ(mutex.GetLockingThread(), -1);
}

TEST(CNamedMutex, UnlockByNonOwnerIsHarmless)
{
    CNamedMutex mutex;
    mutex.SetName("test");
    EXPECT_EQ(mutex.GetOwner(), -1);
    mutex.Lock();
    EXPECT_EQ(mutex.GetOwner(), qx::CurrentThreadId());
    // The foreign Unlock must leave the owner in place; the Contender below then shows that the
    // lock still blocks.
    std::thread([&] { mutex.Unlock(); }).join();
    EXPECT_EQ(mutex.GetOwner(), qx::CurrentThreadId());
    Contender<CNamedMutex> other(mutex);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(other.Acquired().load());
    mutex.Unlock();
    EXPECT_TRUE(WaitFor(other.Acquired()));
    mutex.Unlock();  // now held by the other thread: no effect
    EXPECT_NE(mutex.GetOwner(), -1);
}

TEST(CNamedMutex, ExcludesOtherThreads)
{
    CNamedMutex mutex;
    // Guarded by the mutex alone, as in the recursive test, but here each increment takes the lock
    // just once.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                std::lock_guard<CNamedMutex> guard(mutex);
                ++counter;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
}

}  // namespace
