/*
 * Implements a blocking TCP peer on plain system calls, and the pumping helpers that drive the
 * sockets under test. The peer never touches the notification loop, so it can run on another
 * thread while the test pumps. Waits are bounded by a deadline, so a missing event fails a test
 * instead of hanging it.
 */
#include "tests/client/RawPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "client/engine/MSocketSupport.h"

namespace qx::client::test {

namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Reads back the port the system chose for a bind to port 0.
uint16_t BoundPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

}  // namespace

RawPeer::RawPeer(int backlog) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in a = Loopback(0);
    ::bind(m_listen, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    ::listen(m_listen, backlog);
    m_port = BoundPort(m_listen);
}

RawPeer::~RawPeer() {
    Close();
    if (m_listen >= 0) ::close(m_listen);
}

bool RawPeer::Accept(std::chrono::milliseconds within) {
    pollfd p{m_listen, POLLIN, 0};
    // The listening socket blocks, so accept is called only once poll reports a connection.
    if (::poll(&p, 1, static_cast<int>(within.count())) <= 0) return false;
    m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    return m_conn >= 0;
}

bool RawPeer::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished
        // receiver into an error return instead of a signal that ends the program.
        const ssize_t n = ::send(m_conn, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string RawPeer::Read(std::size_t count, std::chrono::milliseconds within) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + within;
    char buffer[65536];
    while (out.size() < count) {
        // Each wait gets only the time left of one deadline, so slow trickles cannot extend it. On
        // timeout, close or error the bytes so far are returned, which may be fewer than count.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{m_conn, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = ::recv(m_conn, buffer, std::min(sizeof buffer, count - out.size()), 0);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

void RawPeer::Close() {
    if (m_conn >= 0) ::close(m_conn);
    m_conn = -1;
}

void RawPeer::SetReceiveBuffer(int bytes) {
    ::setsockopt(m_conn, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (!done() && std::chrono::steady_clock::now() < end) MSocketSupport::PumpNotifications(5);
    // Asks once more, because the last pump may have fulfilled the condition just as time ran out.
    return done();
}

void PumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) MSocketSupport::PumpNotifications(5);
}

// Binds without listening and releases the port, so a connection to it is refused as long as
// nobody else takes it.
uint16_t ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = Loopback(0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    const uint16_t port = BoundPort(fd);
    ::close(fd);
    return port;
}

}  // namespace qx::client::test
