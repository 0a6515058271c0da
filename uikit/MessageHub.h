#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/sys/SyncEvent.h"

class QObject;

// Window messages between threads. A window registers a handler and gets a target id
// (an id, never a pointer, so it fits any message parameter). Handlers run on the
// user-interface thread only. A worker's Send blocks until the handler has run there;
// the user-interface thread serves such sends from its event loop and while it waits in
// WaitServing, so a worker sending to a window whose thread waits for that worker
// cannot dead-lock.

namespace qx::ui {

using TargetId = std::uint32_t;
using MessageHandler = std::function<std::intptr_t(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)>;

class MessageHub {
public:
    static MessageHub& Instance();
    static bool IsUiThread();

    // A new target; its id is never 0 and never handed out again.
    TargetId Register(MessageHandler handler);
    // The target is gone: later sends return 0 at once, and sends that wait for it
    // return 0 now. On the user-interface thread.
    void Unregister(TargetId target);
    bool IsTarget(TargetId target) const;

    // Runs the target's handler on the user-interface thread and returns its result;
    // 0 for a target that does not exist (or goes while the send waits).
    std::intptr_t Send(TargetId target, unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Queues the message and returns at once; queued messages run in order from the
    // event loop. False for a target that does not exist.
    bool Post(TargetId target, unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

    // Queues fn for the user-interface thread and returns at once. It runs in order with
    // the sends, from the event loop and from WaitServing alike (events of hosted controls
    // reach a thread that waits for a worker). False without an application object.
    bool Queue(std::function<void()> fn);
    // Runs fn on the user-interface thread like a send (served while it waits too).
    std::intptr_t RunOnUiThread(const std::function<std::intptr_t()>& fn);

    // On the user-interface thread: waits until wait(slice) returns true or the time-out
    // passes, serving sends meanwhile; true when the wait succeeded. Elsewhere it just
    // waits. wait(slice) must return within about slice.
    bool WaitServing(const std::function<bool(std::chrono::milliseconds slice)>& wait,
                     std::chrono::milliseconds timeout);

    // The same for an event, woken at once by a send: true when the event let the
    // caller through in time.
    bool WaitServing(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout);

    // Runs the sends that wait now (on the user-interface thread).
    void ServeSends();

    // On the user-interface thread once the application object exists (UiApplication
    // does it): from then on workers' sends wake its event loop.
    void Attach();
    // The application object goes: waiting sends return 0.
    void Detach();

    MessageHub(const MessageHub&) = delete;
    MessageHub& operator=(const MessageHub&) = delete;

private:
    MessageHub() = default;
    struct PendingSend;
    void Wake();
    QObject* Pump();

    mutable std::mutex m_mutex;
    std::condition_variable m_cvDone;
    std::unordered_map<TargetId, std::shared_ptr<const MessageHandler>> m_targets;
    std::deque<std::shared_ptr<PendingSend>> m_sends;
    TargetId m_nNextId = 1;
    QObject* m_pPump = nullptr;
    // Set whenever a send is queued: wakes a WaitServing at once.
    qx::platform::SyncEvent m_sendQueued{qx::platform::SyncEvent::Mode::AutoReset, false};
};

}  // namespace qx::ui
