/*
 * Runs a CEngine against a scripted server and checks the frames it sends, how it judges and
 * splits replies, and how it stays in step when replies come late or not at all. A case scripts
 * the server, sets time-outs and callbacks, connects through Session and issues commands, then
 * reads the result code and the response arguments. Notices, log text and the server's request
 * list show the side effects. The rule behind many cases is that a reply still owed to an earlier
 * command must never be taken for the next command's own.
 */
#include "client/engine/CEngine.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <thread>

#include "client/engine/AutomationError.h"
#include "tests/client/RawPeer.h"
#include "tests/client/StateHome.h"
#include "tests/support/FakeRemoteServer.h"

namespace qx::client {
namespace {

using qx::test::FakeRemoteServer;
using Ms = std::chrono::milliseconds;
using namespace std::chrono_literals;
using test::SecondsSince;

// The time unit the cases that wait a time-out give their engine: a time-out of 1 ends after
// one to two of them. A late reply comes three units after its request, a unit after the
// latest end of such a wait.
constexpr Ms kUnit = 200ms;
// kUnit in seconds, for comparison with SecondsSince; the two constants must be changed together.
constexpr double kUnitSeconds = 0.2;

// An engine connected to a scripted server; logs and dumps in a temporary state folder.
struct Session {
    // Declared before the engine, so it is constructed earlier and destroyed later, and the
    // temporary folder outlasts the engine.
    test::StateHome state;
    FakeRemoteServer server;
    CEngine engine;
    std::vector<std::string> notices;

    Session() {
        // The sink captures this, so a Session must stay where it was built: a copied engine sink
        // would still write to the old object's list.
        engine.SetNoticeSink([this](const std::string& text) { notices.push_back(text); });
    }
    // A failed ASSERT ends this method but not the calling case. Script the server before calling,
    // since a script may begin by sending something as soon as the client is connected.
    void Connect() {
        server.Start();
        ASSERT_EQ(engine.Connect("TCP", "127.0.0.1", server.PortText()), protOK);
    }
    // Joins the files in directory order, which is unspecified, so callers may search for text
    // within a line but not rely on the order of lines across files. Packet dumps lie in the same
    // folder and are skipped by their name prefix.
    std::string LogText() const {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(state.LogFolder()))
            if (entry.path().filename().string().rfind("tcpdump", 0) != 0)
                all += qx::test::ReadAll(entry.path().string());
        return all;
    }
};

TEST(CEngineTest, RequestFrames) {
    struct Row {
        int16_t argCount;
        std::string command;
        std::vector<std::string> arguments;
        std::string frame;
    };
    // With 15 bytes of command name and 3 colons this makes a body of 123456 bytes, which fills
    // six of the nine length digits.
    const std::string big(123438, 'b');
    // argCount decides how many arguments go out, not the length of the list: with 0 both given
    // ones are dropped, with 3 and a single x two empty ones are added, giving :SetDate:x:::. The
    // length counts the body's bytes with its colons, so :GetTemplateText:Demo: is 1 + 15 + 1 + 4
    // + 1 = 22, and a two-byte UTF-8 letter counts as 2. A colon inside an argument is sent as it
    // is.
    const Row rows[] = {
        {1, "GetTemplateText", {"Demo"}, "000000022:GetTemplateText:Demo:"},
        {0, "StartLaser", {"ignored", "too"}, "000000012:StartLaser:"},
        {2, "SetExternText", {"V", "Gr\xC3\xB6\xC3\x9F" "e"}, "000000025:SetExternText:V:Gr\xC3\xB6\xC3\x9F" "e:"},
        {1, "SetExternText", {"a:b"}, "000000019:SetExternText:a:b:"},
        {3, "SetDate", {"x"}, "000000013:SetDate:x:::"},
        {1, "SetTemplateText", {big}, "000123456:SetTemplateText:" + big + ":"},
    };
    Session s;
    // A refusal by the server still gives protOK below: the result code says that a well-formed
    // reply came, while the server's verdict stands in the response arguments.
    s.server.AnswerAll([](const std::string&) { return FakeRemoteServer::Frame(":Error:11:"); });
    s.Connect();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.engine.ExecuteCommand(true, rows[i].argCount, rows[i].command, rows[i].arguments), protOK);
        EXPECT_EQ(s.engine.GetResponseArg(0), "Error");
        EXPECT_EQ(s.engine.GetResponseArg(1), "11");
    }
    const std::vector<std::string> requests = s.server.Requests();
    ASSERT_EQ(requests.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(requests[i], rows[i].frame) << i;
}

