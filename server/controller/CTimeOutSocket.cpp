/*
 * Wraps one non-blocking IPv4 TCP descriptor and uses poll() to bound how long connecting, sending
 * and receiving may wait. Create has to run before Connect, which works on the descriptor Create
 * stored. That descriptor is atomic, with -1 for no socket, because another thread may close or
 * shut it down while a call here waits. OnReceive and OnClose only pass control to the hooks the
 * owner installed.
 */
#include "server/controller/CTimeOutSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// Never below 0, because poll() takes a negative time-out as a wait without limit.
int Remaining(std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

CTimeOutSocket::~CTimeOutSocket()
{
    Close();
}

bool CTimeOutSocket::Create()
{
    Close();
    // Linux closes without lingering by default (what SO_DONTLINGER asked for).
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    m_fd = fd;
    if (fd < 0)
        return false;
    // Every frame goes out in one send; Nagle would hold a command written right after a
    // bulk acknowledgement until the controller's delayed ACK (some 40 ms).
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
}

bool CTimeOutSocket::Connect(const std::string& address, int port, int waitMs)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    // Accepts numeric IPv4 text only; a host name fails here without a lookup.
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        return false;
    const int fd = m_fd;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, waitMs) <= 0)
        return false;
    // poll() also reports a refused connect as ready, so SO_ERROR decides whether the connection
    // was made.
    int error = 0;
    socklen_t len = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
}

std::size_t CTimeOutSocket::SendTimed(const char* data, std::size_t length, int timeoutMs)
{
    // One deadline covers all partial sends: of 1000 ms, a first part that took 300 leaves the
    // next wait at most 700.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t sent = 0;
    while (sent < length) {
        const int fd = m_fd;
        if (fd < 0)
            break;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, Remaining(end)) <= 0 || !(p.revents & POLLOUT))
            break;
        // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE, which by default
        // ends the process.
        const ssize_t n = ::send(fd, data + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    return sent;
}

bool CTimeOutSocket::WaitReadable(int timeoutMs) const
{
    const int fd = m_fd;
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

bool CTimeOutSocket::ReceiveTimed(std::string& data, int timeoutMs)
{
    data.clear();
    if (!WaitReadable(timeoutMs))
        return false;
    char buffer[kMaxRead];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? false : false;
    data.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

std::string CTimeOutSocket::TakeWaiting()
{
    std::string out;
    char buffer[kMaxRead];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

void CTimeOutSocket::Close()
{
    // The exchange gives the descriptor to one caller only, so two threads closing together cannot
    // close the same number twice, when it may already belong to something else.
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void CTimeOutSocket::Shutdown()
{
    const int fd = m_fd;
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void CTimeOutSocket::OnReceive(int error)
{
    if (error != 0) {
        if (onClosed)
            onClosed();
        return;
    }
    if (onReadable)
        onReadable();
}

void CTimeOutSocket::OnClose()
{
    if (onClosed)
        onClosed();
}
