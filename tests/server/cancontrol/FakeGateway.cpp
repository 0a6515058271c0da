/*
 * Plays the server end of one TCP connection from a prepared script. Start opens the listener and
 * hands the script to a worker thread, where Serve accepts one client and calls ReadBytes before
 * each answer. The bytes gather in one string, which the worker fills and the test copies under
 * the same mutex. Stop ends the worker; Start and the destructor both run it.
 */
#include "tests/server/cancontrol/FakeGateway.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qx::test {

namespace {

// Returns -1 when the address cannot be bound or listened on, with the socket already closed, so
// that Start can go on to the next address.
int Listen(const std::string& address)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(2244);
    ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string UnusedLoopbackAddress()
{
    // Bound but not listening: a connect is refused, and no other test takes the address meanwhile.
    static int held = -1;
    static std::string address;
    if (held < 0) {
        // This range begins where the one in Start ends (150 to 239), so the two do not compete
        // for an address. Once a socket is held, later calls skip the loop and return the same
        // address.
        for (int n = 240; n < 254 && held < 0; ++n) {
            address = "127.0.0." + std::to_string(n);
            held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(2244);
            ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
            if (::bind(held, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                ::close(held);
                held = -1;
            }
        }
    }
    return address;
}

FakeGateway::~FakeGateway()
{
    Stop();
}

bool FakeGateway::Start(std::vector<GatewayStep> steps)
{
    // Ends an earlier run first: assigning to a std::thread that is still joinable terminates the
    // process, and the loop below runs only while m_listen is negative.
    Stop();
    m_bStop = false;
    m_bAccepted = false;
    m_received.clear();
    for (int n = 150; n < 240 && m_listen < 0; ++n) {
        m_address = "127.0.0." + std::to_string(n);
        m_listen = Listen(m_address);
    }
    if (m_listen < 0)
        return false;
    m_thread = std::thread([this, steps = std::move(steps)]() mutable { Serve(std::move(steps)); });
    return true;
}

bool FakeGateway::ReadBytes(std::size_t n)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::size_t got = 0;
    while (got < n && !m_bStop && std::chrono::steady_clock::now() < deadline) {
        pollfd p{m_conn, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buffer[256];
        // Capped at what the step still needs, so bytes for the next step stay in the socket: with
        // n = 300 and a full first read, the second asks for 44. With n = 0 the loop is skipped
        // and the step answers at once.
        const ssize_t r = ::recv(m_conn, buffer, std::min(sizeof buffer, n - got), 0);
        if (r <= 0)
            return false;
        std::lock_guard lock(m_lock);
        m_received.append(buffer, static_cast<std::size_t>(r));
        got += static_cast<std::size_t>(r);
    }
    return got == n;
}

void FakeGateway::Serve(std::vector<GatewayStep> steps)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_bStop && std::chrono::steady_clock::now() < deadline) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            break;
        }
    }
    if (m_conn < 0)
        return;
    m_bAccepted = true;
    for (const GatewayStep& step : steps) {
        if (!ReadBytes(step.expect))
            return;
        for (std::size_t i = 0; i < step.answer.size(); ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::send(m_conn, step.answer[i].data(), step.answer[i].size(), MSG_NOSIGNAL);
        }
        // Only shuts the connection down; the descriptor stays open until Stop closes it.
        if (step.close) {
            ::shutdown(m_conn, SHUT_RDWR);
            return;
        }
    }
    // Records whatever else comes until the client closes or the test ends.
    while (!m_bStop) {
        pollfd p{m_conn, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buffer[256];
        const ssize_t r = ::recv(m_conn, buffer, sizeof buffer, 0);
        if (r <= 0)
            return;
        std::lock_guard lock(m_lock);
        m_received.append(buffer, static_cast<std::size_t>(r));
    }
}

std::string FakeGateway::Received() const
{
    std::lock_guard lock(m_lock);
    return m_received;
}

void FakeGateway::Push(const std::string& bytes)
{
    ::send(m_conn, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void FakeGateway::Stop()
{
    // The order matters: the flag ends the worker's loops, the join waits for it, and only then
    // are the descriptors closed, because the worker polls them until it returns.
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_conn >= 0)
        ::close(m_conn);
    if (m_listen >= 0)
        ::close(m_listen);
    m_conn = m_listen = -1;
}

}  // namespace qx::test
