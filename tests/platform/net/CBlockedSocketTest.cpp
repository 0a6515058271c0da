// The blocking socket over 127.0.0.1: accept with its send buffer and TCP_NODELAY, bounded waits,
// the results of Send and Receive, and a stoppable accept.
#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/CBlockedSocket.h"

namespace {

using namespace std::chrono_literals;

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A listener on a free port and one connected pair.
class BlockedSocket : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(listener.Create());
        ASSERT_TRUE(listener.Bind(Loopback(0)));
        ASSERT_TRUE(listener.Listen());
        sockaddr_in bound{};
        ASSERT_TRUE(listener.GetLocalAddress(bound));
        ASSERT_TRUE(peer.Create());
        const sockaddr_in target = Loopback(ntohs(bound.sin_port));
        ASSERT_EQ(::connect(peer.m_hSocket, reinterpret_cast<const sockaddr*>(&target), sizeof target), 0);
        sockaddr_in from{};
        ASSERT_TRUE(listener.Accept(accepted, from));
        EXPECT_EQ(ntohl(from.sin_addr.s_addr), INADDR_LOOPBACK);
    }
    void TearDown() override
    {
        accepted.Close();
        peer.Close();
        listener.Close();
    }

    CBlockedSocket listener, peer, accepted;
};

TEST_F(BlockedSocket, AcceptAsksForTheSendBuffer)
{
    EXPECT_EQ(accepted.GetSendBufferRequest(), CBlockedSocket::kSendBufferSize);
    int size = 0;
    socklen_t length = sizeof size;
    ASSERT_EQ(::getsockopt(accepted.m_hSocket, SOL_SOCKET, SO_SNDBUF, &size, &length), 0);
    EXPECT_GT(size, 65536);  // the kernel doubles the request, within its own cap
}

// The remote server answers requests: a reply written right after a short one must not wait
// for the client's delayed ACK.
TEST_F(BlockedSocket, AcceptedSocketSendsWithoutNagleDelay)
{
    int value = 0;
    socklen_t length = sizeof value;
    ASSERT_EQ(::getsockopt(accepted.m_hSocket, IPPROTO_TCP, TCP_NODELAY, &value, &length), 0);
    EXPECT_NE(value, 0);
}

TEST_F(BlockedSocket, SendReceiveAndTheirResults)
{
    EXPECT_EQ(accepted.SendAll("hello", 5, 1), 5);
    char buffer[16] = {};
    EXPECT_EQ(peer.Receive(buffer, sizeof buffer, 1), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // Nothing comes: a time-out.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(peer.Receive(buffer, sizeof buffer, 1), CBlockedSocket::kTimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
    // The peer closes: 0, then sending fails without a signal.
    peer.Close();
    EXPECT_EQ(accepted.Receive(buffer, sizeof buffer, 1), 0);
    int result = 0;
    for (int i = 0; i < 100 && result >= 0; ++i)
        result = accepted.Send("x", 1, 1);
    EXPECT_EQ(result, CBlockedSocket::kSocketError);
    accepted.Close();
    EXPECT_EQ(accepted.m_hSocket, CBlockedSocket::kNoSocket);
    accepted.Close();  // closing twice does nothing
}

TEST_F(BlockedSocket, AcceptEndsWhenStopped)
{
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(100ms);
        stop = true;
    });
    CBlockedSocket client;
    sockaddr_in from{};
    EXPECT_FALSE(listener.Accept(client, from, &stop, 20));
    stopper.join();
    EXPECT_EQ(client.m_hSocket, CBlockedSocket::kNoSocket);
}

TEST(BlockedSocketPorts, PortInUse)
{
    CBlockedSocket first, second;
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(first.Bind(Loopback(0)));
    ASSERT_TRUE(first.Listen());
    sockaddr_in bound{};
    ASSERT_TRUE(first.GetLocalAddress(bound));
    ASSERT_TRUE(second.Create());
    EXPECT_FALSE(second.Bind(Loopback(ntohs(bound.sin_port))));
    EXPECT_EQ(second.GetLastError(), EADDRINUSE);
    first.Close();
    second.Close();
}

}  // namespace
