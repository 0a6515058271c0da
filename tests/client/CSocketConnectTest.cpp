/*
 * Exercises how a stream socket gets connected, over loopback only: refused and unanswered
 * connects, bad arguments, host name look-ups and the options of the finished connection. A raw
 * peer plays the other side, and a recorder joins the socket's events into one text for
 * comparison. Connect returns early and its outcome arrives by notification, so a test either uses
 * a waiting call or pumps until the state changes. The host resolver and the event pump are set
 * through static calls and shared by the sockets, so the tests put them back.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "client/engine/AutomationError.h"
#include "client/engine/CSocket.h"
#include "client/engine/MSocketSupport.h"
#include "tests/client/RawPeer.h"
#include "tests/client/SocketEvents.h"

namespace qx::client {
namespace {

using test::PumpFor;
using test::PumpUntil;
using namespace std::chrono_literals;
using test::SecondsSince;

// Restores the system resolver when the test ends.
struct ResolverGuard {
    // Sitting in a destructor, this also runs when an ASSERT leaves the test early.
    ~ResolverGuard() { MSocketSupport::SetHostResolver({}); }
};

HostLookup Loopback(const std::string& name) {
    // Error 0 means found, and the address is in network byte order.
    return HostLookup{0, name, htonl(INADDR_LOOPBACK)};
}

TEST(CSocketConnectTest, RefusedConnectEndsAtOnce) {
    CSocket socket;
    test::SocketEvents events(socket);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.ConnectAndWait("127.0.0.1", std::to_string(test::ClosedPort())), sckError);
    // The short limit shows that the refusal itself ended the wait, not a timeout.
    EXPECT_LT(SecondsSince(start), 0.9);
    // Errors carry Winsock numbers, 10061 for a refused connection, although the sockets
    // underneath are POSIX ones.
    EXPECT_EQ(events.Joined(), "error 10061 Connection refused.");
    EXPECT_EQ(socket.State(), sckError);
}

TEST(CSocketConnectTest, ConnectWaitRunsOutOnAFullAcceptQueue) {
    test::RawPeer peer(0);
    // Fill the accept queue until a connect stays unanswered.
    std::vector<int> fillers;
    bool full = false;
    for (int i = 0; i < 16 && !full; ++i) {
        // Non-blocking, so that connect returns at once and the poll below can tell whether it was
        // answered.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        fillers.push_back(fd);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(peer.port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        pollfd p{fd, POLLOUT, 0};
        // An accepted connect makes the descriptor writable. Nothing within 200 ms means that the
        // queue takes no more.
        full = ::poll(&p, 1, 200) == 0;
    }
    ASSERT_TRUE(full);
    CSocket socket;
    socket.ConnectTimeout(2);
    const auto start = std::chrono::steady_clock::now();
    // Running out of time neither raises nor sets the error state: the socket is simply still
    // connecting.
    EXPECT_EQ(socket.ConnectAndWait("127.0.0.1", peer.portText()), sckConnecting);
    const double waited = SecondsSince(start);
    EXPECT_GE(waited, 1.0);
    EXPECT_LE(waited, 2.5);
    for (int fd : fillers) ::close(fd);
}

TEST(CSocketConnectTest, BadArgumentsRaise) {
    CSocket socket;
    try {
        socket.Connect("", "80");
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        // The number is the negated Winsock code 10049, raised for the empty host name.
        EXPECT_EQ(e.number, -10049);
        EXPECT_EQ(e.source, "CSocket.CSocket.Connect");
        EXPECT_EQ(e.description, "Cannot assign requested address.");
    }
    try {
        // One more than a 16-bit port can hold; it must raise and not wrap around to 0.
        socket.Connect("127.0.0.1", "65536");
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number, 6);
        EXPECT_EQ(e.source, "CSocket.CSocket.Connect");
    }
    // The object stays usable.
    test::RawPeer peer;
    EXPECT_EQ(socket.ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
}

TEST(CSocketConnectTest, HostNamesAreLookedUp) {
    test::RawPeer peer;
    CSocket socket;
    test::SocketEvents events(socket);
    socket.Connect("localhost", peer.portText());
    // Connect has returned while the look-up is still under way, so this state shows before
    // anything is pumped.
    EXPECT_EQ(socket.State(), sckResolvingHost);
    ASSERT_TRUE(PumpUntil([&] { return socket.State() == sckConnected; }));
    EXPECT_EQ(socket.RemoteHostIP(), "127.0.0.1");
    EXPECT_EQ(socket.LocalIP(), "127.0.0.1");
    EXPECT_EQ(events.Joined(), "connect");
}

TEST(CSocketConnectTest, FailedLookUpIsReported) {
    ResolverGuard guard;
    MSocketSupport::SetHostResolver([](const std::string&) { return HostLookup{11001, "", 0}; });
    CSocket socket;
    test::SocketEvents events(socket);
    // Unlike a bad argument, a failed look-up does not raise here; it comes later as an error
    // event.
    socket.Connect("nowhere.invalid", "1");
    ASSERT_TRUE(PumpUntil([&] { return socket.State() == sckError; }));
    EXPECT_EQ(events.Joined(), "error 11001 Host not found.");
}

TEST(CSocketConnectTest, WaitsDeliverNotificationsWithAndWithoutHostEvents) {
    for (bool doEvents : {false, true}) {
        SCOPED_TRACE(doEvents);
        int hostEvents = 0;
        // The handler refers to the local counter, so it is taken out again before the counter
        // goes out of scope.
        MSocketSupport::SetEventPump([&] { ++hostEvents; });
        test::RawPeer peer;
        CSocket socket;
        socket.DoEvents(doEvents);
        ASSERT_EQ(socket.ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
        ASSERT_TRUE(peer.Accept());
        // The peer closes first, so the wait for the other side's end can finish.
        peer.Close();
        EXPECT_EQ(socket.CloseAndWait(), sckClosed);
        MSocketSupport::SetEventPump({});
        // The DoEvents switch alone decides whether the handler runs; connecting and closing work
        // either way.
        if (doEvents)
            EXPECT_GT(hostEvents, 0);
        else
            EXPECT_EQ(hostEvents, 0);
    }
}

TEST(CSocketConnectTest, ReplacedOrOrphanedLookUpsAreDropped) {
    ResolverGuard guard;
    // "slow" fails after 200 ms and "fast" answers at once, so the answers arrive in the reverse
    // order of the requests.
    MSocketSupport::SetHostResolver([](const std::string& host) {
        if (host == "slow") {
            std::this_thread::sleep_for(200ms);
            return HostLookup{11001, "", 0};
        }
        return Loopback(host);
    });
    test::RawPeer peer;
    CSocket socket;
    test::SocketEvents events(socket);
    socket.Connect("slow", peer.portText());
    socket.Connect("fast", peer.portText());
    ASSERT_TRUE(PumpUntil([&] { return socket.State() == sckConnected; }));
    // Outlasts the 200 ms look-up. If its late failure still reached the socket, an error would
    // follow "connect" in the list.
    PumpFor(400ms);
    EXPECT_EQ(events.Joined(), "connect");
    EXPECT_EQ(socket.RemoteHost(), "fast");

    auto orphan = std::make_unique<CSocket>();
    bool reached = false;
    orphan->OnError = [&](int16_t, std::string&, int32_t, const std::string&, const std::string&, int32_t, bool&) {
        reached = true;
    };
    orphan->Connect("slow", "1");
    // The object dies while its look-up is still running; the answer must then reach no handler.
    orphan.reset();
    PumpFor(400ms);
    EXPECT_FALSE(reached);
}

TEST(CSocketConnectTest, TelegramsLeaveWithoutNagleDelay) {
    test::RawPeer peer;
    CSocket socket;
    ASSERT_EQ(socket.ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
    int value = 0;
    socklen_t length = sizeof value;
    // Asks the platform itself, not the class. Nagle's algorithm would hold back a small telegram
    // while earlier data is unacknowledged.
    ASSERT_EQ(::getsockopt(socket.SocketHandle(), IPPROTO_TCP, TCP_NODELAY, &value, &length), 0);
    EXPECT_NE(value, 0);
}

}  // namespace
}  // namespace qx::client
