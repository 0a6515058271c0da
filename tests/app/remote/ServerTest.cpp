// The server in process, driven by a raw client over 127.0.0.1.
#include <arpa/inet.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RemoteTestSupport.h"
#include "app/datatree/CXmlQxConnectionList.h"
#include "app/remote/CommandV1.h"
#include "app/remote/InterfaceProtocolV1.h"

namespace {

using namespace std::chrono_literals;
using qx::test::RawClient;

class Server : public qx::test::RemoteServer {};

TEST_F(Server, HandshakeTable)
{
    struct Row {
        const char* first;
        const char* reply;
        bool open;
    };
    const Row rows[] = {
        {":Version:3:", "0000000005:ACK:", true},     {":Version:1:", "0000000005:ACK:", true},
        {":Version:1.0:", "0000000005:ACK:", true},   {":Version:3.0:", "0000000005:ACK:", true},
        {":Version:2.5:", "0000000005:ACK:", true},   {":Version:0.9:", "0000000010:Error:12:", false},
        {":Version:abc:", "0000000010:Error:12:", false}, {":Version:3.01:", "0000000010:Error:12:", false},
        {":Version:3:x:", "0000000010:Error:11:", false}, {":Version:", "0000000010:Error:11:", false},
        {":Version:3", "0000000010:Error:11:", false},    {":GetLaserStatus:", "0000000010:Error:12:", false},
    };
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first);
        RawClient client;
        EXPECT_EQ(FirstExchange(client, row.first), row.reply);
        if (row.open) {
            // Still served: a command gets its answer.
            ASSERT_TRUE(client.Request(":GetVersion:"));
            EXPECT_EQ(client.ReadTelegram(), "0000000017:SendVersion:3.0:");
        } else {
            EXPECT_TRUE(client.ClosedWithin(5s));
        }
    }
    // Only the sessions that ran gave the main window back.
    EXPECT_EQ(executor.enabled.load(), 5);
    // A client that says nothing and leaves: the next one is served on the same port.
    {
        RawClient silent;
        ASSERT_TRUE(silent.Connect(basePort));
    }
    auto next = OpenClient();
}

