/*
 * Connects over TCP to a simulator and checks the handshake, the framing and what the recorder
 * keeps. A client opens a command socket on port P and an event socket on P + 1, sends tag and
 * name on the event socket and gets the tag answered on the command socket. Lengths differ between
 * the two: in 10:GetState: on the command socket the number is one more than the nine characters
 * of text, in 9:MB_Ack:0: on the event socket it equals them. The last case checks how folders of
 * ended test programs are removed.
 */
#include "tests/ctrlsim/SimTestKit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace qx::test {
namespace {

using Dir = sim::SimRecord::Dir;

class CtrlSimHandshakeTest : public SimFixture {};

TEST_F(CtrlSimHandshakeTest, DefaultAnswersTheTagAndTakesTheName)
{
    StartSim();
    RawSocket cmd;
    ASSERT_TRUE(cmd.Connect(sim->Address(), sim->Port()));
    EXPECT_EQ(cmd.ReadFor(100ms, 150ms), "") << "the controller says nothing on P before the handshake";
    RawSocket evt;
    ASSERT_TRUE(evt.Connect(sim->Address(), sim->Port() + 1));
    ASSERT_TRUE(evt.Send("11:Tag_KEM:33:"));
    EXPECT_EQ(cmd.ReadExactly(14), "12:Tag_KEM:33:");
    // The name goes out without a length, ended by a colon alone. The note in the record shows
    // that the simulator has taken it, so the list of names is asked for only afterwards.
    ASSERT_TRUE(evt.Send("Tester:"));
    ASSERT_TRUE(WaitForText("evt", Dir::Note, "client Tester"));
    EXPECT_EQ(sim->ClientNames(), std::vector<std::string>{"Tester"});
}

TEST_F(CtrlSimHandshakeTest, SettingsChangeWhatTheClientSees)
{
    // An empty atAccept means the connection stays open and the tag is tried; a filled one ends
    // the case at the refusal.
    struct Case {
        const char* name;
        std::function<void(sim::SimSettings&)> adjust;
        bool secondClient;        // the first client holds the only place
        std::string atAccept;     // unframed text, then the close
        std::string tagAnswer;    // what the command socket answers the tag
    };
    const Case cases[] = {
        {"tag 32", [](sim::SimSettings& s) { s.tag = 32; }, false, "", "12:Tag_KEM:32:"},
        {"limit 1", [](sim::SimSettings& s) { s.connectionLimit = 1; }, true, "CF:127.0.0.1:1", ""},
        {"refusal", [](sim::SimSettings& s) { s.refusal = "busy with another PC"; }, false, "busy with another PC", ""},
        {"no tag", [](sim::SimSettings& s) { s.answerTag = false; s.version = "V:OS:5.0:SP1:"; }, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings are given at the start, so each case needs a simulator of its own. In the first
        // round none runs yet, and TearDown has to accept that.
        TearDown();
        StartSim(c.adjust);
        RawHost first;
        // This client must be in before cmd connects, and it lives to the end of the round, so the
        // place stays taken.
        if (c.secondClient) {
            OpenHost(first);
        }
        RawSocket cmd;
        ASSERT_TRUE(cmd.Connect(sim->Address(), sim->Port()));
        if (!c.atAccept.empty()) {
            EXPECT_EQ(cmd.ReadFor(200ms), c.atAccept);
            EXPECT_TRUE(cmd.WaitClosed());
            continue;
        }
        RawSocket evt;
        ASSERT_TRUE(evt.Connect(sim->Address(), sim->Port() + 1));
        ASSERT_TRUE(evt.Send("11:Tag_KEM:33:"));
        EXPECT_EQ(cmd.ReadFor(200ms), c.tagAnswer);
        // Silence on the tag is no refusal: the same socket still answers a command, with the
        // version this case has set.
        if (c.tagAnswer.empty()) {
            ASSERT_TRUE(cmd.Send("3:V:"));
            EXPECT_EQ(cmd.ReadFrame(), "V:OS:5.0:SP1:");
        }
    }
}

TEST_F(CtrlSimHandshakeTest, FramesAreTakenWholeAndBadLengthsCloseOnlyThatClient)
{
    StartSim();
    RawHost host, other;
    OpenHost(host);
    OpenHost(other, "Other");
    EXPECT_EQ(host.Command("GetState:"), "State:Stand-by");

    // Length 10 calls for nine characters and GetS brings four. The pause makes it likely that the
    // other five arrive in a separate read; the answer may come only after them.
    ASSERT_TRUE(host.cmd.Send("10:GetS"));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(host.cmd.Send("tate:"));
    EXPECT_EQ(host.cmd.ReadFrame(), "State:Stand-by");

    sim->WithController([](sim::SimController& c) { c.SetState("Laser ready"); });
    // Two event frames in one write: the second begins right behind the nine characters of the
    // first and must not be lost. Start: needs the Laser ready state set just before.
    ASSERT_TRUE(host.evt.Send("9:MB_Ack:0:6:Start:"));
    ASSERT_TRUE(WaitForText("evt", Dir::Out, "Mark:1:"));
    EXPECT_EQ(host.Command("GetState:"), "State:Marking");

    // In turn: a length that is no number, one too small to hold any text, zero, and one beyond 32
    // bits.
    for (const char* bad : {"x1:GetState:", "1::", "0:", "99999999999:GetState:"}) {
        SCOPED_TRACE(bad);
        RawHost h;
        OpenHost(h, "Bad");
        // Cleared after the handshake, so that an error found below comes from this round's bad
        // length.
        sim->Recorder().Clear();
        ASSERT_TRUE(h.cmd.Send(bad));
        EXPECT_TRUE(h.cmd.WaitClosed());
        EXPECT_FALSE(sim->Recorder().Texts("cmd", Dir::Error).empty());
    }
    EXPECT_EQ(other.Command("GetState:"), "State:Marking") << "the other client stays";
}

TEST_F(CtrlSimHandshakeTest, RecordsWhatItReadFrameByFrameHoweverTcpCutsTheBytes)
{
    StartSim();
    RawHost host;
    OpenHost(host);
    sim::ScriptedReply bulk;
    bulk.text = "CLogo:abc";
    bulk.bulk = true;
    // The acknowledgement of the last block and the next command, and two event frames.
    const std::string cmdTail = "110:GetState:";
    const std::string evtBytes = "9:MB_Ack:0:9:MB_Ack:0:";
    // Starts at 1, because a cut at 0 would make an empty first write.
    const auto everyByte = [](std::size_t n) {
        std::vector<std::size_t> at;
        for (std::size_t i = 1; i < n; ++i)
            at.push_back(i);
        return at;
    };
    struct Cut {
        const char* name;
        std::vector<std::size_t> cmdAt, evtAt;  // where the bytes are cut into writes
    };
    // For "inside the frames" the command bytes go out as 1, 10:G and etState:, the event bytes as
    // 9:MB, _Ack:0:9:M and B_Ack:0:. The leading 1 must be taken as the acknowledgement, not read
    // together with the next digits as the length 110.
    const Cut cuts[] = {
        {"one write each", {}, {}},
        {"inside the frames", {1, 5}, {4, 14}},
        {"every byte", everyByte(cmdTail.size()), everyByte(evtBytes.size())},
    };
    // Without cuts the whole text is one write. The short sleeps keep TCP from joining the pieces
    // as a rule.
    const auto send = [](RawSocket& socket, const std::string& bytes, const std::vector<std::size_t>& at) {
        std::size_t from = 0;
        for (const std::size_t to : at) {
            if (!socket.Send(bytes.substr(from, to - from)))
                return false;
            from = to;
            std::this_thread::sleep_for(2ms);
        }
        return socket.Send(bytes.substr(from));
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        sim->Recorder().Clear();
        sim->Script("TExport:Logo:L1:", bulk);
        ASSERT_TRUE(host.cmd.Send(Frame("TExport:Logo:L1:")));
        EXPECT_EQ(host.cmd.ReadFrame(), "Block:8000:1:9");
        ASSERT_TRUE(host.cmd.Send("1"));
        // Read by count, since the 1 in front is not the length of the nine characters that
        // follow; the Block: reply announced those nine.
        EXPECT_EQ(host.cmd.ReadExactly(11), "1:CLogo:abc");
        ASSERT_TRUE(send(host.cmd, cmdTail, cut.cmdAt));
        EXPECT_EQ(host.cmd.ReadFrame(), "State:Stand-by");
        EXPECT_EQ(sim->Recorder().Texts("cmd", Dir::In),
                  (std::vector<std::string>{"17:TExport:Logo:L1:", "1", "1", "10:GetState:"}));
        ASSERT_TRUE(send(host.evt, evtBytes, cut.evtAt));
        // Waits for a count, because waiting for the text would already be satisfied by the first
        // of the two equal frames.
        EXPECT_TRUE(sim->Recorder().WaitFor(
            [](const sim::SimRecorder::Records& records) {
                return std::count_if(records.begin(), records.end(), [](const sim::SimRecord& r) {
                           return r.channel == "evt" && r.dir == Dir::In;
                       }) >= 2;
            },
            3000ms));
        EXPECT_EQ(sim->Recorder().Texts("evt", Dir::In), (std::vector<std::string>{"9:MB_Ack:0:", "9:MB_Ack:0:"}));
    }

    // Bytes that never became a frame are recorded before the error or the close.
    RawHost bad;
    OpenHost(bad, "Bad");
    sim->Recorder().Clear();
    ASSERT_TRUE(bad.cmd.Send("x1:GetState:"));
    EXPECT_TRUE(bad.cmd.WaitClosed());
    EXPECT_EQ(sim->Recorder().Texts("cmd", Dir::In), std::vector<std::string>{"x1:GetState:"});
    sim->Recorder().Clear();
    // Five of nine characters, so no frame is ever complete. The note of the close is awaited
    // first, as the leftover bytes are recorded before it.
    ASSERT_TRUE(host.cmd.Send("10:GetSt"));
    host.cmd.Close();
    EXPECT_TRUE(WaitForText("cmd", Dir::Note, "closed"));
    EXPECT_EQ(sim->Recorder().Texts("cmd", Dir::In), std::vector<std::string>{"10:GetSt"});
}

// A case killed by CTest's time-out cannot remove the simulator's folder: the folder names
// its process beside it, and the first temporary folder of a later test program removes
// those whose process is gone.
TEST_F(CtrlSimHandshakeTest, AKilledCasesFolderIsRemovedByALaterProgram)
{
    TempDir parent;
    // Builds a folder as a test program leaves it, with the owner's process number in a file
    // beside it, such as qx-ctrlsim-dead01.owner; without an owner no such file is written.
    const auto folderOf = [&](const char* name, const std::optional<std::string>& owner) {
        const std::filesystem::path folder = parent.path() / name;
        std::filesystem::create_directories(folder / "comps");
        std::ofstream(folder / "comps" / "a.obj") << "NAME:LensA\n";
        if (owner)
            std::ofstream(folder.string() + ".owner") << *owner << "\n";
        return folder;
    };
    // The simulator of a case that ended without its teardown.
    const pid_t killed = ::fork();
    // _exit ends the child at once, so the copy of the test program runs no teardown or exit
    // handlers.
    if (killed == 0)
        ::_exit(0);
    // The wait that follows is needed: until it is reaped, an ended child still counts as an
    // existing process.
    ASSERT_GT(killed, 0);
    ::waitpid(killed, nullptr, 0);
    const auto dead = folderOf("qx-ctrlsim-dead01", std::to_string(killed));
    const auto living = folderOf("qx-ctrlsim-live01", std::to_string(::getpid()));
    const auto unowned = folderOf("qx-ctrlsim-none01", std::nullopt);
    const auto unreadable = folderOf("qx-ctrlsim-junk01", "no process");
    RemoveLeftTempDirs(parent.path());
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_FALSE(std::filesystem::exists(dead.string() + ".owner"));
    // Only a folder whose owner is known to be gone may be removed; a missing or unreadable owner
    // is no proof of that.
    for (const auto& kept : {living, unowned, unreadable})
        EXPECT_TRUE(std::filesystem::exists(kept / "comps" / "a.obj")) << kept;

    // The fixture's simulator lives in such a folder.
    StartSim();
    std::ifstream owner(root + ".owner");
    long pid = 0;
    EXPECT_TRUE(owner >> pid) << root;
    EXPECT_EQ(pid, ::getpid());
}

}  // namespace
}  // namespace qx::test
