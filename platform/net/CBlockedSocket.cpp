#include "platform/net/CBlockedSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <utility>

#include <netinet/tcp.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

CBlockedSocket::CBlockedSocket(CBlockedSocket&& other) noexcept
    : m_hSocket(std::exchange(other.m_hSocket, kNoSocket)),
      m_iLastError(other.m_iLastError),
      m_iSendBufferRequest(other.m_iSendBufferRequest),
      m_iReceiveTimeout(std::exchange(other.m_iReceiveTimeout, 0))
{
}

CBlockedSocket& CBlockedSocket::operator=(CBlockedSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        m_hSocket = std::exchange(other.m_hSocket, kNoSocket);
        m_iLastError = other.m_iLastError;
        m_iSendBufferRequest = other.m_iSendBufferRequest;
        m_iReceiveTimeout = std::exchange(other.m_iReceiveTimeout, 0);
    }
    return *this;
}

CBlockedSocket::~CBlockedSocket()
{
    Close();
}

bool CBlockedSocket::Create(int type)
{
    Close();
    m_hSocket = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    m_iReceiveTimeout = 0;
    if (m_hSocket < 0) {
        m_iLastError = errno;
        m_hSocket = kNoSocket;
        return false;
    }
    if (type == SOCK_STREAM) {
        const int on = 1;
        ::setsockopt(m_hSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return true;
}

bool CBlockedSocket::Connect(const std::string& address, int port)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1) {
        m_iLastError = EINVAL;
        return false;
    }
    if (m_hSocket == kNoSocket && !Create())
        return false;
    if (::connect(m_hSocket, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        m_iLastError = errno;
        return false;
    }
    return true;
}

bool CBlockedSocket::Bind(const sockaddr_in& address)
{
    const int on = 1;
    ::setsockopt(m_hSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_hSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        m_iLastError = errno;
        return false;
    }
    return true;
}

bool CBlockedSocket::Listen()
{
    if (::listen(m_hSocket, kBacklog) != 0) {
        m_iLastError = errno;
        return false;
    }
    return true;
}

bool CBlockedSocket::Accept(CBlockedSocket& client, sockaddr_in& address, const std::atomic<bool>* stop,
                            int pollMilliseconds)
{
    for (;;) {
        if (stop && stop->load()) {
            m_iLastError = ECANCELED;
            return false;
        }
        pollfd entry{m_hSocket, POLLIN, 0};
        const int ready = ::poll(&entry, 1, stop ? pollMilliseconds : -1);
        if (ready < 0 && errno != EINTR) {
            m_iLastError = errno;
            return false;
        }
        if (ready <= 0)
            continue;
        socklen_t length = sizeof address;
        const int handle = ::accept4(m_hSocket, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
        if (handle < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
                continue;
            m_iLastError = errno;
            return false;
        }
        client.Close();
        client.m_hSocket = handle;
        client.m_iSendBufferRequest = kSendBufferSize;
        client.m_iReceiveTimeout = 0;
        ::setsockopt(handle, SOL_SOCKET, SO_SNDBUF, &kSendBufferSize, sizeof kSendBufferSize);
        // Request and reply: a reply written after a short one must not wait for the
        // client's delayed ACK.
        const int on = 1;
        ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return true;
    }
}

bool CBlockedSocket::Close()
{
    if (m_hSocket == kNoSocket)
        return true;
    // Linux releases the descriptor also when close reports an error.
    const int handle = std::exchange(m_hSocket, kNoSocket);
    m_iReceiveTimeout = 0;
    if (::close(handle) != 0) {
        m_iLastError = errno;
        return false;
    }
    return true;
}

void CBlockedSocket::Shutdown()
{
    if (m_hSocket != kNoSocket)
        ::shutdown(m_hSocket, SHUT_RDWR);
}

int CBlockedSocket::Wait(short events, int timeoutSeconds)
{
    int milliseconds = -1;
    if (timeoutSeconds >= 0) {
        const long long total = static_cast<long long>(timeoutSeconds) * 1000;
        milliseconds = total > INT_MAX ? INT_MAX : static_cast<int>(total);
    }
    pollfd entry{m_hSocket, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, milliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready < 0 ? -1 : (ready == 0 ? 0 : 1);
    }
}

int CBlockedSocket::Send(const char* data, int length, int timeoutSeconds)
{
    if (m_hSocket == kNoSocket)
        return kTimedOut;
    // A socket with room takes the bytes at once; only a full one is waited for.
    for (;;) {
        const ssize_t sent = ::send(m_hSocket, data, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0)
            return static_cast<int>(sent);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        m_iLastError = errno;
        return kSocketError;
    }
    // A failed wait is reported by the send that follows.
    if (Wait(POLLOUT, timeoutSeconds) == 0)
        return kTimedOut;
    for (;;) {
        const ssize_t sent = ::send(m_hSocket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
        if (sent >= 0)
            return static_cast<int>(sent);
        if (errno == EINTR)
            continue;
        m_iLastError = errno;
        return kSocketError;
    }
}

int CBlockedSocket::SendAll(const char* data, int length, int timeoutSeconds)
{
    int done = 0;
    while (done < length) {
        const int sent = Send(data + done, length - done, timeoutSeconds);
        if (sent <= 0)
            return sent;
        done += sent;
    }
    return length;
}

int CBlockedSocket::Receive(char* buffer, int size, int timeoutSeconds)
{
    if (m_hSocket == kNoSocket)
        return kTimedOut;
    if (timeoutSeconds > 0) {
        // The wait is the receive's own (the socket's receive time-out): one call for
        // what is otherwise a wait and a receive.
        if (m_iReceiveTimeout != timeoutSeconds) {
            const timeval limit{timeoutSeconds, 0};
            if (::setsockopt(m_hSocket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0)
                m_iReceiveTimeout = timeoutSeconds;
        }
        if (m_iReceiveTimeout == timeoutSeconds) {
            for (;;) {
                const ssize_t received = ::recv(m_hSocket, buffer, static_cast<size_t>(size), 0);
                if (received >= 0)
                    return static_cast<int>(received);
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return kTimedOut;
                m_iLastError = errno;
                return kSocketError;
            }
        }
    }
    if (Wait(POLLIN, timeoutSeconds) == 0)
        return kTimedOut;
    for (;;) {
        const ssize_t received = ::recv(m_hSocket, buffer, static_cast<size_t>(size), 0);
        if (received >= 0)
            return static_cast<int>(received);
        if (errno == EINTR)
            continue;
        m_iLastError = errno;
        return kSocketError;
    }
}

bool CBlockedSocket::GetLocalAddress(sockaddr_in& address) const
{
    socklen_t length = sizeof address;
    return ::getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
}
