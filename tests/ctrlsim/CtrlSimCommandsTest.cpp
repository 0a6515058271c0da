/*
 * Checks the simulated controller's text commands by sending them from a raw host and comparing
 * the replies word for word. Plain exchanges are rows of a table run in order over one connection,
 * so a row sees the state the rows before it left. Replies that depend on the database are
 * compared with what the controller's own objects write. Events go over a second connection and
 * are checked in the simulator's record or read from the socket. The last test covers the
 * simulator's own controls: scripted, split, injected and joined output.
 */
#include "core/orders/CWinVarList.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "tests/ctrlsim/SimTestKit.h"

#include <filesystem>

namespace qx::test {
namespace {

using Dir = sim::SimRecord::Dir;

class CtrlSimCommandsTest : public SimFixture {
protected:
    void SetUp() override
    {
        StartSim();
        OpenHost(host);
    }
    // Runs one of the database's const write methods and returns its text as the expected reply.
    // The method is passed as a member pointer, so one helper serves references in both
    // directions.
    std::string Ref(void (CPerDatabase::*write)(COStream&, const char*, const char*) const, const char* category,
                    const char* name)
    {
        std::string out;
        sim->WithController([&](sim::SimController& c) {
            COStream os;
            (c.Database().*write)(os, category, name);
            out = os.GetString();
        });
        return out;
    }
    RawHost host;
};

// One table row: the command without its framing and the exact reply.
struct Exchange {
    std::string sent;
    std::string reply;
};

// Uses EXPECT, so the table goes on after a wrong row; later rows that build on it may then fail
// too.
void RunTable(RawHost& host, const std::vector<Exchange>& table)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].sent);
        EXPECT_EQ(host.Command(table[i].sent), table[i].reply) << "row " << i;
    }
}

TEST_F(CtrlSimCommandsTest, DatabaseCommands)
{
    // Both Ref calls run while the table is built, before its first row is sent, so they show the
    // database as it was at the start. The order of rows counts: G:Order: loses J2 after the E
    // row.
    RunTable(host, {
        {"G:Config:AlivePeriod:", "CTextString:1:15000"},
        {"Init:", "Init:J1:Stand-by:T1:P1:C1:3:"},
        {"G:Order:", "2:J1:J2:"},
        {"G:Logo:", "0 E10103"},
        {"GetNeeded:Order:J1:", Ref(&CPerDatabase::WriteEntryRef, "Order", "J1")},
        {"GetUseingObj:Template:T1:", Ref(&CPerDatabase::WriteSubjectRef, "Template", "T1")},
        {"GetModificationTime:", "GetModificationTime:124:5:12:10:5:7:"},
        {"SetModificationTime:125:0:2:3:4:5:", "SetModificationTime:1"},
        {"GetModificationTime:", "GetModificationTime:125:0:2:3:4:5:"},
        {"VNamePut:v:24:   0   0   6  14   0   0:J1:", "1"},
        // A date keeps the template's day change in its hour slot.
        {"VNameGetVT:v:J1:", "1:24:   0   0   0  14   0   0:D:"},
        {"VNameListT:J2:", "0 E10108"},
        {"VNameGetVT:nope:J1:", "0 E10108"},
        {"E:Order:J2:", "1"},
        {"G:Order:", "1:J1:"},
        {"S:", "1"},
    });
    EXPECT_TRUE(WaitForText("evt", Dir::Out, "VLStr:")) << "a put reports the job's values";
    std::string list;
    // The list is fetched after the table has run, as it has to contain the value put there.
    sim->WithController([&](sim::SimController& c) { list = *c.VarList().GetNameListTimeText("J1"); });
    EXPECT_EQ(host.Command("VNameListT:J1:"), list);
    // Comparing with the controller's own text would also pass if both were empty; the keyword
    // rules that out.
    EXPECT_EQ(list.rfind("VNameListT:", 0), 0u);

    // Init can be asked on the event connection too, and the answer comes back there.
    ASSERT_TRUE(host.evt.Send(EventFrame("Init:")));
    EXPECT_TRUE(WaitForText("evt", Dir::Out, "Init:J1:Stand-by:T1:P1:C1:3:"));
}

TEST_F(CtrlSimCommandsTest, ChangesSinceAnId)
{
    const std::string idReply = host.Command("GetChangesID:");
    ASSERT_EQ(idReply.rfind("GetChangesID:", 0), 0u);
    const std::string id = idReply.substr(13);
    EXPECT_EQ(host.Command("E:Order:J2:"), "1");
    const std::string changes = host.Command("GetChanges:" + id + ":");
    std::string expected;
    sim->WithController([&](sim::SimController& c) {
        // WriteChanges moves this id on while it writes, so it has to run before the id is put in
        // front of the expected text.
        std::int64_t since = std::stoll(id);
        COStream os;
        c.Database().WriteChanges(since, os);
        expected = std::to_string(since) + ":" + os.GetString();
    });
    EXPECT_EQ(changes, expected);
    // The reply starts with the new id, from which a host can ask again.
    EXPECT_NE(changes.substr(0, changes.find(':')), id);
}

