#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Non-recursive lock. Unlock from a thread that does not hold it has no effect;
// a holder that locks again waits forever (a deadlock, never undefined behaviour).
class CNamedMutex {
public:
    CNamedMutex() = default;
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;
    ~CNamedMutex() = default;

    // Diagnostics name; no effect.
    void SetName(const char*) {}

    void Lock();
    void Unlock();
    // Holding thread id, -1 when free.
    int64_t GetOwner() const;

    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    mutable std::mutex m_state;
    std::condition_variable m_released;
    int64_t m_iOwner = -1;
};
