// The protocol thread's side: its loop, the connection phase, sending and receiving a block.
#include "server/controller/C3964ProtocolThread.h"

#include <poll.h>

namespace {

// How often CTS is looked at (a pty cannot wait for modem line changes).
constexpr int kCtsPollMs = 50;
// How long CTS may be off before the port counts as lost.
constexpr int kCtsGraceMs = 200;

}  // namespace

// One pass handles one kind of event and starts over. Events not yet consumed stay signalled, so
// the next poll returns at once for them.
void C3964ProtocolThread::Run()
{
    m_started.Set();
    for (;;) {
        if (m_stop.IsSet())
            break;
        const int fd = m_pPort->InputFd();
        // A byte left pending (the peer's STX after a collision) is served before any send.
        if (fd >= 0 && m_pPort->WaitForByte(PortEvents{}, 0) == PortWait::Done) {
            HandleInput();
            continue;
        }
        // poll ignores a negative descriptor and reports nothing for it, so the last slot is
        // harmless while no port is open.
        pollfd fds[5] = {{m_stop.Fd(), POLLIN, 0},
                         {m_portChanged.Fd(), POLLIN, 0},
                         {m_sendRequested.Fd(), POLLIN, 0},
                         {m_wake.Fd(), POLLIN, 0},
                         {fd, POLLIN, 0}};
        // With a port the wait ends after 50 ms so that CTS can be looked at; without one the
        // thread sleeps until an event wakes it.
        const int n = ::poll(fds, 5, fd >= 0 ? kCtsPollMs : -1);
        if (fds[0].revents & POLLIN)
            break;
        if (fds[1].revents & POLLIN) {
            m_portChanged.Consume();
            if (m_owner.onLinkLost)
                m_owner.onLinkLost();
            continue;
        }
        // A wake only ends the poll so that the next pass asks for InputFd again; the other events
        // are still looked at in this pass.
        if (fds[3].revents & POLLIN)
            m_wake.Consume();
        // Input goes before a send request, which stays set for a later pass.
        if (fds[4].revents & POLLIN) {
            HandleInput();
            continue;
        }
        if (fds[2].revents & POLLIN) {
            // Consumed before the call because SendBlock may set it again to ask for another try;
            // consuming it afterwards would lose that request.
            m_sendRequested.Consume();
            SendBlock();
            continue;
        }
        // CTS is looked at only when the whole interval passed without an event.
        if (n == 0 && fd >= 0)
            CheckCts();
    }
    // Set before the event, so that a thread woken by m_stopped finds the flag already true.
    m_bStopped = true;
    m_stopped.Set();
}

void C3964ProtocolThread::CheckCts()
{
    if (!m_pPort->IsOpen() || m_pPort->CtsOn())
        return;
    // Waiting on m_stop instead of sleeping lets a stop end the grace time at once. CTS that is
    // off now and back after 120 ms is found on by the second look, and the port stays open.
    if (CWaitEvent::WaitAny({&m_stop}, kCtsGraceMs) == 0)
        return;
    if (m_pPort->IsOpen() && !m_pPort->CtsOn())
        ClosePort();
}

void C3964ProtocolThread::HandleInput()
{
    if (ReceiveBlock() == Received::Block)
        DeliverReceived();
}

void C3964ProtocolThread::DeliverReceived()
{
    if (m_bReplyPending) {
        // The old signal is cleared before the reply is offered; in the other order a quick
        // taker's signal could be wiped out.
        m_replyTaken.Reset();
        m_replyReady.Set();
        const int w = CWaitEvent::WaitAny({&m_replyTaken, &m_stop}, m_iReplyTake);
        m_bReplyPending = false;
        if (w == 0)
            return;
        // The offer is withdrawn after the time-out or a stop. A taker may still have emptied the
        // buffer just before this, which is why the count is tested before the block is passed on.
        m_replyReady.Reset();
        if (w == 1)
            return;
        // Nobody took it: a message like any other.
        if (ReceivedCount() == 0)
            return;
    }
    // Without a handler the block must be cleared, because ReceiveBlock answers NAK as long as
    // m_receive holds something.
    if (m_owner.onReceived)
        m_owner.onReceived();
    else
        m_receive.clear();
}

void C3964ProtocolThread::OnInterrupt(PortWait w)
{
    // The loop reports the port change on its next pass.
    if (w == PortWait::Event1)
        m_portChanged.Set();
}

