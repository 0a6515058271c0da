// The laser and controller-clock commands through the server: each runs on the
// user-interface thread, checks database and controller link before any message, and a
// start waits for the laser's first state.
#include <gtest/gtest.h>

#include "app/shell/ShellMessages.h"
#include "client/engine/CEngine.h"
#include "tests/client/StateHome.h"
#include "tests/app/remoteexec/UICommandsTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {
// A start that ends without running out the wait for the first laser state (2 s): three
// quarters of it lie far above a served command's time.
constexpr auto kWithoutTheWait = 1500ms;
}  // namespace

// The command sends message 1289 to the operator panel and puts the panel's answer into the reply
// unchanged, so -1 comes back until the test sets an answer of 3. The ten digits in front count
// the rest of the telegram with its leading colon: ":LaserStatus:-1:" has 16 characters,
// ":LaserStatus:3:" has 15.
TEST_F(UICommandsServer, LaserStatusComesFromTheOperatorPanel)
{
    Start();
    EXPECT_EQ(Ask(":GetLaserStatus:"), "0000000016:LaserStatus:-1:");
    operatorPanel.answers[1289] = 3;
    EXPECT_EQ(Ask(":GetLaserStatus:anything:"), "0000000015:LaserStatus:3:");
    // The argument text "anything" changes nothing: both requests reach the panel as the same
    // message with a 0.
    EXPECT_EQ(operatorPanel.Log(), (std::vector<std::string>{"1289(0)", "1289(0)"}));
}

// A refusal has to come before message 1289, so the panel's log must stay empty in each case. A
// missing database or link gives error 3, a missing panel error 1, which a client can tell apart
// from a status reply.
TEST_F(UICommandsServer, LaserStatusIsRefusedBeforeThePanelIsAsked)
{
    struct Case {
        const char* what;
        std::function<void(UICommandsServer&)> arrange;
        std::string reply;
    };
    const Case cases[] = {
        {"no local database", [](UICommandsServer& t) { t.executor.database = nullptr; }, kError3},
        {"not connected", [](UICommandsServer& t) { t.executor.control.connected = false; }, kError3},
        {"no second connection control", [](UICommandsServer& t) { t.executor.hasControl = false; }, kError3},
        // A missing panel must not pass for a state 0.
        {"no operator panel", [](UICommandsServer& t) { t.executor.m_pOperationPanel = 0; }, kError1},
        {"operator panel gone", [](UICommandsServer& t) { t.operatorPanel.Unregister(); }, kError1},
    };
    Start();
    for (const Case& c : cases) {
        // The panel id is kept because one case sets it to 0. The lines after the checks put back
        // what the cases change in the executor, but not the registration that "operator panel
        // gone" removes, so that case has to stay last.
        const auto panel = executor.m_pOperationPanel;
        c.arrange(*this);
        EXPECT_EQ(Ask(":GetLaserStatus:"), c.reply) << c.what;
        EXPECT_TRUE(operatorPanel.Log().empty()) << c.what;
        executor.database = &db;
        executor.control.connected = true;
        executor.hasControl = true;
        executor.m_pOperationPanel = panel;
    }
}

// Permission, database and link are checked before message 1290 goes out. The time limit shows
// that a refused start does not sit through the 2 s wait for a laser state that would not come.
TEST_F(UICommandsServer, StartLaserIsRefusedWithoutPermissionOrLink)
{
    struct Case {
        const char* what;
        std::function<void(UICommandsServer&)> arrange;
        std::string reply;
    };
    const Case cases[] = {
        {"network start not allowed", [](UICommandsServer& t) { t.executor.startAllowed = false; },
         "0000000010:Error:55:"},
        {"no local database", [](UICommandsServer& t) { t.executor.database = nullptr; }, kError3},
        {"not connected", [](UICommandsServer& t) { t.executor.control.connected = false; }, kError3},
    };
    Start();
    for (const Case& c : cases) {
        c.arrange(*this);
        const auto start = Clock::now();
        EXPECT_EQ(Ask(":StartLaser:"), c.reply) << c.what;
        EXPECT_LT(Clock::now() - start, kWithoutTheWait) << c.what;
        // Events are processed for another 50 ms before the log is read, so that a start message
        // posted behind the reply would still be seen.
        qx::test::ProcessEvents(50);
        EXPECT_TRUE(operatorPanel.Log().empty()) << c.what;
        executor.startAllowed = true;
        executor.database = &db;
        executor.control.connected = true;
    }
}

