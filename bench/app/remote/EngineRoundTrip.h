// The remote-control server and a bare TCP echo on 127.0.0.1, both asked through one
// process: what the round-trip benchmark and the system-call count share.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "app/remote/ControlModeInterface.h"
#include "client/engine/CEngine.h"
#include "platform/sys/SyncEvent.h"

namespace qx::bench {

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

// The program's remote-control server on its own thread.
class RemoteServer {
public:
    explicit RemoteServer(int port)
    {
        RemoteServerOptions options;
        options.settings.basePort = port;
        options.startEvent = &m_start;
        m_start.Set();
        m_server.Start(options);
    }

private:
    qx::platform::SyncEvent m_start{qx::platform::SyncEvent::Mode::ManualReset};
    RemoteControlServerThread m_server;
};

// The client's engine past the "Version" handshake; false when the server never answered.
inline bool ConnectEngine(qx::client::CEngine& engine, int port)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (engine.Connect("TCP", "127.0.0.1", std::to_string(port)) == qx::client::protOK)
            return engine.ExecuteCommand(true, 1, "Version", "3") == qx::client::protOK &&
                   engine.GetResponseArg(0) == "ACK";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A thread that sends back whatever one client sends it, with plain blocking calls.
class EchoServer {
public:
    EchoServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_listener, 1);
        m_thread = std::thread([this] {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0 || ::send(fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n)
                    break;
            }
            ::close(fd);
        });
    }
    ~EchoServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    int Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

// A blocking client of the echo: one write, then reads until as many bytes came back.
class EchoClient {
public:
    explicit EchoClient(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~EchoClient() { ::close(m_fd); }
    EchoClient(const EchoClient&) = delete;
    EchoClient& operator=(const EchoClient&) = delete;
    bool ok() const { return m_ok; }

    bool Exchange(const std::string& bytes)
    {
        if (::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
            return false;
        char buffer[4096];
        for (std::size_t got = 0; got < bytes.size();) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

}  // namespace qx::bench
