/*
 * Carries messages and function calls from other threads to the user-interface thread. Send,
 * RunOnUiThread and Queue put a PendingSend into m_sends, which ServeSends empties from the event
 * loop or from WaitServing; the first two then block on m_cvDone until their entry is done. Post
 * takes another path, straight through Qt's event queue, so WaitServing does not run posted
 * messages itself. One mutex guards targets, queue and pump, and it is released before a handler
 * or function runs, so that these may call the hub again.
 */
#include "uikit/MessageHub.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>


namespace qx::ui {

namespace {

using Clock = std::chrono::steady_clock;

// The end of a wait of `timeout` from now. milliseconds::max() (forever, as SyncEvent takes
// it) and any other time-out past the clock's range end at the clock's own end: now + timeout
// would overflow there.
Clock::time_point DeadlineAfter(std::chrono::milliseconds timeout)
{
    const Clock::time_point now = Clock::now();
    if (timeout >= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now))
        return Clock::time_point::max();
    return now + timeout;
}

}  // namespace

// One queue entry, in one of three forms: a message to a target, a call someone waits for, or a
// queued function. Queue, waiter and ServeSends share ownership, so a waiter can still read the
// result after the entry has left m_sends. done and result change only under the hub's mutex.
struct MessageHub::PendingSend {
    TargetId target = 0;  // 0: a call of RunOnUiThread
    unsigned msg = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    const std::function<std::intptr_t()>* call = nullptr;
    std::function<void()> queued;  // a call of Queue: nobody waits for it
    bool done = false;
    std::intptr_t result = 0;
};

MessageHub& MessageHub::Instance()
{
    static MessageHub hub;
    return hub;
}

bool MessageHub::IsUiThread()
{
    // Without an application object no thread counts as the user-interface thread.
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

TargetId MessageHub::Register(MessageHandler handler)
{
    std::lock_guard lock(m_mutex);
    TargetId id = m_nNextId++;
    // 0 is skipped because a PendingSend with target 0 is a call, not a message.
    if (m_nNextId == 0)
        m_nNextId = 1;
    // Held by shared pointer: whoever is about to run the handler copies the pointer under the
    // lock, so an Unregister during the run does not destroy it.
    m_targets[id] = std::make_shared<const MessageHandler>(std::move(handler));
    Pump();
    return id;
}

void MessageHub::Unregister(TargetId target)
{
    std::lock_guard lock(m_mutex);
    m_targets.erase(target);
    bool released = false;
    // Only entries still in the queue are released here. One that ServeSends has already taken out
    // finishes normally and returns its handler's result.
    for (auto it = m_sends.begin(); it != m_sends.end();) {
        if ((*it)->target == target) {
            (*it)->done = true;
            (*it)->result = 0;
            it = m_sends.erase(it);
            released = true;
        } else {
            ++it;
        }
    }
    if (released)
        m_cvDone.notify_all();
}

bool MessageHub::IsTarget(TargetId target) const
{
    std::lock_guard lock(m_mutex);
    return m_targets.count(target) != 0;
}

QObject* MessageHub::Pump()
{
    // Lives on the user-interface thread, made there; queued calls to it run from its
    // event loop. Called with the mutex held.
    if (!m_pPump && IsUiThread())
        m_pPump = new QObject(QCoreApplication::instance());
    return m_pPump;
}

void MessageHub::Attach()
{
    std::lock_guard lock(m_mutex);
    Pump();
}

void MessageHub::Detach()
{
    std::lock_guard lock(m_mutex);
    m_pPump = nullptr;  // the application deletes it
    // Entries still queued are dropped without being run; marking them done first is what lets
    // their waiters leave.
    for (auto& pending : m_sends) {
        pending->done = true;
        pending->result = 0;
    }
    m_sends.clear();
    m_cvDone.notify_all();
}

void MessageHub::Wake()
{
    // Pump needs the mutex, so callers of Wake hold it. The call must be queued even on the
    // user-interface thread: run directly, ServeSends would lock the same mutex again.
    QObject* pump = Pump();
    if (pump)
        QMetaObject::invokeMethod(pump, [this] { ServeSends(); }, Qt::QueuedConnection);
}

std::intptr_t MessageHub::Send(TargetId target, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    std::shared_ptr<const MessageHandler> handler;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_targets.find(target);
        if (it == m_targets.end())
            return 0;
        handler = it->second;
    }
    // On the user-interface thread the handler runs at once, ahead of anything still queued.
    if (IsUiThread())
        return (*handler)(msg, wParam, lParam);
    if (!QCoreApplication::instance())
        return 0;
    auto pending = std::make_shared<PendingSend>();
    pending->target = target;
    pending->msg = msg;
    pending->wParam = wParam;
    pending->lParam = lParam;
    // The lock is held from queueing until wait releases it, so the completion cannot be signalled
    // unnoticed in between. If the target went after the lookup above, ServeSends finds no handler
    // and the result is 0.
    std::unique_lock lock(m_mutex);
    m_sends.push_back(pending);
    Wake();
    // Wake reaches the event loop, this event a WaitServing that blocks it. Whichever comes second
    // may find the queue already empty, which is harmless.
    m_sendQueued.Set();
    // notify_all wakes every waiting sender, so each checks its own entry.
    m_cvDone.wait(lock, [&] { return pending->done; });
    return pending->result;
}