TEST(CEngineTest, EmptyCommandSendsNothing) {
    Session s;
    s.Connect();
    // The engine reports its own errors in the same slots as a reply: the error name in 0 and the
    // explanation in 1, counted as one argument.
    EXPECT_EQ(s.engine.ExecuteCommand(true, 1, "", "x"), protNoCommand);
    EXPECT_EQ(s.engine.GetResponseArg(0), "PROTOCOL_ERROR");
    EXPECT_EQ(s.engine.GetResponseArg(1), "No command specified");
    EXPECT_EQ(s.engine.GetResponseArgCount(), "1");
    // Gives a wrongly sent frame time to reach the server; without the pause an empty request list
    // would prove little.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(s.server.Requests().empty());
}

TEST(CEngineTest, RepliesAreCheckedAndSplit) {
    struct Row {
        // The command sent decides which reply names are accepted, and their case matters:
        // :sendDBName: is refused where :SendDBName: passes. An Error reply is accepted for
        // StartLaser too.
        const char* command;
        std::string reply;
        // When a reply is rejected, slot 0 holds an error name and slot 1 the raw reply. Trailing
        // characters are the exception: ACK stays in slot 0 and slot 1 is empty.
        int16_t result;
        std::string text0;
        std::string text1;
        std::string count;
        std::string text2 = "";
    };
    // Slot 0 is the reply's name and is not counted. GetTemplateText takes the rest as one
    // argument, so a:b stays whole. GetDBName cuts at the first colon, so online:a:b gives online
    // and a:b; it reports a count of 2 even when just x came and slot 2 is empty.
    const Row rows[] = {
        {"StartLaser", ":ACK:", protOK, "ACK", "", "0"},
        {"StartLaser", ":ACK:x:", protTrailingCharacters, "ACK", "", "0"},
        {"StartLaser", ":ACK", protResponseTooShort, "NO_RESPONSE_TOO_SHORT", ":ACK", "1"},
        {"StartLaser", "::ACK:", protNoResponseCommand, "NO_RESPONSE_COMMAND", "::ACK:", "1"},
        {"StartLaser", "ABCDEF", protNoResponseCommand, "NO_RESPONSE_COMMAND", "ABCDEF", "1"},
        {"StartLaser", "xACK:", protOK, "ACK", "", "0"},
        {"StartLaser", ":Error:11:", protOK, "Error", "11", "1"},
        {"GetTemplateText", ":TemplateText:a:b:", protOK, "TemplateText", "a:b", "1"},
        {"GetTemplateText", ":TemplateText:Gr\xC3\xB6\xC3\x9F" "e:", protOK, "TemplateText", "Gr\xC3\xB6\xC3\x9F" "e", "1"},
        {"GetDBName", ":SendDBName:x:", protOK, "SendDBName", "x", "2", ""},
        {"GetDBName", ":SendDBName:online:a:b:", protOK, "SendDBName", "online", "2", "a:b"},
        {"GetDBName", ":SendDBName:", protInvalidNbArguments, "RESPONSE_INVALID_NUMBER_OF_ARGUMETS", ":SendDBName:", "1"},
        {"GetDBName", ":Bogus:", protInvalidResponse, "INVALID_RESPONSE_COMMAND", ":Bogus:", "1"},
        {"GetDBName", ":sendDBName:x:y:", protInvalidResponse, "INVALID_RESPONSE_COMMAND", ":sendDBName:x:y:", "1"},
        {"GetNumberOfLayers", ":NumberOflayers:3:", protOK, "NumberOflayers", "3", "1"},
    };
    Session s;
    // The handler shares ownership of the queue and hands out one reply per request in row order.
    // A command sending an extra request would shift the later rows and end with front() on an
    // empty queue.
    auto replies = std::make_shared<std::deque<std::string>>();
    for (const Row& row : rows) replies->push_back(row.reply);
    s.server.AnswerAll([replies](const std::string&) {
        std::string reply = replies->front();
        replies->pop_front();
        return FakeRemoteServer::Frame(reply);
    });
    s.Connect();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.engine.ExecuteCommand(true, 0, rows[i].command), rows[i].result);
        EXPECT_EQ(s.engine.GetResponseArg(0), rows[i].text0);
        EXPECT_EQ(s.engine.GetResponseArg(1), rows[i].text1);
        EXPECT_EQ(s.engine.GetResponseArg(2), rows[i].text2);
        EXPECT_EQ(s.engine.GetResponseArgCount(), rows[i].count);
    }
    // An index outside the slots gives this text and no exception, whereas an unfilled slot 2
    // gives an empty string.
    EXPECT_EQ(s.engine.GetResponseArg(17), "INVALID INDEX");
    EXPECT_EQ(s.engine.GetResponseArg(-1), "INVALID INDEX");
}

