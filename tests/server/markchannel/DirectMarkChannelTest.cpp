// The direct-marking channel against the simulator: readying the controller, the state
// polls, the data connection of port 2230 and what happens when it goes.
#include "core/model/CHead.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/CDirectOrder.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "server/markchannel/CMarkDirectDC.h"
#include "tests/server/markchannel/MarkChannelFixture.h"

#include <thread>

namespace qx::test {
namespace {

// Drives a direct-marking channel against the simulator and judges it from both ends: by what its
// methods return and by what the simulator recorded on the command, event, 2211 and 2230 channels.
// Each test calls StartIn first, which starts the simulator and binds the control, and then makes
// its channels with NewChannel. Waits inside the channel run on the fake clock, while the socket
// traffic runs in real time, so records of the other side are waited for. The recording is cleared
// between phases so that counts and positions belong to one phase. AddDirectJob needs the
// connection and therefore comes after StartIn.
class DirectMarkChannelTest : public MarkChannelFixture {
protected:
    // Parameter set "PD", head "H", configuration "CD" with the trigger's "BMode", template
    // "TD" (one line) and order "JD" on them, in the connection's database.
    void AddDirectJob(const char* bMode)
    {
        // A failing ASSERT in this helper leaves the helper alone, not the test that called it;
        // conf and order may then still be null there.
        CPerDatabase* db = connection->GetDatabase();
        ASSERT_NE(db, nullptr);
        auto* set = new CParameterSet(db);
        ASSERT_TRUE(set->SetParameter(set->NewParameter(), 1));
        ASSERT_TRUE(db->InsertEntry(set, "PSet", "PD"));
        ASSERT_TRUE(db->InsertEntry(new CHead(db), "Heads", "H"));
        conf = new CProductConf(db);
        ASSERT_TRUE(conf->SetAttribute("BMode", bMode));
        ASSERT_TRUE(db->InsertEntry(conf, "Product", "CD"));
        // One line from (0,0) to (10,0). The length is passed beside the text, so both must come
        // from the same string.
        const std::string text = "LINE(0,0:10,0)";
        ASSERT_TRUE(db->InsertEntry(new CTemplate(db, text.c_str(), static_cast<int>(text.size())), "Template", "TD"));
        order = new COrder(db);
        // The order refers to its parts by name, so these three names must match those used in the
        // inserts above.
        order->SetTemplateName("TD");
        order->SetParameterName("PD");
        order->SetConfigName("CD");
        ASSERT_TRUE(db->InsertEntry(order, "Order", "JD"));
    }
    std::unique_ptr<CTemplate> LineTemplate()
    {
        // The end point (5,5) reaches port 2230 as "last 50000 50000", that is 10000 steps for
        // each unit of the template text; the tests below look for exactly these words.
        const std::string text = "LINE(0,0:5,5)";
        return std::make_unique<CTemplate>(connection->GetDatabase(), text.c_str(), static_cast<int>(text.size()));
    }

