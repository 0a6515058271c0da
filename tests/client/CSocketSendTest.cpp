/*
 * Sends text from a CSocket to a raw peer and checks both the events raised and the bytes that
 * arrive. Progress is reported from SendData itself when bytes leave at once, while completion
 * needs the notification loop to be pumped. What the system does not accept at once stays queued,
 * and later texts go out behind it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "client/engine/AutomationError.h"
#include "client/engine/CSocket.h"
#include "tests/client/RawPeer.h"
#include "tests/client/SocketEvents.h"

namespace qx::client {
namespace {

using test::PumpUntil;
using namespace std::chrono_literals;

TEST(CSocketSendTest, SendBeforeConnectRaises) {
    CSocket socket;
    try {
        socket.SendData("000000005:ACK:");
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number, -10006);
        EXPECT_EQ(e.source, "CSocket.SendData");
        EXPECT_EQ(e.description, "Wrong protocol or connection state for the requested transaction or request.");
    }
}

TEST(CSocketSendTest, SmallFrameCompletesAfterThePostedNotification) {
    test::RawPeer peer;
    CSocket socket;
    test::SocketEvents events(socket);
    ASSERT_EQ(socket.ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
    ASSERT_TRUE(peer.Accept());
    // Drops the connect line so that the comparisons below see only events of the send.
    events.lines.clear();
    socket.SendData("000000009:Gr\xC3\xB6\xC3\x9F" "e:");
    // Nothing has been pumped yet, so a complete line here would mean the event was raised inside
    // SendData.
    EXPECT_EQ(events.Joined(), "progress 18 0");
    ASSERT_TRUE(PumpUntil([&] { return events.Count("complete") == 1; }));
    EXPECT_EQ(events.Joined(), "progress 18 0;complete");
    EXPECT_EQ(peer.Read(18), "000000009:Gr\xC3\xB6\xC3\x9F" "e:");
}

// 32 MiB to a peer that starts reading late, and a second text while bytes are unsent.
TEST(CSocketSendTest, BigSendsGoOutWholeAndInOrder) {
    test::RawPeer peer;
    CSocket socket;
    test::SocketEvents events(socket);
    ASSERT_EQ(socket.ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
    ASSERT_TRUE(peer.Accept());
    peer.SetReceiveBuffer(64 * 1024);
    events.lines.clear();

    std::string big(32 * 1024 * 1024, '\0');
    // The pattern repeats every 23 bytes, which divides no power of two, so a lost or swapped
    // block of such a size changes the content.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
    socket.SendData(big);
    ASSERT_TRUE(socket.HasUnsentData());
    socket.SendData("tail");

    std::string received;
    // The peer reads on its own thread because this one must keep pumping for the queued bytes to
    // leave.
    std::thread reader([&] {
        std::this_thread::sleep_for(200ms);
        received = peer.Read(big.size() + 4, 20s);
    });
    const bool completed = PumpUntil([&] { return events.Count("complete") > 0; }, 20s);
    // Join before any ASSERT: an early return with a joinable thread would end the program, and
    // received may only be read once the reader is done.
    reader.join();
    ASSERT_TRUE(completed);
    EXPECT_GT(events.Count("progress"), 1u);
    for (std::size_t i = 1; i < events.remainders.size(); ++i) EXPECT_LT(events.remainders[i], events.remainders[i - 1]);
    EXPECT_EQ(events.remainders.back(), 0);
    EXPECT_EQ(events.Count("complete"), 1u);
    ASSERT_EQ(received.size(), big.size() + 4);
    // Compared as a bool so that a failure does not print 32 MiB.
    EXPECT_TRUE(received.compare(0, big.size(), big) == 0);
    EXPECT_EQ(received.substr(big.size()), "tail");
}

}  // namespace
}  // namespace qx::client