// A reply written in pieces, the header split too, is one reply; a request sent without waiting
// leaves its reply to be dropped before the next request.
TEST(CEngineTest, SplitRepliesAndRequestsWithoutWait) {
    Session s;
    const std::string reply = FakeRemoteServer::Frame(":SendDBName:online:Gr\xC3\xB6\xC3\x9F" "e.ydb:");
    s.server.ExpectBody(":GetDBName:").Send(reply, {3, 12, 22, reply.size() - 3});
    s.server.ExpectBody(":StartLaser:").Reply(":ACK:");
    s.server.ExpectBody(":GetLaserStatus:").Reply(":LaserStatus:3:");
    s.Connect();
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetDBName"), protOK);
    EXPECT_EQ(s.engine.GetResponseArg(2), "Gr\xC3\xB6\xC3\x9F" "e.ydb");
    EXPECT_EQ(s.engine.ExecuteCommand(false, 0, "StartLaser"), protOK);
    // Sending without waiting also clears the previous response, whose count for GetDBName was 2.
    EXPECT_EQ(s.engine.GetResponseArgCount(), "0");
    // Lets :ACK: arrive first, so that it is already there to be dropped when GetLaserStatus is
    // about to be sent.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetLaserStatus"), protOK);
    EXPECT_EQ(s.engine.GetResponseArg(1), "3");
}

