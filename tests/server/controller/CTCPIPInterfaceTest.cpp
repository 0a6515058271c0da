/*
 * Runs the TCP endpoint against the simulated controller over its two channels: "cmd" carries
 * commands, replies and bulk blocks, "evt" the handshake, events and acknowledgements. The
 * RecordingConnection takes the place of the endpoint's owner and keeps each notification as text,
 * while the simulator records what reaches it. Tests build the endpoint, open it, clear both
 * records and then compare what a single step caused. The last two tests need no simulator: they
 * check the word and byte format of the socket device and the options of fresh sockets.
 */
#include "platform/net/CBlockedSocket.h"
#include "server/controller/CTCPIPInterface.h"
#include "server/controller/CTimeOutSocket.h"
#include "server/controller/CWinSocketDevice.h"
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/server/SimulatorProtocol.h"
#include "tests/server/controller/RecordingConnection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

namespace qx::test {
namespace {

using Dir = sim::SimRecord::Dir;

class CTCPIPInterfaceTest : public SimFixture {
protected:
    // Builds the endpoint but does not open it, so a test can still prepare the connection or
    // expect Open to fail. The adjustments go to the simulator's start, because they change how it
    // answers the handshake.
    void Connect(const std::function<void(sim::SimSettings&)>& adjust = {}, ProtocolSettings settings = SimulatorProtocol())
    {
        StartSim(adjust);
        endpoint = std::make_unique<CTCPIPInterface>(&connection, "Tester", sim->Address(), sim->Port(), settings);
        endpoint->SetKeySwitchCheck(false);
    }
    // Opens the link and waits until the controller knows the client and has told it its
    // counters, the first message a named client hears (acknowledged), which it takes.
    void OpenNamed()
    {
        // A failed ASSERT leaves only this helper; the calling test goes on after it.
        ASSERT_TRUE(endpoint->Open());
        ASSERT_TRUE(WaitForText("evt", Dir::Note, "client Tester"));
        ASSERT_TRUE(connection.WaitForCalls(1));
        EXPECT_EQ(connection.TakeCalls(), std::vector<std::string>{"NotifyCounters(0,0,0,0,0)"});
        // Waiting for the acknowledgement keeps it from arriving after a test has cleared the
        // recorder and being counted there.
        ASSERT_TRUE(WaitForText("evt", Dir::In, "9:MB_Ack:0:"));
    }
    // Tests also call this in mid-run to start over, so it has to work repeatedly and before an
    // endpoint exists.
    void TearDown() override
    {
        endpoint.reset();
        SimFixture::TearDown();
    }
    std::vector<std::string> Wire(const std::string& channel)
    {
        return sim->Recorder().Texts(channel, Dir::In);
    }
    // Declared before the endpoint, which is given its address, and therefore destroyed after it.
    RecordingConnection connection;
    std::unique_ptr<CTCPIPInterface> endpoint;
};

TEST_F(CTCPIPInterfaceTest, HandshakeAsTheControllerBehaves)
{
    struct Case {
        const char* name;
        std::function<void(sim::SimSettings&)> adjust;
        bool open;
        const char* lastError;
        bool silent = false;  // the tag is never answered: its wait is waited out
    };
    // The endpoint sends tag 33. An answer of 32 is named in the error, and a missing answer is
    // reported as 0 with version 5.0, but with 5.2 the opening fails without any error text.
    const Case cases[] = {
        {"normal", {}, true, ""},
        {"tag 32", [](sim::SimSettings& s) { s.tag = 32; }, false, "Tag_KEM: 32 expected."},
        {"old version", [](sim::SimSettings& s) { s.answerTag = false; s.version = "V:OS:5.0:"; }, false, "Tag_KEM: 0 expected.", true},
        {"new version", [](sim::SimSettings& s) { s.answerTag = false; s.version = "V:OS:5.2:"; }, false, "", true},
        {"refusal", [](sim::SimSettings& s) { s.refusal = "CF:1:2"; }, false, "CF:1:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        ProtocolSettings settings = c.lastError == std::string("CF:1:2") ? RefusingSimulatorProtocol() : SimulatorProtocol();
        // These cases wait until the time for the tag's answer has run out, so it is cut to 300
        // ms.
        if (c.silent)
            settings.tagAnswerWaitMs = 300;
        Connect(c.adjust, settings);
        // The good case starts with a text that has to disappear. The failing ones start empty, so
        // whatever they show was set by this attempt.
        connection.SetLastError(c.open ? "old" : "");  // a good handshake clears it
        EXPECT_EQ(endpoint->Open(), c.open);
        EXPECT_EQ(endpoint->IsOpen(), c.open);
        EXPECT_EQ(connection.GetLastError(), c.lastError);
        if (c.open) {
            ASSERT_TRUE(WaitForText("evt", Dir::Note, "client Tester"));
            // The acknowledgement comes after Open has returned; comparing without this wait could
            // miss it. The number in front is the length of the message: "MB_Ack:0:" has 9
            // characters.
            ASSERT_TRUE(WaitForText("evt", Dir::In, "9:MB_Ack:0:"));
            // The handshake, then the acknowledgement of the counters the controller tells.
            EXPECT_EQ(Wire("evt"), (std::vector<std::string>{"11:Tag_KEM:33:", "Tester:", "9:MB_Ack:0:"}));
        }
    }
}

TEST_F(CTCPIPInterfaceTest, CommandsEventsAndCaches)
{
    Connect();
    OpenNamed();
    // Drops the handshake from the record, so that the command is the only text found on "cmd"
    // below.
    sim->Recorder().Clear();
    std::string reply;
    std::size_t length = 0;
    ASSERT_TRUE(endpoint->SendAndWait("GetState:", 2000, reply, length));
    EXPECT_EQ(reply, "State:Stand-by");
    EXPECT_EQ(Wire("cmd"), std::vector<std::string>{"10:GetState:"});

    // Sends four bytes at a time with 60 ms between them, so the endpoint has to collect the reply
    // until it is complete.
    sim->SetSplit(4, std::chrono::milliseconds(60));
    ASSERT_TRUE(endpoint->SendAndWait("GetLaserMask:", 2000, reply, length));
    EXPECT_EQ(reply, "3") << "a reply in two reads";
    sim->SetSplit(0, std::chrono::milliseconds(0));

    std::string state;
    // The reply is given with its "State:" prefix; GetState returns just the part behind it.
    sim->Script("GetState:", {"State:Ready"});
    EXPECT_TRUE(endpoint->GetState(state));
    EXPECT_EQ(state, "Ready");
    std::string job;
    // No job is known yet: the result is false with an empty name, and an "Init:" goes out on the
    // event channel.
    EXPECT_FALSE(endpoint->GetActualJob(job));
    EXPECT_EQ(job, "");
    ASSERT_TRUE(WaitForText("evt", Dir::In, "5:Init:"));
    connection.WaitForCalls(1);

    // The controller's answer to a start comes as events; the cache follows them.
    EXPECT_TRUE(endpoint->Send("Start:", 1000));
    // An empty message is refused although the link is open.
    EXPECT_FALSE(endpoint->Send("", 1000));
    ASSERT_TRUE(WaitForText("evt", Dir::In, "6:Start:"));
}

TEST_F(CTCPIPInterfaceTest, EventDispatchAndAcknowledgements)
{
    Connect();
    OpenNamed();
    // "calls" are the notifications in their order, "ack" whether the endpoint answers on the
    // event channel. The two are independent: "Shutdown" is acknowledged without a notification,
    // and "V:" gets neither.
    struct Case {
        const char* message;
        std::vector<std::string> calls;
        bool ack;
    };
    // One message can cause several calls: the "Init" row reports the state first, then the mask 1
    // from its last field, and the job J2 last, although the job stands first in the message.
    const Case cases[] = {
        {"Init:J2:Ready:T:P:C:1:", {"NotifyState(Ready)", "NotifyLaserProperty(LaserMask,1)", "NotifyJob(J2)"}, true},
        {"State:Busy:x:", {"NotifyState(Busy)"}, true},
        {"VLStr:P:v:5", {"NotifyVariables(P:v:5)"}, true},
        {"Counter:GlobalPrint:1:Print:2:Product:3:Lot:4:LotSize:5:", {"NotifyCounters(1,2,3,4,5)"}, true},
        {"M:x", {"NotifyMessage(M:x)"}, true},
        {"DbModified", {"NotifyDbModified"}, true},
        {"DbIntModified:17", {"UpdateChangesId(17)"}, true},
        {"DEBUG:1F", {}, true},
        {"Mark:1:5", {}, true},
        {"G:a:b:", {}, false},
        {"TImport:1:", {}, false},
        {"V:", {}, false},
        {"Shutdown", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Both records are emptied before the message goes out, so that nothing from the case
        // before is counted for this one.
        connection.TakeCalls();
        sim->Recorder().Clear();
        sim->Inject(c.message);
        if (c.ack)
            EXPECT_TRUE(WaitForText("evt", Dir::In, "9:MB_Ack:0:"));
        else
            EXPECT_FALSE(WaitForText("evt", Dir::In, ":", std::chrono::milliseconds(200)));
        // The result is left unchecked: if calls are missing after 500 ms, the comparison below
        // shows which.
        connection.WaitForCalls(c.calls.size(), std::chrono::milliseconds(500));
        EXPECT_EQ(connection.TakeCalls(), c.calls);
    }
    // Set by the "Mark:1:5" case, which caused no notification; the value is its second number.
    EXPECT_EQ(endpoint->GetMarkingTime(), 5);

    // Byte by byte, and several frames in one write: the same calls, in order.
    connection.TakeCalls();
    // Even the length in front of the message arrives in pieces here, so a frame may not be judged
    // before it is whole.
    sim->SetSplit(1, std::chrono::milliseconds(5));
    sim->Inject("M:one");
    sim->SetSplit(0, std::chrono::milliseconds(0));
    // The opposite case: one read can hold both frames, and the second has to be handled without
    // waiting for more data.
    sim->SetCoalesceEvents(true);
    sim->Inject("M:two");
    sim->Inject("M:three");
    ASSERT_TRUE(connection.WaitForCalls(3));
    EXPECT_EQ(connection.TakeCalls(), (std::vector<std::string>{"NotifyMessage(M:one)", "NotifyMessage(M:two)",
                                                               "NotifyMessage(M:three)"}));
}

TEST_F(CTCPIPInterfaceTest, CommandLockAndLateReplies)
{
    Connect();
    ASSERT_TRUE(endpoint->Open());
    // A command whose reply takes long holds the command lock; the keep-alive meanwhile is
    // answered without waiting for it (before the command's reply came).
    sim->SetReplyDelay(std::chrono::milliseconds(2000));
    std::string reply;
    std::size_t length = 0;
    std::atomic<bool> slowDone{false};
    std::thread slow([&] {
        // The thread has its own reply and length, because the test uses the outer ones for the
        // keep-alive at the same time.
        std::string r;
        std::size_t l = 0;
        endpoint->SendAndWait("GetState:", 30000, r, l);
        slowDone = true;
    });
    // Once the command has reached the simulator the other thread holds the lock, and the reply is
    // still two seconds away. Without this wait the keep-alive could run before the lock is taken.
    ASSERT_TRUE(WaitForText("cmd", Dir::In, "GetState:", std::chrono::seconds(30)));
    EXPECT_TRUE(endpoint->SendAndWait("Alive:", 2000, reply, length));
    EXPECT_FALSE(slowDone) << "the keep-alive waited for the command's lock";
    slow.join();
    for (const auto& w : Wire("cmd"))
        EXPECT_EQ(w.find("Alive:"), std::string::npos) << "nothing on the wire for the keep-alive";

    sim->SetReplyDelay(std::chrono::milliseconds(400));
    EXPECT_FALSE(endpoint->SendAndWait("GetLaserMask:", 100, reply, length)) << "its reply comes too late";
    EXPECT_TRUE(endpoint->IsOpen());
    // With the 100 ms already waited, about 500 ms have passed since the command, so its reply,
    // delayed by 400 ms, has arrived before the next command is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    sim->SetReplyDelay(std::chrono::milliseconds(0));
    ASSERT_TRUE(endpoint->SendAndWait("GetState:", 2000, reply, length));
    EXPECT_EQ(reply, "State:Stand-by") << "the late reply is not taken for this one";
}

TEST_F(CTCPIPInterfaceTest, ACommandLockThatStaysTakenClosesTheLink)
{
    StartSim();
    ProtocolSettings settings = SimulatorProtocol();
    // The second caller starts after about 100 ms and gives up near 300 ms, while the first waits
    // until 600 ms for its reply. The wait has to be set before the endpoint is built from the
    // settings.
    settings.commandLockWaitMs = 200;
    endpoint = std::make_unique<CTCPIPInterface>(&connection, "Tester", sim->Address(), sim->Port(), settings);
    endpoint->SetKeySwitchCheck(false);
    ASSERT_TRUE(endpoint->Open());
    sim->SetReplyDelay(std::chrono::milliseconds(600));
    std::thread slow([&] {
        std::string r;
        std::size_t l = 0;
        endpoint->SendAndWait("GetState:", 2000, r, l);
    });
    // Lets the other thread take the lock first; otherwise the two commands could change places.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string reply;
    std::size_t length = 0;
    EXPECT_FALSE(endpoint->SendAndWait("GetLaserMask:", 2000, reply, length));
    slow.join();
    EXPECT_FALSE(endpoint->IsOpen());
    // Read after the join, when neither command is running any more; the lost link must be the
    // last thing reported.
    EXPECT_EQ(connection.Calls().back(), "OnLinkLost");
}

TEST_F(CTCPIPInterfaceTest, BulkToTheController)
{
    Connect();
    ASSERT_TRUE(endpoint->Open());
    sim->Recorder().Clear();
    // 2,000,000 bytes make two blocks of 1,000,000, which the header announces as block size,
    // number of blocks and total size.
    const std::string data(2000000, 'x');  // not a database text: the controller answers ":0 ..."
    sim->SetReadyAnswer(":1:");
    EXPECT_TRUE(endpoint->TransferBlock(data.data(), data.size(), true, 5000, true));
    const auto wire = Wire("cmd");
    std::string all;
    // The pieces are joined before searching, because a large block may be recorded in several
    // parts.
    for (const auto& w : wire)
        all += w;
    EXPECT_EQ(all.substr(0, 12), "9:TImport:1:");
    EXPECT_NE(all.find("Block:1000000:2:2000000:"), std::string::npos);
    EXPECT_NE(all.find("2:" + std::string(100, 'x')), std::string::npos);
    EXPECT_EQ(all.substr(all.size() - 6), "Ready:");

    // One byte more needs a third block that holds just this byte: on the wire "3:y" stands
    // between the data of the second block and "Ready:".
    const std::string more(2000001, 'y');
    sim->Recorder().Clear();
    sim->SetReadyAnswer(":1:");
    sim->RefuseBulkBlocks(5);
    EXPECT_TRUE(endpoint->TransferBlock(more.data(), more.size(), true, 5000, true)) << "taken at the sixth try";
    all.clear();
    for (const auto& w : Wire("cmd"))
        all += w;
    EXPECT_NE(all.find("Block:1000000:3:2000001:"), std::string::npos);
    EXPECT_NE(all.find("y3:yReady:"), std::string::npos) << "the last block holds one byte";

    // The answer lacks the colons of ":1:" and does not count as success, even though the data has
    // been sent.
    sim->SetReadyAnswer("1");
    EXPECT_FALSE(endpoint->TransferBlock(data.data(), 10, false, 5000, true));
    EXPECT_TRUE(endpoint->IsOpen()) << "a wrong \"Ready:\" answer keeps the link";

    // Five refusals were survived above. Six refused headers use up the tries, and this failure
    // also closes the link.
    sim->RefuseBulkHeaders(6);
    EXPECT_FALSE(endpoint->TransferBlock(data.data(), 10, false, 5000, true));
    EXPECT_FALSE(endpoint->IsOpen());
}

TEST_F(CTCPIPInterfaceTest, BulkFromTheController)
{
    // With blocks of 4096, the 10000 bytes below come as 4096 + 4096 + 1808, hence the three
    // progress calls.
    Connect([](sim::SimSettings& s) { s.exportBlock = 4096; });
    OpenNamed();
    std::string data(10000, '\0');
    // Steps of 7 run through all 256 byte values, zeros included, so the reply has to be handled
    // by its length and not as a terminated string.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    std::string reply;
    std::size_t length = 0;
    sim::ScriptedReply bulk{data};
    bulk.bulk = true;
    sim->Script("TExport:", bulk);
    connection.TakeCalls();
    ASSERT_TRUE(endpoint->SendAndWait("TExport:", 5000, reply, length));
    EXPECT_EQ(reply, data);
    EXPECT_EQ(length, 10000u);
    EXPECT_EQ(connection.TakeCalls(), (std::vector<std::string>{"NotifyProgress(1,3)", "NotifyProgress(2,3)", "NotifyProgress(3,3)"}));

    sim->Script("TExport:", bulk);
    sim->SendWrongBlockNumbers(1);
    // A block of 4096 bytes now arrives in about 41 parts, 20 ms apart.
    sim->SetSplit(100, std::chrono::milliseconds(20));
    ASSERT_TRUE(endpoint->SendAndWait("TExport:", 5000, reply, length)) << "a wrong number is answered 0, cut blocks taken whole";
    EXPECT_EQ(reply, data);
    sim->SetSplit(0, std::chrono::milliseconds(0));

    sim->Script("TExport:", bulk);
    // One wrong number was made good by a repeat; six in a row end the transfer.
    sim->SendWrongBlockNumbers(6);
    EXPECT_FALSE(endpoint->SendAndWait("TExport:", 5000, reply, length));

    sim::ScriptedReply empty{""};
    empty.bulk = true;
    // Starts over with a new simulator and endpoint, so that the failed transfer has no effect on
    // the next one.
    TearDown();
    Connect();
    ASSERT_TRUE(endpoint->Open());
    sim->Script("TExport:", empty);
    // An export of no bytes is a success with length 0, not a failure.
    EXPECT_TRUE(endpoint->SendAndWait("TExport:", 5000, reply, length));
    EXPECT_EQ(length, 0u);

    // Announced sizes that overflow or pass the cap: false, link closed, nothing allocated.
    sim->Script("TExport:", {"Block:2147483647:2147483647:1"});
    // Two of the announced numbers are 2147483647, and their product of about 4.6e18 is far beyond
    // 32 bits, so the header has to be checked before a buffer is sized by it.
    EXPECT_FALSE(endpoint->SendAndWait("TExport:", 5000, reply, length));
    EXPECT_FALSE(endpoint->IsOpen());
}

TEST_F(CTCPIPInterfaceTest, HostileEventFrames)
{
    // Twenty nines do not fit into 64 bits; the second length does, but is refused as well. No
    // content follows either of them, so the link ends on the length alone.
    for (const char* frame : {"99999999999999999999:", "16777218:"}) {
        SCOPED_TRACE(frame);
        TearDown();
        Connect();
        OpenNamed();
        sim->InjectRaw(frame);
        ASSERT_TRUE(connection.WaitForCalls(1));
        EXPECT_EQ(connection.TakeCalls(), std::vector<std::string>{"OnLinkLost"});
        EXPECT_FALSE(endpoint->IsOpen());
    }
    TearDown();
    Connect();
    OpenNamed();
    // A length of zero or one that is no number costs only the bad input: "M:zz" is not reported,
    // and the next proper frame is read as usual.
    for (const char* bad : {"0:x6:M:zz", "ab:x6:M:zz"}) {
        SCOPED_TRACE(bad);
        sim->InjectRaw(bad);
        // Lets the endpoint read the bad bytes by themselves; sent at once, the good frame could
        // land in the same read.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sim->Inject("M:ok");
        ASSERT_TRUE(connection.WaitForCalls(1));
        EXPECT_EQ(connection.TakeCalls(), std::vector<std::string>{"NotifyMessage(M:ok)"});
    }
    EXPECT_TRUE(endpoint->IsOpen());
}

TEST(CWinSocketDeviceTest, WordsAndBytes)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    CBlockedSocket ours(fds[0]);
    CBlockedSocket peer(fds[1]);
    CWinSocketDevice device(64, 64, false);
    device.Attach(&ours);
    // The word goes out as four bytes, high byte first (00 12 34 56), and the command as eight
    // more with its number 5 at the end, which makes the 12 bytes expected below.
    device.PutWord(0x123456, -1);
    device.PutCommand(5);
    device.Flush();
    char buffer[16];
    EXPECT_EQ(peer.Receive(buffer, sizeof buffer, 1), 12);
    // The length is given explicitly because the expected bytes begin with a zero, at which a
    // plain literal would end.
    EXPECT_EQ(std::string(buffer, 12), std::string("\x00\x12\x34\x56\x00\x48\x00\x00\x00\x00\x00\x05", 12));
    ASSERT_EQ(peer.SendAll("\x41\xC1", 2, 1), 2);
    // 0x41 comes back with 0x100 added and 0xC1 unchanged, so the result needs more than eight
    // bits and must not be narrowed to a char.
    EXPECT_EQ(device.ReadByte(1000), 0x141);
    EXPECT_EQ(device.ReadByte(1000), 0xC1);
    // Both bytes have been taken; with nothing left to read the result is 0.
    EXPECT_EQ(device.ReadByte(50), 0);
    EXPECT_TRUE(ours.Close());
    EXPECT_TRUE(ours.Close()) << "closing without a socket";
    EXPECT_EQ(ours.Send("x", 1, 1), -1);
}

// A command written right after a short acknowledgement must not wait for the controller's
// delayed ACK: the sockets to the controller send without Nagle's delay.
TEST(ControllerSockets, SendWithoutNagleDelay)
{
    // A failing getsockopt counts as "not set", so an invalid handle cannot pass the check.
    const auto noDelay = [](int fd) {
        int value = 0;
        socklen_t length = sizeof value;
        return ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length) == 0 && value != 0;
    };
    CTimeOutSocket commands;
    // The option is read straight after Create, so it has to be set there and not only once a
    // connection is made.
    ASSERT_TRUE(commands.Create());
    EXPECT_TRUE(noDelay(commands.Handle())) << "command and event sockets";
    CBlockedSocket data;
    ASSERT_TRUE(data.Create());
    EXPECT_TRUE(noDelay(data.GetHandle())) << "marking data and stop sockets";
}

}  // namespace
}  // namespace qx::test