// Calls OnInterrupt itself, so callers only test the result; after a plain ReadByte they must call
// it themselves.
PortWait C3964ProtocolThread::Write(std::uint8_t byte, int pauseMs)
{
    const PortWait w = m_pPort->WriteByte(byte, Events(), pauseMs, m_iAckTimeout);
    if (Interrupted(w))
        OnInterrupt(w);
    return w;
}

// Sends STX and waits for the peer's DLE. A negative number of attempts repeats without limit, and
// 0 gives NoAnswer without sending anything.
C3964ProtocolThread::Result C3964ProtocolThread::Establish()
{
    const int attempts = m_iConnectionAttempts;
    for (int attempt = 0; attempts < 0 || attempt < attempts; ++attempt) {
        std::uint8_t byte = 0;
        // What is already there: a peer's STX means both sides want to send.
        for (;;) {
            // The zero time-out empties the input without waiting. A stale DLE left there would be
            // taken for the answer to the STX sent below.
            const PortWait w = m_pPort->ReadByte(byte, Events(), 0);
            if (Interrupted(w)) {
                OnInterrupt(w);
                return Result::Interrupted;
            }
            if (w != PortWait::Done)
                break;
            // The side with low priority gives way: the STX is put back as pending, so that Run
            // receives the peer's block before it sends. The other side discards the STX and goes
            // on.
            if (byte == STX && m_bLowPriority) {
                m_pPort->SetPending(STX);
                return Result::Collision;
            }
        }
        m_pPort->ClearErrors();
        if (Interrupted(Write(STX)))
            return Result::Interrupted;
        const PortWait w = m_pPort->ReadByte(byte, Events(), m_iAckTimeout);
        if (Interrupted(w)) {
            OnInterrupt(w);
            return Result::Interrupted;
        }
        // Another byte or a time-out falls through to the next attempt.
        if (w == PortWait::Done) {
            if (byte == DLE)
                return Result::Connected;
            if (byte == STX && m_bLowPriority) {
                m_pPort->SetPending(STX);
                return Result::Collision;
            }
        }
    }
    return Result::NoAnswer;
}

void C3964ProtocolThread::SendBlock()
{
    // The lock is held until later or drop releases it, so m_send cannot be changed under this
    // lock during the transmission.
    if (!m_sendLock.Wait(m_stop, m_iCharTimeout)) {
        if (!m_stop.IsSet())
            m_sendRequested.Set();
        return;
    }
    // later keeps the block and raises the request again, while drop gives the block up; each path
    // out of the attempts below ends in one of them.
    const auto later = [this] {
        m_sendLock.Release();
        if (!m_stop.IsSet())
            m_sendRequested.Set();
    };
    const auto drop = [this] {
        m_send.clear();
        m_sendLock.Release();
    };
    if (m_send.empty()) {
        m_sendLock.Release();
        return;
    }
    const int attempts = m_iTransmissionAttempts;
    // Each attempt connects anew. With 3 transmission and 2 connection attempts, a peer silent
    // after STX costs 2 STX and the block is dropped, while a peer that connects but refuses the
    // block is sent it 3 times.
    for (int attempt = 0; attempts < 0 || attempt < attempts; ++attempt) {
        switch (Establish()) {
        case Result::Collision:
            m_pPort->PurgeTx();
            return later();
        case Result::Interrupted:
            return later();
        case Result::NoAnswer:
            m_pPort->PurgeTx();
            return drop();
        case Result::Connected:
            break;
        }
        std::uint8_t bcc = 0;
        bool interrupted = false;
        // After an interruption the remaining calls write nothing. The check byte is the XOR of
        // all bytes written after the STX, closing DLE and ETX included: the single data byte 0x41
        // gives 0x41 ^ 0x10 ^ 0x03 = 0x52.
        const auto put = [&](std::uint8_t byte) {
            if (!interrupted && Interrupted(Write(byte)))
                interrupted = true;
            bcc ^= byte;
        };
        for (const char c : m_send) {
            const auto byte = static_cast<std::uint8_t>(c);
            put(byte);
            // A DLE in the data is doubled, so the receiver cannot mistake it for the start of the
            // closing DLE ETX.
            if (byte == DLE)
                put(DLE);
        }
        put(DLE);
        put(ETX);
        if (m_bBlockCheck)
            put(bcc);
        if (interrupted) {
            m_pPort->PurgeTx();
            return later();
        }
        std::uint8_t answer = 0;
        const PortWait w = m_pPort->ReadByte(answer, Events(), m_iAckTimeout);
        if (Interrupted(w)) {
            OnInterrupt(w);
            m_pPort->PurgeTx();
            return later();
        }
        if (w == PortWait::Done && answer == STX && m_bLowPriority) {
            m_pPort->SetPending(STX);
            m_pPort->PurgeTx();
            return later();
        }
        if (w == PortWait::Done && answer == DLE) {
            // A reply is expected only once the peer has acknowledged the block; DeliverReceived
            // then offers the next block as that reply.
            m_bReplyPending = m_bReplyExpected;
            return drop();
        }
    }
    drop();
}