TEST_F(Server, CommandLoop)
{
    Start();
    auto client = OpenClient();
    const std::pair<const char*, const char*> rows[] = {
        {":startlaser:", "0000000010:Error:11:"}, {"::", "0000000010:Error:11:"},
        {":::", "0000000010:Error:11:"},          {":StartLaser", "0000000010:Error:11:"},
        {":Version:5:", "0000000010:Error:12:"},  {":Version:2:", "0000000005:ACK:"},
        {":GetVersion:", "0000000017:SendVersion:3.0:"}, {":StartLaser:", "0000000009:Error:1:"},
    };
    for (const auto& [request, reply] : rows) {
        SCOPED_TRACE(request);
        ASSERT_TRUE(client->Request(request));
        EXPECT_EQ(client->ReadTelegram(), reply);
    }
    // No name of the table is unknown ("Version" needs its one field).
    for (const char* name : CommandV1::CommandNames()) {
        SCOPED_TRACE(name);
        const std::string arguments = std::string(name) == "Version" ? "3:" : "";
        ASSERT_TRUE(client->Request(std::string(":") + name + ":" + arguments));
        EXPECT_NE(client->ReadTelegram(), "0000000010:Error:11:");
    }
    EXPECT_EQ(executor.enabled.load(), 0);
    client->Close();
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (executor.enabled.load() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(executor.enabled.load(), 1);
}

// The client counts on one reply per request to know which reply answers which request: a
// handler that sends none still leaves its request answered.
TEST_F(Server, ARequestWithoutReplyIsAnsweredWithError1)
{
    ASSERT_TRUE(CommandV1::RegisterHandler("StartLaser", [](CommandV1&, InterfaceProtocolV1&) { return true; }));
    Start();
    auto client = OpenClient();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(client->Request(":StartLaser:"));
    EXPECT_EQ(client->ReadTelegram(), "0000000009:Error:1:");
    ASSERT_TRUE(client->Request(":GetVersion:"));
    EXPECT_EQ(client->ReadTelegram(), "0000000017:SendVersion:3.0:");
    const std::string errors = testing::internal::GetCapturedStderr();
    CommandV1::RegisterHandler("StartLaser", nullptr);
    EXPECT_EQ(errors, "Remote command StartLaser was not answered; answered Error 1\n");
}

TEST_F(Server, SegmentsAndSizes)
{
    std::string tail;
    std::mutex tailMutex;
    ASSERT_TRUE(CommandV1::RegisterHandler("SetTemplateText", [&](CommandV1& command, InterfaceProtocolV1& connection) {
        std::lock_guard<std::mutex> lock(tailMutex);
        tail = command.RawTail();
        connection.SendAck();
        return true;
    }));
    Start();
    // Headers in two segments; a connection that met the closing listener of the
    // session before is dropped unanswered and tried again.
    const std::pair<const char*, const char*> segments[] = {{"0000000011:", "Version:3:"},
                                                             {"00000", "0000011:Version:3:"}};
    for (const auto& [head, rest] : segments) {
        SCOPED_TRACE(head);
        RawClient client;
        std::string reply;
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (reply.empty() && std::chrono::steady_clock::now() < end) {
            if (!client.Connect(basePort) || !client.Write(head))
                continue;
            std::this_thread::sleep_for(50ms);
            if (client.Write(rest))
                reply = client.ReadTelegram(2s);
        }
        EXPECT_EQ(reply, "0000000005:ACK:");
        if (std::string(head) != "00000")
            continue;
        // A 5 MB raw tail reaches the handler whole.
        std::string text(5 * 1000 * 1000, 'x');
        text[100] = ':';
        ASSERT_TRUE(client.Request(":SetTemplateText:" + text + ":"));
        EXPECT_EQ(client.ReadTelegram(10s), "0000000005:ACK:");
        std::lock_guard<std::mutex> lock(tailMutex);
        EXPECT_EQ(tail, text);
    }
    {
        RawClient client;  // half a message, then gone
        ASSERT_TRUE(client.Connect(basePort));
        client.Write("0000000011:Vers");
    }
    auto next = OpenClient();
    CommandV1::RegisterHandler("SetTemplateText", nullptr);
}

// Messages of one session that shrink and grow again: each reaches the handler whole
// and nothing of a larger one before it.
TEST_F(Server, LargeAndSmallMessagesInTurnReachTheHandlerWhole)
{
    std::string tail;
    std::mutex tailMutex;
    ASSERT_TRUE(CommandV1::RegisterHandler("SetTemplateText", [&](CommandV1& command, InterfaceProtocolV1& connection) {
        std::lock_guard<std::mutex> lock(tailMutex);
        tail = command.RawTail();
        connection.SendAck();
        return true;
    }));
    Start();
    auto client = OpenClient();
    const std::size_t sizes[] = {6'000'000, 2'500'000, 9'000'000, 5'000, 7'000'000, 7'000'001, 1, 4'200'000};
    char fill = 'a';
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        std::string text(size, fill++);
        text.back() = '#';
        ASSERT_TRUE(client->Request(":SetTemplateText:" + text + ":"));
        EXPECT_EQ(client->ReadTelegram(10s), "0000000005:ACK:");
        {
            std::lock_guard<std::mutex> lock(tailMutex);
            EXPECT_TRUE(tail == text) << "tail of " << tail.size() << " bytes";
        }
        ASSERT_TRUE(client->Request(":GetVersion:"));
        EXPECT_EQ(client->ReadTelegram(), "0000000017:SendVersion:3.0:");
    }
    CommandV1::RegisterHandler("SetTemplateText", nullptr);
}

TEST_F(Server, OversizedAnnouncementIsClosedWithoutReply)
{
    Start();
    testing::internal::CaptureStderr();
    {
        RawClient client;  // the first client: no earlier session can drop it
        ASSERT_TRUE(client.Connect(basePort));
        ASSERT_TRUE(client.Write("2000000000:Version:3:"));
        EXPECT_TRUE(client.ClosedWithin(5s));
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "Remote message refused: 2000000010 bytes announced, at most 67108864 allowed\n");
    auto next = OpenClient();
}

TEST_F(Server, EndpointAndPorts)
{
    Start(false);
    RawClient early;
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(early.TryConnect(basePort));  // nothing listens before the start event
    start.Set();
    auto client = OpenClient();
    // The listener is on 127.0.0.1.
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    ASSERT_EQ(::getpeername(client->fd(), reinterpret_cast<sockaddr*>(&peer), &length), 0);
    EXPECT_EQ(ntohl(peer.sin_addr.s_addr), INADDR_LOOPBACK);
    client.reset();
    // Many sessions later the port is the same.
    for (int i = 0; i < 20; ++i)
        auto again = OpenClient();
}

TEST_F(Server, BasePortInUseMovesOnByOne)
{
    // A base below the range the system hands out to other tests' sockets, with the port
    // after it free: an ephemeral neighbour could be taken by a parallel test meanwhile.
    int holder = -1;
    for (int base = 20050 + static_cast<int>(::getpid() % 97) * 100; base < 32000 && holder < 0; base += 977) {
        holder = qx::test::HoldPort(base);
        if (holder < 0)
            continue;
        const int next = qx::test::HoldPort(base + 1);
        if (next < 0) {
            ::close(holder);
            holder = -1;
            continue;
        }
        ::close(next);
        basePort = base;
    }
    ASSERT_GE(holder, 0);
    Start();
    auto client = OpenClient(basePort + 1);
    ::close(holder);
}

TEST_F(Server, AllPortsInUseShowTheTextOnce)
{
    // Fifty ports in a row held by the test, below the range the system hands out
    // to other tests' sockets; another base when one of them is taken.
    std::vector<int> holders;
    for (int base = 20000 + static_cast<int>(::getpid() % 97) * 100; base < 32000 && holders.empty(); base += 977) {
        for (int i = 0; i < kRemotePortCount; ++i) {
            const int holder = qx::test::HoldPort(base + i);
            if (holder < 0) {
                for (int h : holders)
                    ::close(h);
                holders.clear();
                break;
            }
            holders.push_back(holder);
        }
        if (!holders.empty())
            basePort = base;
    }
    ASSERT_EQ(holders.size(), static_cast<std::size_t>(kRemotePortCount));
    Start();
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (Messages().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Port f\xC3\xBCr QuorvantixCom kann nicht ge\xC3\xB6" "ffnet werden!");
    for (int holder : holders)
        ::close(holder);
}

// One client at a time; those that connect meanwhile wait in the listener's queue and are
// served in the order they came, at once when the one before them leaves. One that gave up
// waiting (closed its side) is skipped unanswered.
TEST_F(Server, WaitingClientsAreServedInTurn)
{
    Start();
    auto first = OpenClient();
    RawClient second, gaveUp, third;
    for (RawClient* client : {&second, &gaveUp, &third}) {
        ASSERT_TRUE(client->Connect(basePort));
        ASSERT_TRUE(client->Request(":Version:3:"));
    }
    EXPECT_EQ(second.ReadSome(500ms), "") << "answered while the first client is served";
    gaveUp.Close();
    ASSERT_TRUE(first->Request(":GetVersion:"));
    EXPECT_EQ(first->ReadTelegram(), "0000000017:SendVersion:3.0:");
    first.reset();
    const auto left = std::chrono::steady_clock::now();
    EXPECT_EQ(second.ReadTelegram(2s), "0000000005:ACK:");
    EXPECT_LT(std::chrono::steady_clock::now() - left, 1s);
    ASSERT_TRUE(second.Request(":GetVersion:"));
    EXPECT_EQ(second.ReadTelegram(), "0000000017:SendVersion:3.0:");
    EXPECT_EQ(third.ReadSome(300ms), "");
    second.Close();
    EXPECT_EQ(third.ReadTelegram(2s), "0000000005:ACK:");
    // The sessions that passed the handshake give the main window back as they end: the first
    // and the second; the one that gave up had none.
    EXPECT_EQ(executor.enabled.load(), 2);
}

TEST_F(Server, XmlNotificationsArriveWhole)
{
    Start();
    auto client = OpenClient();
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (clients.GetCount() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(clients.Send("<a/>"), 0);
    EXPECT_EQ(client->ReadTelegram(), "0000000010:XML:<a/>:");

    // Replies and notifications never interleave.
    std::atomic<bool> done{false};
    std::thread broadcaster([&] {
        const std::string document = "<doc>" + std::string(3000, 'n') + "</doc>";
        while (!done.load())
            clients.Send(document.c_str());
    });
    int replies = 0;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(client->Request(":GetVersion:"));
        for (;;) {
            const std::string telegram = client->ReadTelegram();
            ASSERT_FALSE(telegram.empty());
            if (telegram == "0000000017:SendVersion:3.0:") {
                ++replies;
                break;
            }
            ASSERT_EQ(telegram.substr(10, 10), ":XML:<doc>");
            ASSERT_EQ(telegram.size(), 10u + 5 + 3011 + 1);
        }
    }
    done.store(true);
    broadcaster.join();
    EXPECT_EQ(replies, 1000);
    client.reset();
    const auto gone = std::chrono::steady_clock::now() + 5s;
    while (clients.GetCount() != 0 && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(clients.GetCount(), 0);
}

}  // namespace

// Who runs the commands and the clients' list the sessions join are handed to the server,
// never looked up: a server without either, or a session without an executor, is refused
// at once, before a client could reach it.
TEST(ServerExecutor, AServerOrSessionWithoutExecutorIsRefused)
{
    RemoteControlServerThread server;
    RemoteServerOptions options;
    EXPECT_THROW(server.Start(options), std::invalid_argument);
    EXPECT_FALSE(server.IsRunning());
    qx::test::StubExecutor executor;
    options.executor = &executor;
    EXPECT_THROW(server.Start(options), std::invalid_argument);
    EXPECT_FALSE(server.IsRunning());
    CXmlQxConnectionList clients;
    options.executor = nullptr;
    options.clients = &clients;
    EXPECT_THROW(server.Start(options), std::invalid_argument);
    EXPECT_FALSE(server.IsRunning());
    InterfaceProtocolV1 notifiedOnly;
    EXPECT_THROW(notifiedOnly.RunSession(), std::logic_error);
}
