// A bare TCP echo on 127.0.0.1 and its blocking client: what a request and its answer cost
// without any protocol, beside which the round-trip benchmarks measure the remote server.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>

namespace qx::bench {

// Sends back whatever one client sends it, with plain blocking calls: on a thread of this
// process, or in a process of its own (as a server program is: each turn then switches
// address spaces, as a round trip to the main program does).
class EchoServer {
public:
    enum class Where { Thread, Process };

    explicit EchoServer(Where where = Where::Thread)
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
        if (where == Where::Thread) {
            m_thread = std::thread([listener = m_listener] { Serve(listener); });
            return;
        }
        m_child = ::fork();
        if (m_child == 0) {
            // Only calls that are safe after a fork of a process with threads.
            Serve(m_listener);
            ::_exit(0);
        }
    }
    ~EchoServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_child > 0) {
            // It ends when its client has gone; one that still waits is ended.
            for (int i = 0; i < 100 && ::waitpid(m_child, nullptr, WNOHANG) == 0; ++i)
                ::usleep(10000);
            if (::kill(m_child, 0) == 0) {
                ::kill(m_child, SIGKILL);
                ::waitpid(m_child, nullptr, 0);
            }
        }
        ::close(m_listener);
    }
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;
    int Port() const { return m_port; }

private:
    static void Serve(int listener)
    {
        const int fd = ::accept(listener, nullptr, nullptr);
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
    }

    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    pid_t m_child = -1;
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
