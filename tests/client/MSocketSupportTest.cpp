/*
 * Covers the helpers shared by the sockets: error texts and codes, 16-bit conversions, and the
 * notification loop. The loop tests show that a socket belongs to the thread that created it: its
 * events arrive there when that thread pumps, and calls from elsewhere raise. They also show that
 * ending one socket neither stops its neighbours nor leaks its queued notifications to a
 * successor.
 */
#include "client/engine/MSocketSupport.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <thread>

#include "client/engine/AutomationError.h"
#include "client/engine/CSocket.h"
#include "tests/client/RawPeer.h"
#include "tests/client/ResolverGuard.h"
#include "tests/client/SocketEvents.h"

namespace qx::client {
namespace {

using test::PumpFor;
using test::PumpUntil;
using namespace std::chrono_literals;

TEST(MSocketSupportTest, ErrorTexts) {
    const std::pair<int32_t, const char*> rows[] = {
        {10061, "Connection refused."},
        {10004, "Interrupted function call."},
        {11004, "Valid name, no data record of requested type."},
        {10059, "Unknown error."},
        {12345, "Unknown error."},
        {0, "Unknown error."},
    };
    for (const auto& [code, text] : rows) {
        SCOPED_TRACE(code);
        EXPECT_EQ(MSocketSupport::GetErrorDescription(code), text);
    }
    EXPECT_EQ(MSocketSupport::ErrorFromErrno(ECONNREFUSED), 10061);
    EXPECT_EQ(MSocketSupport::ErrorFromErrno(ETIMEDOUT), 10060);
    EXPECT_EQ(MSocketSupport::ErrorFromLookup(EAI_NONAME), 11001);
}

TEST(MSocketSupportTest, PortConversions) {
    // Values above 32767 wrap by 65536 into the signed 16-bit range: 65535 becomes -1 and 32768
    // becomes -32768. IntegerToUnsigned reverses this.
    EXPECT_EQ(MSocketSupport::UnsignedToInteger(65535), -1);
    EXPECT_EQ(MSocketSupport::UnsignedToInteger(32767), 32767);
    EXPECT_EQ(MSocketSupport::UnsignedToInteger(32768), -32768);
    EXPECT_EQ(MSocketSupport::IntegerToUnsigned(-1), 65535);
    EXPECT_EQ(MSocketSupport::IntegerToUnsigned(80), 80);
    // Both lie just outside 0 to 65535 and must raise an overflow instead of wrapping.
    for (int32_t bad : {65536, -1}) {
        SCOPED_TRACE(bad);
        try {
            MSocketSupport::UnsignedToInteger(bad);
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number, 6);
        }
    }
    EXPECT_EQ(MSocketSupport::LoWord(0x2775000A), 0x000A);
    // The high word comes back unsigned, 0xFFFF and not -1, although the whole value is negative.
    EXPECT_EQ(MSocketSupport::HiWord(static_cast<int32_t>(0xFFFF0010u)), 0xFFFF);
}

TEST(MSocketSupportTest, EventsArriveOnTheSocketsOwnThread) {
    // Creates, pumps and destroys the socket on the calling thread. A default thread id stands for
    // no thread, so seen also tells whether the handler has run.
    const auto run = [](std::thread::id& seen, bool& ok) {
        test::RawPeer peer;
        CSocket socket;
        socket.OnDataArrival = [&](int32_t) { seen = std::this_thread::get_id(); };
        ok = socket.ConnectAndWait("127.0.0.1", peer.portText()) == sckConnected && peer.Accept() &&
             peer.Write("0000000005:ACK:") &&
             PumpUntil([&] { return seen != std::thread::id(); });
    };
    std::thread::id seen1, seen2;
    bool ok1 = false, ok2 = false;
    std::thread t1([&] { run(seen1, ok1); });
    std::thread t2([&] { run(seen2, ok2); });
    // The ids are taken before join, since a joined std::thread reports the default id.
    const std::thread::id id1 = t1.get_id(), id2 = t2.get_id();
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
    EXPECT_EQ(seen1, id1);
    EXPECT_EQ(seen2, id2);
}

TEST(MSocketSupportTest, CallsFromAnotherThreadRaise) {
    CSocket socket;
    int32_t number = 0;
    std::thread([&] {
        // The error has to be caught inside the thread; leaving it would end the program. The join
        // makes number readable afterwards.
        try {
            socket.Connect("127.0.0.1", "1");
        } catch (const AutomationError& e) {
            number = e.number;
        }
    }).join();
    EXPECT_EQ(number, kErrWrongThread);
}

TEST(MSocketSupportTest, DestroyingOneSocketLeavesTheOtherWorking) {
    test::RawPeer peer;
    auto first = std::make_unique<CSocket>();
    CSocket second;
    ASSERT_EQ(first->ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
    first.reset();
    // The system finished this connection before the client went away, so the peer can still
    // accept it and clear its queue for the second one.
    ASSERT_TRUE(peer.Accept());
    peer.Close();
    EXPECT_EQ(second.ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
}

// A notification queued for a socket that goes away never reaches the socket that gets its
// descriptor number next.
TEST(MSocketSupportTest, QueuedNotificationOfADestroyedSocketIsDropped) {
    // The system's look-up of the local name opens files on its own thread, which could take
    // the number between the two sockets.
    test::SystemResolvers guard;
    MSocketSupport::SetAddressResolver([](uint32_t) { return std::string(); });
    test::RawPeer peer;
    auto first = std::make_unique<CSocket>();
    ASSERT_EQ(first->ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
    const int fd = first->SocketHandle();
    // Queues a close by hand and does not pump, so it is still waiting when its socket is
    // destroyed.
    NotifyLoop::Current()->PostNotification(fd, kNotifyClose, 0);
    first.reset();

    CSocket second;
    test::SocketEvents events(second);
    ASSERT_EQ(second.ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
    // The system hands out the lowest free descriptor. Without the same number the test would
    // prove nothing, so it stops here.
    ASSERT_EQ(second.SocketHandle(), fd);  // the number came back
    // Gives the stale close time to be delivered; a wrong delivery would change the state and add
    // a close line.
    PumpFor(50ms);
    EXPECT_EQ(second.State(), sckConnected);
    EXPECT_EQ(events.Joined(), "connect");
}

}  // namespace
}  // namespace qx::client