// Three starts cover the wait: no report at all, a report during the wait, and one sent while the
// start message is still being handled. The reply is an acknowledgement in all three, so a wait
// that runs out is not an error for the client.
TEST_F(UICommandsServer, StartLaserWaitsForTheFirstLaserState)
{
    Start();
    // No state report: the wait runs out after 2 s. A report from before the start does not
    // end it: the event is reset first.
    executor.SignalLaserState();
    auto start = Clock::now();
    EXPECT_EQ(Ask(":StartLaser:"), kAck);
    auto took = Clock::now() - start;
    // The lower bound leaves 100 ms of tolerance below the 2 s wait. The upper one lies just under
    // 4 s, the time two waits would take.
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 3900ms) << "one wait of 2 s, not two";
    EXPECT_EQ(operatorPanel.Log(), std::vector<std::string>{"1290(0)"});

    // A report 100 ms after the start ends the wait; the argument text is not read.
    std::thread reporter;
    // The report comes from a thread of its own, so the handler returns at once and the 100 ms run
    // after the start message has been handled, not inside it.
    operatorPanel.onMessage = [&](unsigned msg) {
        if (msg == 1290)
            reporter = std::thread([this] {
                std::this_thread::sleep_for(100ms);
                executor.SignalLaserState();
            });
    };
    start = Clock::now();
    EXPECT_EQ(Ask(":StartLaser:xyz:"), kAck);
    took = Clock::now() - start;
    // The thread has to be joined before the handler is replaced and before the local variable
    // goes out of scope, since destroying a joinable std::thread ends the program.
    reporter.join();
    EXPECT_GE(took, 90ms);
    EXPECT_LT(took, kWithoutTheWait);

    // A report at once, possibly before the server thread began to wait, ends it too.
    operatorPanel.onMessage = [&](unsigned msg) {
        if (msg == 1290)
            executor.SignalLaserState();
    };
    start = Clock::now();
    EXPECT_EQ(Ask(":StartLaser:"), kAck);
    // The event keeps a signal given before anyone waits. For that the reset must come before the
    // start message is sent; a reset after it would wipe out this report and the wait would run
    // its full 2 s.
    EXPECT_LT(Clock::now() - start, kWithoutTheWait);
    EXPECT_EQ(operatorPanel.Log().size(), 3u);
}

// Stopping needs the controller link, and without it the main window gets no message. With it,
// message 1291 is sent and the reply is an acknowledgement even though the window answers 3.
TEST_F(UICommandsServer, StopLaserNeedsTheLinkAndIgnoresTheWindowsResult)
{
    Start();
    executor.control.connected = false;
    EXPECT_EQ(Ask(":StopLaser:"), kError3);
    EXPECT_TRUE(mainDlg.Log().empty());
    executor.control.connected = true;
    mainDlg.answers[1291] = 3;  // nothing to stop
    EXPECT_EQ(Ask(":StopLaser:"), kAck);
    EXPECT_EQ(mainDlg.Log(), std::vector<std::string>{"1291(0)"});
}

// The gate lets one direct marking run at a time: a run closes it, and the next request waits
// until it is set again. Refused requests must leave it open, or the first real run below would
// have to wait.
TEST_F(UICommandsServer, DirectMarkingTakesTheGate)
{
    Start();
    // An argument with text in it is refused with error 2, while the empty one in
    // ":DirectMarking::" further down is accepted like no argument at all.
    EXPECT_EQ(Ask(":DirectMarking:1:"), kError2);
    executor.startAllowed = false;
    EXPECT_EQ(Ask(":DirectMarking:"), "0000000010:Error:55:");
    executor.startAllowed = true;
    EXPECT_TRUE(mainDlg.Log().empty());

    // The first run takes the open gate; the laser reports at once.
    mainDlg.onMessage = [this](unsigned msg) {
        if (msg == 1302)
            executor.SignalLaserState();
    };
    EXPECT_EQ(Ask(":DirectMarking::"), kAck);
    EXPECT_EQ(mainDlg.Log(), std::vector<std::string>{"1302(0)"});

    // A second one waits until the run gives the gate back.
    std::string reply;
    qx::platform::SyncEvent done(qx::platform::SyncEvent::Mode::ManualReset, false);
    // The second request blocks until the gate opens, so it needs its own thread while this one
    // goes on serving the commands. Its read limit of 8 s outlasts the 600 ms and 5 s served
    // below, so the client does not give up first.
    std::thread asker([&] {
        if (client->Request(":DirectMarking:"))
            reply = client->ReadTelegram(8s);
        done.Set();
    });
    // Still unanswered after 600 ms, and the log still holds the first run's message alone: the
    // gate is waited for before the main window is told to mark.
    EXPECT_FALSE(Serve(done, 600ms));
    EXPECT_EQ(mainDlg.Log().size(), 1u);
    executor.gate.Set();  // as the marking side's return would
    EXPECT_TRUE(Serve(done, 5s));
    // The reply is written by the other thread and may be read here once that thread has been
    // joined.
    asker.join();
    EXPECT_EQ(reply, kAck);
    EXPECT_EQ(mainDlg.Log().size(), 2u);
}

