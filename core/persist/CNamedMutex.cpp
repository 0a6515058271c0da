/*
 * Builds a lock from an owner id: waiting threads sleep on m_released until the id is -1, and
 * m_state guards only the id, not the time the lock is held.
 */
#include "core/persist/CNamedMutex.h"

#include "core/persist/CDeadLockFreeMutex.h"

void CNamedMutex::Lock()
{
    const int64_t self = qx::CurrentThreadId();
    std::unique_lock<std::mutex> state(m_state);
    m_released.wait(state, [this] { return m_iOwner == -1; });
    m_iOwner = self;
}

void CNamedMutex::Unlock()
{
    {
        std::lock_guard<std::mutex> state(m_state);
        if (m_iOwner != qx::CurrentThreadId())
            return;
        m_iOwner = -1;
    }
    // Sent after m_state is released, so the woken thread need not wait for it.
    m_released.notify_one();
}

int64_t CNamedMutex::GetOwner() const
{
    std::lock_guard<std::mutex> state(m_state);
    return m_iOwner;
}
