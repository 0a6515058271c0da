/*
 * Waits for input or a CTS change by cutting the time-out into byte waits of at most 50 ms and
 * comparing the CTS level after each one that ends without input.
 */
#include "platform/serial/PSerialPort.h"

#include <algorithm>
#include <chrono>

PortWait PSerialPort::WaitForEvent(unsigned& mask, const PortEvents& events, int timeoutMs)
{
    mask = 0;
    const bool cts = CtsOn();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // A time-out of 120 ms gives slices of 50, 50 and about 20 ms; zero or less still polls
        // once.
        const PortWait w = WaitForByte(events, static_cast<int>(std::clamp<long long>(left.count(), 0, 50)));
        if (w == PortWait::Done) {
            mask = kInput;
            return w;
        }
        if (w != PortWait::TimedOut)
            return w;
        if (CtsOn() != cts) {
            mask = kCtsChanged;
            return PortWait::Done;
        }
        if (left.count() <= 0)
            return PortWait::TimedOut;
    }
}