TEST_F(UICommandsServer, DirectMarkingGivesUpOnAGateThatStaysClosed)
{
    // The wait is shortened to 1 s and the gate closed before the server starts. The request then
    // ends with error 1 after the wait, without a message to the main window.
    executor.SetDirectMarkingWait(1s);
    executor.gate.Reset();
    Start();
    const auto start = Clock::now();
    EXPECT_EQ(Ask(":DirectMarking:"), kError1);
    EXPECT_GE(Clock::now() - start, 900ms);
    EXPECT_TRUE(mainDlg.Log().empty());
}

// Setting the date or the time is a read followed by a write: the controller takes both together,
// so the half that was not requested is filled from its present clock. With 2008:5:17 1:2:3 on the
// clock, SetLaserTime 10:20:30 sends 2008:5:17:10:20:30, and SetLaserDate 2024:2:30 sends
// 2024:2:30:1:2:3.
TEST_F(UICommandsServer, ControllerClock)
{
    struct Case {
        const char* request;
        const char* getAnswer;  // null: no answer
        const char* setAnswer;
        bool online, operable;
        std::vector<std::string> sent;
        std::string reply;
        // Messages expected at the configuration panel: one after the controller has confirmed a
        // new time with 1, none after a 0, a missing answer or a refused request.
        std::size_t refreshes;
    };
    // The last field of the controller's answer is not passed on; GetLaserDateTime replies with
    // the six before it.
    const char* kNow = "GetCustomTime:2008:5:17:1:2:3:0:";
    const Case cases[] = {
        {":GetLaserDateTime:", kNow, nullptr, false, false, {"GetCustomTime:"},
         "0000000035:SendLaserDateTime:2008:5:17:1:2:3:", 0},
        {":SetLaserTime:10:20:30:", kNow, "SetCustomTime:1:", false, false,
         {"GetCustomTime:", "SetCustomTime:2008:5:17:10:20:30:"}, kAck, 1},
        {":SetLaserDate:2024:2:30:", kNow, "SetCustomTime:1:", false, false,
         {"GetCustomTime:", "SetCustomTime:2024:2:30:1:2:3:"}, kAck, 1},
        {":SetLaserTime:10:20:30:", kNow, "SetCustomTime:0:", false, false,
         {"GetCustomTime:", "SetCustomTime:2008:5:17:10:20:30:"}, kError2, 0},
        {":SetLaserTime:10:20:30:", kNow, nullptr, false, false,
         {"GetCustomTime:", "SetCustomTime:2008:5:17:10:20:30:"}, kError2, 0},
        // An unreadable clock keeps nothing of it.
        {":SetLaserTime:10:20:30:", "GetCustomTime:x:", "SetCustomTime:1:", false, false,
         {"GetCustomTime:", "SetCustomTime:0:0:0:10:20:30:"}, kAck, 1},
        // The clock may be set only while the key switch is open.
        {":SetLaserTime:10:20:30:", kNow, "SetCustomTime:1:", true, true, {}, "0000000010:Error:39:", 0},
        {":SetLaserDate:2024:2:30:", kNow, "SetCustomTime:1:", false, true,
         {"GetCustomTime:", "SetCustomTime:2024:2:30:1:2:3:"}, kAck, 1},
        {":SetLaserDate:2024:2:123456789012345678901234567890:", kNow, "SetCustomTime:1:", false, false, {},
         kError2, 0},
        {":SetLaserDate:2024:2:", kNow, "SetCustomTime:1:", false, false, {}, kError2, 0},
        {":GetLaserDateTime:", "GetCustomTime:2008:5:", nullptr, false, false, {"GetCustomTime:"}, kError2, 0},
        {":GetLaserDateTime:", nullptr, nullptr, false, false, {"GetCustomTime:"}, kError2, 0},
    };
    Start();
    for (const Case& c : cases) {
        // Answers and logs are emptied for each case, because a case with a null answer relies on
        // the controller staying silent and not on what the case before it left.
        executor.control.answers.clear();
        executor.control.requests.clear();
        configPanel.Clear();
        if (c.getAnswer)
            executor.control.answers["GetCustomTime:"] = c.getAnswer;
        if (c.setAnswer)
            executor.control.answers["SetCustomTime:"] = c.setAnswer;
        executor.online = c.online;
        executor.laserOperable = c.operable;
        EXPECT_EQ(Ask(c.request), c.reply) << c.request << " " << (c.setAnswer ? c.setAnswer : "");
        EXPECT_EQ(executor.control.Requests(), c.sent) << c.request;
        EXPECT_EQ(configPanel.Log().size(), c.refreshes) << c.request;
    }
    // The link is checked first for all three commands, even though the controller double still
    // has answers from the last case.
    executor.control.connected = false;
    for (const char* request : {":GetLaserDateTime:", ":SetLaserDate:2024:2:3:", ":SetLaserTime:1:2:3:"})
        EXPECT_EQ(Ask(request), kError3) << request;
}

