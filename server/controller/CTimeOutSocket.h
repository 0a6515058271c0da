#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

// A non-blocking TCP socket whose sends and receives wait with poll() and a time-out.
// Notifications (OnReceive, OnClose) come from the endpoint's reader thread.
class CTimeOutSocket {
public:
    static constexpr std::size_t kMaxRead = 8192;

    CTimeOutSocket() = default;
    ~CTimeOutSocket();
    CTimeOutSocket(const CTimeOutSocket&) = delete;
    CTimeOutSocket& operator=(const CTimeOutSocket&) = delete;

    bool Create();
    // Starts connecting; true when the connection is made within waitMs.
    bool Connect(const std::string& address, int port, int waitMs);
    // Bytes sent within the time-out (fewer than length on a time-out or error).
    std::size_t SendTimed(const char* data, std::size_t length, int timeoutMs);
    // At most 8192 bytes; false on a time-out or an error. An empty result: the peer closed.
    bool ReceiveTimed(std::string& data, int timeoutMs);
    // Readable (data or a close) within the time-out.
    bool WaitReadable(int timeoutMs) const;
    // Bytes waiting now, taken and returned (for dropping a late reply).
    std::string TakeWaiting();
    void Close();
    // Ends both directions but keeps the descriptor: a wait or a read on another thread
    // returns at once (the peer's close, as it were), and the descriptor cannot be taken by
    // a new socket under it. Close still has to follow.
    void Shutdown();
    bool IsValid() const { return m_fd.load() >= 0; }
    int Handle() const { return m_fd.load(); }

    // The endpoint's hooks: data arrived (error 0) or the socket failed; the peer closed.
    std::function<void()> onReadable;
    std::function<void()> onClosed;
    void OnReceive(int error);
    void OnClose();

private:
    std::atomic<int> m_fd{-1};
};
