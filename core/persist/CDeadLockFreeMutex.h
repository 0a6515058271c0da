#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

namespace qx {
// Id of the calling thread (the kernel's thread id); never -1.
int64_t CurrentThreadId();
}  // namespace qx

// Recursive lock owned by one thread at a time. Only the owner counts down;
// calls from other threads change nothing. Also usable with std::lock_guard.
class CDeadLockFreeMutex {
public:
    CDeadLockFreeMutex() = default;
    CDeadLockFreeMutex(const CDeadLockFreeMutex&) = delete;
    CDeadLockFreeMutex& operator=(const CDeadLockFreeMutex&) = delete;
    ~CDeadLockFreeMutex() = default;

    // Diagnostics name; no effect.
    void SetName(const char*) {}

    // Waits without limit unless the caller already owns the lock; count + 1.
    void Lock();
    // As Lock, but returns false at once instead of waiting for another thread.
    bool TryLock();
    // Owner only: count - 1, releasing the lock at 0.
    void Unlock();
    // Owner only: releases the lock whatever the count.
    void ForceUnlock();

    // Owning thread id, -1 when free.
    int64_t GetLockingThread() const { return m_iLockingThread.load(); }
    // Nesting depth of the owner (0 when free).
    int GetLockingCount() const { return m_iLockingCnt.load(); }
    bool IsLockedByCurrentThread() const;

    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::mutex m_mutex;
    std::atomic<int> m_iLockingCnt{0};
    std::atomic<int64_t> m_iLockingThread{-1};
};