TEST(CEngineTest, TimeOutIsDiagnosedAndALateReplyDropped) {
    Session s;
    // With a limit of 1 the wait ends 200 to 400 ms after the request, while this reply leaves the
    // server after 600 ms.
    s.server.ExpectBody(":GetDBName:").Pause(3 * kUnit).Reply(":SendDBName:online:late:");
    s.server.ExpectBody(":GetDBName:").Reply(":SendDBName:online:own:");
    s.engine.get_m_cl().put_m_bDoLog(true);
    s.engine.SetTimeUnit(kUnit);
    s.engine.ResponseTimeout(1);
    s.Connect();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetDBName"), protTimeout);
    const double waited = SecondsSince(start);
    EXPECT_GE(waited, kUnitSeconds);
    // The latest regular end is 0.4 s; the 0.3 s on top is slack for scheduling.
    EXPECT_LE(waited, 2 * kUnitSeconds + 0.3);
    const std::string log = s.LogText();
    EXPECT_NE(log.find(" i 0000000"), std::string::npos);
    const std::size_t line = log.find("TIMEOUT rcv:0 exp:");
    ASSERT_NE(line, std::string::npos);
    // The mark of 3 characters and the 9 digits of the length stand before the text, hence 12
    // back.
    EXPECT_EQ(log.substr(line - 12, 3), " i ");
    EXPECT_NE(log.find(" *** timeout\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(s.state.LogFolder() / "tcpdump-0.dat"));

    std::this_thread::sleep_for(3 * kUnit);  // the late reply is here now
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetDBName"), protOK);
    EXPECT_EQ(s.engine.GetResponseArg(2), "own");
    EXPECT_NE(s.LogText().find("late reply dropped: :SendDBName:online:late:"), std::string::npos);
}

// What users set is seconds; a unit given to the engine changes only how long one is.
TEST(CEngineTest, TimeOutsCountWholeSecondsUnlessAnotherUnitIsGiven) {
    struct Row {
        Ms unit;  // 0: the engine's own
        double least, most;
    };
    // A limit of 1 ends after one to two units: 1 to 2 s with the engine's own unit, 0.2 to 0.4 s
    // with kUnit. Both upper bounds add 0.3 s of slack.
    for (const Row row : {Row{0ms, 1.0, 2.3}, Row{kUnit, kUnitSeconds, 2 * kUnitSeconds + 0.3}}) {
        SCOPED_TRACE(row.unit.count());
        Session s;
        s.server.ExpectBody(":GetDBName:");
        if (row.unit > 0ms) s.engine.SetTimeUnit(row.unit);
        s.engine.ResponseTimeout(1);
        s.Connect();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetDBName"), protTimeout);
        EXPECT_GE(SecondsSince(start), row.least);
        EXPECT_LE(SecondsSince(start), row.most);
        // The setting reads back as the number 1 that was set, not converted by the unit.
        EXPECT_EQ(s.engine.ResponseTimeout(), 1);
    }
}

// The reply of a command that timed out comes while the next command waits to be sent: it is
// dropped, and the next command gets its own reply.
TEST(CEngineTest, ALateReplyAnswersNoOtherCommand) {
    Session s;
    s.server.ExpectBody(":SetTemplateText:T1:x:").Pause(3 * kUnit).Reply(":ACK:");
    s.server.ExpectBody(":SetActualTemplate:Nope:").Reply(":Error:7:");
    s.server.ExpectBody(":GetDBName:").Reply(":SendDBName:online:own:");
    s.engine.get_m_cl().put_m_bDoLog(true);
    s.engine.SetTimeUnit(kUnit);
    s.engine.ResponseTimeout(1);
    s.Connect();
    EXPECT_EQ(s.engine.ExecuteCommand(true, 2, "SetTemplateText", "T1", "x"), protTimeout);
    // The next command first waits for the owed :ACK:, which may still be two units away. With a
    // limit of 1 that wait could run out and end the session.
    s.engine.ResponseTimeout(10);
    EXPECT_EQ(s.engine.ExecuteCommand(true, 1, "SetActualTemplate", "Nope"), protOK);
    EXPECT_EQ(s.engine.GetResponseArg(0), "Error");
    EXPECT_EQ(s.engine.GetResponseArg(1), "7");
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetDBName"), protOK);
    EXPECT_EQ(s.engine.GetResponseArg(2), "own");
    EXPECT_NE(s.LogText().find("late reply dropped: :ACK:"), std::string::npos);
    // An owed reply that does arrive is settled without a notice; just the log mentions it.
    EXPECT_TRUE(s.notices.empty());
}

// A reply that does not come by the end of the next command's own time-out will not come in
// step: the session ends there, nothing more is sent and the client is told.
TEST(CEngineTest, AReplyThatNeverComesEndsTheSession) {
    Session s;
    s.server.ExpectBody(":SetTemplateText:T1:x:");
    s.engine.SetTimeUnit(kUnit);
    s.engine.ResponseTimeout(1);
    int lost = 0;
    s.engine.OnConnectionLost = [&] { ++lost; };
    s.Connect();
    EXPECT_EQ(s.engine.ExecuteCommand(true, 2, "SetTemplateText", "T1", "x"), protTimeout);
    const auto start = std::chrono::steady_clock::now();
    // This command is not sent. It spends its own time-out, 0.2 to 0.4 s, waiting for the reply
    // owed to SetTemplateText and then gives up the connection; the single request counted below
    // confirms it.
    EXPECT_EQ(s.engine.ExecuteCommand(true, 1, "SetActualTemplate", "Nope"), sckConnectAborted);
    EXPECT_GE(SecondsSince(start), kUnitSeconds);
    EXPECT_LE(SecondsSince(start), 2 * kUnitSeconds + 0.5);
    EXPECT_EQ(lost, 1);
    ASSERT_EQ(s.notices.size(), 1u);
    // The command is written with four argument places joined by plus signs, so two empty ones
    // follow T1 and x. The 200 ms are the limit of 1 times the unit.
    EXPECT_EQ(s.notices[0], "No reply to SetTemplateText+T1+x++ within 200 ms after its time-out: the connection is closed.");
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetDBName"), sckBadState);
    EXPECT_EQ(s.server.Requests().size(), 1u);
    // Runs pending events so that a second loss callback, if there were one, would be counted.
    test::PumpFor(100ms);
    EXPECT_EQ(lost, 1);
}

// A wait ends when the server closes the connection, not at its time-out; so does the wait
// for an owed reply.
TEST(CEngineTest, WaitsEndWhenTheConnectionCloses) {
    struct Row {
        const char* name;
        bool owed;  // a reply is owed (a command sent without waiting) when the close comes
    };
    for (const Row row : {Row{"reply wait", false}, Row{"owed reply", true}}) {
        SCOPED_TRACE(row.name);
        Session s;
        // The close comes 300 ms after the first request, when GetDBName is already waiting,
        // either for its own reply or for the one owed to StartLaser. The second script has no
        // GetDBName step, because the close ends the wait before that request goes out.
        s.server.ExpectBody(row.owed ? ":StartLaser:" : ":GetDBName:").Pause(300ms).Close();
        s.engine.ResponseTimeout(10);
        int lost = 0;
        s.engine.OnConnectionLost = [&] { ++lost; };
        s.Connect();
        if (row.owed) {
            EXPECT_EQ(s.engine.ExecuteCommand(false, 0, "StartLaser"), protOK);
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetDBName"), sckConnectionReset);
        // No unit is set, so the limit is 10 s; an end within 2 s shows that the close broke the
        // wait.
        EXPECT_LT(SecondsSince(start), 2.0);
        EXPECT_EQ(lost, 1);
        EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetDBName"), sckBadState);
    }
}

// An XML request is answered by an XML telegram, or by a reply when it is refused; which one
// cannot be told apart from the notifications. When no reply came, the next request goes out
// behind a "GetVersion", and what comes before its answer answers nothing.
TEST(CEngineTest, AfterAnXmlRequestWithoutReplyTheNextCommandGetsItsOwnReply) {
    Session s;
    // The refusal comes after the wait of one unit has ended (at most two after it began).
    s.server.ExpectBody(":XML:<a/>:").Reply(":XML:<a/>:").Pause(3 * kUnit).Reply(":Error:1:");
    s.server.ExpectBody(":GetVersion:").Reply(":SendVersion:3.0:");
    s.server.ExpectBody(":GetLaserStatus:").Reply(":LaserStatus:3:");
    s.server.ExpectBody(":GetLaserStatus:").Reply(":LaserStatus:10:");
    s.engine.get_m_cl().put_m_bDoLog(true);
    s.engine.SetTimeUnit(kUnit);
    // Meant for the later commands: when the wait below ends, the refusal may still be two units
    // away. WaitForResponse is given its own limit of 1.
    s.engine.ResponseTimeout(10);
    int xml = 0;
    s.engine.OnXMLArrival = [&] { ++xml; };
    s.Connect();
    std::string frame = FakeRemoteServer::RequestFrame(":XML:<a/>:");
    EXPECT_EQ(s.engine.SendTelegram(frame), protOK);
    std::string reply;
    EXPECT_EQ(s.engine.WaitForResponse(reply, 1), protTimeout);
    // The telegram went to OnXMLArrival and did not count as a reply, which is why the wait ran to
    // its time-out although something had arrived.
    EXPECT_EQ(xml, 1);
    // GetVersion serves as a marker here: :Error:1: comes before its answer and is dropped, and
    // what follows :SendVersion:3.0: is this command's own reply.
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetLaserStatus"), protOK);
    EXPECT_EQ(s.engine.GetResponseArg(1), "3");
    // Once in step again, nothing more is sent in between.
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetLaserStatus"), protOK);
    EXPECT_EQ(s.engine.GetResponseArg(1), "10");
    // The script must have been worked through to its end; a second GetVersion would not have
    // matched its last step.
    EXPECT_TRUE(s.server.WaitDone());
    EXPECT_NE(s.LogText().find("reply dropped before the marker: :Error:1:"), std::string::npos);
}

TEST(CEngineTest, DumpIsWrittenWithLoggingOff) {
    Session s;
    // The header announces 50 bytes but the body stops after 12, so the reply stays incomplete
    // until the time-out.
    s.server.ExpectBody(":GetDBName:").Send("0000000050:SendDBName:");
    s.engine.SetTimeUnit(kUnit);
    s.engine.ResponseTimeout(1);
    s.Connect();
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetDBName"), protTimeout);
    // The dump has the announced length of 50, not that of the 12 body bytes received.
    EXPECT_EQ(qx::test::ReadAll((s.state.LogFolder() / "tcpdump-1.dat").string()).size(), 50u);
}

TEST(CEngineTest, ConnectOnlineDBHasItsOwnTimeOut) {
    Session s;
    s.server.ExpectBody(":ConnectOnlineDB:L1:").Pause(3 * kUnit).Reply(":ACK:");
    s.server.ExpectBody(":GetDBName:").Pause(3 * kUnit).Reply(":SendDBName:online:x:");
    s.engine.SetTimeUnit(kUnit);
    s.engine.ResponseTimeout(1);
    // A limit of 4 ends after four units at the earliest, so a reply after three is in time.
    // GetDBName has the same pause but the limit of 1, and gives up after two units at the latest.
    s.engine.OnlineConnectTimeout(4);
    s.Connect();
    EXPECT_EQ(s.engine.ExecuteCommand(true, 1, "ConnectOnlineDB", "L1"), protOK);
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetDBName"), protTimeout);
}

TEST(CEngineTest, NestedCommandTimesOutAndTheOuterOneGoesOn) {
    Session s;
    // The telegram starts the callback while GetLayers is waiting; the real reply follows one unit
    // later, in the middle of the nested wait.
    s.server.ExpectBody(":GetLayers:Demo:")
        .Reply(":XML:<a/>:")
        .Pause(kUnit)
        .Reply(":SendLayers:1:Name:Top:");
    s.engine.SetTimeUnit(kUnit);
    s.engine.ResponseTimeout(1);
    int16_t nested = 0;
    double nestedSeconds = 0;
    s.engine.OnXMLArrival = [&] {
        const auto start = std::chrono::steady_clock::now();
        // Not sent, since GetLayers is still pending: it waits its time and returns protTimeout.
        // The reply that arrives meanwhile must be kept for the outer command, not taken by this
        // one.
        nested = s.engine.ExecuteCommand(true, 0, "GetDBName");
        nestedSeconds = SecondsSince(start);
    };
    s.Connect();
    // Succeeds although the nested call alone took at least two units, the latest end of a plain
    // wait with a limit of 1.
    EXPECT_EQ(s.engine.ExecuteCommand(true, 1, "GetLayers", "Demo"), protOK);
    EXPECT_EQ(s.engine.GetResponseArg(1), "1:Name:Top");
    EXPECT_EQ(nested, protTimeout);
    // One unit more than a plain command with the same limit takes, at both ends.
    EXPECT_GE(nestedSeconds, 2 * kUnitSeconds);
    EXPECT_LE(nestedSeconds, 3 * kUnitSeconds + 0.3);
    ASSERT_EQ(s.notices.size(), 1u);
    EXPECT_EQ(s.notices[0],
              "Protocol engine received nested commands !!!!\rPending command: GetLayers+Demo+++\r"
              "Recent command : GetDBName++++");
    EXPECT_EQ(s.server.Requests().size(), 1u);
}

TEST(CEngineTest, CancelEndsTheWaitAndEveryLaterCommand) {
    Session s;
    s.server.ExpectBody(":GetDBName:").Reply(":XML:<cancel/>:");
    s.server.ExpectBody(":StartLaser:");
    // Cancelling from within the callback ends the wait that is delivering the telegram, so the
    // command returns protNoResponse before its time-out.
    s.engine.OnXMLArrival = [&] { s.engine.CancelCommand(); };
    s.Connect();
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetDBName"), protNoResponse);
    EXPECT_EQ(s.engine.GetResponseArg(0), "NO_RESPONSE");
    const auto start = std::chrono::steady_clock::now();
    // The cancel still holds: StartLaser does reach the server, as WaitDone confirms, but its wait
    // ends early and slot 1 holds the request frame instead of a reply.
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "StartLaser"), protInvalidResponse);
    EXPECT_LT(SecondsSince(start), 0.5);
    EXPECT_EQ(s.engine.GetResponseArg(1), "000000012:StartLaser:");
    EXPECT_TRUE(s.server.WaitDone());
}

TEST(CEngineTest, ConnectionStates) {
    Session s;
    // The protocol name is matched with its case: tcp opens nothing, returns 0 and leaves the
    // socket state at 0, whereas TCP on a closed port gives sckError.
    EXPECT_EQ(s.engine.Connect("tcp", "127.0.0.1", "1"), 0);
    EXPECT_EQ(s.engine.Socket().State(), 0);
    s.engine.get_m_cl().put_m_bDoLog(true);
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetDBName"), sckBadState);
    // A command refused for want of a connection is not logged as sent.
    EXPECT_EQ(s.LogText().find("GetDBName"), std::string::npos);
    EXPECT_EQ(s.engine.Connect("TCP", "127.0.0.1", std::to_string(test::ClosedPort())), sckError);
    // A port that is not a number raises an exception instead of giving a result code.
    EXPECT_THROW(s.engine.Connect("TCP", "127.0.0.1", "x"), AutomationError);

    int lost = 0;
    int xml = 0;
    s.engine.OnConnectionLost = [&] { ++lost; };
    s.engine.OnXMLArrival = [&] { ++xml; };
    // The first step expects no request, so the telegram comes unasked once the client has
    // connected.
    s.server.Reply(":XML:<a/>:").ExpectBody(":StartLaser:").Reply(":ACK:").Close();
    s.Connect();
    // No command is waiting at this point, so the telegram is delivered while events are pumped.
    ASSERT_TRUE(test::PumpUntil([&] { return xml > 0; }));
    EXPECT_EQ(s.engine.m_XmlData, ":XML:<a/>:");
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "StartLaser"), protOK);
    ASSERT_TRUE(test::PumpUntil([&] { return lost > 0; }));
    test::PumpFor(100ms);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(xml, 1);
    // Disconnecting after the server has already closed still gives protOK.
    EXPECT_EQ(s.engine.Disconnect(), protOK);
}

