#pragma once
// A raw POSIX client on 127.0.0.1 that writes 9- or 10-digit prefixes as the real
// client does, and a server thread started in process with a stub executor, a
// recording message sink and a base port found free at run time. Every wait is
// bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/datatree/CXmlQxConnectionList.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/ControlModeInterface.h"
#include "platform/sys/SyncEvent.h"

namespace qx::test {

using namespace std::chrono_literals;

class StubExecutor : public CQuorvantixCommands {
public:
    void EnableMainWindow() override { ++enabled; }
    std::atomic<int> enabled{0};
};

// A port that was free a moment ago (bound to port 0 and released).
inline int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// A listener that holds a port on 127.0.0.1; -1 when it could not.
inline int HoldPort(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 1) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

class RawClient {
public:
    RawClient() = default;
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    ~RawClient() { Close(); }

    // Connects within the time limit: the server may still be starting, which on a loaded
    // machine took more than 5 s (a liveness bound; the connect ends the wait).
    bool Connect(int port, std::chrono::milliseconds limit = 60s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            Close();
            m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                return true;
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < end);
        Close();
        return false;
    }
    // One connect attempt.
    bool TryConnect(int port)
    {
        return Connect(port, 0ms);
    }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_pending.clear();
    }
    bool Write(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // A request with a nine-digit prefix, as the client library writes it.
    bool Request(const std::string& body)
    {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%.9d", static_cast<int>(body.size()));
        return Write(prefix + body);
    }
    // Bytes until the wait ends: "" plus closed when the peer closed.
    std::string ReadSome(std::chrono::milliseconds limit, bool* closed = nullptr)
    {
        pollfd entry{m_fd, POLLIN, 0};
        if (closed)
            *closed = false;
        if (::poll(&entry, 1, static_cast<int>(limit.count())) <= 0)
            return {};
        char buffer[65536];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (closed)
                *closed = true;
            return {};
        }
        return std::string(buffer, static_cast<std::size_t>(n));
    }
    // One whole telegram (10-digit prefix and body), "" when none came in time.
    std::string ReadTelegram(std::chrono::milliseconds limit = 5s, bool* closedOut = nullptr)
    {
        if (closedOut)
            *closedOut = false;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (true) {
            if (m_pending.size() >= 10) {
                const std::size_t body = std::stoul(m_pending.substr(0, 10));
                if (m_pending.size() >= 10 + body) {
                    std::string telegram = m_pending.substr(0, 10 + body);
                    m_pending.erase(0, 10 + body);
                    return telegram;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left <= 0ms)
                return {};
            bool closed = false;
            const std::string more = ReadSome(left, &closed);
            if (closed) {
                if (closedOut)
                    *closedOut = true;
                return {};
            }
            m_pending += more;
        }
    }
    // True when the server closed the connection within the limit (no bytes first).
    bool ClosedWithin(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            bool closed = false;
            const std::string more = ReadSome(50ms, &closed);
            if (closed)
                return true;
            if (!more.empty())
                return false;
            pollfd entry{m_fd, POLLIN, 0};
            if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR)))
                return true;
        }
        return false;
    }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    std::string m_pending;
};

// The server thread on a free base port, started at once.
class RemoteServer : public ::testing::Test {
protected:
    void SetUp() override { basePort = FreePort(); }
    void TearDown() override { server.Stop(); }

    void Start(bool signal = true, const std::function<void(qx::remote::RemoteSettings&)>& adjust = {})
    {
        RemoteServerOptions options;
        options.settings.basePort = basePort;
        options.settings.waitSeconds = 20;
        if (adjust)
            adjust(options.settings);
        options.executor = &executor;
        options.clients = &clients;
        options.startEvent = &start;
        options.showMessage = [this](std::string_view text) {
            std::lock_guard<std::mutex> lock(mutex);
            messages.emplace_back(text);
        };
        server.Start(options);
        if (signal)
            start.Set();
    }
    // Connects and sends the first request; the reply, or "" when none came. A
    // connection made while the server was closing its last listener is dropped
    // unanswered (one client at a time): then it connects again, within 5 s.
    std::string FirstExchange(RawClient& client, const std::string& request, int port = 0)
    {
        const auto end = std::chrono::steady_clock::now() + 5s;
        do {
            if (!client.Connect(port ? port : basePort) || !client.Request(request))
                continue;
            bool closed = false;
            const std::string reply = client.ReadTelegram(2s, &closed);
            if (!reply.empty() || !closed)
                return reply;
        } while (std::chrono::steady_clock::now() < end);
        return {};
    }
    // A connected client that passed the handshake.
    std::unique_ptr<RawClient> OpenClient(int port = 0)
    {
        auto client = std::make_unique<RawClient>();
        EXPECT_EQ(FirstExchange(*client, ":Version:3:", port), "0000000005:ACK:");
        return client;
    }
    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }

    int basePort = 0;
    StubExecutor executor;
    // The clients' list the sessions join; it outlives the server.
    CXmlQxConnectionList clients;
    qx::platform::SyncEvent start{qx::platform::SyncEvent::Mode::ManualReset};
    RemoteControlServerThread server;
    std::mutex mutex;
    std::vector<std::string> messages;
};

}  // namespace qx::test
