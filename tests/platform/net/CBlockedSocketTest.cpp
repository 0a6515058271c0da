// The blocking socket over 127.0.0.1: accept with its send buffer and TCP_NODELAY, bounded waits,
// the results of Send and Receive, a stoppable accept, connect, and who owns the handle.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "platform/net/CBlockedSocket.h"

namespace {

using namespace std::chrono_literals;

// Port 0 lets the kernel pick a free port, so a caller that binds to it must read the real number
// back with GetLocalAddress. Port and address are stored in network byte order, hence the ntohs
// wherever a port is passed in again.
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
        // The kernel completes this connect from the listen backlog before Accept is called, so
        // one thread can play both ends in sequence without deadlock.
        ASSERT_EQ(::connect(peer.GetHandle(), reinterpret_cast<const sockaddr*>(&target), sizeof target), 0);
        sockaddr_in from{};
        ASSERT_TRUE(listener.Accept(accepted, from));
        EXPECT_EQ(ntohl(from.sin_addr.s_addr), INADDR_LOOPBACK);
    }
    // Some tests have closed a socket by now; that is fine, as a second Close does nothing.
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
    ASSERT_EQ(::getsockopt(accepted.GetHandle(), SOL_SOCKET, SO_SNDBUF, &size, &length), 0);
    EXPECT_GT(size, 65536);  // the kernel doubles the request, within its own cap
}

// The remote server answers requests: a reply written right after a short one must not wait
// for the client's delayed ACK.
TEST_F(BlockedSocket, AcceptedSocketSendsWithoutNagleDelay)
{
    int value = 0;
    socklen_t length = sizeof value;
    ASSERT_EQ(::getsockopt(accepted.GetHandle(), IPPROTO_TCP, TCP_NODELAY, &value, &length), 0);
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
    // The limit is one second; the bound of 900 ms leaves room for timer rounding, yet fails if
    // Receive returns without waiting.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
    // The peer closes: 0, then sending fails without a signal.
    peer.Close();
    EXPECT_EQ(accepted.Receive(buffer, sizeof buffer, 1), 0);
    int result = 0;
    // The first byte sent after the peer's close can still be taken by the kernel, because the
    // error shows only once the peer's reset has arrived. So the loop sends until a result is
    // negative, and gives up after 100 tries.
    for (int i = 0; i < 100 && result >= 0; ++i)
        result = accepted.Send("x", 1, 1);
    EXPECT_EQ(result, CBlockedSocket::kSocketError);
    accepted.Close();
    EXPECT_EQ(accepted.GetHandle(), CBlockedSocket::kNoSocket);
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
    // SetUp has already accepted the only connection and nobody else connects, so there is nothing
    // to hand out and the result must be false.
    EXPECT_FALSE(listener.Accept(client, from, &stop, 20));
    // The thread writes to a local flag, and destroying a std::thread that was not joined ends the
    // program, so the join comes before the test leaves.
    stopper.join();
    EXPECT_EQ(client.GetHandle(), CBlockedSocket::kNoSocket);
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
    // The first socket still listens on this very address and port, so the bind must fail, and
    // GetLastError must keep the errno of that failure.
    EXPECT_FALSE(second.Bind(Loopback(ntohs(bound.sin_port))));
    EXPECT_EQ(second.GetLastError(), EADDRINUSE);
    first.Close();
    second.Close();
}