// The same two replies seen through the client library: a clock that was read and a start that was
// refused. The engine's calls block, so it runs on a second thread while this one serves the
// commands.
TEST_F(UICommandsServer, TheClientEngineReadsTheClockAndARefusedStart)
{
    Start({}, false);  // the engine is the one client
    executor.control.answers["GetCustomTime:"] = "GetCustomTime:2008:5:17:1:2:3:6:";
    executor.startAllowed = false;
    std::vector<std::string> clock, start;
    std::int16_t clockResult = 0, startResult = 0;
    qx::platform::SyncEvent done(qx::platform::SyncEvent::Mode::ManualReset, false);
    std::thread user([&] {
        qx::client::test::StateHome state;
        qx::client::CEngine engine;
        std::int16_t connected = 0;
        // The server may not be listening yet, so the connection is tried up to 100 times, 20 ms
        // apart, which adds up to about 2 s of pauses.
        for (int attempt = 0; attempt < 100 && connected != qx::client::protOK; ++attempt) {
            connected = engine.Connect("TCP", "127.0.0.1", std::to_string(basePort));
            if (connected != qx::client::protOK)
                std::this_thread::sleep_for(20ms);
        }
        // If the connection or the version command fails, both lists stay empty and the
        // comparisons at the end fail, so the test cannot pass without having talked to the
        // server.
        if (connected == qx::client::protOK && engine.ExecuteCommand(true, 1, "Version", "3") == qx::client::protOK) {
            clockResult = engine.ExecuteCommand(true, 0, "GetLaserDateTime");
            // Argument 0 is the name of the reply and 1 to 6 are the date and time.
            for (int i = 0; i < 7; ++i)
                clock.push_back(engine.GetResponseArg(i));
            startResult = engine.ExecuteCommand(true, 0, "StartLaser");
            for (int i = 0; i < 2; ++i)
                start.push_back(engine.GetResponseArg(i));
            engine.Disconnect();
        }
        // Set on the failure path too, so that serving ends then without using up its 20 s.
        done.Set();
    });
    EXPECT_TRUE(Serve(done, 20s));
    user.join();
    EXPECT_EQ(clockResult, qx::client::protOK);
    EXPECT_EQ(clock, (std::vector<std::string>{"SendLaserDateTime", "2008", "5", "17", "1", "2", "3"}));
    // A refusal is a complete reply for the engine: the call itself returns protOK, and the error
    // stands in the response arguments as "Error" and "55". A client has to look there as well.
    EXPECT_EQ(startResult, qx::client::protOK);
    EXPECT_EQ(start, (std::vector<std::string>{"Error", "55"}));
}
