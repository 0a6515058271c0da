/*
 * Tests the socket in datagram mode, with senders and receivers bound to loopback addresses. A
 * telegram is a ten-digit byte count followed by that many bytes. The sender's remote host and
 * port name the target, and the receiver cuts each datagram into telegrams and reports them as
 * events. Recorders keep these events in order, and the tests pump notifications until the
 * expected ones are there. Further tests cover the size limit, the change of protocol, broadcasts
 * and sending to a host that must be looked up first.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "client/engine/CSocket.h"
#include "client/engine/MSocketSupport.h"
#include "tests/client/ExpectError.h"
#include "tests/client/RawPeer.h"
#include "tests/client/ResolverGuard.h"
#include "tests/client/SocketEvents.h"

namespace qx::client {
namespace {

using test::ExpectError;
using test::PumpFor;
using test::PumpUntil;
using namespace std::chrono_literals;

// A datagram socket bound to a free port of an address of this machine.
struct Datagrams {
    CSocket socket;
    // Built on the socket, so it must be declared after it; it is also destroyed before it.
    test::SocketEvents events{socket};

    explicit Datagrams(const std::string& ip = "127.0.0.1") {
        // The protocol has to be chosen before Bind, because it no longer changes once there is a
        // platform socket.
        socket.Protocol(sckUDPProtocol);
        // Port 0 lets the system pick a free port, which LocalPort then tells.
        socket.Bind(0, ip);
    }
    void SendTo(const Datagrams& other) {
        socket.RemoteHost(other.socket.LocalIP());
        socket.RemotePort(other.socket.LocalPort());
    }
};

// Writes raw datagrams to a port of 127.0.0.1.
void SendRaw(int32_t port, const std::string& bytes) {
    // A plain platform socket sends the bytes as they are, so a test can send broken telegrams
    // too.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

TEST(CSocketDatagramTest, TwoSocketsExchangeTelegrams) {
    Datagrams a;
    Datagrams b;
    EXPECT_EQ(a.socket.Protocol(), sckUDPProtocol);
    EXPECT_FALSE(a.socket.ReuseAddress());  // a datagram port is not shared
    a.SendTo(b);
    b.SendTo(a);
    a.socket.SendData("0000000005:ACK:");
    // The figures are bytes sent and bytes left: 10 digits + 5 bytes of payload = 15. This event
    // is there without pumping, whereas "complete" needs a notification.
    EXPECT_EQ(a.events.Joined(), "progress 15 0");
    ASSERT_TRUE(PumpUntil([&] { return b.events.Count("data") == 1 && a.events.Count("complete") == 1; }));
    // The receiver counts the payload alone, without the ten digits.
    EXPECT_EQ(b.events.Joined(), "data 5 :ACK:");
    b.socket.SendData("0000000010:XML:<a/>:");
    ASSERT_TRUE(PumpUntil([&] { return a.events.Count("xml") == 1; }));
    EXPECT_EQ(a.events.Joined(), "progress 15 0;complete;xml 10 :XML:<a/>:");
    // Closing a datagram socket needs no partner.
    EXPECT_EQ(a.socket.CloseAndWait(), sckClosed);
}

// Each datagram is cut on its own; a broken one is reported and the socket goes on listening.
TEST(CSocketDatagramTest, DatagramsAreCutIntoTelegrams) {
    struct Row {
        std::string datagram;
        std::string events;
    };
    // The length in the header counts bytes, the event counts characters: the third row has 9
    // bytes but 7 characters. In the fourth row the first ten zeros announce an empty telegram,
    // which makes no event, and the next ten digits are a new header. Whatever is incomplete at
    // the end of a datagram is an error, as the rest cannot follow in another one.
    const Row rows[] = {
        {"0000000005:ACK:0000000004:AB:", "data 5 :ACK:;data 4 :AB:"},
        {"0000000010:XML:<a/>:", "xml 10 :XML:<a/>:"},
        {"0000000009:Gr\xC3\xB6\xC3\x9F" "e:", "data 7 :Gr\xC3\xB6\xC3\x9F" "e:"},
        {"00000000000000000005:ACK:", "data 5 :ACK:"},
        {"", ""},
        {"00000", "error -10027 Expected 10 didgits, but got 5"},
        {"0000000005:ACK:0000", "data 5 :ACK:;error -10027 Expected 10 didgits, but got 4"},
        {"0000000005:AC", "error -10027 Expected 5 bytes, but got 3"},
        {"9999999999", "error -10027 Expected 9999999999 bytes, but got 0"},
        {"00000000A5:ACK:", "error -10027 Expected didgits 0...9, but got Chr(65)"},
    };
    Datagrams receiver;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        receiver.events.lines.clear();
        SendRaw(receiver.socket.LocalPort(), rows[i].datagram);
        // Marks the end of the row. Once it is reported, the events of the datagram before it are
        // in the list, which also settles the empty row that makes none.
        SendRaw(receiver.socket.LocalPort(), "0000000004:OK:");
        ASSERT_TRUE(PumpUntil([&] { return receiver.events.Count("data 4 :OK:") == 1; }));
        const std::string expected = rows[i].events.empty() ? "data 4 :OK:" : rows[i].events + ";data 4 :OK:";
        EXPECT_EQ(receiver.events.Joined(), expected);
        EXPECT_NE(receiver.socket.SocketHandle(), -1);
    }
}

TEST(CSocketDatagramTest, ADatagramLargerThanTheMaximumIsRefused) {
    Datagrams a;
    Datagrams b;
    a.SendTo(b);
    const int32_t most = a.socket.MaxDatagramSize();
    // 65535 less 20 bytes of IPv4 header and 8 bytes of UDP header.
    EXPECT_EQ(most, 65507);
    ExpectError([&] { a.socket.SendData(std::string(static_cast<std::size_t>(most) + 1, 'x')); }, 10040,
                "CSocket.SendData", "Message too long.");
    // The refusal comes before anything is sent, so there is no progress event either.
    EXPECT_EQ(a.events.Joined(), "");
    // The largest one goes through whole.
    const std::string payload = ":" + std::string(static_cast<std::size_t>(most) - 12, 'y') + ":";
    // The payload has 65507 - 12 + 2 = 65497 bytes. Five zeros and its five digits form the
    // header, and together they fill the 65507 bytes exactly.
    a.socket.SendData("00000" + std::to_string(payload.size()) + payload);
    ASSERT_TRUE(PumpUntil([&] { return b.events.Count("data") == 1; }));
    EXPECT_EQ(b.events.lines[0], "data " + std::to_string(payload.size()) + " " + payload);
}

TEST(CSocketDatagramTest, TheProtocolChangesOnlyWithoutAPlatformSocket) {
    test::RawPeer peer;
    CSocket socket;
    ASSERT_EQ(socket.ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
    ASSERT_TRUE(peer.Accept());
    // A valid protocol at the wrong time is ignored without an error; only an unknown value
    // raises.
    socket.Protocol(sckUDPProtocol);
    EXPECT_EQ(socket.Protocol(), sckTCPProtocol);
    ExpectError([&] { socket.Protocol(2); }, sckInvalidPropertyValue, "CSocket.Protocol", "Invalid property value.");
    socket.CloseSocket();
    EXPECT_EQ(socket.State(), sckClosing);
    socket.Protocol(sckUDPProtocol);  // the platform socket is still there
    EXPECT_EQ(socket.Protocol(), sckTCPProtocol);
    // The closing ends only when the peer closes too. After that the platform socket is gone and
    // the change takes effect.
    peer.Close();
    ASSERT_TRUE(PumpUntil([&] { return socket.State() == sckClosed; }));
    socket.Protocol(sckUDPProtocol);
    EXPECT_EQ(socket.Protocol(), sckUDPProtocol);
    // A datagram socket sends without a connection.
    socket.SendData("0000000004:AB:");
    // Neither Bind nor Connect was called after the change, so SendData itself made the platform
    // socket.
    EXPECT_NE(socket.SocketHandle(), -1);
}

// 127.255.255.255 is the loopback interface's broadcast address: nothing leaves the machine.
TEST(CSocketDatagramTest, BroadcastFollowsTheRemoteAddress) {
    Datagrams receiver("127.255.255.255");
    Datagrams sender;
    const auto option = [&] {
        // Starts at -1, so a failed query cannot pass for on or off.
        int value = -1;
        socklen_t length = sizeof value;
        ::getsockopt(sender.socket.SocketHandle(), SOL_SOCKET, SO_BROADCAST, &value, &length);
        return value;
    };
    sender.socket.RemoteHost("127.255.255.255");
    sender.socket.RemotePort(receiver.socket.LocalPort());
    // Naming a broadcast address turns the switch on by itself, and naming an ordinary one turns
    // it off again.
    EXPECT_TRUE(sender.socket.Broadcast());
    EXPECT_EQ(option(), 1);
    sender.socket.SendData("0000000005:ALL:");
    ASSERT_TRUE(PumpUntil([&] { return receiver.events.Count("data") == 1; }));
    EXPECT_EQ(receiver.events.Joined(), "data 5 :ALL:");

    sender.socket.RemoteHost("127.0.0.1");
    EXPECT_FALSE(sender.socket.Broadcast());
    EXPECT_EQ(option(), 0);

    // Named while the socket was still a stream socket, the address got no switch, and the
    // platform refuses the broadcast.
    CSocket late;
    late.RemoteHost("127.255.255.255");
    late.RemotePort(receiver.socket.LocalPort());
    late.Protocol(sckUDPProtocol);
    // The platform's refusal is raised under the Winsock number 10013.
    ExpectError([&] { late.SendData("0000000004:AB:"); }, 10013, "CSocket.SendData", "Permission denied.");
    EXPECT_FALSE(late.Broadcast());
    // The refused telegram is not kept for a later attempt.
    EXPECT_FALSE(late.HasUnsentData());
}

TEST(CSocketDatagramTest, ANamedHostIsLookedUpBeforeSending) {
    test::SystemResolvers guard;
    // The delay keeps the look-up running while both telegrams are handed over, so they have to
    // wait in the socket.
    MSocketSupport::SetHostResolver([](const std::string& host) {
        std::this_thread::sleep_for(100ms);
        if (host == "peer") return HostLookup{0, "peer.example", htonl(INADDR_LOOPBACK)};
        return HostLookup{11001, "", 0};
    });
    Datagrams a;
    Datagrams b;
    a.socket.RemoteHost("127.0.0.1");
    a.socket.RemotePort(b.socket.LocalPort());
    // A new name does not keep the address of the old host.
    a.socket.RemoteHost("peer");
    EXPECT_EQ(a.socket.RemoteHostIP(), "");
    a.socket.SendData("0000000004:AB:");
    a.socket.SendData("0000000004:CD:");
    // Nothing has left yet: 0 bytes sent, and the 14 bytes of the first telegram left.
    EXPECT_EQ(a.events.Joined(), "progress 0 14");
    ASSERT_TRUE(PumpUntil([&] { return b.events.Count("data") == 2 && a.events.Count("complete") == 1; }));
    EXPECT_EQ(b.events.Joined(), "data 4 :AB:;data 4 :CD:");
    // After the look-up the two telegrams go out one by one, 14 bytes each, and "complete" comes
    // once, when nothing is left.
    EXPECT_EQ(a.events.Joined(), "progress 0 14;progress 14 14;progress 14 0;complete");
    EXPECT_EQ(a.socket.State(), sckHostResolved);
    // The name the resolver gave back replaces the one that was set.
    EXPECT_EQ(a.socket.RemoteHost(), "peer.example");
    EXPECT_EQ(a.socket.RemoteHostIP(), "127.0.0.1");

    Datagrams c;
    c.socket.RemoteHost("nowhere");
    c.socket.RemotePort(b.socket.LocalPort());
    c.socket.SendData("0000000004:EF:");
    ASSERT_TRUE(PumpUntil([&] { return c.socket.State() == sckError; }));
    // SendData had already returned, so the failure comes as an event, and the waiting telegram is
    // dropped.
    EXPECT_EQ(c.events.Joined(), "progress 0 14;error 11001 Host not found.");
    EXPECT_FALSE(c.socket.HasUnsentData());

    Datagrams d;
    d.socket.RemotePort(b.socket.LocalPort());
    // With no host at all there is nothing to look up, so this raises at once instead of waiting.
    ExpectError([&] { d.socket.SendData("0000000004:GH:"); }, sckAddressNotAvailable, "CSocket.SendData",
                "Cannot assign requested address.");
    // Gives the telegrams of the last two sockets time to turn up, had they been sent after all.
    PumpFor(200ms);
    EXPECT_EQ(b.events.Count("data"), 2u);
}

}  // namespace
}  // namespace qx::client