TEST(CEngineTest, LogLinesAndAFailingLog) {
    Session s;
    s.server.ExpectBody(":Version:3:").Reply(":ACK:");
    s.server.ExpectBody(":StartLaser:").Reply(":ACK:");
    s.server.ExpectBody(":GetLaserStatus:").Reply(":LaserStatus:3:");
    s.engine.SetClientName("Line1");
    s.engine.get_m_cl().put_m_bDoLog(true);
    s.Connect();
    EXPECT_EQ(s.engine.ExecuteCommand(true, 1, "Version", "3"), protOK);
    const std::string log = s.LogText();
    // The client name opens the line, s marks a sent and r a received frame, and the digits give
    // the body's length: 11 bytes for :Version:3:.
    EXPECT_NE(log.find("Line1 s 000000011:Version:3:\r\n"), std::string::npos);
    EXPECT_NE(log.find("Line1 r 000000005:ACK:\r\n"), std::string::npos);

    // Log lines can no longer be written from here on. The commands must succeed regardless, and
    // the failures of both lead to a single notice.
    std::filesystem::remove_all(s.state.LogFolder());
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "StartLaser"), protOK);
    EXPECT_EQ(s.engine.ExecuteCommand(true, 0, "GetLaserStatus"), protOK);
    EXPECT_EQ(s.engine.GetResponseArg(1), "3");
    ASSERT_EQ(s.notices.size(), 1u);  // told once
    EXPECT_EQ(s.notices[0].rfind("Protocol log failed: ", 0), 0u);
}

}  // namespace
}  // namespace qx::client
