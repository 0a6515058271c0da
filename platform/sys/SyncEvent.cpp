/*
 * Lets threads sleep until one of several events is set. A wait puts one Waiter on its own stack,
 * lists it with every event, then alternates between trying to consume an event and sleeping until
 * a Set marks it woken. Set takes the event mutex before the waiter mutex, so a wait must not hold
 * its own while it tries an event.
 */
#include "platform/sys/SyncEvent.h"

#include <algorithm>

namespace qx::platform {

SyncEvent::SyncEvent(Mode mode, bool initiallySet) : m_mode(mode), m_bSet(initiallySet) {}

SyncEvent::~SyncEvent() = default;

void SyncEvent::Set()
{
    // Held through the whole loop, so RemoveWaiter cannot return, and the waiter's stack frame
    // cannot go, while it is being notified.
    std::lock_guard lock(m_mutex);
    m_bSet = true;
    // Every registered waiter tries again; for an auto-reset event only the first to
    // consume it passes, the others go back to sleep.
    for (Waiter* waiter : m_waiters) {
        std::lock_guard waiterLock(waiter->mutex);
        waiter->woken = true;
        waiter->cv.notify_one();
    }
}

void SyncEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_bSet = false;
}

bool SyncEvent::IsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_bSet;
}

bool SyncEvent::TryConsume()
{
    std::lock_guard lock(m_mutex);
    if (!m_bSet)
        return false;
    if (m_mode == Mode::AutoReset)
        m_bSet = false;
    return true;
}

void SyncEvent::AddWaiter(Waiter* waiter)
{
    std::lock_guard lock(m_mutex);
    m_waiters.push_back(waiter);
}

void SyncEvent::RemoveWaiter(Waiter* waiter)
{
    std::lock_guard lock(m_mutex);
    m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), waiter), m_waiters.end());
}

bool SyncEvent::Wait(std::chrono::milliseconds timeout)
{
    return WaitAny({this}, timeout) == 0;
}

int SyncEvent::WaitAny(std::initializer_list<SyncEvent*> events, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const bool forever = timeout == std::chrono::milliseconds::max();
    // A negative time-out counts as zero, which still tries the events once.
    const Clock::time_point deadline =
        forever ? Clock::time_point::max() : Clock::now() + std::max(timeout, std::chrono::milliseconds(0));

    Waiter waiter;
    // Registered before the first try, so a Set between that try and the sleep still marks the
    // waiter woken.
    for (SyncEvent* event : events)
        event->AddWaiter(&waiter);
    int result = -1;
    for (;;) {
        int index = 0;
        for (SyncEvent* event : events) {
            if (event->TryConsume()) {
                result = index;
                break;
            }
            ++index;
        }
        if (result >= 0)
            break;
        std::unique_lock lock(waiter.mutex);
        if (forever) {
            waiter.cv.wait(lock, [&] { return waiter.woken; });
        } else if (!waiter.cv.wait_until(lock, deadline, [&] { return waiter.woken; })) {
            break;
        }
        // Cleared before the next try, so a Set during that try ends the next sleep at once.
        waiter.woken = false;
    }
    for (SyncEvent* event : events)
        event->RemoveWaiter(&waiter);
    return result;
}

}  // namespace qx::platform