C3964ProtocolThread::Received C3964ProtocolThread::ReceiveBlock()
{
    const int charTimeout = m_iCharTimeout;
    std::uint8_t byte = 0;
    PortWait w = m_pPort->ReadByte(byte, Events(), charTimeout);
    if (Interrupted(w)) {
        OnInterrupt(w);
        return Received::Interrupted;
    }
    if (w != PortWait::Done)
        return Received::Refused;
    // Refusal: the rest of what the peer sends is dropped until it pauses, then NAK.
    const auto refuse = [&] {
        m_pPort->PurgeRx();
        std::uint8_t rest = 0;
        // The limit keeps a peer that never pauses from holding the thread here for good.
        for (int n = 0; n < 65536; ++n) {
            const PortWait r = m_pPort->ReadByte(rest, Events(), charTimeout);
            if (Interrupted(r)) {
                OnInterrupt(r);
                return Received::Interrupted;
            }
            if (r != PortWait::Done)
                break;
        }
        return Interrupted(Write(NAK)) ? Received::Interrupted : Received::Refused;
    };
    if (byte != STX)
        return refuse();
    if (!m_receiveLock.Wait(m_stop, charTimeout))
        return refuse();
    if (!m_receive.empty()) {
        // The last block was not taken yet.
        m_receiveLock.Release();
        return Interrupted(Write(NAK, charTimeout)) ? Received::Interrupted : Received::Refused;
    }
    // The peer sends its data only after our DLE, so what is in the buffer before that does not
    // belong to the block.
    m_pPort->PurgeRx();
    m_pPort->ClearErrors();
    if (Interrupted(Write(DLE, charTimeout))) {
        m_receiveLock.Release();
        return Received::Interrupted;
    }
    // Collected in a local, so m_receive stays empty unless the whole block passes its checks.
    std::string data;
    std::uint8_t bcc = 0;
    bool dle = false;
    bool ok = true;
    for (;;) {
        w = m_pPort->ReadByte(byte, Events(), charTimeout);
        if (Interrupted(w)) {
            OnInterrupt(w);
            m_receiveLock.Release();
            return Received::Interrupted;
        }
        if (w != PortWait::Done) {
            ok = false;
            break;
        }
        bcc ^= byte;
        // The bytes 41 10 10 42 10 03 give the data 41 10 42: the doubled DLE becomes one, and DLE
        // ETX ends the block. A DLE followed by something else spoils it.
        if (dle) {
            dle = false;
            if (byte == ETX)
                break;
            if (byte != DLE) {
                ok = false;
                break;
            }
        } else if (byte == DLE) {
            dle = true;
            continue;
        }
        // Tested before the byte is added, so a block of exactly kReceiveMax bytes is still
        // accepted.
        if (data.size() >= kReceiveMax) {
            ok = false;
            break;
        }
        data.push_back(static_cast<char>(byte));
    }
    if (ok && m_bBlockCheck) {
        // bcc already covers the closing DLE and ETX, as on the sending side; the check byte
        // itself is read separately and not mixed in.
        const std::uint8_t expected = bcc;
        w = m_pPort->ReadByte(byte, Events(), charTimeout);
        if (Interrupted(w)) {
            OnInterrupt(w);
            m_receiveLock.Release();
            return Received::Interrupted;
        }
        ok = w == PortWait::Done && byte == expected;
    }
    if (ok && m_pPort->HasLineErrors())
        ok = false;
    if (!ok) {
        // Released first, because refuse can wait a long time for the peer to pause.
        m_receiveLock.Release();
        return refuse();
    }
    m_pPort->PurgeRx();
    m_receive = std::move(data);
    m_receiveLock.Release();
    return Interrupted(Write(DLE)) ? Received::Interrupted : Received::Block;
}
