/*
 * Runs a termios device through a non-blocking descriptor. Operations take a timed lock, act
 * briefly and release it before sleeping in poll, so that a purge or Close can get in while a read
 * waits. Open claims the device, applies the settings kept by Configure and notes the driver's
 * error count as a baseline. ReadByte and WriteByte try the transfer first, poll only if it was
 * not possible, and repeat until the deadline or an event.
 */
#include "platform/serial/CWin32ComPort.h"
#include "platform/serial/internal/PortPoll.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

using namespace std::chrono_literals;

namespace {

// A rate not listed falls back to 19200 instead of failing: 300 gives B19200, as 19200 itself
// does.
speed_t Speed(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B19200;
    }
}

}  // namespace

CWin32ComPort::CWin32ComPort() = default;

CWin32ComPort::~CWin32ComPort()
{
    Close();
}

// On false the caller does not own the lock and chooses its own answer: IsOpen says false,
// HasLineErrors says true.
bool CWin32ComPort::Lock(std::unique_lock<std::timed_mutex>& lock)
{
    lock = std::unique_lock<std::timed_mutex>(m_lock, std::defer_lock);
    // A deadline on the system clock: the steady clock's wait (pthread_mutex_clocklock) is
    // unseen by ThreadSanitizer, which then takes every unlock for one of a free mutex.
    return lock.try_lock_until(std::chrono::system_clock::now() + 200ms);
}

void CWin32ComPort::Configure(int baud, int dataBits, Parity parity, int stopBits, bool handshake)
{
    std::unique_lock<std::timed_mutex> lock;
    if (!Lock(lock))
        return;
    // Kept even while the port is closed; the next Open applies them.
    m_iBaud = baud;
    m_iDataBits = dataBits;
    m_parity = parity;
    m_iStopBits = stopBits;
    m_bHandshake = handshake;
    if (m_fd >= 0)
        ApplySettings();
}

// The caller holds the lock and has an open descriptor. Starts from the device's current
// attributes, so whatever is not set here keeps its value.
bool CWin32ComPort::ApplySettings()
{
    termios t{};
    if (::tcgetattr(m_fd, &t) != 0)
        return false;
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, Speed(m_iBaud));
    // The size is a field of several bits, so it must be cleared first: CS7 or-ed onto the CS8
    // that cfmakeraw sets would still be CS8.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag |= m_iDataBits == 7 ? CS7 : CS8;
    if (m_parity != Parity::None) {
        t.c_cflag |= PARENB;
        if (m_parity == Parity::Odd)
            t.c_cflag |= PARODD;
        t.c_iflag |= INPCK;
    }
    if (m_iStopBits == 2)
        t.c_cflag |= CSTOPB;
    if (m_bHandshake)
        t.c_cflag |= CRTSCTS;
    // With both at zero a read returns at once, possibly with 0 bytes; the waiting is left to
    // poll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(m_fd, TCSANOW, &t) == 0)
        return true;
    // A pty holds no parity or flow-control bits and may refuse them once it dropped them:
    // enough when the line is raw with the character size asked for.
    termios now{};
    return ::tcgetattr(m_fd, &now) == 0 && (now.c_lflag & (ICANON | ECHO | ISIG)) == 0 &&
           (now.c_cflag & CSIZE) == (t.c_cflag & CSIZE) && (now.c_oflag & OPOST) == 0;
}

bool CWin32ComPort::Open(const std::string& path)
{
    std::unique_lock<std::timed_mutex> lock;
    if (!Lock(lock))
        return false;
    CloseLocked();
    m_pending.reset();
    // O_NOCTTY keeps the port from becoming the controlling terminal; O_NONBLOCK keeps the open
    // from waiting for a carrier, and later transfers from blocking under the lock.
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    // Exclusive, as the port is on the other system.
    if (::ioctl(m_fd, TIOCEXCL) != 0 || !ApplySettings()) {
        CloseLocked();
        return false;
    }
    ::tcflush(m_fd, TCIOFLUSH);
    // The driver's counters are not reset by opening. With a base of 5, a later count of 5 means
    // no errors and 6 means a new one.
    m_errorBase = ErrorCount().value_or(0);
    return true;
}

// Does nothing on a closed port, so Open can call it first and again on failure. Flushing discards
// unsent output, which could otherwise delay the close.
void CWin32ComPort::CloseLocked()
{
    if (m_fd < 0)
        return;
    ::tcflush(m_fd, TCIOFLUSH);
    // Exclusive use ends with this handle, or the terminal stays closed to a new open.
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
}

void CWin32ComPort::Close()
{
    std::unique_lock<std::timed_mutex> lock;
    Lock(lock);  // closes anyway: the handle must not outlive a stuck holder
    CloseLocked();
    m_pending.reset();
}

bool CWin32ComPort::IsOpen()
{
    std::unique_lock<std::timed_mutex> lock;
    return Lock(lock) && m_fd >= 0;
}

