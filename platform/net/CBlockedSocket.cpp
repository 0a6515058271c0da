/*
 * Wraps one IPv4 socket handle so that one thread can close it while another waits on it. The
 * waiting calls hold an InUse, which counts them in m_iUsers; Close takes the handle out of
 * m_hSocket, shuts it down to wake them and releases the descriptor once the count is 0. Send
 * tries first and polls only when the socket is full, while Receive lets the kernel time the wait
 * when it can. Most failures leave their errno in m_iLastError.
 */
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

// Marks an operation on the handle as running, so that a Close on another thread (which
// shuts the handle down, waking the operation) releases the descriptor only after it: the
// number can then not be taken by a new socket while the operation still uses it.
class CBlockedSocket::InUse {
public:
    // The count goes up before the handle is read. Either Close has already taken the handle and
    // this reads kNoSocket, or Close comes later and sees the count; with the order reversed, it
    // could release a handle just read here.
    explicit InUse(const CBlockedSocket& socket) : m_socket(socket)
    {
        m_socket.m_iUsers.fetch_add(1);
        handle = m_socket.m_hSocket.load();
    }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;
    ~InUse()
    {
        // fetch_sub gives the value before the change, so 1 means that this was the last user.
        if (m_socket.m_iUsers.fetch_sub(1) == 1)
            m_socket.m_iUsers.notify_all();
    }
    int handle;

private:
    const CBlockedSocket& m_socket;
};

// The source is left without a socket, so its destructor closes nothing. The count of running
// calls is not taken along: a call still running on the source would not hold up a Close of the
// new owner.
CBlockedSocket::CBlockedSocket(CBlockedSocket&& other) noexcept
    : m_hSocket(other.m_hSocket.exchange(kNoSocket)),
      m_iLastError(other.m_iLastError.load()),
      m_iSendBufferRequest(other.m_iSendBufferRequest),
      m_iReceiveTimeout(std::exchange(other.m_iReceiveTimeout, 0))
{
}

CBlockedSocket& CBlockedSocket::operator=(CBlockedSocket&& other) noexcept
{
    // Without this test a self-assignment would close the very socket it is meant to keep.
    if (this != &other) {
        Close();
        m_hSocket = other.m_hSocket.exchange(kNoSocket);
        m_iLastError = other.m_iLastError.load();
        m_iSendBufferRequest = other.m_iSendBufferRequest;
        m_iReceiveTimeout = std::exchange(other.m_iReceiveTimeout, 0);
    }
    return *this;
}

CBlockedSocket::~CBlockedSocket()
{
    Close();
}

