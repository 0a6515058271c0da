/*
 * Keeps the sinks of an event source in numbered slots and calls them when an event fires. Fire
 * either runs Deliver at once on the calling thread or hands it to the executor, with the slots
 * shared between the object and the queued call. The slots' mutex guards the sinks and the
 * executor, but is not held while a sink runs, so a sink may advise or unadvise from within its
 * call.
 */
#include "platform/automation/ConnectionPoint.h"

namespace qx {

// Shared with queued deliveries, so one still waiting on the host's executor
// finds the slots even when the object is gone.
struct ConnectionPoint::Slots {
    mutable std::mutex mutex;
    std::vector<DispatchPtr> sinks;
    EventExecutor executor;
};

ConnectionPoint::ConnectionPoint() : m_pSlots(std::make_shared<Slots>()) {}

ConnectionPoint::~ConnectionPoint()
{
    UnadviseAll();
}

uint32_t ConnectionPoint::Advise(DispatchPtr sink)
{
    if (!sink)
        return 0;
    std::lock_guard lock(m_pSlots->mutex);
    auto& sinks = m_pSlots->sinks;
    // The cookie is the slot's index plus one, so slots are emptied and refilled, not erased:
    // after cookie 2 of 1, 2, 3 is withdrawn, the next sink gets 2.
    for (std::size_t i = 0; i < sinks.size(); ++i) {
        if (!sinks[i]) {
            sinks[i] = std::move(sink);
            return static_cast<uint32_t>(i + 1);
        }
    }
    sinks.push_back(std::move(sink));
    return static_cast<uint32_t>(sinks.size());
}

HRESULT ConnectionPoint::Unadvise(uint32_t cookie)
{
    DispatchPtr released;  // let go outside the lock: its destructor may call back
    {
        std::lock_guard lock(m_pSlots->mutex);
        auto& sinks = m_pSlots->sinks;
        if (cookie == 0 || cookie > sinks.size() || !sinks[cookie - 1])
            return CONNECT_E_NOCONNECTION;
        released = std::move(sinks[cookie - 1]);
        sinks[cookie - 1].Reset();
    }
    return S_OK;
}

void ConnectionPoint::UnadviseAll()
{
    // Declared outside the locked block, so the references are let go only after the mutex is
    // free.
    std::vector<DispatchPtr> released;
    {
        std::lock_guard lock(m_pSlots->mutex);
        released.swap(m_pSlots->sinks);
    }
}

std::size_t ConnectionPoint::GetSinkCount() const
{
    std::lock_guard lock(m_pSlots->mutex);
    std::size_t count = 0;
    for (const auto& sink : m_pSlots->sinks)
        if (sink)
            ++count;
    return count;
}

void ConnectionPoint::SetExecutor(EventExecutor executor)
{
    std::lock_guard lock(m_pSlots->mutex);
    m_pSlots->executor = std::move(executor);
}

void ConnectionPoint::Deliver(Slots& slots, DispId id, std::vector<Variant>& args)
{
    // The size is read again each round, because a sink's call may add slots or empty them all.
    for (std::size_t i = 0;; ++i) {
        DispatchPtr sink;
        {
            std::lock_guard lock(slots.mutex);
            if (i >= slots.sinks.size())
                return;
            sink = slots.sinks[i];
        }
        if (sink)
            sink->Invoke(id, DISPATCH_METHOD, args, nullptr);
    }
}

void ConnectionPoint::Fire(DispId id, std::vector<Variant> args)
{
    EventExecutor executor;
    {
        std::lock_guard lock(m_pSlots->mutex);
        executor = m_pSlots->executor;
    }
    if (!executor) {
        Deliver(*m_pSlots, id, args);
        return;
    }
    // The firing code's variables may be gone when the queue runs, so by-reference arguments are
    // replaced by copies of their values.
    for (auto& arg : args)
        arg = arg.Detached();
    executor([slots = m_pSlots, id, args = std::move(args)]() mutable { Deliver(*slots, id, args); });
}

}  // namespace qx
