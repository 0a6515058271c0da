#pragma once
#include <initializer_list>

// An event on an eventfd, so that one poll() waits on several of them and on a port at once.
// Automatic reset: a wait that reports it consumes it. Manual reset: it stays set.
class CWaitEvent {
public:
    explicit CWaitEvent(bool manualReset = false);
    ~CWaitEvent();
    CWaitEvent(const CWaitEvent&) = delete;
    CWaitEvent& operator=(const CWaitEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    int Fd() const { return m_fd; }
    bool IsManualReset() const { return m_bManual; }
    // Consumes the signal of an automatic event after a poll reported it.
    void Consume();

    // Waits for the first of the events; its index, or -1 at the time-out (ms, -1: no limit).
    static int WaitAny(std::initializer_list<CWaitEvent*> events, int timeoutMs);

private:
    int m_fd;
    bool m_bManual;
};

// The events that end a port wait early (stop, port changed); the wait tells which.
struct PortEvents {
    CWaitEvent* events[2] = {nullptr, nullptr};
};
