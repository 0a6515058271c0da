#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "server/cancontrol/CANFraming.h"

class CCANGatewayClient;

// The TCP socket to the CAN gateway (non-blocking POSIX socket). Its notifications come
// from the client's watcher, between requests only.
class CCANSocket : public qx::can::ByteSource {
public:
    explicit CCANSocket(CCANGatewayClient* client) : m_pClient(client) {}
    ~CCANSocket() override;
    CCANSocket(const CCANSocket&) = delete;
    CCANSocket& operator=(const CCANSocket&) = delete;

    // Creates the socket and starts connecting to the address on the port; the outcome
    // shows at the first send. False only when no socket could be made.
    bool Create(const std::string& address);
    // Releases the handle; created := false.
    void Close();
    bool IsCreated() const { return m_bCreated; }
    // Waits until writable (at most timeoutMs), then one send: the bytes sent, 0 on an error.
    std::size_t Send(std::string_view bytes, int timeoutMs);

    // Notifications: bytes waiting (error 0), out-of-band data (10050: network down), the
    // gateway closed the connection.
    void OnReceive(int error);
    void OnOutOfBandData(int error);
    void OnClose(int error);

    // What the watcher sees now: 0 nothing, 1 bytes waiting, 2 the peer closed.
    int Peek() const;

    bool WaitReadable(int ms) override;
    long Receive(char* data, std::size_t n) override;

    uint16_t m_nPort = 2244;

private:
    CCANGatewayClient* m_pClient;
    int m_fd = -1;
    bool m_bCreated = false;
};
