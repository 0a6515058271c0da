/*
 * A recursive lock made of an owner thread id and a level count. m_mutex guards these two and is
 * held just for the bookkeeping, never while a caller owns the lock, so other threads can still
 * ask or fail fast.
 */
#include "app/datatree/CXmlDBMutex.h"

bool CXmlDBQXMutex::TryLock()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::thread::id me = std::this_thread::get_id();
    if (m_iCount > 0 && m_owner != me)
        return false;
    m_owner = me;
    ++m_iCount;
    return true;
}

bool CXmlDBQXMutex::Lock()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::thread::id me = std::this_thread::get_id();
    m_released.wait(lock, [&] { return m_iCount == 0 || m_owner == me; });
    m_owner = me;
    ++m_iCount;
    return true;
}

bool CXmlDBQXMutex::Unlock()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Two Locks need two Unlocks: the first takes the count from 2 to 1 and keeps the owner.
    if (m_iCount > 0 && m_owner == std::this_thread::get_id() && --m_iCount == 0) {
        m_owner = std::thread::id();
        m_released.notify_one();
    }
    return true;
}

bool CXmlDBQXMutex::IsLockedByCurrentThread() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iCount > 0 && m_owner == std::this_thread::get_id();
}
