/*
 * Tests that name look-ups run beside the socket's other work and never hold up its thread.
 * Resolvers put in by the tests answer at once, fail, or wait for a shared flag, while the test
 * goes on pumping notifications. One test follows the states of a connect, one the late arrival of
 * the local name, and one the traffic of a second socket during a slow look-up. A guard in each
 * test puts the system's resolvers back.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <memory>
#include <thread>

#include "client/engine/CSocket.h"
#include "client/engine/MSocketSupport.h"
#include "tests/client/RawPeer.h"
#include "tests/client/ResolverGuard.h"
#include "tests/client/SocketEvents.h"

namespace qx::client {
namespace {

using test::PumpUntil;
using namespace std::chrono_literals;

// The states a connect passes through, as the notification loop shows them pass by pass.
std::vector<int32_t> StatesUntil(CSocket& socket, int32_t last) {
    // The state right after Connect is recorded before the first pump, since a look-up shows
    // there.
    std::vector<int32_t> states{socket.State()};
    // The limit keeps a connect that gets stuck from hanging the test; the caller then finds the
    // wrong last state.
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (states.back() != last && std::chrono::steady_clock::now() < end) {
        MSocketSupport::PumpNotifications(5);
        // Only changes are recorded, so a state that lasts several passes appears once.
        if (socket.State() != states.back()) states.push_back(socket.State());
    }
    return states;
}

// Host names by the system's resolver ("localhost" needs no name server) or, for a name that
// does not resolve, by a stand-in.
TEST(CSocketLookupTest, StatesFollowTheLookUpInOrder) {
    struct Row {
        const char* host;
        bool resolves;
        const char* events;
        const char* remoteHost;
        const char* remoteIP;
    };
    const Row rows[] = {
        {"localhost", true, "connect", "localhost", "127.0.0.1"},
        {"127.0.0.1", true, "connect", "127.0.0.1", "127.0.0.1"},
        {"nowhere.invalid", false, "error 11001 Host not found.", "nowhere.invalid", ""},
    };
    // A quick connect may skip some of these between two passes, so only their order is checked,
    // not that each was seen.
    const std::vector<int32_t> order = {sckResolvingHost, sckHostResolved, sckConnecting, sckConnected};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.host);
        test::SystemResolvers guard;
        if (!row.resolves)
            MSocketSupport::SetHostResolver([](const std::string&) { return HostLookup{11001, "", 0}; });
        test::RawPeer peer;
        CSocket socket;
        test::SocketEvents events(socket);
        socket.Connect(row.host, peer.portText());
        // A numeric address needs no look-up and must not show the resolving state.
        const bool named = std::string(row.host) != "127.0.0.1";
        const std::vector<int32_t> states = StatesUntil(socket, row.resolves ? sckConnected : sckError);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.front() == sckResolvingHost, named);
        if (row.resolves) {
            EXPECT_EQ(states.back(), sckConnected);
            // Every state seen comes later in the order than the one before it.
            std::size_t at = 0;
            for (int32_t state : states) {
                if (state == 0) continue;  // a connect done at once shows no state before its notification
                // The search begins behind the last state found. After sckConnecting at index 2 it
                // starts at 3, so only sckConnected may follow, and a repeated or earlier state
                // fails.
                const auto found = std::find(order.begin() + static_cast<std::ptrdiff_t>(at), order.end(), state);
                ASSERT_NE(found, order.end()) << state;
                at = static_cast<std::size_t>(found - order.begin()) + 1;
            }
            EXPECT_EQ(socket.LocalIP(), "127.0.0.1");
        } else {
            // A failed look-up leads straight to the error, with no connecting in between.
            EXPECT_EQ(states, (std::vector<int32_t>{sckResolvingHost, sckError}));
        }
        EXPECT_EQ(events.Joined(), row.events);
        // After a failure the name stays as it was given, and the address stays empty.
        EXPECT_EQ(socket.RemoteHost(), row.remoteHost);
        EXPECT_EQ(socket.RemoteHostIP(), row.remoteIP);
    }
}

TEST(CSocketLookupTest, TheLocalNameFollowsWithoutWaiting) {
    test::SystemResolvers guard;
    // The empty name plays a look-up that finds nothing.
    for (const std::string name : {"station-7", ""}) {
        SCOPED_TRACE(name);
        // The look-up answers when the test lets it.
        auto release = std::make_shared<std::atomic<bool>>(false);
        // Shared ownership, because the resolver works on another thread and may still use the
        // flags after this pass of the loop has ended.
        auto answered = std::make_shared<std::atomic<bool>>(false);
        MSocketSupport::SetAddressResolver([name, release, answered](uint32_t address) {
            const auto end = std::chrono::steady_clock::now() + 5s;
            while (!*release && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
            *answered = true;
            // Looking up any other address than the peer's loopback one would show as "wrong".
            return address == htonl(INADDR_LOOPBACK) ? name : std::string("wrong");
        });
        test::RawPeer peer;
        CSocket socket;
        ASSERT_EQ(socket.ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
        // The connection is ready although the look-up is still held back. Until a name comes, the
        // address serves as the name.
        EXPECT_EQ(socket.LocalHostName(), "127.0.0.1");
        *release = true;
        // For the empty name the second condition holds from the start, so the flag is needed to
        // know that the look-up has answered.
        ASSERT_TRUE(PumpUntil([&] { return *answered && socket.LocalHostName() == (name.empty() ? "127.0.0.1" : name); }));
        // The flag is set shortly before the resolver returns, so its result may still be on the
        // way; this lets it arrive.
        test::PumpFor(20ms);
        EXPECT_EQ(socket.LocalHostName(), name.empty() ? "127.0.0.1" : name);
    }
}

// A look-up that takes seconds holds up nothing else of the thread.
TEST(CSocketLookupTest, OtherSocketsAreServedDuringASlowLookUp) {
    test::SystemResolvers guard;
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Holds the look-up until the test releases it, for ten seconds at most, so a failing test
    // still ends.
    MSocketSupport::SetHostResolver([release](const std::string& host) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!*release && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
        return HostLookup{0, host, htonl(INADDR_LOOPBACK)};
    });
    const auto start = std::chrono::steady_clock::now();
    test::RawPeer slowPeer;
    CSocket slow;
    slow.Connect("slow", slowPeer.portText());

    test::RawPeer peer;
    CSocket busy;
    test::SocketEvents events(busy);
    // Connects and waits while the first socket's look-up is still blocked.
    ASSERT_EQ(busy.ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
    ASSERT_TRUE(peer.Accept());
    for (std::size_t i = 1; i <= 5; ++i) {
        ASSERT_TRUE(peer.Write("0000000004:T" + std::to_string(i) + ":"));
        // One second per telegram is far below the resolver's ten, so a thread held up by the
        // look-up would fail here.
        ASSERT_TRUE(PumpUntil([&] { return events.Count("data") == i; }, 1s));
        EXPECT_EQ(slow.State(), sckResolvingHost);
    }
    // At least two seconds of look-up, as a slow name server takes.
    while (test::SecondsSince(start) < 2.0) test::PumpFor(10ms);
    EXPECT_EQ(slow.State(), sckResolvingHost);
    *release = true;
    // Only the release lets the first socket go on, and it then connects as usual.
    ASSERT_TRUE(PumpUntil([&] { return slow.State() == sckConnected; }));
    // No telegram was lost, doubled or moved while the other socket was waiting.
    EXPECT_EQ(events.Joined(), "connect;data 4 :T1:;data 4 :T2:;data 4 :T3:;data 4 :T4:;data 4 :T5:");
}

}  // namespace
}  // namespace qx::client
