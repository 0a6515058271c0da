/*
 * Tests how a stream socket turns incoming bytes into telegrams. A raw peer writes chosen bytes,
 * the socket collects a ten-digit length and then that many bytes of payload, and a recorder keeps
 * the resulting events. The stream may be split anywhere, so the reader has to keep its place
 * between reads and start afresh on a new connection. Other tests cover broken headers, a closing
 * peer, and the view and dump of the receive buffer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/engine/CSocket.h"
#include "tests/client/RawPeer.h"
#include "tests/client/SocketEvents.h"
#include "tests/support/TestSupport.h"

namespace qx::client {
namespace {

using test::PumpFor;
using test::PumpUntil;
using namespace std::chrono_literals;

// A socket connected to a raw peer on 127.0.0.1.
struct Connected {
    test::RawPeer peer;
    CSocket socket;
    test::SocketEvents events{socket};

    Connected() {
        EXPECT_EQ(socket.ConnectAndWait("127.0.0.1", peer.portText()), sckConnected);
        EXPECT_TRUE(peer.Accept());
        // Drops the events of connecting, so the tests see only what their own bytes cause.
        events.lines.clear();
    }
    // Writes a piece and lets it arrive.
    void Piece(const std::string& bytes) {
        ASSERT_TRUE(peer.Write(bytes));
        // Lets the socket read this piece before the next is written; otherwise TCP could deliver
        // both in one read.
        PumpFor(40ms);
    }
};

TEST(CSocketFramingTest, TelegramsBecomeEventsInPieces) {
    struct Row {
        std::vector<std::pair<std::string, std::string>> steps;  // piece written, events so far
    };
    // The third row cuts inside the header, the second after it and inside the payload. A length
    // of zero makes no event, and the next bytes are a header again. Only the upper-case keyword
    // XML makes an xml event. In the last row each invalid byte becomes one replacement character,
    // so the count stays 4.
    const Row rows[] = {
        {{{"0000000005:ACK:", "data 5 :ACK:"}, {"0000000005:ACK:", "data 5 :ACK:;data 5 :ACK:"}}},
        {{{"0000000005", ""}, {":A", ""}, {"CK:", "data 5 :ACK:"}}},
        {{{"00000", ""}, {"00005:ACK:", "data 5 :ACK:"}}},
        {{{"0000000009:Gr\xC3\xB6\xC3\x9F" "e:", "data 7 :Gr\xC3\xB6\xC3\x9F" "e:"}}},
        {{{"0000000005:ACK:0000000004:AB:", "data 5 :ACK:;data 4 :AB:"}}},
        {{{"0000000010:XML:<a/>:", "xml 10 :XML:<a/>:"}}},
        {{{"0000000010:xml:<a/>:", "data 10 :xml:<a/>:"}}},
        {{{"0000000000", ""}, {"0000000005:ACK:", "data 5 :ACK:"}}},
        {{{"0000000004:\xFF\xFE:", "data 4 :\xEF\xBF\xBD\xEF\xBF\xBD:"}}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        // A fresh connection for each row, so no row inherits a half-read telegram.
        Connected c;
        for (std::size_t k = 0; k < rows[i].steps.size(); ++k) {
            SCOPED_TRACE(k);
            c.Piece(rows[i].steps[k].first);
            EXPECT_EQ(c.events.Joined(), rows[i].steps[k].second);
        }
        EXPECT_EQ(c.socket.State(), sckConnected);
    }
}

TEST(CSocketFramingTest, PayloadInPiecesCountsBytesAndReads) {
    qx::test::TempDir dumps;
    Connected c;
    c.socket.SetDumpFolder(dumps.path());
    c.Piece("0000000005:A");
    // Only the payload counts as received, 2 bytes so far, while the buffer already has the
    // announced 5.
    EXPECT_EQ(c.socket.BytesReceived(), 2);
    EXPECT_EQ(c.socket.m_lngByteRecvBufferLen, 5);
    c.Piece("CK:");
    EXPECT_EQ(c.socket.BytesReceived(), 5);
    c.socket.Showdata(true);
    EXPECT_TRUE(std::filesystem::exists(dumps.path() / "tcpdump-2.dat"));  // read count 2
}

TEST(CSocketFramingTest, BadHeadersCloseTheConnection) {
    struct Row {
        std::string bytes;
        int32_t limit;
        std::string error;
    };
    // The first row has a complete telegram after the bad header, yet it is not reported.
    // 3000000000 does not fit into a signed 32-bit number, but the message must still show it in
    // full. The last row is one byte over its limit.
    const Row rows[] = {
        {"00000000A50000000005:ACK:", TelegramReader::kDefaultLimit, "error -10027 Expected didgits 0...9, but got Chr(65)"},
        {"3000000000:ACK:", TelegramReader::kDefaultLimit,
         "error -10027 Announced length of 3000000000 bytes exceeds the limit of 268435456 bytes"},
        {"0000001001:ACK:", 1000, "error -10027 Announced length of 1001 bytes exceeds the limit of 1000 bytes"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        Connected c;
        c.socket.SetTelegramLimit(rows[i].limit);
        c.Piece(rows[i].bytes);
        EXPECT_EQ(c.events.Joined(), rows[i].error);
        EXPECT_EQ(c.socket.State(), sckError);
        // In a stream, the start of the next telegram is unknown after a bad header, so the
        // connection is given up.
        EXPECT_EQ(c.socket.SocketHandle(), -1);
    }
}

TEST(CSocketFramingTest, PeerClosing) {
    {
        SCOPED_TRACE("after a complete unread telegram");
        Connected c;
        ASSERT_TRUE(c.peer.Write("0000000005:ACK:"));
        c.peer.Close();
        EXPECT_TRUE(PumpUntil([&] { return c.socket.State() == sckClosed; }));
        // The telegram that arrived before the end is delivered first, and only then the close.
        EXPECT_EQ(c.events.Joined(), "data 5 :ACK:;close");
    }
    {
        SCOPED_TRACE("inside a payload");
        Connected c;
        ASSERT_TRUE(c.peer.Write("0000000005:AC"));
        c.peer.Close();
        EXPECT_TRUE(PumpUntil([&] { return c.socket.State() == sckClosed; }));
        // The unfinished telegram vanishes without a data or error event.
        EXPECT_EQ(c.events.Joined(), "close");
    }
    {
        SCOPED_TRACE("after our close");
        Connected c;
        c.socket.CloseSocket();
        EXPECT_EQ(c.socket.State(), sckClosing);
        EXPECT_EQ(c.peer.Read(1, 200ms), "");  // our side is shut: the peer reads the end
        c.peer.Close();
        EXPECT_TRUE(PumpUntil([&] { return c.socket.State() == sckClosed; }));
        EXPECT_EQ(c.events.Joined(), "close");
    }
}

// A new connection on the same object starts with a header, whatever the old one left.
TEST(CSocketFramingTest, ReconnectStartsAFreshStream) {
    Connected c;
    // Leaves the old telegram three bytes short. Were that state kept, the first three digits of
    // the next header would be taken for its rest.
    c.Piece("0000000005:AC");
    c.peer.Close();
    ASSERT_TRUE(PumpUntil([&] { return c.socket.State() == sckClosed; }));
    test::RawPeer second;
    ASSERT_EQ(c.socket.ConnectAndWait("127.0.0.1", second.portText()), sckConnected);
    ASSERT_TRUE(second.Accept());
    c.events.lines.clear();
    ASSERT_TRUE(second.Write("0000000005:ACK:"));
    EXPECT_TRUE(PumpUntil([&] { return !c.events.lines.empty(); }));
    EXPECT_EQ(c.events.Joined(), "data 5 :ACK:");
}

TEST(CSocketFramingTest, ShowdataViewsAndDumpsTheReceiveBuffer) {
    qx::test::TempDir dumps;
    const std::string old = dumps.file("tcpdump-1.dat");
    // Longer than the coming dump, so leftover bytes would show if the file were not replaced as a
    // whole.
    qx::test::WriteAll(old, std::string(300, 'o'));
    const auto cwdDump = std::filesystem::current_path() / "tcpdump-1.dat";
    // Removes a dump of an earlier run, so that the later check can tell whether this one wrote
    // into the current folder.
    std::filesystem::remove(cwdDump);

    Connected c;
    c.socket.SetDumpFolder(dumps.path());
    std::string payload;
    for (int i = 0; i < 200; ++i) payload += static_cast<char>('A' + i % 26);
    c.Piece("0000000100" + payload.substr(0, 40));
    ASSERT_EQ(c.socket.BytesReceived(), 40);
    // With 40 bytes there is nothing to see without the flag; with it, all that has arrived is
    // returned and a dump is written.
    EXPECT_EQ(c.socket.Showdata(false), "");
    EXPECT_EQ(c.socket.Showdata(true), payload.substr(0, 40));
    const std::string dumped = qx::test::ReadAll(old);
    // The dump holds the buffer at its announced size of 100 bytes, not just the 40 received.
    ASSERT_EQ(dumped.size(), 100u);
    EXPECT_EQ(dumped.substr(0, 40), payload.substr(0, 40));
    EXPECT_FALSE(std::filesystem::exists(cwdDump));

    Connected d;
    d.Piece("0000000200" + payload.substr(0, 150));
    ASSERT_EQ(d.socket.BytesReceived(), 150);
    // 150 bytes have arrived, and the view shows the last hundred, positions 50 to 149.
    EXPECT_EQ(d.socket.Showdata(false), payload.substr(50, 100));
}

}  // namespace
}  // namespace qx::client
