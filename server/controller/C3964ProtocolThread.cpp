// The calls other threads make: start and stop, the port, queueing a message, the reply.
#include "server/controller/C3964ProtocolThread.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds left until the deadline, rounded down and held at 0 once it has passed, so
// that QueueSend can take 0 as the end of its wait.
int MsLeft(Clock::time_point until)
{
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()));
}

}  // namespace

C3964ProtocolThread::C3964ProtocolThread(std::unique_ptr<PSerialPort> port, Owner owner)
    : m_pPort(std::move(port)), m_owner(std::move(owner))
{
}

C3964ProtocolThread::~C3964ProtocolThread()
{
    // The loop runs on this object's members, so it is told to stop and joined before they are
    // destroyed. The port is closed last, when the thread that worked with it has ended.
    m_stop.Set();
    if (m_thread.joinable())
        m_thread.join();
    m_pPort->Close();
}

bool C3964ProtocolThread::Start(int timeoutMs)
{
    m_thread = std::thread([this] { Run(); });
    return CWaitEvent::WaitAny({&m_started}, timeoutMs) == 0;
}

bool C3964ProtocolThread::Stop(int timeoutMs)
{
    // A short grace for a block on its way out.
    CWaitEvent::WaitAny({&m_stop}, 200);
    m_stop.Set();
    if (!m_thread.joinable())
        return true;
    // The flag is looked at first, so a loop that has already ended costs no wait. The join comes
    // only after one of the two reports the end, because a join has no time-out; on false the
    // thread stays joinable for a later Stop or the destructor.
    const bool stopped = m_bStopped || CWaitEvent::WaitAny({&m_stopped}, timeoutMs) == 0;
    if (stopped)
        m_thread.join();
    return stopped;
}

void C3964ProtocolThread::Configure(bool lowPriority, bool blockCheck, int connectionAttempts,
                                    int transmissionAttempts, int ackTimeoutMs, int charTimeoutMs)
{
    m_bLowPriority = lowPriority;
    m_bBlockCheck = blockCheck;
    m_iConnectionAttempts = connectionAttempts;
    m_iTransmissionAttempts = transmissionAttempts;
    m_iAckTimeout = ackTimeoutMs;
    m_iCharTimeout = charTimeoutMs;
}

bool C3964ProtocolThread::OpenPort(const std::string& path)
{
    if (!m_pPort->Open(path))
        return false;
    if (!m_pPort->CtsOn()) {
        // CTS gets one second chance after 200 ms; a stop ends the pause early.
        CWaitEvent::WaitAny({&m_stop}, 200);
        // Without CTS the port is no link: closed again, and the open fails.
        if (!m_pPort->CtsOn()) {
            m_pPort->Close();
            return false;
        }
    }
    // What an earlier link left in the two buffers is dropped, each under its own lock, before
    // m_wake is set for the newly opened port.
    if (m_sendLock.Wait(m_stop, 2000)) {
        m_send.clear();
        m_bReplyExpected = false;
        m_sendLock.Release();
    }
    if (m_receiveLock.Wait(m_stop, 2000)) {
        m_receive.clear();
        m_receiveLock.Release();
    }
    m_bReplyPending = false;
    m_wake.Set();
    return true;
}

void C3964ProtocolThread::ClosePort()
{
    m_pPort->Close();
    const bool sendLocked = m_sendLock.Wait(m_stop, 2000);
    m_send.clear();
    m_bReplyExpected = false;
    if (sendLocked)
        m_sendLock.Release();
    if (m_receiveLock.Wait(m_stop, 2000)) {
        m_receive.clear();
        m_receiveLock.Release();
    }
    m_bReplyPending = false;
    m_portChanged.Set();
}

bool C3964ProtocolThread::IsPortOpen()
{
    return m_pPort->IsOpen();
}

// Puts a message into the single send slot and retries until the deadline. A new message needs an
// empty slot and no exchange waiting for a reply; a continuation belongs to the open exchange and
// needs only the empty slot. True means queued, not yet sent.
bool C3964ProtocolThread::QueueSend(std::string_view text, int timeoutMs, bool expectReply, bool continuation)
{
    // A longer message would go out cut and be reported sent.
    if (text.empty() || text.size() > kSendMax)
        return false;
    const auto until = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        if (m_sendLock.Wait(m_stop, MsLeft(until))) {
            if (m_send.empty() && (!m_bReplyExpected || continuation)) {
                m_send.assign(text);
                if (!continuation) {
                    // The reset comes before m_sendRequested is set, so a signal left by an
                    // earlier reply is not mistaken for the answer to this message.
                    if (expectReply)
                        m_replyReady.Reset();
                    m_bReplyExpected = expectReply;
                    m_bReplyPending = false;
                }
                m_sendLock.Release();
                m_sendRequested.Set();
                return true;
            }
            m_sendLock.Release();
        }
        // The deadline is tested after the slot, so even a time-out of 0 gets one try.
        if (m_stop.IsSet() || MsLeft(until) == 0)
            return false;
        // The lock is free during this pause, so the slot can be emptied meanwhile. The pause is
        // 10 ms at most; with 4 ms left it is 4.
        CWaitEvent::WaitAny({&m_stop}, std::min(10, MsLeft(until)));
    }
}

bool C3964ProtocolThread::TakeReply(int timeoutMs, std::string& data)
{
    data.clear();
    bool taken = false;
    if (CWaitEvent::WaitAny({&m_replyReady, &m_stop}, timeoutMs) == 0 && m_receiveLock.Wait(m_stop, 2000)) {
        if (!m_receive.empty()) {
            data.swap(m_receive);
            m_receive.clear();
            taken = true;
        }
        m_receiveLock.Release();
    }
    // Set on every way out, after a time-out too: it tells that this call is over, not that a
    // block was taken.
    m_replyTaken.Set();
    return taken;
}

// Ends the exchange that QueueSend opened with expectReply. Until then a message that is no
// continuation waits in QueueSend and fails at its time-out.
void C3964ProtocolThread::EndExchange(int timeoutMs)
{
    const bool locked = m_sendLock.Wait(m_stop, timeoutMs);
    m_bReplyExpected = false;
    m_bReplyPending = false;
    if (locked)
        m_sendLock.Release();
}

std::size_t C3964ProtocolThread::ReadReceived(char* buffer, std::size_t size)
{
    if (size == 0 || !m_receiveLock.Wait(m_stop, 2000))
        return 0;
    std::size_t n = std::min(size, m_receive.size());
    std::memcpy(buffer, m_receive.data(), n);
    // A copy that fills the buffer gives up its last byte to the terminating zero.
    if (n == size)
        --n;
    buffer[n] = '\0';
    m_receive.clear();
    m_receiveLock.Release();
    return n;
}

std::size_t C3964ProtocolThread::ReceivedCount()
{
    if (!m_receiveLock.Wait(m_stop, 2000))
        return 0;
    const std::size_t n = m_receive.size();
    m_receiveLock.Release();
    return n;
}