bool CWin32ComPort::CtsOn()
{
    std::unique_lock<std::timed_mutex> lock;
    if (!Lock(lock) || m_fd < 0)
        return false;
    int lines = 0;
    if (::ioctl(m_fd, TIOCMGET, &lines) != 0)
        return true;  // no modem lines (a pty)
    return (lines & TIOCM_CTS) != 0;
}

void CWin32ComPort::PurgeRx()
{
    std::unique_lock<std::timed_mutex> lock;
    if (!Lock(lock))
        return;
    // The put-back byte is received input too, so it goes with the driver's queue.
    m_pending.reset();
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIFLUSH);
}

void CWin32ComPort::PurgeTx()
{
    std::unique_lock<std::timed_mutex> lock;
    if (Lock(lock) && m_fd >= 0)
        ::tcflush(m_fd, TCOFLUSH);
}

// Expects the lock to be held. No value means a closed port or a driver without counters, which
// HasLineErrors takes as no errors.
std::optional<long> CWin32ComPort::ErrorCount()
{
    serial_icounter_struct c{};
    if (m_fd < 0 || ::ioctl(m_fd, TIOCGICOUNT, &c) != 0)
        return std::nullopt;
    return static_cast<long>(c.overrun) + c.parity + c.frame + c.buf_overrun;
}

void CWin32ComPort::ClearErrors()
{
    std::unique_lock<std::timed_mutex> lock;
    // Moves the baseline; the driver's own counters run on.
    if (Lock(lock))
        m_errorBase = ErrorCount().value_or(0);
}

bool CWin32ComPort::HasLineErrors()
{
    std::unique_lock<std::timed_mutex> lock;
    if (!Lock(lock))
        return true;
    const auto count = ErrorCount();
    return count && *count != m_errorBase;
}

PortWait CWin32ComPort::WaitForByte(const PortEvents& events, int timeoutMs)
{
    int fd;
    {
        std::unique_lock<std::timed_mutex> lock;
        if (!Lock(lock))
            return PortWait::Failed;
        if (m_pending)
            return PortWait::Done;
        // Copied so that the poll runs unlocked; held through a long wait, the lock would make
        // other calls give up after 200 ms.
        fd = m_fd;
    }
    return fd < 0 ? PortWait::Failed : PollPort(fd, POLLIN, events, timeoutMs);
}

PortWait CWin32ComPort::ReadByte(std::uint8_t& byte, const PortEvents& events, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::unique_lock<std::timed_mutex> lock;
            if (!Lock(lock) || m_fd < 0)
                return PortWait::Failed;
            if (m_pending) {
                byte = *m_pending;
                m_pending.reset();
                return PortWait::Done;
            }
            const ssize_t n = ::read(m_fd, &byte, 1);
            if (n == 1)
                return PortWait::Done;
            // These three errors count as no byte yet and lead to another wait; others end the
            // read.
            if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO)
                return PortWait::Failed;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Checked after the read, so a time-out of 0 still fetches a byte already there. Fractions
        // are cut off: 0.6 ms left counts as 0.
        if (left.count() <= 0)
            return PortWait::TimedOut;
        // Takes the lock itself, so the block above must have released it: the mutex is not
        // recursive.
        const PortWait w = WaitForByte(events, static_cast<int>(left.count()));
        if (w != PortWait::Done)
            return w;
    }
}

PortWait CWin32ComPort::WriteByte(std::uint8_t byte, const PortEvents& events, int pauseMs, int timeoutMs)
{
    if (pauseMs > 0) {
        const PortWait w = PollPort(-1, POLLIN, events, pauseMs);
        if (w == PortWait::Event0 || w == PortWait::Event1)
            return w;
    }
    // Starts after the pause, which therefore does not use up the write's time-out.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int fd;
        {
            std::unique_lock<std::timed_mutex> lock;
            if (!Lock(lock) || m_fd < 0)
                return PortWait::Done;
            const ssize_t n = ::write(m_fd, &byte, 1);
            if (n == 1 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return PortWait::Done;  // a write error is not reported
            fd = m_fd;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // The device took nothing for the whole time-out, as can happen with CTS off under
            // flow control. Queued output is dropped and the byte given up, yet the answer is
            // Done. PurgeTx needs the lock released.
            PurgeTx();
            return PortWait::Done;
        }
        const PortWait w = PollPort(fd, POLLOUT, events, static_cast<int>(left.count()));
        // Only the events end the loop here; after other results the write is tried once more
        // before the deadline is checked.
        if (w == PortWait::Event0 || w == PortWait::Event1)
            return w;
    }
}

void CWin32ComPort::SetPending(std::uint8_t byte)
{
    std::unique_lock<std::timed_mutex> lock;
    // There is one slot: a second byte replaces one not yet read.
    if (Lock(lock))
        m_pending = byte;
}

int CWin32ComPort::InputFd()
{
    std::unique_lock<std::timed_mutex> lock;
    return Lock(lock) ? m_fd : -1;
}
