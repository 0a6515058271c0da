#pragma once
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <vector>

// An event threads wait on, in place of the old kernel event objects. An auto-reset
// event lets exactly one waiter through per Set and is then clear again; a manual-reset
// event stays set, releasing every waiter, until Reset.

namespace qx::platform {

class SyncEvent {
public:
    enum class Mode { AutoReset, ManualReset };

    explicit SyncEvent(Mode mode = Mode::AutoReset, bool initiallySet = false);
    ~SyncEvent();
    SyncEvent(const SyncEvent&) = delete;
    SyncEvent& operator=(const SyncEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;

    // True when the event let this caller through within the time-out (an auto-reset
    // event is clear again then); false on time-out. milliseconds::max() waits forever.
    bool Wait(std::chrono::milliseconds timeout = std::chrono::milliseconds::max());

    // Waits for the first of several events; the index of the one that let the caller
    // through (only that one is consumed), or -1 on time-out. Earlier events win a tie.
    static int WaitAny(std::initializer_list<SyncEvent*> events, std::chrono::milliseconds timeout);

private:
    struct Waiter {
        std::mutex mutex;
        std::condition_variable cv;
        bool woken = false;
    };
    bool TryConsume();
    void AddWaiter(Waiter* waiter);
    void RemoveWaiter(Waiter* waiter);

    const Mode m_mode;
    mutable std::mutex m_mutex;
    bool m_bSet;
    std::vector<Waiter*> m_waiters;
};

}  // namespace qx::platform
