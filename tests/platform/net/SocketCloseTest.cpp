// A close from another thread while a call waits on the blocking socket: the call returns at
// once, not at its time-out.
#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/CBlockedSocket.h"
#include "tests/support/SanitizerScale.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

class SocketClose : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(listener.Create());
        ASSERT_TRUE(listener.Bind(Loopback(0)));
        ASSERT_TRUE(listener.Listen());
        sockaddr_in bound{};
        ASSERT_TRUE(listener.GetLocalAddress(bound));
        port = ntohs(bound.sin_port);
        // A small window, so that what the peer does not read soon fills the connection.
        ASSERT_TRUE(peer.Create());
        const int small = 4096;
        ::setsockopt(peer.GetHandle(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ASSERT_TRUE(peer.Connect("127.0.0.1", port));
        sockaddr_in from{};
        ASSERT_TRUE(listener.Accept(accepted, from));
    }
    // Runs the call on a thread, closes `socket` from this one once the call waits, and
    // gives the time from the close to the call's return. A call that the close did not end
    // would wait for its own limit (20 s) or for ever: half that is far above a close's time.
    static constexpr std::chrono::seconds kEndsAtOnce{10};
    Clock::duration CloseWhile(CBlockedSocket& socket, const std::function<void()>& call)
    {
        std::atomic<bool> started{false};
        Clock::time_point returned;
        std::thread waiting([&] {
            started = true;
            call();
            returned = Clock::now();
        });
        while (!started)
            std::this_thread::yield();
        std::this_thread::sleep_for(200ms);  // the call is in its wait
        const auto closed = Clock::now();
        socket.Close();
        waiting.join();
        return returned - closed;
    }

    CBlockedSocket listener, peer, accepted;
    int port = 0;
};

TEST_F(SocketClose, AReceiveEndsAtOnce)
{
    int result = 1;
    char buffer[16];
    const auto took = CloseWhile(accepted, [&] { result = accepted.Receive(buffer, sizeof buffer, 20); });
    EXPECT_LT(took, kEndsAtOnce);
    EXPECT_LE(result, 0);
    EXPECT_FALSE(accepted.IsOpen());
    EXPECT_EQ(accepted.Receive(buffer, sizeof buffer, 1), CBlockedSocket::kTimedOut);
}

TEST_F(SocketClose, AWaitForDataEndsAtOnce)
{
    bool readable = false;
    const auto took = CloseWhile(accepted, [&] { readable = accepted.WaitReadable(20000); });
    EXPECT_LT(took, kEndsAtOnce);
    EXPECT_FALSE(accepted.WaitReadable(0));
}

TEST_F(SocketClose, ASendToAPeerThatReadsNothingEndsAtOnce)
{
    // Fill what the connection holds (until a pause makes no room); the send after waits.
    const std::string chunk(1 << 16, 'x');
    for (bool more = true; more;) {
        more = false;
        while (accepted.Send(chunk.data(), static_cast<int>(chunk.size()), 0) > 0)
            more = true;
        std::this_thread::sleep_for(50ms);
    }
    int result = 1;
    const auto took =
        CloseWhile(accepted, [&] { result = accepted.SendAll(chunk.data(), static_cast<int>(chunk.size()), 20); });
    EXPECT_LT(took, kEndsAtOnce);
    EXPECT_LE(result, 0);
}

TEST_F(SocketClose, AnAcceptWithoutTimeLimitEndsAtOnce)
{
    CBlockedSocket client;
    sockaddr_in from{};
    bool accepted = true;
    const auto took = CloseWhile(listener, [&] { accepted = listener.Accept(client, from); });
    EXPECT_LT(took, kEndsAtOnce);
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(client.IsOpen());
}

}  // namespace
