#include "server/controller/CBreakableSemaphore.h"
#include "platform/serial/CWaitEvent.h"

#include <algorithm>
#include <chrono>

bool CBreakableSemaphore::Wait(const CWaitEvent& breakEvent, int ms)
{
    // The semaphore cannot be polled with the event: look at the event every few ms.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    for (;;) {
        if (breakEvent.IsSet())
            return false;
        if (m_sem.try_acquire_for(std::chrono::milliseconds(5)))
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
    }
}
