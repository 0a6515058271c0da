#pragma once
#include <semaphore>

class CWaitEvent;

// A lock of count 1 whose wait also ends when a break event (the stop event) is set.
class CBreakableSemaphore {
public:
    // True only when the semaphore was obtained within ms.
    bool Wait(const CWaitEvent& breakEvent, int ms);
    void Release() { m_sem.release(); }

private:
    std::binary_semaphore m_sem{1};
};
