#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

// A semaphore of count 1 of 1 whose wait has a time-out and which any thread may release;
// releasing a free lock leaves it free (a lock left taken by a failure is freed by Open).
class TimedLock {
public:
    bool TryTakeFor(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, timeout, [this] { return !m_taken; }))
            return false;
        m_taken = true;
        return true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_taken = false;
        }
        m_changed.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_taken = false;
};
