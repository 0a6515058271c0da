/*
 * Runs a client of the program's remote port on a second thread while the calling thread keeps the
 * program's events going, either through the client library or by writing the protocol's bytes to
 * a loopback socket. Both ways keep one order: start the thread, wait for its atomic flag, join
 * it, and then check the connection, settle and grab. The join makes what the thread wrote to
 * plain variables readable here.
 */
#include "tests/workflows/RemoteClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "client/api/CQuorvantix.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {

void AsRemoteClient(Rig& rig, const std::string& step, const std::function<void(qx::client::CQuorvantix&)>& part)
{
    using namespace std::chrono_literals;
    std::atomic<bool> done = false;
    int connected = 0;
    std::thread client([&] {
        qx::client::CQuorvantix q;
        q.put_m_iCommandTimeout(20);
        connected = q.Connect("TCP", "127.0.0.1", std::to_string(rig.RemotePort()));
        if (connected == 1) {
            part(q);
            q.Disconnect();
        }
        done = true;
    });
    rig.WaitUntil([&] { return done.load(); }, step, 60s);
    client.join();
    EXPECT_EQ(connected, 1) << step;
    rig.Settle();
    rig.Grab(step);
}

namespace {

// One request and its reply body on a connected socket; "" when none came in time.
std::string Ask(int fd, const std::string& body)
{
    using namespace std::chrono_literals;
    char prefix[16];
    // The length is padded with zeros to nine digits: the 11 bytes of ":Version:3:" go out as
    // "000000011:Version:3:".
    std::snprintf(prefix, sizeof prefix, "%.9d", static_cast<int>(body.size()));
    const std::string request = prefix + body;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return {};
    std::string got;
    const auto end = std::chrono::steady_clock::now() + 20s;
    // A reply's length field has ten digits, so ":ACK:" is complete at 10 + 5 = 15 bytes. The
    // first test keeps stoul from reading a length that has only partly arrived.
    while (got.size() < 10 || got.size() < 10 + std::stoul(got.substr(0, 10))) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        if (left <= 0ms || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return {};
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got.substr(10);
}

}  // namespace

std::vector<std::string> AsRawClient(Rig& rig, const std::string& step, const std::vector<std::string>& requests)
{
    using namespace std::chrono_literals;
    std::vector<std::string> replies(requests.size());
    std::atomic<bool> done = false;
    std::string handshake;
    std::thread client([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(rig.RemotePort()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            handshake = Ask(fd, ":Version:3:");
            // Without the acknowledgement no request is sent, and the result still has one empty
            // reply per request, so callers can index it.
            if (handshake == ":ACK:")
                for (std::size_t i = 0; i < requests.size(); ++i)
                    replies[i] = Ask(fd, requests[i]);
        }
        if (fd >= 0)
            ::close(fd);
        done = true;
    });
    rig.WaitUntil([&] { return done.load(); }, step, 60s);
    client.join();
    EXPECT_EQ(handshake, ":ACK:") << step;
    rig.Settle();
    rig.Grab(step);
    return replies;
}

}  // namespace qx::workflow
