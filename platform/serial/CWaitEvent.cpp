/*
 * Keeps the signal as the counter of a non-blocking eventfd: Set adds one, a read zeroes it, and
 * poll sees any other value as readable. Several Sets before a wait therefore merge into one
 * signal. Automatic events are consumed by that read, manual ones only by Reset.
 */
#include "platform/serial/CWaitEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

CWaitEvent::CWaitEvent(bool manualReset)
    : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), m_bManual(manualReset)
{
    if (m_fd < 0)
        throw std::runtime_error("eventfd failed");
}

CWaitEvent::~CWaitEvent()
{
    ::close(m_fd);
}

void CWaitEvent::Set()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_fd, &one, sizeof one);
}

void CWaitEvent::Reset()
{
    std::uint64_t value;
    // On an unset event the read fails at once instead of blocking.
    [[maybe_unused]] ssize_t n = ::read(m_fd, &value, sizeof value);
}

bool CWaitEvent::IsSet() const
{
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

void CWaitEvent::Consume()
{
    if (!m_bManual)
        Reset();
}

int CWaitEvent::WaitAny(std::initializer_list<CWaitEvent*> events, int timeoutMs)
{
    std::vector<pollfd> fds;
    // A null event keeps its slot as -1, which poll ignores, so slots and returned indexes match.
    for (CWaitEvent* e : events)
        fds.push_back({e ? e->m_fd : -1, POLLIN, 0});
    for (;;) {
        const int n = ::poll(fds.data(), fds.size(), timeoutMs);
        if (n <= 0)
            return -1;
        int index = 0;
        for (CWaitEvent* e : events) {
            if (e && (fds[static_cast<std::size_t>(index)].revents & POLLIN)) {
                if (e->m_bManual)
                    return index;
                std::uint64_t value;
                // Another waiter may have taken an automatic event first: wait on.
                if (::read(e->m_fd, &value, sizeof value) == sizeof value)
                    return index;
            }
            ++index;
        }
    }
}