    // Null until AddDirectJob has run, and replaced when it runs again on a new database. Mark
    // takes this configuration as an argument beside the object.
    CProductConf* conf = nullptr;
    COrder* order = nullptr;
};

TEST_F(DirectMarkChannelTest, OpenReadiesTheControllerByItsState)
{
    StartIn("Stand-by");
    // Open works through stop, select, start and connect, and each row says how far it gets. The
    // two busy states need all four steps, "Laser ready" and "Stand-by" skip the stop, a refused
    // "Start:" ends before the data connection, and a refused selection or an error state ends
    // before "Start:".
    const struct {
        const char* state;
        const char* scripted;  // a command answered with the reply below instead of the simulator's own
        const char* reply;
        bool opened;
        bool stopped;   // port 2211 connected
        bool selected;  // "SyncOrderSelect:DirectTemplate:" sent
        bool started;   // "Start:" sent
    } rows[] = {
        {"Marking", "", "", true, true, true, true},
        {"Wait for trigger", "", "", true, true, true, true},
        {"Laser ready", "", "", true, false, true, true},
        {"Stand-by", "", "", true, false, true, true},
        {"Laser ready", "Start:", "0", false, false, true, true},
        {"Laser ready", "SyncOrderSelect:", "0 E10103", false, false, true, false},
        // Not busy, so the job is selected; the wait for the busy state then ends at once.
        {"Interlock open", "", "", false, false, true, false},
        {"Error1", "", "", false, false, true, false},
        {"Key-switch open", "", "", false, false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.state) + " " + row.scripted + " " + row.reply);
        sim->SetState(row.state);
        if (*row.scripted)
            sim->Script(row.scripted, {row.reply});
        // Cleared after the state is set, so that the counts, the positions and the check for no
        // sleeps below concern this row's Open alone.
        sim->Recorder().Clear();
        clock.sleeps.clear();
        // Every row gets its own channel, destroyed at the end of its pass, so nothing an earlier
        // row opened is carried into the next state.
        auto channel = NewChannel();
        EXPECT_EQ(channel->Open("C1", "P1"), row.opened);
        // The stop shows itself as a connection to port 2211, not as a command, so it is looked
        // for in the simulator's notes.
        EXPECT_EQ(IndexOf("2211", Dir::Note, "connected from") >= 0, row.stopped);
        EXPECT_EQ(SentCount("SyncOrderSelect:DirectTemplate:"), row.selected ? 1 : 0);
        EXPECT_EQ(SentCount("Start:"), row.started ? 1 : 0);
        EXPECT_EQ(IndexOf("evt", Dir::In, "Start:"), -1) << "a command that waits for its reply";
        EXPECT_EQ(channel->IsDataConnected(), row.opened);
        // The simulator may note the connection a little after Open has returned, hence the wait.
        // In the refused case there is no event to wait for, and the recording is looked at once.
        if (row.opened)
            EXPECT_TRUE(WaitForText("2230", Dir::Note, "connected from"));
        else
            EXPECT_EQ(IndexOf("2230", Dir::Note, "connected from"), -1);
        EXPECT_EQ(channel->GetMarkDevice() != nullptr, row.opened);
        if (row.stopped) {
            // The running job is stopped before the direct job is selected.
            EXPECT_LT(IndexOf("2211", Dir::Note, "connected from"), IndexOf("cmd", Dir::In, "SyncOrderSelect:"));
        }
        // The row with the refused selection falls in here as well: it ends before any pause too.
        if (!row.started) {
            // An error state ends the wait at once.
            EXPECT_TRUE(clock.sleeps.empty());
        }
        if (row.opened) {
            // Pointers are compared, not contents: the channel hands out the database's own entry
            // and not a copy of it.
            EXPECT_EQ(channel->GetParameterSet(), connection->GetDatabase()->GetEntry("PSet", "P1"));
            // The selection works on an order named "DirectTemplate" that must exist on both
            // sides, here in the host's database and below in the controller's. The cast also
            // rejects an ordinary order that happens to have that name.
            EXPECT_NE(dynamic_cast<CDirectOrder*>(connection->GetDatabase()->GetEntry("Order", "DirectTemplate")),
                      nullptr);
            bool stored = false;
            // The answer is carried out in a bool, so the expectation is checked after the call
            // into the controller has ended.
            sim->WithController([&](sim::SimController& c) {
                stored = dynamic_cast<CDirectOrder*>(c.Database().GetEntry("Order", "DirectTemplate")) != nullptr;
            });
            EXPECT_TRUE(stored);
        }
    }
}

TEST_F(DirectMarkChannelTest, OpenGivesUpOnAMissingDataPortAfterFiveSeconds)
{
    StartIn("Laser ready");
    auto channel = NewChannel();
    // This open has to succeed, so that there is a device and a connection for the failing second
    // open to drop.
    ASSERT_TRUE(channel->Open("C1", "P1"));
    // With true the port itself is gone as well, so the second Open finds nothing to connect to.
    // The wait below keeps that Open from racing with the closing.
    sim->CloseDataConnections(true);
    ASSERT_TRUE(WaitForText("sim", Dir::Note, "closed"));
    clock.sleeps.clear();
    const auto realStart = std::chrono::steady_clock::now();
    EXPECT_FALSE(channel->Open("C1", "P1"));
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, 3s) << "the injected clock was not used";
    // Only sleeps move the fake clock, so the time slept is the time Open believes has passed. It
    // gives up once the limit is exceeded, not when it is just reached, so the total lies above
    // the limit by at most one retry gap.
    EXPECT_GT(clock.Slept(), CDirectMarkChannel::kConnectLimit);
    EXPECT_LE(clock.Slept(), CDirectMarkChannel::kConnectLimit + CDirectMarkChannel::kConnectRetryGap);
    // Each failed attempt pauses before the next one.
    for (auto d : clock.sleeps)
        EXPECT_EQ(d, CDirectMarkChannel::kConnectRetryGap);
    EXPECT_FALSE(channel->IsDataConnected());
    // The device of the earlier open went with its connection.
    EXPECT_EQ(channel->GetMarkDevice(), nullptr);
}