TEST_F(CtrlSimCommandsTest, OtherPiecesCommands)
{
    // Entered before the table so that MsgList has one message. Confirm turns the leading x of its
    // second text into c, and MsgErase empties the list.
    sim->WithController([](sim::SimController& c) { c.AddLogEntry("Hello", "x1234560000"); });
    RunTable(host, {
        {"GetActJob:", "ActJob:J1"},
        {"ActualJob:", "J1"},
        {"SyncOrderSelect:J2:", "1"},
        {"GetActJob:", "ActJob:J2"},
        {"SyncOrderSelect:Nope:", "0 E10103"},
        {"MsgList:0:29:", "MsgList:0:1:5:Hello:11:x1234560000:"},
        {"Confirm:", "1"},
        {"MsgList:0:29:", "MsgList:0:1:5:Hello:11:c1234560000:"},
        {"MsgErase:", "1"},
        {"MsgList:0:29:", "MsgList:0:0:"},
        {"SetCustomTime:2008:5:17:10:20:30:", "SetCustomTime:1:"},
        {"GetCustomTime:", "GetCustomTime:2008:5:17:10:20:30:6:"},
        {"GetDSTCustomTime:", "GetDSTCustomTime:2008:5:17:10:20:30:0:1:"},
        {"SetCustomTime:2008:13:17:10:20:30:", "SetCustomTime:0:"},
        {"SetTimeZone:3:", "1"},
        {"OTReset:", "1"},
        {"OTRel:", "OTRel:0"},
        {"PCSer:", "PCSer:PC-0001"},
        {"SetClientReady:1:", "1"},
        {"dir:./comps:*.obj:", "3:a.obj:b.obj:ftheta160.obj:"},
        {"ReadFile:./comps/a.obj:1:", "NAME:LensA\nFOCAL_LENGTH:163\nMOUNTING_DISTANCE:190\n"},
        {"ReadFile:../x:1:", "0 E10202 no such file"},
        {"ReadFile:/etc/passwd:1:", "0 E10202 no such file"},
        {"dir:..:*:", "0 E10201 no such folder"},
        {"SetLaserMask:7:", "1"},
        {"GetLaserMask:", "7"},
        {"SetLotSize:-1:", "0 E10112 negative counter"},
    });
    EXPECT_TRUE(WaitForText("evt", Dir::Out, "Init:J2:Stand-by:T2:P1:C1:3:")) << "a selection tells every client";
    EXPECT_TRUE(WaitForText("evt", Dir::Out, "M:Hello"));

    // A link inside the root that leads out of it is refused like "..".
    std::filesystem::create_symlink("/etc", root + "/comps/out");
    // The refusal has the same words as for a missing file.
    EXPECT_EQ(host.Command("ReadFile:./comps/out/passwd:1:"), "0 E10202 no such file");
    EXPECT_EQ(host.Command("dir:./comps/out:*:"), "0 E10201 no such folder");

    ASSERT_TRUE(host.evt.Send(EventFrame("SetPosition:10:20:0.0000:1.0000:1.0000:J1:")));
    // SetPosition goes over the event connection and GetPosition over the command one. Nothing
    // orders the two, so the test waits until the first has arrived.
    ASSERT_TRUE(WaitForText("evt", Dir::In, "SetPosition:"));
    EXPECT_EQ(host.Command("GetPosition:"), "x=10,y=20,r=0.000000,sx=1.000000,sy=1.000000");
}

TEST_F(CtrlSimCommandsTest, ScriptedAndDelayedRepliesAndInjectedEvents)
{
    sim->Script("GetState:", {"State:Error1"});
    sim->Script("Init:", {"", true});
    EXPECT_EQ(host.Command("GetState:"), "State:Error1");
    EXPECT_EQ(host.Command("Init:", 300ms), "<none>") << "a dropped reply";
    EXPECT_EQ(host.Command("GetState:"), "State:Stand-by") << "scripts are used once";

    // Splits replies after 5 bytes with a pause of 50 ms. The host still has to join the whole
    // text, and the time taken proves the pause.
    sim->SetSplit(5, 50ms);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(host.Command("GetState:"), "State:Stand-by");
    EXPECT_GE(std::chrono::steady_clock::now() - before, 50ms);
    // Turned off again so that the reads below get their events in one piece.
    sim->SetSplit(0, 0ms);

    sim->Inject("Counter:Print:7:Lot:2:");
    // The length in front counts one more than the text: 22 characters give 23, and with "23:"
    // that makes 25 to read.
    EXPECT_EQ(host.evt.ReadExactly(25), "23:Counter:Print:7:Lot:2:");
    ASSERT_TRUE(host.evt.Send(EventFrame("MB_Ack:0:")));
    // The host's own event frame counts the text alone, 9 characters here.
    EXPECT_TRUE(WaitForText("evt", Dir::In, "9:MB_Ack:0:"));

    sim->SetCoalesceEvents(true);
    sim->Inject("M:one");
    // With joining on, the first event is held back, so nothing may arrive within the 100 ms.
    EXPECT_EQ(host.evt.ReadFor(100ms), "");
    sim->Inject("M:two");
    // The second event releases both in one piece, each still with its own length, 6 for 5
    // characters.
    EXPECT_EQ(host.evt.ReadFor(100ms), "6:M:one6:M:two");
}

}  // namespace
}  // namespace qx::test
