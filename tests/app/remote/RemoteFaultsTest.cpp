// The remote-control server against clients that misbehave: a client that reads none of its
// XML notifications holds up no broadcast and is dropped after a bounded wait; the length
// prefix's rule holds however TCP cuts a message.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/datatree/CXmlQxConnectionList.h"
#include "app/remote/InterfaceProtocolV1.h"
#include "platform/net/CBlockedSocket.h"
#include "tests/app/remote/BroadcastClients.h"
#include "tests/app/remote/RemoteTestSupport.h"
#include "tests/support/SanitizerScale.h"

namespace qx::test {
namespace {

using Clock = std::chrono::steady_clock;

std::string Document(std::size_t size)
{
    return "<doc>" + std::string(size - 11, 'n') + "</doc>";
}

TEST(RemoteFaults, TheLengthRuleHoldsWhereverTheReadsCutAMessage)
{
    struct Row {
        const char* name;
        std::string message;
        int whole;  // the state once every byte is in
    };
    const Row rows[] = {
        {"ten digits", "0000000005:ACK:", InterfaceProtocolV1::kComplete},
        {"twenty characters before ':'", std::string(15, '0') + "00005:ACK:", InterfaceProtocolV1::kComplete},
        {"twenty-one characters before ':'", std::string(16, '0') + "00005:ACK:", InterfaceProtocolV1::kMalformed},
        {"forty characters before ':'", std::string(35, '0') + "00005:ACK:", InterfaceProtocolV1::kMalformed},
    };
    for (const Row& row : rows) {
        for (std::size_t cut = 1; cut < row.message.size(); ++cut) {
            SCOPED_TRACE(std::string(row.name) + ", cut after " + std::to_string(cut));
            // What the reader has after the first read, then after the second.
            const int first = InterfaceProtocolV1::IsMessageComplete(row.message.data(), cut);
            if (row.whole == InterfaceProtocolV1::kComplete) {
                EXPECT_EQ(first, InterfaceProtocolV1::kIncomplete);
            } else {
                EXPECT_NE(first, InterfaceProtocolV1::kComplete);
            }
            if (first == InterfaceProtocolV1::kIncomplete) {
                EXPECT_EQ(InterfaceProtocolV1::IsMessageComplete(row.message.data(), row.message.size()), row.whole);
            }
        }
    }
}

TEST(RemoteFaults, AMessageWhoseColonComesLateIsRefusedOverTheWire)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    CBlockedSocket socket(fds[0]);
    qx::remote::RemoteSettings settings;
    settings.waitSeconds = 2;
    InterfaceProtocolV1 connection(settings);
    connection.Attach(&socket);
    const std::string message = std::string(16, '0') + "00005:ACK:";
    std::thread peer([&] {
        ::send(fds[1], message.data(), 12, MSG_NOSIGNAL);
        std::this_thread::sleep_for(50ms);
        ::send(fds[1], message.data() + 12, message.size() - 12, MSG_NOSIGNAL);
    });
    std::vector<char> buffer;
    EXPECT_FALSE(connection.Receive(buffer));
    peer.join();
    socket.Close();
    ::close(fds[1]);
}

TEST(RemoteFaults, AClientThatReadsNothingHoldsUpNoBroadcast)
{
    BroadcastClients clients(3, true);
    ASSERT_TRUE(clients.IsReady());
    CXmlQxConnectionList* list = &clients.List();
    ASSERT_EQ(list->GetCount(), 4);
    const std::string document = Document(4096);
    const auto start = Clock::now();
    for (int i = 0; i < 1000; ++i)
        list->Send(document.c_str());
    EXPECT_LT(Clock::now() - start, kSanitizerScale * 10s);
    EXPECT_TRUE(clients.WaitReceived(1000, 20s));
    EXPECT_FALSE(clients.Idle()->connection->IsDropped()) << "its queue holds what it has not read";
}

TEST(RemoteFaults, AClientThatReadsNothingIsDroppedAfterTheWait)
{
    qx::remote::RemoteSettings settings;
    settings.notifyWaitSeconds = 1;
    settings.notifyQueueSize = 64 * 1024;
    BroadcastClients clients(2, true, settings);
    ASSERT_TRUE(clients.IsReady());
    CXmlQxConnectionList* list = &clients.List();
    const std::string document = Document(4096);
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    for (int i = 0; i < 1000; ++i)
        list->Send(document.c_str());
    const auto took = Clock::now() - start;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(clients.WaitReceived(1000, 20s));
    EXPECT_TRUE(clients.Idle()->connection->IsDropped());
    // At most one wait of the setting (and the first second of the writer's), not one per
    // broadcast.
    EXPECT_LT(took, kSanitizerScale * 4s);
    EXPECT_NE(log.find("Remote client dropped"), std::string::npos) << log;
    // Its connection was shut down: the session ends as after the client's own close.
    EXPECT_TRUE(clients.IdleClosedWithin(5s));
    // Later broadcasts pass it by at once.
    const auto later = Clock::now();
    list->Send(document.c_str());
    EXPECT_LT(Clock::now() - later, 1s);
}

class RemoteServerFaults : public RemoteServer {};

TEST_F(RemoteServerFaults, TheServerDropsAClientThatReadsNoNotificationsAndServesTheNext)
{
    Start(true, [](qx::remote::RemoteSettings& s) {
        s.notifyWaitSeconds = 1;
        s.notifyQueueSize = 64 * 1024;
    });
    auto idle = OpenClient();
    const int small = 4096;
    ::setsockopt(idle->fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const auto end = Clock::now() + 5s;
    while (clients.GetCount() == 0 && Clock::now() < end)
        std::this_thread::sleep_for(5ms);
    const std::string document = Document(4096);
    for (int i = 0; i < 500 && clients.GetCount() > 0; ++i)
        clients.Send(document.c_str());
    // The session ended and left the list; the next client is served.
    const auto gone = Clock::now() + 10s;
    while (clients.GetCount() != 0 && Clock::now() < gone)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(clients.GetCount(), 0);
    idle.reset();
    auto next = OpenClient();
    ASSERT_TRUE(next->Request(":GetVersion:"));
    EXPECT_EQ(next->ReadTelegram(), "0000000017:SendVersion:3.0:");
}

}  // namespace
}  // namespace qx::test