TEST_F(DirectMarkChannelTest, WaitForStatePollsUntilTheStateComesOrAnErrorEndsIt)
{
    StartIn("Stand-by");
    // The error rows show that the answer depends on what is waited for. "Error2" ends a wait for
    // the busy state with false, while "Fatal-Error" counts as not busy and so fulfils a wait for
    // the idle state.
    const struct {
        const char* state;
        bool busyWanted;
        std::size_t changeAfter;  // sleeps before the state changes; 0: never
        const char* changeTo;
        bool result;
        // The state is asked before each pause. If "Marking" comes with the third sleep, polls 1
        // to 3 still see "Stand-by" and the fourth sees the change. Without a change the wait
        // gives up after 500 polls.
        std::size_t polls;
    } rows[] = {
        {"Stand-by", false, 0, "", true, 1},
        {"Stand-by", true, 3, "Marking", true, 4},
        {"Marking", false, 2, "Stand-by", true, 3},
        {"Wait for trigger", false, 1, "Laser ready", true, 2},
        {"Stand-by", true, 2, "Error2", false, 3},
        {"Marking", false, 1, "Fatal-Error", true, 2},
        {"Stand-by", true, 0, "", false, 500},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.state) + " -> " + row.changeTo);
        sim->SetState(row.state);
        sim->Recorder().Clear();
        clock.sleeps.clear();
        // The clock calls this after counting the sleep, so n starts at 1 and a changeAfter of 0
        // matches no sleep.
        clock.onSleep = [&](std::size_t n) {
            if (n == row.changeAfter)
                sim->SetState(row.changeTo);
        };
        auto channel = NewChannel();
        EXPECT_EQ(channel->WaitForState(row.busyWanted), row.result);
        EXPECT_EQ(static_cast<std::size_t>(SentCount("GetState:")), row.polls);
        // The condition covers the whole "or" expression. A wait ended by a state does not sleep
        // after its last poll, as with "Error2": 3 polls, 2 sleeps. The wait that runs out sleeps
        // after every poll: 500 and 500.
        EXPECT_EQ(clock.sleeps.size(), row.result || row.polls < 500 ? row.polls - 1 : row.polls);
        for (auto d : clock.sleeps)
            EXPECT_EQ(d, CDirectMarkChannel::kStatePollGap);
        // The clock belongs to the fixture and outlives the table the lambda refers to, so the
        // hook is taken out before the row goes.
        clock.onSleep = nullptr;
    }
}

