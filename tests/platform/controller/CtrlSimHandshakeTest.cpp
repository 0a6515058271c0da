/*
 * Talks to a simulated controller over raw sockets to check the handshake, the settings that alter
 * it and the framing of messages. A client opens the command socket on Port() and the event socket
 * on the next port, sends its tag on the event socket, gets the answer on the command socket and
 * then sends its name on the event socket. The lengths differ by socket: on the event socket 11
 * counts "Tag_KEM:33:" exactly, while on the command socket the number is one more than the text,
 * as in "3:V:".
 */
#include "tests/platform/controller/SimTestKit.h"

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
    // Read by its full 14 characters: the prefix "12:" and the 11 characters after it.
    EXPECT_EQ(cmd.ReadExactly(14), "12:Tag_KEM:33:");
    ASSERT_TRUE(evt.Send("Tester:"));
    // Send returns before the simulator has handled the name, so the note is awaited before
    // ClientNames is asked.
    ASSERT_TRUE(WaitForText("evt", Dir::Note, "client Tester"));
    EXPECT_EQ(sim->ClientNames(), std::vector<std::string>{"Tester"});
}

TEST_F(CtrlSimHandshakeTest, SettingsChangeWhatTheClientSees)
{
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
        // TearDown comes before StartSim so that no case inherits the settings or clients of the
        // one before.
        TearDown();
        StartSim(c.adjust);
        // Declared outside the if so that it keeps its place until the end of the pass, while cmd
        // tries to connect.
        RawHost first;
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
        if (c.tagAnswer.empty()) {
            // Silence alone could also mean a dead connection; the version query shows that this
            // one still answers, and with the version set in the case.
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

    // One frame in two pieces: the simulator must keep "GetS" until the rest arrives and then
    // answer once.
    ASSERT_TRUE(host.cmd.Send("10:GetS"));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(host.cmd.Send("tate:"));
    EXPECT_EQ(host.cmd.ReadFrame(), "State:Stand-by");

    sim->WithController([](sim::SimController& c) { c.SetState("Laser ready"); });
    // Two frames in one send, "MB_Ack:0:" with 9 characters and "Start:" with 6, which the
    // simulator must take apart.
    ASSERT_TRUE(host.evt.Send("9:MB_Ack:0:6:Start:"));
    // The start and the state query use different sockets with no order between them, so the mark
    // message is awaited first.
    ASSERT_TRUE(WaitForText("evt", Dir::Out, "Mark:1:"));
    EXPECT_EQ(host.Command("GetState:"), "State:Marking");

    // A length with a letter, one that leaves no text, a zero, and one too large for 32 bits.
    for (const char* bad : {"x1:GetState:", "1::", "0:", "99999999999:GetState:"}) {
        SCOPED_TRACE(bad);
        RawHost h;
        OpenHost(h, "Bad");
        // Cleared after the handshake, so an error found below cannot stem from an earlier pass.
        sim->Recorder().Clear();
        ASSERT_TRUE(h.cmd.Send(bad));
        EXPECT_TRUE(h.cmd.WaitClosed());
        EXPECT_FALSE(sim->Recorder().Texts("cmd", Dir::Error).empty());
    }
    EXPECT_EQ(other.Command("GetState:"), "State:Marking") << "the other client stays";
}

}  // namespace
}  // namespace qx::test
