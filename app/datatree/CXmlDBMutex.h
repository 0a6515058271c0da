#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

// The lock interface of a data tree.
class CXmlDBMutex {
public:
    CXmlDBMutex() = default;
    CXmlDBMutex(const CXmlDBMutex&) = delete;
    CXmlDBMutex& operator=(const CXmlDBMutex&) = delete;
    virtual ~CXmlDBMutex() = default;

    // Takes the lock only when it can be had at once; true when taken.
    virtual bool TryLock() = 0;
    // Waits without limit; true when taken.
    virtual bool Lock() = 0;
    // Releases one level; answers true.
    virtual bool Unlock() = 0;
};

// The notification lock of a data tree. Recursive for its owning thread, which
// must unlock as often as it locked; an Unlock from any other thread changes
// nothing (the owner is tracked, so no foreign unlock reaches a mutex).
class CXmlDBQXMutex : public CXmlDBMutex {
public:
    CXmlDBQXMutex() = default;
    ~CXmlDBQXMutex() override = default;

    bool TryLock() override;
    bool Lock() override;
    bool Unlock() override;

    bool IsLockedByCurrentThread() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::thread::id m_owner;
    int m_iCount = 0;
};
