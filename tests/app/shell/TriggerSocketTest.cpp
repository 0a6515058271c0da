// The service trigger against a listener of the test's own on 127.0.0.N:2012 (N chosen
// where the port is free, so parallel runs do not meet).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <vector>

#include "app/screen/DeviceColours.h"
#include "app/shell/CTriggerSocket.h"
#include "platform/net/CBlockedSocket.h"
#include "platform/sys/MemoryProfile.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A socket bound to 127.0.0.N:2012 for some N; backlog as given (−1: none, not listening).
struct Listener {
    explicit Listener(int backlog)
    {
        std::mt19937 random(std::random_device{}());
        for (int attempt = 0; attempt < 50; ++attempt) {
            const int n = 2 + int(random() % 250);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(CTriggerSocket::kPort);
            host = "127.0.0." + std::to_string(n);
            ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
            socket = CBlockedSocket();
            if (socket.Create() && socket.Bind(address) && (backlog < 0 || ::listen(socket.GetHandle(), backlog) == 0))
                return;
        }
        host.clear();
    }
    std::string host;
    CBlockedSocket socket;
};

class TriggerSocketTest : public ::testing::Test {
protected:
    void SetUp() override { SetAppProfile(&profile); }
    void TearDown() override { SetAppProfile(nullptr); }
    qx::platform::MemoryProfile profile;
};

}  // namespace

TEST_F(TriggerSocketTest, OneConnectionWithoutDataClosedAfterFortyMilliseconds)
{
    Listener listener(5);
    ASSERT_FALSE(listener.host.empty());
    std::atomic<bool> stop{false};
    auto served = std::async(std::launch::async, [&] {
        CBlockedSocket client;
        sockaddr_in from{};
        if (!listener.socket.Accept(client, from, &stop))
            return std::make_pair(-1, -1LL);
        const auto accepted = Clock::now();
        char buffer[16];
        const int got = client.Receive(buffer, sizeof buffer, 2);
        return std::make_pair(got, MillisecondsSince(accepted));
    });
    CTriggerSocket socket;
    CTriggerSocket* trigger = &socket;
    EXPECT_EQ(2012, trigger->m_nPort);
    trigger->SetHost(listener.host);
    // The hold is timed on the trigger's side: the listener's thread may take the connection
    // late on a busy machine, which shortens what it sees but not what the trigger held.
    const auto started = Clock::now();
    if (!trigger->Trigger()) {
        stop = true;
        ADD_FAILURE() << "no connection to " << listener.host;
    }
    const long long triggerMs = MillisecondsSince(started);
    const auto [bytes, heldMs] = served.get();
    EXPECT_EQ(0, bytes) << "closed without a byte";
    EXPECT_GE(triggerMs, 40);
    EXPECT_LE(heldMs, 1000);
    // No second connection.
    pollfd more{listener.socket.GetHandle(), POLLIN, 0};
    EXPECT_EQ(0, ::poll(&more, 1, 100));
}

TEST_F(TriggerSocketTest, WithoutHostOrListenerSilentAndAtOnce)
{
    Listener bound(-1);  // the address is ours, nobody listens
    ASSERT_FALSE(bound.host.empty());
    for (const std::string& host : {std::string(), std::string("kein.host"), bound.host}) {
        SCOPED_TRACE(host);
        CTriggerSocket socket;
        CTriggerSocket* trigger = &socket;
        trigger->SetHost(host);
        const auto start = Clock::now();
        EXPECT_FALSE(trigger->Trigger());
        // No connect's wait (2 s): half of it is far above a refused connect's time.
        EXPECT_LT(MillisecondsSince(start), CTriggerSocket::kDefaultConnectMilliseconds / 2);
    }
}

TEST_F(TriggerSocketTest, AConnectionThatHangsEndsAtTheSetting)
{
    // A full accept queue: the next connection's SYN is dropped and its connect waits.
    Listener listener(0);
    ASSERT_FALSE(listener.host.empty());
    std::vector<CBlockedSocket> fillers(3);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(CTriggerSocket::kPort);
    ::inet_pton(AF_INET, listener.host.c_str(), &address.sin_addr);
    for (CBlockedSocket& filler : fillers) {
        ASSERT_TRUE(filler.Create());
        ::fcntl(filler.GetHandle(), F_SETFL, O_NONBLOCK);
        ::connect(filler.GetHandle(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    ::usleep(50000);
    profile.WriteProfileInt("Connection", "TriggerTimeout", 300);
    EXPECT_EQ(300, CTriggerSocket::ConnectMilliseconds());
    CTriggerSocket socket;
    CTriggerSocket* trigger = &socket;
    trigger->SetHost(listener.host);
    const auto start = Clock::now();
    EXPECT_FALSE(trigger->Trigger());
    const long long waited = MillisecondsSince(start);
    EXPECT_GE(waited, 250);
    EXPECT_LT(waited, 1500);
}

TEST_F(TriggerSocketTest, TheSettingAndItsLimits)
{
    struct Row {
        const char* text;
        int ms;
    };
    const Row rows[] = {{nullptr, 2000}, {"300", 300}, {"10000", 10000}, {"10001", 2000},
                        {"0", 2000},     {"-5", 2000}, {"abc", 2000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "missing");
        profile.DeleteProfileEntry("Connection", "TriggerTimeout");
        if (row.text)
            profile.WriteProfileString("Connection", "TriggerTimeout", row.text);
        EXPECT_EQ(row.ms, CTriggerSocket::ConnectMilliseconds());
    }
}