TEST_F(DirectMarkChannelTest, ASecondOpenAfterAOneShotOrderLeavesTheControllerAlone)
{
    // Each mode gets its own simulator, connection and database, because the second Open is judged
    // by what the first one left behind.
    for (const char* bMode : {"1", "2"}) {
        SCOPED_TRACE(std::string("BMode ") + bMode);
        StartIn("Laser ready");
        AddDirectJob(bMode);
        auto channel = NewChannel();
        ASSERT_TRUE(channel->Open("CD", "PD"));
        EXPECT_TRUE(channel->Mark(order, 0, 1, conf));
        EXPECT_EQ(channel->IsOneShot(), std::string(bMode) != "2");
        channel->Close();
        // Waiting for the close also makes sure that the job's words have been read, so one look
        // at the recording is enough on the next line.
        EXPECT_TRUE(WaitForText("2230", Dir::Note, "closed"));
        EXPECT_NE(IndexOf("2230", Dir::Note, "last"), -1) << "the order's line was marked";

        sim->Recorder().Clear();
        ASSERT_TRUE(channel->Open("CD", "PD"));
        // After a one-shot order the same channel's second Open merely connects to port 2230: no
        // state poll, no selection, no start. With BMode "2" the controller is readied again from
        // the beginning.
        const bool skipped = std::string(bMode) != "2";
        EXPECT_EQ(SentCount("GetState:") == 0, skipped);
        EXPECT_EQ(SentCount("SyncOrderSelect:") == 0, skipped);
        EXPECT_EQ(SentCount("Start:") == 0, skipped);
        EXPECT_TRUE(WaitForText("2230", Dir::Note, "connected from"));
        // Taken down from the user to the used: the channel works through the connection, and the
        // connection talks to the simulator. The framework runs TearDown once more after the test,
        // so it must bear a second call.
        channel.reset();
        connection.reset();
        SimFixture::TearDown();
    }
}

