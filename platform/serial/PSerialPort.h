#pragma once
#include "platform/serial/CWaitEvent.h"

#include <cstdint>
#include <string>

// How a port wait ended: a byte (or write done), the time-out, or one of the given events
// (Event0, Event1: the index in PortEvents).
enum class PortWait { Done, TimedOut, Event0, Event1, Failed };

// The port the 3964R thread drives: the termios port, or a fake in tests.
class PSerialPort {
public:
    enum class Parity { None, Even, Odd };
    virtual ~PSerialPort() = default;

    virtual void Configure(int baud, int dataBits, Parity parity, int stopBits, bool handshake) = 0;
    virtual bool Open(const std::string& path) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    virtual bool CtsOn() = 0;
    // Also forgets the pending byte.
    virtual void PurgeRx() = 0;
    virtual void PurgeTx() = 0;
    virtual void ClearErrors() = 0;
    // Overrun, parity or framing errors since ClearErrors; also true when the port is busy.
    virtual bool HasLineErrors() = 0;
    // Waits for input; the byte stays pending.
    virtual PortWait WaitForByte(const PortEvents& events, int timeoutMs) = 0;
    virtual PortWait ReadByte(std::uint8_t& byte, const PortEvents& events, int timeoutMs) = 0;
    // Waits the pause, then writes the byte within the time-out. A byte not written in time
    // is dropped (output purged) and not reported: only an event counts as failure.
    virtual PortWait WriteByte(std::uint8_t byte, const PortEvents& events, int pauseMs, int timeoutMs) = 0;
    // Keeps a byte read elsewhere for the next ReadByte.
    virtual void SetPending(std::uint8_t byte) = 0;
    // Waits for input or a change of CTS; mask gets kInput or kCtsChanged. CTS is looked at
    // every 50 ms (modem line waits cannot be polled with the events).
    static constexpr unsigned kInput = 1, kCtsChanged = 2;
    virtual PortWait WaitForEvent(unsigned& mask, const PortEvents& events, int timeoutMs);
    // The descriptor that becomes readable with input, -1 when closed (for the thread's poll).
    virtual int InputFd() = 0;
};
