/*
 * Imitates a serial line with a non-blocking pipe: the test feeds bytes into the write end, and
 * port calls read and poll the other end, so a waiting reader wakes as it would on a device. Bytes
 * written through the port collect in a string for the test to inspect. A byte put back with
 * SetPending is delivered ahead of the pipe. The mutex guards the flags, strings and pending byte,
 * and no poll runs while it is held, so the test can change state during a wait.
 */
#include "platform/serial/CFakeSerialPort.h"
#include "platform/serial/internal/PortPoll.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

CFakeSerialPort::CFakeSerialPort()
{
    if (::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
}

CFakeSerialPort::~CFakeSerialPort()
{
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

// Takes no lock: with the pipe full it waits here for room, and the reader that makes room needs
// the mutex.
void CFakeSerialPort::Arrive(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_pipe[1], bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            pollfd p{m_pipe[1], POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        // A write may take only part of the bytes, so the next one starts after those accepted.
        done += static_cast<std::size_t>(n);
    }
}

void CFakeSerialPort::SetCts(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bCts = on;
}

void CFakeSerialPort::SetLineErrors(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bLineErrors = on;
}

std::string CFakeSerialPort::Written() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

std::string CFakeSerialPort::TakeWritten()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string out;
    // Copying and emptying happen under one lock, so a byte written in between cannot be lost.
    out.swap(m_written);
    return out;
}

std::string CFakeSerialPort::OpenedPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

bool CFakeSerialPort::Open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOpen = true;
    m_path = path;
    // Only the put-back byte goes; bytes already in the pipe stay readable after opening.
    m_pending.reset();
    return true;
}

void CFakeSerialPort::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOpen = false;
    m_pending.reset();
}

bool CFakeSerialPort::IsOpen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bOpen;
}

bool CFakeSerialPort::CtsOn()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bOpen && m_bCts;
}

void CFakeSerialPort::PurgeRx()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.reset();
    char buffer[256];
    // Ends when the empty pipe makes the non-blocking read return -1.
    while (::read(m_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

void CFakeSerialPort::ClearErrors()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bLineErrors = false;
}

bool CFakeSerialPort::HasLineErrors()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bLineErrors;
}

PortWait CFakeSerialPort::WaitForByte(const PortEvents& events, int timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bOpen)
            return PortWait::Failed;
        // The pending byte is not in the pipe, so a poll would miss it.
        if (m_pending)
            return PortWait::Done;
    }
    return PollPort(m_pipe[0], POLLIN, events, timeoutMs);
}

PortWait CFakeSerialPort::ReadByte(std::uint8_t& byte, const PortEvents& events, int timeoutMs)
{
    // Fixed once, so that wake-ups without a byte do not lengthen the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_bOpen)
                return PortWait::Failed;
            if (m_pending) {
                byte = *m_pending;
                m_pending.reset();
                return PortWait::Done;
            }
            if (::read(m_pipe[0], &byte, 1) == 1)
                return PortWait::Done;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return PortWait::TimedOut;
        // Done only means readable; another reader or PurgeRx may take the byte first, hence the
        // new read.
        const PortWait w = PollPort(m_pipe[0], POLLIN, events, static_cast<int>(left.count()));
        if (w != PortWait::Done)
            return w;
    }
}

PortWait CFakeSerialPort::WriteByte(std::uint8_t byte, const PortEvents& events, int pauseMs, int)
{
    if (pauseMs > 0) {
        const PortWait w = PollPort(-1, POLLIN, events, pauseMs);
        if (w == PortWait::Event0 || w == PortWait::Event1)
            return w;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // A closed port drops the byte but still answers Done.
    if (m_bOpen)
        m_written.push_back(static_cast<char>(byte));
    return PortWait::Done;
}

void CFakeSerialPort::SetPending(std::uint8_t byte)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending = byte;
}

int CFakeSerialPort::InputFd()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bOpen ? m_pipe[0] : -1;
}
