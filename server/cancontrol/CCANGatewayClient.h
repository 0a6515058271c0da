#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "server/cancontrol/CCANSocket.h"

// The client of the CAN gateway: log-in, raw telegrams, SDO write and read, PDO send, and
// the PDO reports the gateway sends on its own. A request waits by polling its socket;
// between requests a watcher thread reads what arrives and reports the gateway's close.
class CCANGatewayClient {
public:
    struct Events {
        // The bytes live only for the call.
        std::function<void(uint16_t id, const uint8_t* data, uint32_t size)> pdoReceived;
        std::function<void()> disconnected;
    };
    // A request's reply must arrive within this time, however many other frames come.
    static constexpr int kRequestDeadlineMs = 10000;
    static constexpr int kReplyFrameMs = 1000;

    explicit CCANGatewayClient(Events events);
    ~CCANGatewayClient();  // disconnects first
    CCANGatewayClient(const CCANGatewayClient&) = delete;
    CCANGatewayClient& operator=(const CCANGatewayClient&) = delete;

    bool Connect(const std::string& address, const std::string& password);
    void Disconnect();  // no event
    bool IsConnected() const;
    bool Telegram(std::string_view data, std::string& reply);
    bool SendSDO(int32_t node, uint16_t index, uint8_t subIndex, std::string_view data);
    bool ReceiveSDO(int32_t node, uint16_t index, uint8_t subIndex, char* buffer, uint32_t size);
    bool SendPDO(uint16_t id, std::string_view data);

    // From the socket: read and dispatch every frame already waiting; the close event.
    void ReadWaiting();
    void FireDisconnected();
    // Handles one unsolicited frame: type 102 fires PDOReceived, others are dropped.
    void DispatchUnsolicited(std::string_view payload);

    // The gateway's port (tests only; the gateway listens on 2244).
    void SetPort(uint16_t port) { m_socket.m_nPort = port; }

private:
    bool SendRequest(std::string_view text, std::size_t extra, std::string_view data, bool sendData);
    bool WaitForReply(int type, std::string& payload);
    void Watch();

    Events m_events;
    mutable std::recursive_mutex m_lock;
    CCANSocket m_socket;
    std::atomic<bool> m_bStop{false};
    std::thread m_watcher;
};