// The recorded receive time-out goes back to 0 because a new socket has none set; a stale value
// would make Receive skip setting it.
bool CBlockedSocket::Create(int type)
{
    Close();
    const int handle = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    m_iReceiveTimeout = 0;
    if (handle < 0) {
        m_iLastError = errno;
        return false;
    }
    if (type == SOCK_STREAM) {
        const int on = 1;
        ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    m_hSocket = handle;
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
    // Create has to come before the InUse below: it calls Close, which waits for the count to
    // reach 0 and would wait for this very call.
    if (m_hSocket == kNoSocket && !Create())
        return false;
    const InUse use(*this);
    // The handle can be gone again when another thread has called Close since the check above;
    // that is reported as EBADF.
    if (use.handle == kNoSocket || ::connect(use.handle, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        m_iLastError = use.handle == kNoSocket ? EBADF : errno;
        return false;
    }
    return true;
}

// Holds no InUse, as Listen does not either, so a Close on another thread does not wait for it.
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

bool CBlockedSocket::Listen(int backlog)
{
    if (::listen(m_hSocket, backlog) != 0) {
        m_iLastError = errno;
        return false;
    }
    return true;
}

// Polls before accepting, so that stop is looked at between waits; a stop gives false with
// ECANCELED. The client must be another object than this one, as closing it would wait for the
// InUse held here.
bool CBlockedSocket::Accept(CBlockedSocket& client, sockaddr_in& address, const std::atomic<bool>* stop,
                            int pollMilliseconds)
{
    const InUse use(*this);
    for (;;) {
        if (stop && stop->load()) {
            m_iLastError = ECANCELED;
            return false;
        }
        pollfd entry{use.handle, POLLIN, 0};
        const int ready = ::poll(&entry, 1, stop ? pollMilliseconds : -1);
        if (ready < 0 && errno != EINTR) {
            m_iLastError = errno;
            return false;
        }
        // A time-out and an interrupted poll both lead back to the check of stop.
        if (ready <= 0)
            continue;
        socklen_t length = sizeof address;
        const int handle = ::accept4(use.handle, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
        if (handle < 0) {
            // The connection may have gone between the poll and the accept; the listener is still
            // good, so it waits for the next one.
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
                continue;
            m_iLastError = errno;
            return false;
        }
        client.Close();
        client.m_hSocket = handle;
        // Records the size asked for; the kernel may grant another.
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
    // The exchange hands the descriptor to one caller only, so two Close calls at once cannot both
    // release it.
    const int handle = m_hSocket.exchange(kNoSocket);
    if (handle == kNoSocket)
        return true;
    // A wait or an accept on another thread returns at once; the descriptor goes only after
    // it has let go of it.
    ::shutdown(handle, SHUT_RDWR);
    // The wait returns when the count differs from the value seen, which need not be 0, so it is
    // read again each time.
    for (int users = m_iUsers.load(); users > 0; users = m_iUsers.load())
        m_iUsers.wait(users);
    // Linux releases the descriptor also when close reports an error.
    if (::close(handle) != 0) {
        m_iLastError = errno;
        return false;
    }
    return true;
}

void CBlockedSocket::Shutdown()
{
    // Keeps the descriptor from being released, and its number reused, between the test and the
    // shutdown.
    const InUse use(*this);
    if (use.handle != kNoSocket)
        ::shutdown(use.handle, SHUT_RDWR);
}

// A failed poll counts as not readable. An interrupted one starts again with the full time.
bool CBlockedSocket::WaitReadable(int milliseconds)
{
    const InUse use(*this);
    if (use.handle == kNoSocket)
        return false;
    pollfd entry{use.handle, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, milliseconds < 0 ? -1 : milliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

bool CBlockedSocket::PeerHungUp() const
{
    const InUse use(*this);
    if (use.handle == kNoSocket)
        return true;
    // Only POLLRDHUP has to be asked for; poll reports POLLHUP and POLLERR unasked.
    pollfd entry{use.handle, POLLRDHUP, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, 0);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    }
}

int CBlockedSocket::Wait(int handle, short events, int timeoutSeconds)
{
    int milliseconds = -1;
    if (timeoutSeconds >= 0) {
        // Worked out in long long and capped: 3000000 seconds would be 3000000000 ms, above
        // INT_MAX (2147483647), so the wait becomes INT_MAX ms.
        const long long total = static_cast<long long>(timeoutSeconds) * 1000;
        milliseconds = total > INT_MAX ? INT_MAX : static_cast<int>(total);
    }
    pollfd entry{handle, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, milliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready < 0 ? -1 : (ready == 0 ? 0 : 1);
    }
}

int CBlockedSocket::Send(const char* data, int length, int timeoutSeconds)
{
    const InUse use(*this);
    if (use.handle == kNoSocket)
        return kTimedOut;
    // A socket with room takes the bytes at once; only a full one is waited for.
    for (;;) {
        // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error in place of a SIGPIPE,
        // which by default ends the process.
        const ssize_t sent = ::send(use.handle, data, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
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
    if (Wait(use.handle, POLLOUT, timeoutSeconds) == 0)
        return kTimedOut;
    for (;;) {
        const ssize_t sent = ::send(use.handle, data, static_cast<size_t>(length), MSG_NOSIGNAL);
        if (sent >= 0)
            return static_cast<int>(sent);
        if (errno == EINTR)
            continue;
        m_iLastError = errno;
        return kSocketError;
    }
}

// A failure after part of the data went out gives only the failure, not the bytes sent so far.
// With length 0 nothing is sent and the result is 0.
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
    const InUse use(*this);
    if (use.handle == kNoSocket)
        return kTimedOut;
    if (timeoutSeconds > 0) {
        // The wait is the receive's own (the socket's receive time-out): one call for
        // what is otherwise a wait and a receive. A Close on another thread shuts the
        // socket down, which ends this receive as it ends a wait.
        if (m_iReceiveTimeout != timeoutSeconds) {
            const timeval limit{timeoutSeconds, 0};
            // If the option cannot be set, the record stays different and the call falls through
            // to the poll below.
            if (::setsockopt(use.handle, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0)
                m_iReceiveTimeout = timeoutSeconds;
        }
        if (m_iReceiveTimeout == timeoutSeconds) {
            for (;;) {
                const ssize_t received = ::recv(use.handle, buffer, static_cast<size_t>(size), 0);
                if (received >= 0)
                    return static_cast<int>(received);
                if (errno == EINTR)
                    continue;
                // On a blocking socket this means that the receive time-out ran out.
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return kTimedOut;
                m_iLastError = errno;
                return kSocketError;
            }
        }
    }
    // Reached with a time-out of 0 or less, or when the option was refused. A failed wait is
    // reported by the receive that follows.
    if (Wait(use.handle, POLLIN, timeoutSeconds) == 0)
        return kTimedOut;
    for (;;) {
        const ssize_t received = ::recv(use.handle, buffer, static_cast<size_t>(size), 0);
        if (received >= 0)
            return static_cast<int>(received);
        if (errno == EINTR)
            continue;
        m_iLastError = errno;
        return kSocketError;
    }
}

// A failure gives false but is not recorded in m_iLastError.
bool CBlockedSocket::GetLocalAddress(sockaddr_in& address) const
{
    socklen_t length = sizeof address;
    return ::getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
}
