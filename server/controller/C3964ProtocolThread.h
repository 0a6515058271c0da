#pragma once
#include "platform/serial/CWaitEvent.h"
#include "platform/serial/PSerialPort.h"
#include "server/controller/CBreakableSemaphore.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

// The 3964R block procedure with block check character on one serial port, both ways: the
// thread owns the port; other threads queue a message and take the reply block.
class C3964ProtocolThread {
public:
    static constexpr std::uint8_t STX = 0x02, ETX = 0x03, DLE = 0x10, NAK = 0x15;
    static constexpr std::size_t kSendMax = 8192;
    static constexpr std::size_t kReceiveMax = 8191;

    struct Owner {
        std::function<void()> onReceived;  // a block that is not a reply: ReadReceived it
        std::function<void()> onLinkLost;
    };

    C3964ProtocolThread(std::unique_ptr<PSerialPort> port, Owner owner);
    ~C3964ProtocolThread();
    C3964ProtocolThread(const C3964ProtocolThread&) = delete;
    C3964ProtocolThread& operator=(const C3964ProtocolThread&) = delete;

    // Starts the loop; false when it does not report started within the time-out.
    bool Start(int timeoutMs);
    // Waits 200 ms, sets stop and waits up to the time-out for the loop to end.
    bool Stop(int timeoutMs);

    void Configure(bool lowPriority, bool blockCheck, int connectionAttempts, int transmissionAttempts,
                   int ackTimeoutMs, int charTimeoutMs);
    // How long a reply block waits for its command before it goes to onReceived.
    void SetReplyTakeTimeout(int ms) { m_iReplyTake = ms; }

    bool OpenPort(const std::string& path);
    void ClosePort();
    bool IsPortOpen();

    // False, nothing queued, for an empty message or one over 8192 bytes.
    bool QueueSend(std::string_view text, int timeoutMs, bool expectReply, bool continuation);
    bool TakeReply(int timeoutMs, std::string& data);
    void EndExchange(int timeoutMs);
    std::size_t ReadReceived(char* buffer, std::size_t size);
    std::size_t ReceivedCount();

    PSerialPort& Port() { return *m_pPort; }

    // --- the procedure (the loop runs them; public for the fuzz target) ----------------
    enum class Result { Connected, Collision, Interrupted, NoAnswer };
    enum class Received { Block, Refused, Interrupted };
    Result Establish();
    void SendBlock();
    // Started by an input byte; the block lands in the receive buffer.
    Received ReceiveBlock();

private:
    void Run();
    void HandleInput();
    void CheckCts();
    void DeliverReceived();
    PortEvents Events() { return PortEvents{{&m_stop, &m_portChanged}}; }
    static bool Interrupted(PortWait w) { return w == PortWait::Event0 || w == PortWait::Event1; }
    // An interruption by port changed is handed on to the loop.
    void OnInterrupt(PortWait w);
    PortWait Write(std::uint8_t byte, int pauseMs = 0);

    std::unique_ptr<PSerialPort> m_pPort;
    Owner m_owner;
    std::atomic<bool> m_bLowPriority{true};
    std::atomic<bool> m_bBlockCheck{true};
    std::atomic<int> m_iConnectionAttempts{6};
    std::atomic<int> m_iTransmissionAttempts{6};
    std::atomic<int> m_iAckTimeout{2000};
    std::atomic<int> m_iCharTimeout{200};
    std::atomic<int> m_iReplyTake{2000};

    std::string m_send;      // under the send lock; empty: nothing to send
    std::string m_receive;   // under the receive lock
    bool m_bReplyExpected = false;
    std::atomic<bool> m_bReplyPending{false};
    CBreakableSemaphore m_sendLock;
    CBreakableSemaphore m_receiveLock;

    CWaitEvent m_stop{true};
    CWaitEvent m_portChanged, m_started, m_stopped, m_sendRequested, m_replyReady, m_replyTaken;
    CWaitEvent m_wake;  // an opened port: poll its input
    std::thread m_thread;
    std::atomic<bool> m_bStopped{false};
};
