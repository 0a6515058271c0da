/*
 * Lets one thread take the same lock repeatedly by pairing a std::mutex with an owner id and a
 * nesting count. Only the first Lock or TryLock and the last Unlock touch the mutex; calls in
 * between just change the count.
 */
#include "core/persist/CDeadLockFreeMutex.h"

#include <sys/syscall.h>
#include <unistd.h>

int64_t qx::CurrentThreadId()
{
    // Kept per thread, so the system call is made once in each.
    thread_local const int64_t id = static_cast<int64_t>(::syscall(SYS_gettid));
    return id;
}

bool CDeadLockFreeMutex::IsLockedByCurrentThread() const
{
    return m_iLockingThread.load() == qx::CurrentThreadId();
}

void CDeadLockFreeMutex::Lock()
{
    const int64_t self = qx::CurrentThreadId();
    // Only this thread can make the owner equal to itself, so the check is race-free.
    if (m_iLockingThread.load() != self) {
        m_mutex.lock();
        m_iLockingThread.store(self);
    }
    ++m_iLockingCnt;
}

bool CDeadLockFreeMutex::TryLock()
{
    const int64_t self = qx::CurrentThreadId();
    if (m_iLockingThread.load() != self) {
        if (!m_mutex.try_lock())
            return false;
        m_iLockingThread.store(self);
    }
    ++m_iLockingCnt;
    return true;
}

void CDeadLockFreeMutex::Unlock()
{
    if (m_iLockingThread.load() != qx::CurrentThreadId())
        return;
    if (--m_iLockingCnt == 0) {
        // Cleared while the mutex is still held; afterwards it could overwrite the id of the next
        // owner.
        m_iLockingThread.store(-1);
        m_mutex.unlock();
    }
}

void CDeadLockFreeMutex::ForceUnlock()
{
    if (m_iLockingThread.load() != qx::CurrentThreadId())
        return;
    m_iLockingCnt.store(0);
    m_iLockingThread.store(-1);
    m_mutex.unlock();
}