TEST_F(DirectMarkChannelTest, ALostDataConnectionStopsTheLaserAndEndsTheSending)
{
    StartIn("Laser ready");
    AddDirectJob("2");
    auto channel = NewChannel();
    ASSERT_TRUE(channel->Open("CD", "PD"));
    auto tpl = LineTemplate();
    ASSERT_TRUE(channel->Mark(tpl.get(), 0, 1, conf));
    // Each job goes out as soon as it is drawn.
    EXPECT_TRUE(WaitForText("2230", Dir::Note, "last 50000 50000"));
    // Up to here nothing has stopped the laser, so the connection to port 2211 found further down
    // can only come from the loss.
    EXPECT_EQ(IndexOf("2211", Dir::Note, "connected"), -1);

    sim->CloseDataConnections();
    ASSERT_TRUE(WaitForText("2230", Dir::Note, "closed"));
    // The first send after the close may still be taken by the kernel; a later one fails.
    bool marked = true;
    // Bounded at 50 tries with 10 ms between them, so a loss that is not noticed fails the test
    // after about half a second instead of hanging it.
    for (int i = 0; i < 50 && marked; ++i) {
        marked = channel->Mark(tpl.get(), 0, 2 + i, conf);
        if (marked)
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(marked);
    EXPECT_TRUE(WaitForText("2211", Dir::Note, "connected from"));
    // The broken mark stays on the output device, and the Mark call after it is refused without
    // anything being sent.
    EXPECT_TRUE(channel->GetOutputDevice().IsBroken());
    EXPECT_FALSE(channel->IsDataConnected());

    sim->Recorder().Clear();
    EXPECT_FALSE(channel->Mark(tpl.get(), 0, 99, conf));
    channel->Close();
    // That something does not arrive can only be seen by giving it time. Neither the refused Mark
    // nor Close may write to port 2230 or connect to it again.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(sim->Recorder().Texts("2230", Dir::In).empty());
    EXPECT_EQ(IndexOf("2230", Dir::Note, "connected"), -1);
}

TEST_F(DirectMarkChannelTest, CloseEndsTheJobAndTheConnectionAndSoDoesDestruction)
{
    StartIn("Laser ready");
    AddDirectJob("2");
    for (bool byClose : {true, false}) {
        SCOPED_TRACE(byClose ? "Close" : "destruction");
        // The first pass has started the controller, so the state is put back to give both passes
        // the same beginning.
        sim->SetState("Laser ready");
        sim->Recorder().Clear();
        auto channel = NewChannel();
        ASSERT_TRUE(channel->Open("CD", "PD"));
        auto tpl = LineTemplate();
        ASSERT_TRUE(channel->Mark(tpl.get(), 0, 1, conf));
        EXPECT_TRUE(WaitForText("2230", Dir::Note, "last"));
        if (byClose) {
            channel->Close();
            EXPECT_EQ(channel->GetMarkDevice(), nullptr);
            EXPECT_FALSE(channel->IsDataConnected());
            EXPECT_FALSE(channel->Mark(tpl.get(), 0, 2, conf)) << "no device after Close";
        } else {
            channel.reset();
            // WasOpened is asked of the class and not of one channel, so destroying the channel
            // has to clear it, or the next channel would start from a stale answer.
            EXPECT_FALSE(CDirectMarkChannel::WasOpened());
        }
        EXPECT_TRUE(WaitForText("2230", Dir::Note, "closed"));
        // The job's words in order; Close ends the job before the connection goes.
        std::vector<std::string> expected = {"parameter 0", "jump 0 0", "last 50000 50000"};
        // Destruction drops the connection without an end word. The exact comparison also shows
        // that the Mark refused after Close added no words.
        if (byClose)
            expected.push_back("end 0");
        EXPECT_EQ(MarkSteps(), expected);
    }
}

TEST_F(DirectMarkChannelTest, MarkRefusesWhatItCannotMarkAndSendsNothingForIt)
{
    StartIn("Laser ready");
    AddDirectJob("2");
    auto tpl = LineTemplate();
    auto channel = NewChannel();
    EXPECT_FALSE(channel->Mark(tpl.get(), 0, 1, conf)) << "not open";
    ASSERT_TRUE(channel->Open("CD", "PD"));
    // The connection must stand before the refusals are tried; otherwise an empty recording would
    // prove nothing about them.
    ASSERT_TRUE(WaitForText("2230", Dir::Note, "connected from"));
    // A parameter set can be passed as an object but is neither an order nor a template, so it
    // stands for every wrong kind.
    CParameterSet notAJob;
    const struct {
        const char* name;
        PPersistent* object;
        CProductConf* configuration;
    } rows[] = {
        {"no object", nullptr, conf},
        {"neither order nor template", &notAJob, conf},
        {"template without a configuration", tpl.get(), nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(channel->Mark(row.object, 0, 1, row.configuration));
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(MarkSteps().empty());
    // A refusal concerns that one call: the channel stays open and usable.
    EXPECT_TRUE(channel->IsDataConnected());
}

TEST_F(DirectMarkChannelTest, OpenRefusesAnUnconnectedOrUnboundControl)
{
    StartIn("Laser ready");
    PControl unbound;
    CDirectMarkChannel withoutConnection(&unbound);
    EXPECT_FALSE(withoutConnection.Open("C1", "P1"));
    // The control stays bound to the connection, so this is a different case from the unbound
    // control above: there is a connection object, but it is not connected.
    connection->Disconnect();
    auto channel = NewChannel();
    EXPECT_FALSE(channel->Open("C1", "P1"));
    // False although the idle state is asked for: a state that cannot be read does not count as
    // "not busy".
    EXPECT_FALSE(channel->WaitForState(false));
    EXPECT_EQ(IndexOf("2230", Dir::Note, "connected"), -1);
    EXPECT_EQ(IndexOf("2211", Dir::Note, "connected"), -1);
}

}  // namespace
}  // namespace qx::test