std::intptr_t MessageHub::RunOnUiThread(const std::function<std::intptr_t()>& fn)
{
    // Without an application object fn is not run and the result is 0.
    if (IsUiThread() || !QCoreApplication::instance())
        return IsUiThread() ? fn() : 0;
    auto pending = std::make_shared<PendingSend>();
    // A pointer is enough: fn belongs to the caller, who is blocked below while the entry is in
    // use.
    pending->call = &fn;
    std::unique_lock lock(m_mutex);
    m_sends.push_back(pending);
    Wake();
    m_sendQueued.Set();
    m_cvDone.wait(lock, [&] { return pending->done; });
    return pending->result;
}

bool MessageHub::Queue(std::function<void()> fn)
{
    if (!fn)
        return false;
    auto pending = std::make_shared<PendingSend>();
    pending->queued = std::move(fn);
    std::lock_guard lock(m_mutex);
    if (!Pump())
        return false;
    m_sends.push_back(pending);
    Wake();
    m_sendQueued.Set();
    return true;
}

bool MessageHub::Post(TargetId target, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // IsTarget locks the mutex itself, so it has to be called before the lock below is taken.
    if (!IsTarget(target))
        return false;
    QObject* pump = nullptr;
    {
        std::lock_guard lock(m_mutex);
        pump = Pump();
    }
    if (!pump)
        return false;
    // Queued calls to one object run in the order they were queued.
    QMetaObject::invokeMethod(
        pump,
        [this, target, msg, wParam, lParam] {
            // The target is looked up again on delivery, so a message whose target has gone
            // meanwhile is dropped, although Post returned true.
            std::shared_ptr<const MessageHandler> handler;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_targets.find(target);
                if (it == m_targets.end())
                    return;
                handler = it->second;
            }
            (*handler)(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
    return true;
}

void MessageHub::ServeSends()
{
    if (!IsUiThread())
        return;
    // Takes one entry per turn and runs it unlocked, so entries added by a running handler are
    // served in this same call.
    for (;;) {
        std::shared_ptr<PendingSend> pending;
        std::shared_ptr<const MessageHandler> handler;
        {
            std::lock_guard lock(m_mutex);
            if (m_sends.empty())
                return;
            pending = m_sends.front();
            m_sends.pop_front();
            if (pending->target != 0) {
                auto it = m_targets.find(pending->target);
                if (it != m_targets.end())
                    handler = it->second;
            }
        }
        std::intptr_t result = 0;
        if (pending->queued)
            pending->queued();
        else if (pending->call)
            result = (*pending->call)();
        else if (handler)
            result = (*handler)(pending->msg, pending->wParam, pending->lParam);
        std::lock_guard lock(m_mutex);
        pending->done = true;
        pending->result = result;
        m_cvDone.notify_all();
    }
}

bool MessageHub::WaitServing(const std::function<bool(std::chrono::milliseconds)>& wait,
                             std::chrono::milliseconds timeout)
{
    if (!IsUiThread())
        return wait(timeout);
    Attach();
    const Clock::time_point deadline = DeadlineAfter(timeout);
    for (;;) {
        ServeSends();
        // Rounds down to whole milliseconds: with 0.4 ms left the slice is 0, which gives wait one
        // last poll before the time-out is reported. A time-out of 0 thus still serves once and
        // polls once.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left < std::chrono::milliseconds(0))
            left = std::chrono::milliseconds(0);
        // Short slices: a send that arrives meanwhile waits at most one of them.
        if (wait(std::min(left, std::chrono::milliseconds(1))))
            return true;
        if (left.count() == 0)
            return false;
    }
}

}  // namespace qx::ui

namespace qx::ui {

bool MessageHub::WaitServing(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout)
{
    if (!IsUiThread())
        return event.Wait(timeout);
    Attach();
    const Clock::time_point deadline = DeadlineAfter(timeout);
    const bool forever = deadline == Clock::time_point::max();
    for (;;) {
        ServeSends();
        auto left = forever ? std::chrono::milliseconds::max()
                            : std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left < std::chrono::milliseconds(0))
            left = std::chrono::milliseconds(0);
        // 0 means the event, 1 a queued send, which loops back to ServeSends. The time left is
        // taken from the fixed deadline each turn, so frequent sends do not prolong a limited
        // wait.
        const int which = qx::platform::SyncEvent::WaitAny({&event, &m_sendQueued}, left);
        if (which == 0)
            return true;
        if (which < 0)
            return false;
    }
}

}  // namespace qx::ui
