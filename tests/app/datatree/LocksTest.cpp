/*
 * Checks the rules of the tree's lock and of CXmlDBQXMutex: the owner may lock again, and another
 * thread gets in only after as many unlocks as locks. Waiting is shown by a helper thread that
 * sets a flag once its Lock returns; the flag must still be false after a short pause. Where the
 * order of two threads matters, atomic flags fix it instead of pauses.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "app/datatree/CXmlDBMutex.h"
#include "app/datatree/CXmlDomTreeCtrl.h"

namespace {

using namespace std::chrono_literals;

// Whether another thread can take the lock at once.
bool OtherThreadCanTake(CXmlDBQXMutex& mutex)
{
    // join comes before the return, so `taken` is read only after the thread has ended. That
    // thread also gives the lock back itself, since an unlock from elsewhere would have no effect.
    bool taken = false;
    std::thread([&] {
        taken = mutex.TryLock();
        if (taken)
            mutex.Unlock();
    }).join();
    return taken;
}

TEST(TreeLock, RecursiveAndOtherThreadWaitsForBothUnlocks)
{
    CXmlDomTreeCtrl tree(nullptr);
    tree.Lock();
    tree.Lock();
    std::atomic<bool> got{false};
    std::thread other([&] {
        tree.Lock();
        got = true;
        tree.Unlock();
    });
    // If the other thread starts late, `got` is false as well, so a slow machine cannot make this
    // check fail.
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(got);
    tree.Unlock();
    // One of two levels is released, so the other thread must still wait.
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(got);
    tree.Unlock();
    other.join();
    EXPECT_TRUE(got);
}

TEST(TreeLock, UnlockFromAnotherThreadDoesNothing)
{
    CXmlDomTreeCtrl tree(nullptr);
    tree.Lock();
    std::thread([&] { tree.Unlock(); }).join();
    EXPECT_TRUE(tree.GetTreeLock()->IsLockedByCurrentThread());
    EXPECT_EQ(tree.GetTreeLock()->GetLockingCount(), 1);
    tree.Unlock();
    EXPECT_EQ(tree.GetTreeLock()->GetLockingCount(), 0);
}

TEST(CXmlDBQXMutex, TryLockFailsWhileAnotherThreadHoldsIt)
{
    CXmlDBQXMutex mutex;
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread owner([&] {
        mutex.Lock();
        held = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
        mutex.Unlock();
    });
    // Without this wait TryLock could run before the owner has the lock and succeed.
    while (!held)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(mutex.TryLock());
    EXPECT_TRUE(mutex.Unlock());  // foreign unlock: answered, but the owner keeps it
    EXPECT_FALSE(mutex.TryLock());
    release = true;
    owner.join();
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_TRUE(mutex.Unlock());
}

TEST(CXmlDBQXMutex, RecursiveForItsOwner)
{
    CXmlDBQXMutex mutex;
    EXPECT_TRUE(mutex.Lock());
    // Lock and TryLock add levels alike: three taken, two released, so one remains and the other
    // thread is still refused.
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.IsLockedByCurrentThread());
    mutex.Unlock();
    mutex.Unlock();
    EXPECT_FALSE(OtherThreadCanTake(mutex));
    mutex.Unlock();
    EXPECT_FALSE(mutex.IsLockedByCurrentThread());
    EXPECT_TRUE(OtherThreadCanTake(mutex));
}

TEST(CXmlDBQXMutex, LockWaitsUntilReleased)
{
    CXmlDBQXMutex mutex;
    mutex.Lock();
    std::atomic<bool> got{false};
    std::thread other([&] {
        mutex.Lock();
        got = true;
        mutex.Unlock();
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(got);
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(got);
}

}  // namespace
