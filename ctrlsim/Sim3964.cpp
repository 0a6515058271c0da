/*
 * Runs both directions of a serial block protocol as one state machine: STX asks to send, DLE
 * agrees or confirms, and NAK refuses. Incoming bytes pass through Byte, and a complete block goes
 * to m_io.received; outgoing blocks wait in m_queue until the line is idle. There is no timer
 * inside, so Tick must be called regularly for time-outs and for sending.
 */
#include "ctrlsim/Sim3964.h"

namespace qx::sim {

void Sim3964::Feed(std::string_view bytes, Clock::time_point now)
{
    for (char c : bytes)
        Byte(c, now);
    // After the bytes, so a line that has just become idle starts on the next queued block at
    // once.
    Tick(now);
}

void Sim3964::Byte(char c, Clock::time_point now)
{
    switch (m_state) {
    case State::Idle:
        if (c != kStx) {
            Refuse("byte without STX");
            return;
        }
        // With nothing queued the switch stays set for a later STX.
        if (collideNext && !m_queue.empty()) {
            collideNext = false;
            Ask(now);
            return;
        }
        m_io.write(std::string_view(&kDle, 1));
        m_state = State::Receiving;
        m_block.clear();
        m_check = 0;
        m_since = now;
        return;
    case State::Receiving:
        m_since = now;
        // Covers every byte after STX up to and including ETX, both halves of a doubled DLE too,
        // just as SendBlock counts them.
        m_check ^= static_cast<unsigned char>(c);
        if (c == kDle) {
            m_state = State::ReceivingDle;
            return;
        }
        if (m_block.size() >= kMaxBlock) {
            Refuse("block longer than 8191 bytes");
            return;
        }
        m_block += c;
        return;
    case State::ReceivingDle:
        m_since = now;
        m_check ^= static_cast<unsigned char>(c);
        // A doubled DLE stands for one data byte; DLE and ETX end the block.
        if (c == kDle) {
            m_block += c;
            m_state = State::Receiving;
        } else if (c == kEtx) {
            m_state = State::ReceivingCheck;
        } else {
            Refuse("DLE followed by another byte");
        }
        return;
    // The check byte is compared as it is, so it may have the value of DLE or ETX.
    case State::ReceivingCheck:
        if (static_cast<unsigned char>(c) != m_check) {
            Refuse("wrong block check");
            return;
        }
        if (nakNext > 0) {
            --nakNext;
            Refuse("block refused (fault)");
            return;
        }
        m_io.write(std::string_view(&kDle, 1));
        m_state = State::Idle;
        m_io.received(std::move(m_block));
        // A moved-from string has no defined content.
        m_block.clear();
        return;
    case State::AwaitDle:
        if (c == kDle)
            SendBlock(now);
        else if (c == kStx)
            m_io.note("peer STX while ours is out: ours goes first");
        else
            Retry(now, "no DLE after STX");
        return;
    case State::AwaitAck:
        if (c == kDle) {
            // The block leaves the queue only when confirmed; until then Retry can send it again.
            m_queue.pop_front();
            m_attempts = 0;
            m_state = State::Idle;
        } else {
            Retry(now, "block not confirmed");
        }
        return;
    }
}

void Sim3964::Tick(Clock::time_point now)
{
    switch (m_state) {
    case State::Receiving:
    case State::ReceivingDle:
    case State::ReceivingCheck:
        if (now - m_since > kCharTimeout)
            Refuse("character time-out");
        break;
    case State::AwaitDle:
    case State::AwaitAck:
        if (now - m_since > kAckTimeout)
            Retry(now, "acknowledgement time-out");
        break;
    case State::Idle:
        break;
    }
    if (m_state == State::Idle && !m_queue.empty())
        Ask(now);
}

void Sim3964::Refuse(const std::string& why)
{
    m_io.write(std::string_view(&kNak, 1));
    m_io.note("NAK: " + why);
    m_state = State::Idle;
    m_block.clear();
}

void Sim3964::Ask(Clock::time_point now)
{
    m_io.write(std::string_view(&kStx, 1));
    m_state = State::AwaitDle;
    m_since = now;
}

// With DLE 10 and ETX 03 (hex), the data 41 10 42 goes out as 41 10 10 42 10 03 and the check 10:
// the doubled DLE cancels itself out in the XOR.
void Sim3964::SendBlock(Clock::time_point now)
{
    std::string out;
    unsigned char check = 0;
    for (char c : m_queue.front()) {
        out += c;
        check ^= static_cast<unsigned char>(c);
        if (c == kDle) {
            out += c;
            check ^= static_cast<unsigned char>(c);
        }
    }
    out += kDle;
    out += kEtx;
    check ^= static_cast<unsigned char>(kDle ^ kEtx);
    // Each transmission uses up one count, so 2 spoils two attempts at the same block and the
    // third is right.
    if (badCheckNext > 0) {
        --badCheckNext;
        check ^= 0xFF;
    }
    out += static_cast<char>(check);
    m_io.write(out);
    m_state = State::AwaitAck;
    m_since = now;
}

void Sim3964::Retry(Clock::time_point now, const char* why)
{
    m_io.note(why);
    // Missing DLEs, refusals and time-outs share this count. Below the limit the whole exchange
    // starts again from STX; at the limit the block is lost, so it cannot hold up those behind it.
    if (++m_attempts >= kAttempts) {
        m_io.note("block dropped after 6 attempts");
        m_queue.pop_front();
        m_attempts = 0;
        m_state = State::Idle;
        return;
    }
    Ask(now);
}

}  // namespace qx::sim