TEST(BlockedSocketConnect, ListenerClosedPortAndBadAddress)
{
    CBlockedSocket listener;
    ASSERT_TRUE(listener.Create());
    ASSERT_TRUE(listener.Bind(Loopback(0)));
    ASSERT_TRUE(listener.Listen());
    sockaddr_in bound{};
    ASSERT_TRUE(listener.GetLocalAddress(bound));
    // A port bound but not listening refuses connections.
    CBlockedSocket closed;
    ASSERT_TRUE(closed.Create());
    ASSERT_TRUE(closed.Bind(Loopback(0)));
    sockaddr_in closedAddress{};
    ASSERT_TRUE(closed.GetLocalAddress(closedAddress));

    // Each row gives an address, whether the connect succeeds, and the time within which it must
    // return either way. The malformed address gets only 100 ms, since it has to fail before any
    // network work.
    const struct {
        const char* name;
        std::string address;
        int port;
        bool connected;
        std::chrono::milliseconds within;
    } rows[] = {
        {"listener", "127.0.0.1", ntohs(bound.sin_port), true, 1000ms},
        {"closed port", "127.0.0.1", ntohs(closedAddress.sin_port), false, 1000ms},
        {"not an address", "127.0.0.x", ntohs(bound.sin_port), false, 100ms},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CBlockedSocket client;
        // The malformed address skips this step, so its Connect starts from an object without a
        // handle.
        if (row.address == "127.0.0.1") {
            // The callers bound the connect with the socket's send time-out.
            ASSERT_TRUE(client.Create());
            const timeval limit{1, 0};
            ASSERT_EQ(::setsockopt(client.GetHandle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit), 0);
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.Connect(row.address, row.port), row.connected);
        EXPECT_LT(std::chrono::steady_clock::now() - start, row.within);
        if (!row.connected)
            continue;
        CBlockedSocket accepted;
        sockaddr_in from{};
        // The connection has been waiting in the listener's backlog since Connect returned. Rows
        // that fail to connect must not get here: without a stop flag, Accept would wait for a
        // connection that never comes.
        ASSERT_TRUE(listener.Accept(accepted, from));
        char buffer[8] = {};
        EXPECT_EQ(client.SendAll("ping", 4, 1), 4);
        EXPECT_EQ(accepted.Receive(buffer, sizeof buffer, 1), 4);
        EXPECT_EQ(std::string(buffer, 4), "ping");
        EXPECT_EQ(accepted.SendAll("pong", 4, 1), 4);
        EXPECT_EQ(client.Receive(buffer, sizeof buffer, 1), 4);
        EXPECT_EQ(std::string(buffer, 4), "pong");
    }
    CBlockedSocket unparsed;
    EXPECT_FALSE(unparsed.Connect("localhost", 80)) << "names are not looked up";
    EXPECT_FALSE(unparsed.IsOpen()) << "no socket is made for an address that does not parse";
}

// The socket owns its handle: moving hands it on, the destructor closes it.
TEST(BlockedSocketHandle, MovedAndClosedByTheDestructor)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // Asks the kernel about the descriptor itself, not the class about its state: fcntl fails on a
    // closed one. The answer holds only while nothing else in the process opens a file, since a
    // freed number is used again.
    const auto isOpen = [](int fd) { return ::fcntl(fd, F_GETFD) != -1; };
    {
        // From here the two objects own the descriptors, and the test must not close them itself.
        CBlockedSocket first(fds[0]);
        CBlockedSocket peer(fds[1]);
        EXPECT_TRUE(first.IsOpen());
        CBlockedSocket second(std::move(first));
        EXPECT_FALSE(first.IsOpen());  // the moved-from socket holds none
        EXPECT_EQ(second.GetHandle(), fds[0]);
        CBlockedSocket third;
        third = std::move(second);
        EXPECT_EQ(third.GetHandle(), fds[0]);
        EXPECT_EQ(third.SendAll("x", 1, 1), 1);
        char byte = 0;
        EXPECT_EQ(peer.Receive(&byte, 1, 0), 1) << "0 only looks; the byte is there";
        // The single byte was taken by the call before. The other end is still open, so the result
        // is a time-out and not the 0 that means the peer has closed.
        EXPECT_EQ(peer.Receive(&byte, 1, 0), CBlockedSocket::kTimedOut);
        // Two moves have passed the descriptor on; had a moved-from object closed it on the way,
        // this would fail.
        EXPECT_TRUE(isOpen(fds[0]));
    }
    // At the end of the block only third and peer held a descriptor, so each one is closed by
    // exactly one destructor.
    EXPECT_FALSE(isOpen(fds[0]));
    EXPECT_FALSE(isOpen(fds[1]));
    CBlockedSocket none;
    EXPECT_EQ(none.Send("x", 1, 5), CBlockedSocket::kTimedOut) << "without a socket, at once";
    EXPECT_EQ(none.Receive(nullptr, 0, 5), CBlockedSocket::kTimedOut);
    EXPECT_TRUE(none.Close());
}

}  // namespace
