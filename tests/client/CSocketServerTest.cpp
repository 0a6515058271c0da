/*
 * Exercises the server side of CSocket: Bind, Listen, the offer of connections and Accept. A
 * listener reports each incoming connection through OnConnectionRequest with an id, and a socket
 * takes it over by passing that id to Accept. An offer can be taken once; offers left over are
 * closed by the listening side. Clients are real CSocket objects on the same thread, so nothing
 * moves on either side unless the loop is pumped.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "client/engine/CSocket.h"
#include "tests/client/ExpectError.h"
#include "tests/client/RawPeer.h"
#include "tests/client/SocketEvents.h"

namespace qx::client {
namespace {

using test::PumpFor;
using test::PumpUntil;
using namespace std::chrono_literals;

using test::ExpectError;

// A listener on 127.0.0.1 that records the connections it is offered.
struct Listener {
    // The recorder and the request handler hold references into this object, so a Listener must
    // stay where it was built; tests that need to end it early keep it behind a pointer.
    CSocket socket;
    test::SocketEvents events{socket};
    std::vector<int32_t> requests;

    Listener() {
        socket.OnConnectionRequest = [this](int32_t id) { requests.push_back(id); };
        // Port 0 lets the system choose a free port, which portText reads back after binding.
        socket.Bind(0, "127.0.0.1");
        socket.Listen();
    }
    std::string portText() const { return std::to_string(socket.LocalPort()); }
};

TEST(CSocketServerTest, ListenAcceptAndExchangeTelegrams) {
    Listener listener;
    EXPECT_EQ(listener.socket.State(), sckListening);
    EXPECT_TRUE(listener.socket.Bound());
    EXPECT_TRUE(listener.socket.ReuseAddress());
    EXPECT_EQ(listener.socket.LocalIP(), "127.0.0.1");
    ASSERT_GT(listener.socket.LocalPort(), 0);

    CSocket client;
    test::SocketEvents clientEvents(client);
    ASSERT_EQ(client.ConnectAndWait("127.0.0.1", listener.portText()), sckConnected);
    ASSERT_TRUE(PumpUntil([&] { return !listener.requests.empty(); }));
    // Pumps on after the first offer to show that a connection still waiting to be taken is not
    // offered a second time.
    PumpFor(50ms);
    ASSERT_EQ(listener.requests.size(), 1u);
    EXPECT_EQ(listener.events.Joined(), "");

    CSocket server;
    test::SocketEvents serverEvents(server);
    server.Accept(listener.requests[0]);
    EXPECT_EQ(server.State(), sckConnected);
    // The id given to the handler is the connection's own descriptor, and the accepting socket
    // keeps it as its handle.
    EXPECT_EQ(server.SocketHandle(), listener.requests[0]);
    EXPECT_EQ(server.Protocol(), sckTCPProtocol);
    EXPECT_EQ(server.RemoteHostIP(), "127.0.0.1");
    EXPECT_EQ(server.RemoteHost(), "127.0.0.1");
    EXPECT_EQ(server.RemotePort(), client.LocalPort());
    EXPECT_EQ(server.LocalPort(), listener.socket.LocalPort());
    EXPECT_EQ(server.LocalHostName(), "127.0.0.1");
    EXPECT_GT(server.ReceiveBufferSize(), 0);
    EXPECT_GT(server.SendBufferSize(), 0);
    EXPECT_EQ(listener.socket.State(), sckListening);

    client.SendData("0000000005:ACK:");
    ASSERT_TRUE(PumpUntil([&] { return serverEvents.Count("data") == 1; }));
    EXPECT_EQ(serverEvents.lines.back(), "data 5 :ACK:");
    // One send carries two telegrams, and the receiver must split them: 10 bytes of XML raise the
    // xml event and the next 4 bytes the data event.
    server.SendData("0000000010:XML:<a/>:0000000004:AB:");
    ASSERT_TRUE(PumpUntil([&] { return clientEvents.Count("data") == 1; }));
    EXPECT_EQ(clientEvents.Joined(), "connect;progress 15 0;complete;xml 10 :XML:<a/>:;data 4 :AB:");

    // The client goes; the accepted socket hears it close.
    client.CloseSocket();
    ASSERT_TRUE(PumpUntil([&] { return server.State() == sckClosed; }));
    EXPECT_EQ(serverEvents.Count("close"), 1u);
    // The end of a connection must not show up at the listener as a new request.
    EXPECT_EQ(listener.requests.size(), 1u);
}

// The habit of single-connection servers: the listener takes the connection itself.
TEST(CSocketServerTest, AListenerCanTakeItsOwnConnection) {
    Listener listener;
    // Replaces the recording handler, so requests stays empty in this test. The listener is closed
    // first to free the socket for its new role, which means the offered id has to survive
    // CloseSocket while the handler runs.
    listener.socket.OnConnectionRequest = [&](int32_t id) {
        listener.socket.CloseSocket();
        listener.socket.Accept(id);
    };
    CSocket client;
    ASSERT_EQ(client.ConnectAndWait("127.0.0.1", listener.portText()), sckConnected);
    ASSERT_TRUE(PumpUntil([&] { return listener.socket.State() == sckConnected; }));
    EXPECT_FALSE(listener.socket.Listening());
    client.SendData("0000000004:AB:");
    ASSERT_TRUE(PumpUntil([&] { return listener.events.Count("data") == 1; }));
    // Neither the close of the listener nor the Accept raises an event of its own; only the
    // telegram is recorded.
    EXPECT_EQ(listener.events.Joined(), "data 4 :AB:");
}

// A handler that stops the listener and takes nothing leaves no connection behind.
TEST(CSocketServerTest, AStoppedListenerKeepsNoConnection) {
    Listener listener;
    listener.socket.OnConnectionRequest = [&](int32_t) { listener.socket.CloseSocket(); };
    CSocket client;
    test::SocketEvents events(client);
    ASSERT_EQ(client.ConnectAndWait("127.0.0.1", listener.portText()), sckConnected);
    // The client was connected by the system before the handler ran, so it learns of the refusal
    // only as a close.
    ASSERT_TRUE(PumpUntil([&] { return events.Count("close") == 1; }));
    EXPECT_EQ(listener.socket.State(), sckClosed);
}

TEST(CSocketServerTest, BindingAPortInUseFails) {
    test::RawPeer holder;
    CSocket socket;
    // The peer already listens on this port, so the address is taken. A failed Bind leaves the
    // state at 0, unlike the failed Listen below, which ends in sckError.
    ExpectError([&] { socket.Bind(holder.port(), "127.0.0.1"); }, 10048, "CSocket.Bind", "Address already in use.");
    EXPECT_EQ(socket.State(), 0);
    EXPECT_FALSE(socket.Bound());
    // Listen binds what Bind was given and fails the same way, now as a listening failure.
    ExpectError([&] { socket.Listen(); }, 10048, "CSocket.Listen", "Address already in use.");
    EXPECT_EQ(socket.State(), sckError);
    EXPECT_FALSE(socket.Listening());

    CSocket other;
    ExpectError([&] { other.Bind(0, "not an address"); }, 10049, "CSocket.Bind", "Cannot assign requested address.");
    // A port must fit in 16 bits; 70000 exceeds 65535 and is reported as an overflow, not as an
    // address error.
    ExpectError([&] { other.Bind(70000, "127.0.0.1"); }, 6, "CSocket.Bind", "Overflow");
}

TEST(CSocketServerTest, WithoutAnAddressOnlyThisMachineIsServed) {
    CSocket socket;
    // Listen without a Bind before it binds by itself, to the loopback address and a free port.
    socket.Listen();
    EXPECT_EQ(socket.State(), sckListening);
    EXPECT_EQ(socket.LocalIP(), "127.0.0.1");
    EXPECT_GT(socket.LocalPort(), 0);
}

TEST(CSocketServerTest, AcceptTakesOnlyOfferedConnections) {
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    CSocket socket;
    // The pipe end is an open descriptor that was never offered, so being open is not enough for
    // Accept to take a handle.
    for (int32_t handle : {-1, 0, pipeFds[0], 123456}) {
        SCOPED_TRACE(handle);
        ExpectError([&] { socket.Accept(handle); }, 10022, "CSocket.Accept", "Invalid argument.");
    }
    // Nothing was taken over or closed.
    EXPECT_EQ(socket.SocketHandle(), -1);
    // F_GETFD returns -1 for a closed descriptor, so any other result proves the pipe end is still
    // open.
    EXPECT_NE(::fcntl(pipeFds[0], F_GETFD), -1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);

    Listener listener;
    CSocket client;
    ASSERT_EQ(client.ConnectAndWait("127.0.0.1", listener.portText()), sckConnected);
    ASSERT_TRUE(PumpUntil([&] { return !listener.requests.empty(); }));
    socket.Accept(listener.requests[0]);
    CSocket second;
    // The first Accept used up the offer, and repeating the id must fail without disturbing the
    // socket that owns the connection.
    ExpectError([&] { second.Accept(listener.requests[0]); }, 10022, "CSocket.Accept", "Invalid argument.");
    EXPECT_EQ(socket.State(), sckConnected);
}

// Connections nobody takes over are closed: the oldest beyond a full queue, the rest with the
// listener.
TEST(CSocketServerTest, ConnectionsNobodyTakesAreClosed) {
    auto listener = std::make_unique<Listener>();
    constexpr int kClients = 6;
    std::vector<std::unique_ptr<CSocket>> clients;
    // Recorders and sockets are held by pointer because the handlers keep their addresses, which
    // must not change when the vectors grow.
    std::vector<std::unique_ptr<test::SocketEvents>> events;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<CSocket>());
        events.push_back(std::make_unique<test::SocketEvents>(*clients.back()));
        ASSERT_EQ(clients.back()->ConnectAndWait("127.0.0.1", listener->portText()), sckConnected);
        // Waiting for each request before the next client connects makes the order of offers equal
        // the order of clients, so the oldest is clients[0].
        ASSERT_TRUE(PumpUntil([&] { return listener->requests.size() == static_cast<std::size_t>(i + 1); }));
    }
    ASSERT_TRUE(PumpUntil([&] { return events[0]->Count("close") == 1; }));
    // With six offers only the first is pushed out, which leaves the other five waiting.
    for (int i = 1; i < kClients; ++i) EXPECT_EQ(events[static_cast<std::size_t>(i)]->Count("close"), 0u) << i;

    listener.reset();
    ASSERT_TRUE(PumpUntil([&] {
        // Each client sees exactly one close, including the first, whose connection went before
        // the listener did.
        for (const auto& e : events)
            if (e->Count("close") != 1) return false;
        return true;
    }));
}

TEST(CSocketServerTest, ADatagramSocketCannotListen) {
    CSocket socket;
    socket.Protocol(sckUDPProtocol);
    ExpectError([&] { socket.Listen(); }, 10045, "CSocket.Listen", "Operation not supported.");
    EXPECT_EQ(socket.State(), sckError);
}

}  // namespace
}  // namespace qx::client
