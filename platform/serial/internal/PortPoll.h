#pragma once
#include "platform/serial/PSerialPort.h"

#include <poll.h>

// Waits until fd is ready for `what` or one of the events is set; fd -1 waits on the events
// only. Automatic events are consumed when they end the wait.
inline PortWait PollPort(int fd, short what, const PortEvents& events, int timeoutMs)
{
    pollfd fds[3] = {{fd, what, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
    for (int i = 0; i < 2; ++i)
        if (events.events[i])
            fds[i + 1].fd = events.events[i]->Fd();
    const int n = ::poll(fds, 3, timeoutMs < 0 ? -1 : timeoutMs);
    if (n < 0)
        return PortWait::Failed;
    for (int i = 0; i < 2; ++i)
        if (fds[i + 1].revents & POLLIN) {
            events.events[i]->Consume();
            return i == 0 ? PortWait::Event0 : PortWait::Event1;
        }
    if (n == 0)
        return PortWait::TimedOut;
    if (fds[0].revents & (POLLERR | POLLNVAL))
        return PortWait::Failed;
    return PortWait::Done;
}
