/*
 * Wraps one IPv4 TCP client handle, with -1 standing for no socket. Connecting creates the handle
 * when there is none, and both transfer calls poll it before they touch the data. A move leaves -1
 * in the source, so a handle has one owner that closes it. A failed connect or transfer leaves the
 * socket open; closing it is up to the caller.
 */
#include "server/controller/CBlockedSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

CBlockedSocket::~CBlockedSocket()
{
    Close();
}

CBlockedSocket::CBlockedSocket(CBlockedSocket&& other) noexcept : m_hSocket(std::exchange(other.m_hSocket, -1)) {}

CBlockedSocket& CBlockedSocket::operator=(CBlockedSocket&& other) noexcept
{
    // Without this test a move onto itself would close the socket and lose the handle.
    if (this != &other) {
        Close();
        m_hSocket = std::exchange(other.m_hSocket, -1);
    }
    return *this;
}

bool CBlockedSocket::Create()
{
    Close();
    m_hSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_hSocket < 0)
        return false;
    // Writes are whole buffers; the last short one of a job is not held for an ACK.
    const int on = 1;
    ::setsockopt(m_hSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
}

bool CBlockedSocket::Connect(const std::string& address, int port)
{
    if (m_hSocket < 0 && !Create())
        return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    // Takes a dotted IPv4 address only; a host name fails here, before any connection is tried.
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        return false;
    return ::connect(m_hSocket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

int CBlockedSocket::Send(const char* data, int length, int timeoutSeconds)
{
    if (m_hSocket < 0)
        return -1;
    pollfd p{m_hSocket, POLLOUT, 0};
    // Seconds become milliseconds, 5 to 5000, and -1 makes poll wait without limit. A time-out (0)
    // and a poll error (-1) both end as -1.
    if (::poll(&p, 1, timeoutSeconds <= 0 ? -1 : timeoutSeconds * 1000) <= 0)
        return -1;
    // With MSG_NOSIGNAL a connection closed by the peer gives an error return instead of a SIGPIPE
    // that would end the process.
    const ssize_t n = ::send(m_hSocket, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    return n < 0 ? -2 : static_cast<int>(n);
}

int CBlockedSocket::Receive(char* buffer, int length, int timeoutSeconds)
{
    if (m_hSocket < 0)
        return -1;
    pollfd p{m_hSocket, POLLIN, 0};
    if (::poll(&p, 1, timeoutSeconds * 1000) <= 0)
        return -1;
    // A result of 0 means that the peer has closed its side, distinct from the -1 of a time-out.
    const ssize_t n = ::recv(m_hSocket, buffer, static_cast<std::size_t>(length), 0);
    return n < 0 ? -2 : static_cast<int>(n);
}

int CBlockedSocket::SendAll(const char* data, int length)
{
    int sent = 0;
    while (sent < length) {
        // One send may take only a part: if 600 of 1000 bytes go out, the next round starts at
        // offset 600 with 400 left.
        const int n = Send(data + sent, length - sent, 0);
        if (n <= 0)
            break;
        sent += n;
    }
    return sent;
}

bool CBlockedSocket::Close()
{
    if (m_hSocket < 0)
        return true;
    // The member is cleared first, so the handle is not closed a second time even when close
    // reports an error.
    const int fd = std::exchange(m_hSocket, -1);
    return ::close(fd) == 0;
}
