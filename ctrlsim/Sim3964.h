#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace qx::sim {

// The controller's side of the 3964R procedure: STX asks, DLE agrees, data with every DLE
// doubled, DLE ETX and the block check (XOR of every byte from the first data byte through
// DLE ETX). The controller is the high-priority side: when both ask at once it keeps its own
// block and waits for the peer's DLE.
class Sim3964 {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr char kStx = 0x02, kEtx = 0x03, kDle = 0x10, kNak = 0x15;
    static constexpr auto kCharTimeout = std::chrono::milliseconds(200);
    static constexpr auto kAckTimeout = std::chrono::milliseconds(2000);
    static constexpr int kAttempts = 6;
    static constexpr std::size_t kMaxBlock = 8191;

    struct Io {
        std::function<void(std::string_view)> write;
        std::function<void(std::string)> received;      // a whole checked block
        std::function<void(std::string)> note;          // refusals and drops, for the recorder
    };
    explicit Sim3964(Io io) : m_io(std::move(io)) {}

    void Feed(std::string_view bytes, Clock::time_point now);
    // Time-outs, and the start of a queued block when the line is idle.
    void Tick(Clock::time_point now);
    void Queue(std::string block) { m_queue.push_back(std::move(block)); }
    bool Idle() const { return m_state == State::Idle && m_queue.empty(); }

    // Faults: refuse the next received blocks; send the next blocks with a wrong check;
    // answer the peer's next STX with an STX (both sides asking at once).
    int nakNext = 0;
    int badCheckNext = 0;
    bool collideNext = false;

private:
    enum class State { Idle, Receiving, ReceivingDle, ReceivingCheck, AwaitDle, AwaitAck };
    void Byte(char c, Clock::time_point now);
    void Refuse(const std::string& why);
    void Ask(Clock::time_point now);
    void SendBlock(Clock::time_point now);
    void Retry(Clock::time_point now, const char* why);

    Io m_io;
    State m_state = State::Idle;
    std::string m_block;
    unsigned char m_check = 0;
    Clock::time_point m_since{};
    std::deque<std::string> m_queue;
    int m_attempts = 0;
};

}  // namespace qx::sim
