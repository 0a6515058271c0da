/*
 * Checks the byte-level handshake of the serial link and the naming of its ports. A block is
 * offered with STX, invited with DLE, sent with its end mark and check character, then accepted
 * with DLE or refused with NAK. The fixture opens the link on the peer's device path with short
 * time-outs, and each case plays the other side byte by byte. Sends queued with Send return before
 * the exchange, so the test body can serve them; waiting commands need a thread of their own. The
 * port name cases stand apart and use no fixture.
 */
#include "tests/server/controller/PtyPeer.h"

#include "platform/sys/MemoryProfile.h"

#include <gtest/gtest.h>

#include <thread>

namespace qx::test {
namespace {

using Clock = std::chrono::steady_clock;
const std::string STX = "\x02", DLE = "\x10", NAK = "\x15";

long MsSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

class SerialWireTest : public ::testing::Test {
protected:
    // Milliseconds: how long the link waits for an answer, and the longest gap between characters.
    // Several waits below are derived from these two.
    static constexpr int kAck = 400, kChar = 80;
    void SetUp() override
    {
        link = std::make_unique<RecordingSerial>(&connection, "COM1", SerialPortMap{{"COM1", peer.Path()}});
        ASSERT_TRUE(link->Started());
        link->SetKeySwitchCheck(false);
        link->Thread().Configure(true, true, 6, 6, kAck, kChar);
        ASSERT_TRUE(link->Open());
    }
    // The peer takes one block from the server: STX, DLE, the block, DLE.
    std::string TakeBlock(std::size_t wireLength)
    {
        EXPECT_EQ(peer.Read(1), STX);
        peer.Write(DLE);
        // The length must be that of the wire form, doubled DLE bytes and three closing bytes
        // included. The accepting DLE may go out only after the whole block is in.
        const std::string block = peer.Read(wireLength);
        peer.Write(DLE);
        return block;
    }
    PtyPeer peer;
    RecordingConnection connection;
    std::unique_ptr<RecordingSerial> link;
};

TEST_F(SerialWireTest, MessagesGoOutAsBlocksWithDoubledDleAndCheck)
{
    struct Case {
        std::string message, wire;
    };
    // The check character is the XOR of all bytes before it. For "V:" that is 56 ^ 3A ^ 10 ^ 03 =
    // 7F. In the last case the data byte 10 is sent twice and both copies count: 41 ^ 10 ^ 10 ^ 10
    // ^ 03 = 52.
    const Case cases[] = {
        {"Init:", std::string("\x49\x6E\x69\x74\x3A\x10\x03\x13", 8)},
        {"V:", std::string("\x56\x3A\x10\x03\x7F", 5)},
        {std::string("\x41\x10", 2), std::string("\x41\x10\x10\x10\x03\x52", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(link->Send(c.message, 1000));
        EXPECT_EQ(TakeBlock(c.wire.size()), c.wire);
        // Ties WireBlock to the literal bytes above, so the other cases can build their blocks
        // with it.
        EXPECT_EQ(c.wire, WireBlock(c.message));
        EXPECT_EQ(peer.ReadQuiet(150), "");
    }
}

TEST_F(SerialWireTest, ReceivedBlockIsAnsweredAfterTheCharacterTimeOutAndDelivered)
{
    const auto start = Clock::now();
    peer.Write(STX);
    EXPECT_EQ(peer.Read(1), DLE);
    // The link lets a character time-out pass before it answers STX. The 5 ms allow for clock
    // rounding.
    EXPECT_GE(MsSince(start), kChar - 5);
    peer.Write(std::string("\x41\x10\x10\x10\x03\x52", 6));
    EXPECT_EQ(peer.Read(1), DLE);
    ASSERT_TRUE(link->WaitHandled(1));
    // The doubled DLE is a single byte again once delivered.
    EXPECT_EQ(link->Handled()[0], std::string("\x41\x10", 2));
}

TEST_F(SerialWireTest, BadBlocksAreRefusedWithNakAndDeliverNothing)
{
    struct Case {
        const char* name;
        bool asks;  // the peer's STX is answered with DLE first
        std::string first, rest;
    };
    // The first block ends in 53 where the XOR gives 52. In the second, DLE is followed by 41,
    // which is neither a doubled DLE nor the end mark 03. The third is well formed but too long,
    // since 8192 data bytes are already over what the receiver takes.
    const Case cases[] = {
        {"wrong check character", true, std::string("\x41\x10\x10\x10\x03\x53", 6), ""},
        {"DLE then a data byte", true, std::string("\x41\x10\x41\x10\x03\x41", 6), ""},
        {"8192 data bytes", true, WireBlock(std::string(8192, 'a')), ""},
        {"gap over the character time-out", true, "\x41", std::string("\x10\x03\x52", 3)},
        {"first byte not STX", false, "\x41", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asks) {
            peer.Write(STX);
            ASSERT_EQ(peer.Read(1), DLE);
        }
        peer.Write(c.first);
        if (!c.rest.empty()) {
            // 80 * 3 / 2 = 120 ms, clearly longer than the 80 ms allowed between two characters.
            std::this_thread::sleep_for(std::chrono::milliseconds(kChar * 3 / 2));
            peer.Write(c.rest);
        }
        // Listens for 320 ms and expects exactly one NAK, so the late bytes of a broken block must
        // not draw a second one.
        EXPECT_EQ(peer.ReadQuiet(kChar * 4), NAK);
        EXPECT_TRUE(link->Handled().empty());
    }
    // The line still works.
    peer.Write(STX);
    ASSERT_EQ(peer.Read(1), DLE);
    peer.Write(WireBlock("ok"));
    EXPECT_EQ(peer.Read(1), DLE);
    ASSERT_TRUE(link->WaitHandled(1));
    EXPECT_EQ(link->Handled(), std::vector<std::string>{"ok"});
}

TEST_F(SerialWireTest, SilentPeerSeesSixStxThenTheCommandFailsAtItsTimeOut)
{
    // Six attempts at 60 ms take about 360 ms, well inside the command's 1200 ms.
    link->Thread().Configure(true, true, 6, 6, 60, kChar);
    std::string reply;
    std::size_t length = 0;
    const auto start = Clock::now();
    EXPECT_FALSE(link->SendAndWait("GetState:", 1200, reply, length));
    // The attempts are used up long before this, yet the caller is released only when its own
    // time-out runs out. The bound leaves 50 ms of tolerance.
    EXPECT_GE(MsSince(start), 1150);
    EXPECT_EQ(peer.ReadQuiet(100), std::string(6, '\x02'));
}

TEST_F(SerialWireTest, NakedBlockIsRepeatedUpToSixTimes)
{
    const std::string wire = WireBlock("Job:");
    // With 5, attempts 0 to 4 are refused and attempt 5 is accepted. With 6, every attempt is
    // refused.
    for (const int naks : {5, 6}) {
        SCOPED_TRACE(naks);
        ASSERT_TRUE(link->Send("Job:", 1000));
        int blocks = 0;
        for (int attempt = 0; attempt < 6; ++attempt) {
            // Each repeat starts over with STX and waits for DLE again; the block is not simply
            // sent a second time.
            ASSERT_EQ(peer.Read(1), STX);
            peer.Write(DLE);
            ASSERT_EQ(peer.Read(wire.size()), wire);
            ++blocks;
            peer.Write(attempt < naks ? NAK : DLE);
        }
        EXPECT_EQ(blocks, 6);
        // Taken after five refusals, dropped after six: either way nothing more comes.
        EXPECT_EQ(peer.ReadQuiet(kAck + 100), "");
    }
}

TEST_F(SerialWireTest, CollisionTakesThePeersBlockFirstThenSendsItsOwn)
{
    ASSERT_TRUE(link->Send("AB", 1000));
    ASSERT_EQ(peer.Read(1), STX);
    peer.Write(STX);  // the peer asks at the same moment
    // The link gives way: it answers the peer's STX with DLE although its own STX is still open.
    EXPECT_EQ(peer.Read(1), DLE);
    peer.Write(WireBlock("XY"));
    EXPECT_EQ(peer.Read(1), DLE);
    ASSERT_TRUE(link->WaitHandled(1));
    // The postponed block starts again from a new STX, after the peer's block is complete.
    EXPECT_EQ(TakeBlock(WireBlock("AB").size()), WireBlock("AB"));
    EXPECT_EQ(peer.ReadQuiet(kAck + 100), "");
    EXPECT_EQ(link->Handled(), std::vector<std::string>{"XY"});
}

TEST_F(SerialWireTest, CommandTakesItsReplyBlock)
{
    std::string reply;
    std::size_t length = 0;
    // SendAndWait blocks until the reply is in, so it gets its own thread. Reply and length may be
    // read only after the join.
    std::thread host([&] { EXPECT_TRUE(link->SendAndWait("GetState:", 3000, reply, length)); });
    EXPECT_EQ(TakeBlock(WireBlock("GetState:").size()), WireBlock("GetState:"));
    peer.Write(STX);
    ASSERT_EQ(peer.Read(1), DLE);
    peer.Write(WireBlock("State:Ready:"));
    EXPECT_EQ(peer.Read(1), DLE);
    host.join();
    EXPECT_EQ(reply, "State:Ready:");
    // "State:" and "Ready:" have six characters each.
    EXPECT_EQ(length, 12u);
    EXPECT_TRUE(link->Handled().empty());
}

TEST_F(SerialWireTest, ReplyNobodyTakesGoesToTheHandler)
{
    link->Thread().SetReplyTakeTimeout(100);
    // Queued directly on the link's thread, so a reply is expected but no caller is waiting to
    // collect it.
    ASSERT_TRUE(link->Thread().QueueSend("GetState:", 1000, true, false));
    EXPECT_EQ(TakeBlock(WireBlock("GetState:").size()), WireBlock("GetState:"));
    const auto start = Clock::now();
    peer.Write(STX);
    ASSERT_EQ(peer.Read(1), DLE);
    peer.Write(WireBlock("DbIntModified:7:"));
    EXPECT_EQ(peer.Read(1), DLE);
    ASSERT_TRUE(link->WaitHandled(1));
    // The reply is first held for the 100 ms set above, and passes to the handler only when nobody
    // has taken it.
    EXPECT_GE(MsSince(start), 100);
    EXPECT_EQ(link->Handled()[0], "DbIntModified:7:");
}

TEST_F(SerialWireTest, UnsolicitedMessagesAreCachedAndAcknowledged)
{
    peer.Write(STX);
    ASSERT_EQ(peer.Read(1), DLE);
    peer.Write(WireBlock("State:Marking:x:1234:"));
    EXPECT_EQ(peer.Read(1), DLE);
    // DLE accepts the block on the line; the message itself is then acknowledged with a block sent
    // by the link.
    EXPECT_EQ(TakeBlock(WireBlock("MB_Ack:0:").size()), WireBlock("MB_Ack:0:"));
    std::string state;
    EXPECT_TRUE(link->GetState(state));
    // From "State:Marking:x:1234:" the link keeps the second field as the state and the fourth as
    // the marking time.
    EXPECT_EQ(state, "Marking");
    EXPECT_EQ(link->GetMarkingTime(), 1234);
    EXPECT_EQ(peer.ReadQuiet(150), "");

    peer.Write(STX);
    ASSERT_EQ(peer.Read(1), DLE);
    peer.Write(WireBlock("DbIntModified:7:"));
    EXPECT_EQ(peer.Read(1), DLE);
    // The count runs from the start of the test, so the State message is the first of the two.
    ASSERT_TRUE(link->WaitHandled(2));
    EXPECT_EQ(TakeBlock(WireBlock("MB_Ack:0:").size()), WireBlock("MB_Ack:0:"));

    peer.Write(STX);
    ASSERT_EQ(peer.Read(1), DLE);
    peer.Write(WireBlock("V:"));
    EXPECT_EQ(peer.Read(1), DLE);
    // A version query gets the version as its answer, with no MB_Ack:0: beside it, which the quiet
    // line after it confirms.
    EXPECT_EQ(TakeBlock(WireBlock("V:SC:1.2.20:").size()), WireBlock("V:SC:1.2.20:"));
    EXPECT_EQ(peer.ReadQuiet(150), "");
    // Of the three messages only DbIntModified reached the connection, with its number as the
    // argument.
    EXPECT_EQ(connection.Calls(), std::vector<std::string>{"UpdateChangesId(7)"});
}

TEST_F(SerialWireTest, LifecycleCloseStopAndLongMessages)
{
    // A message over the limit is refused at the call and puts nothing on the line, not even STX.
    EXPECT_FALSE(link->Send(std::string(8193, 'a'), 500));
    EXPECT_EQ(peer.ReadQuiet(150), "");

    link->Close();
    EXPECT_FALSE(link->IsOpen());
    connection.WaitForCalls(1);
    // Gives a second OnLinkLost time to appear. A close by the host itself is reported too, but
    // once.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(connection.Calls(), std::vector<std::string>{"OnLinkLost"});

    ASSERT_TRUE(link->Open());
    // The longer answer time-out keeps the link waiting on its first STX when the stop comes.
    link->Thread().Configure(true, true, 6, 6, 2000, kChar);
    bool result = true;
    Clock::time_point stopped;
    std::thread host([&] {
        std::string reply;
        std::size_t length = 0;
        result = link->SendAndWait("GetState:", 60000, reply, length);
        stopped = Clock::now();
    });
    // Seeing STX proves that the command is under way, so Stop meets a waiting caller and not one
    // that has yet to begin.
    EXPECT_EQ(peer.Read(1), STX);
    const auto stop = Clock::now();
    link->Thread().Stop(2000);
    host.join();
    EXPECT_FALSE(result);
    // Not the command's own 60 s: the stop ended it (a bound far above the stop's time).
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(stopped - stop).count(), 30000);
    const auto start = Clock::now();
    // Destroying the link after its thread has been stopped must not wait for that thread again.
    link.reset();
    EXPECT_LT(MsSince(start), 2000);
}

TEST(SerialPortNames, NumbersAndMappedNames)
{
    const SerialPortMap map{{"COM3", "/dev/pts/77"}, {"Link", "/dev/ttyUSB0"}};
    struct Case {
        const char* name;
        const char* path;  // nullptr: refused
    };
    // A number in the name selects COMn, looked up in the map first and otherwise turned into
    // /dev/ttyS(n-1), so COM12 gives ttyS11. A name without a number must be in the map itself.
    // Zero has no device below ttyS0, and the eleven-digit number does not fit an int.
    const Case cases[] = {
        {"COM3", "/dev/pts/77"}, {"3", "/dev/pts/77"}, {"x3y", "/dev/pts/77"}, {"COM12", "/dev/ttyS11"},
        {"COM1", "/dev/ttyS0"},  {"Link", "/dev/ttyUSB0"}, {"/etc/passwd", nullptr}, {"COM", nullptr},
        {"COM0", nullptr},       {"COM99999999999", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = CSerialInterface::DevicePath(c.name, map);
        EXPECT_EQ(path.has_value(), c.path != nullptr);
        // Looks inside only when both are present, so a mismatch reported above does not become a
        // null access.
        if (path && c.path) {
            EXPECT_EQ(*path, c.path);
        }
    }
}

TEST(SerialPortNames, NameWithTheDigitOpensTheMappedTerminal)
{
    PtyPeer peer;
    RecordingConnection connection;
    for (const char* name : {"x3y", "3"}) {
        SCOPED_TRACE(name);
        // Lives for one round, so the terminal is released before the next name opens it.
        CSerialInterface link(&connection, name, SerialPortMap{{"COM3", peer.Path()}});
        EXPECT_TRUE(link.Open());
        EXPECT_TRUE(link.IsOpen());
    }
    // The digit here is 0, which names no port, just like COM0 above. The mapped COM3 does not
    // help.
    CSerialInterface unlisted(&connection, "ttyS0", SerialPortMap{{"COM3", peer.Path()}});
    EXPECT_FALSE(unlisted.Open());
}

TEST(SerialPortNames, PortMapFromTheSettings)
{
    qx::platform::MemoryProfile profile;
    // Entries are split at semicolons. Those with no name, no equals sign or no value are dropped,
    // which leaves two of the five.
    profile.WriteProfileString("Controller", "SerialPorts", "COM3=/dev/pts/77;Link=/dev/ttyUSB0;=x;Bad;Empty=");
    const ProtocolSettings settings = ProtocolSettings::FromProfile(profile);
    EXPECT_EQ(settings.serialPorts, (SerialPortMap{{"COM3", "/dev/pts/77"}, {"Link", "/dev/ttyUSB0"}}));
    EXPECT_TRUE(ProtocolSettings::FromProfile(qx::platform::MemoryProfile()).serialPorts.empty());

    PtyPeer peer;
    RecordingConnection connection;
    profile.WriteProfileString("Controller", "SerialPorts", "Link=" + peer.Path());
    // The map argument is empty, so the name can be resolved only through the map in the settings.
    CSerialInterface link(&connection, "Link", {}, ProtocolSettings::FromProfile(profile));
    EXPECT_TRUE(link.Open());
}

}  // namespace
}  // namespace qx::test
