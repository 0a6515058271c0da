#pragma once
#include <string>

// A blocking TCP client socket with time-outs in whole seconds, for the direct connections
// to ports 2211 and 2230. Move-only; the destructor closes a socket still open.
class CBlockedSocket {
public:
    CBlockedSocket() = default;
    // Takes over an open handle (a socket pair in tests).
    explicit CBlockedSocket(int handle) : m_hSocket(handle) {}
    ~CBlockedSocket();
    CBlockedSocket(CBlockedSocket&& other) noexcept;
    CBlockedSocket& operator=(CBlockedSocket&& other) noexcept;
    CBlockedSocket(const CBlockedSocket&) = delete;
    CBlockedSocket& operator=(const CBlockedSocket&) = delete;

    bool Create();
    bool Connect(const std::string& address, int port);
    // Waits for writability (without limit for a time-out of 0 or less); -1 without a socket
    // or on time-out, -2 on a send error, else the bytes sent.
    int Send(const char* data, int length, int timeoutSeconds);
    // Waits the whole seconds (0: only looks); -1 on time-out, -2 on error, else the bytes.
    int Receive(char* buffer, int length, int timeoutSeconds);
    // Sends until all is out or a send fails; the bytes sent so far.
    int SendAll(const char* data, int length);
    // False when closing the handle fails; true without a socket.
    bool Close();
    bool IsOpen() const { return m_hSocket >= 0; }
    int GetHandle() const { return m_hSocket; }

private:
    int m_hSocket = -1;
};
