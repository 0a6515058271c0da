/*
 * Wraps one non-blocking TCP descriptor to the CAN gateway, where poll supplies the waiting that
 * send and recv do not do themselves. Create starts the connect without waiting for its outcome.
 * The notification handlers pass arriving bytes and the peer's close on to the client, and Peek
 * tells which of the two applies. The descriptor is -1 whenever nothing is open, and the sending,
 * waiting and reading methods test it first.
 */
#include "server/cancontrol/CCANSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/cancontrol/CCANGatewayClient.h"

CCANSocket::~CCANSocket()
{
    Close();
}

bool CCANSocket::Create(const std::string& address)
{
    if (m_bCreated)
        return true;
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    m_bCreated = true;
    linger off{};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    // Requests and their answers are small frames each sent in one write: no Nagle delay.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(m_nPort);
    // A bad address leaves the socket unconnected; the log-in's send then fails.
    if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) == 1)
        ::connect(m_fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    return true;
}

void CCANSocket::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_bCreated = false;
}

std::size_t CCANSocket::Send(std::string_view bytes, int timeoutMs)
{
    if (m_fd < 0)
        return 0;
    pollfd p{m_fd, POLLOUT, 0};
    // While the connect is still under way the socket is not writable, so this wait also covers
    // the connection being set up.
    if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLOUT))
        return 0;
    // A single send may take fewer bytes than offered, so the caller has to compare the count.
    // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE.
    const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return sent > 0 ? static_cast<std::size_t>(sent) : 0;
}

void CCANSocket::OnReceive(int error)
{
    if (error == 0)
        m_pClient->ReadWaiting();
}

void CCANSocket::OnOutOfBandData(int error)
{
    if (error == 10050)
        Close();
}

void CCANSocket::OnClose(int /*error*/)
{
    // Closing comes first, so IsCreated is already false when the client's handler runs.
    Close();
    m_pClient->FireDisconnected();
}

int CCANSocket::Peek() const
{
    if (m_fd < 0)
        return 0;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return 0;
    char c = 0;
    // MSG_PEEK leaves the byte in the queue. Data sent before the peer closed is therefore still
    // reported as 1, and 2 follows once it has been read.
    const ssize_t got = ::recv(m_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0)
        return 1;
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        return 2;
    return 0;
}

bool CCANSocket::WaitReadable(int ms)
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

long CCANSocket::Receive(char* data, std::size_t n)
{
    if (m_fd < 0)
        return -1;
    const ssize_t got = ::recv(m_fd, data, n, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return -1;
    return static_cast<long>(got);
}
