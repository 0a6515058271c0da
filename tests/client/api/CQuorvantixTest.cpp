/*
 * Drives the automation object through connecting, raw and typed commands, connection events,
 * time-outs and logging, mostly against a scripted server on the loopback address. A test queues
 * the expected requests and replies first, because opening the session starts the script, then
 * calls the object and compares result codes with what the server saw. Socket events reach the
 * handlers only while events are pumped, so the tests about lost connections and arriving XML pump
 * before they look at their counters. Results below zero are error codes; a server reply such as
 * :Error:8: comes back as -20008.
 */
#include "client/api/CQuorvantix.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "client/engine/AutomationError.h"
#include "client/engine/CEngine.h"
#include "tests/client/RawPeer.h"
#include "tests/client/api/ApiSession.h"
#include "tests/support/TestSupport.h"

namespace qx::client {
namespace {

using namespace std::chrono_literals;
using qx::test::FakeRemoteServer;
using test::ApiSession;

TEST(CQuorvantixTest, FreshObject) {
    CQuorvantix q;
    EXPECT_EQ(q.get_m_iCommandTimeout(), 10);
    EXPECT_EQ(q.get_m_iConnectTimeout(), 30);
    EXPECT_EQ(q.get_m_iLaserConnectTimeout(), 60);
    EXPECT_EQ(q.get_m_iLaserStatus(), -13014);
    EXPECT_EQ(q.get_m_iOnOfflineDB(), -1);
    EXPECT_EQ(q.get_m_strDBName(), "");
    EXPECT_EQ(q.get_m_strTemplateName(), "");
    EXPECT_TRUE(q.get_m_bDoEvents());
    EXPECT_FALSE(q.get_m_bDoTrace());
    EXPECT_FALSE(q.get_m_bTiming());
    CEngine& engine = CQuorvantixAccess::Engine(q);
    EXPECT_TRUE(engine.GetDoEvents());
    EXPECT_FALSE(engine.m_bDoTrace);
    // The engine keeps its own time-outs until they are put.
    EXPECT_EQ(engine.GetSocketTimeout(), 0);
    // The object and its engine hold separate copies: the connect time-out reads 30 on the object
    // while the engine still has 0, and only the online connect time-out agrees from the start.
    EXPECT_EQ(engine.OnlineConnectTimeout(), 60);
    std::set<std::string> ids;
    for (const DBType& db : CQuorvantixAccess::Databases(q)) {
        EXPECT_EQ(db.iActualTemplate, -1);
        EXPECT_EQ(db.iTemplates + db.iLogos + db.iFonts + db.iConfigurations + db.iParameters, 0);
        EXPECT_FALSE(db.ID.empty());
        EXPECT_EQ(db.ID.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        ids.insert(db.ID);
    }
    // A set drops duplicates, so three entries prove that the three databases have different IDs.
    EXPECT_EQ(ids.size(), 3u);
}

TEST(CQuorvantixTest, GetVersion) {
    CQuorvantix q;
    struct Row {
        int16_t component;
        int32_t result;
        std::string text;
    };
    // The two failures treat the text differently: -21003 for components 1, 5 and 10 leaves it as
    // it was, while -20051 for a number outside 0 to 10 empties it.
    const Row rows[] = {{0, 1, "2.12.7"}, {1, -21003, "before"}, {5, -21003, "before"},
                        {10, -21003, "before"}, {11, -20051, ""}, {-1, -20051, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.component);
        std::string text = "before";
        EXPECT_EQ(q.GetVersion(row.component, text), row.result);
        EXPECT_EQ(text, row.text);
    }
}

TEST(CQuorvantixTest, ConnectShakesHandsFirst) {
    ApiSession s;
    // The refused handshake does not end Connect: the database name is still asked for, and the
    // error of that second reply becomes the result. The nine digits are the length of the body,
    // 11 for :Version:3:.
    s.server.Expect("000000011:Version:3:").Reply(":Error:12:").ExpectBody(":GetDBName:").Reply(":Error:8:");
    s.server.Start();
    EXPECT_EQ(s.q.Connect("", "", s.server.PortText()), -20008);
    s.ExpectScriptDone();
    EXPECT_EQ(s.server.Requests().size(), 2u);
}

TEST(CQuorvantixTest, ConnectFailures) {
    CQuorvantix q;
    // The protocol name is case-sensitive: "tcp" gives 0 just as an unsupported one does, whereas
    // a refused connection gives a negative code and a port that is no number throws.
    EXPECT_EQ(q.Connect("tcp", "127.0.0.1", "1"), 0);
    EXPECT_EQ(q.ConnectLight("udp"), 0);
    test::StateHome state;
    EXPECT_EQ(q.Connect("TCP", "127.0.0.1", std::to_string(test::ClosedPort())), -12009);
    EXPECT_THROW(q.Connect("TCP", "127.0.0.1", "x"), AutomationError);
    // Still usable afterwards.
    std::string text;
    EXPECT_EQ(q.GetVersion(0, text), 1);
}

TEST(CQuorvantixTest, ConnectXMLSendsNothing) {
    ApiSession s;
    s.Open();
    EXPECT_EQ(s.q.get_m_iOnOfflineDB(), -1);
    s.ExpectScriptDone();
    // Unlike Connect, this call makes neither the handshake nor the database read, so the
    // selection also stays at -1.
    EXPECT_TRUE(s.server.Requests().empty());
}

// The defaults reach 127.0.0.1:10888; skipped when something else holds the port.
TEST(CQuorvantixTest, ConnectDefaultsReachPort10888) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Lets the bind succeed while connections of an earlier run still linger on the port.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(10888);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        GTEST_SKIP() << "port 10888 is busy";
    }
    std::string request;
    std::thread server([fd, &request] {
        const int conn = ::accept(fd, nullptr, nullptr);
        if (conn < 0) return;
        char buffer[64];
        // The handshake is acknowledged, the database read refused.
        for (const char* body : {":ACK:", ":Error:8:"}) {
            const ssize_t n = ::recv(conn, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            // Only the first request is kept, since the check at the end is about the handshake.
            if (request.empty()) request.assign(buffer, static_cast<std::size_t>(n));
            const std::string reply = FakeRemoteServer::Frame(body);
            (void)!::send(conn, reply.data(), reply.size(), 0);
        }
        ::usleep(200000);
        ::close(conn);
    });
    test::StateHome state;
    CQuorvantix q;
    q.put_m_iCommandTimeout(3);
    EXPECT_EQ(q.Connect(), -20008);
    // The thread writes to request and uses the listening socket, so it must have ended before
    // either is touched here.
    server.join();
    ::close(fd);
    EXPECT_EQ(request, "000000011:Version:3:");
}

TEST(CQuorvantixTest, ProtocolHub) {
    ApiSession s;
    // The caller passes the complete frame, digits included, and it goes out unchanged. The number
    // put before the response is one more than the length of the reply body: :Whatever: has 10
    // characters and comes back with 11.
    s.server.Expect("000000016:GetLaserStatus:")
        .Reply(":LaserStatus:3:")
        .Expect("000000007:Hello:")
        .Reply(":Whatever:")
        .Expect("000000007:Quiet:");
    s.Open();
    std::string response = "unchanged";
    EXPECT_EQ(s.q.ProtocolHub("000000016:GetLaserStatus:", response), -1);
    EXPECT_EQ(response, "16::LaserStatus:3:");
    EXPECT_EQ(s.q.ProtocolHub("000000007:Hello:", response), -1);
    EXPECT_EQ(response, "11::Whatever:");
    // Shortens the wait for the request that the script leaves unanswered.
    s.q.put_m_iCommandTimeout(1);
    EXPECT_EQ(s.q.ProtocolHub("000000007:Quiet:", response), -15011);
    s.ExpectScriptDone();

    // Without a connection the response argument is not touched.
    CQuorvantix idle;
    response = "unchanged";
    EXPECT_EQ(idle.ProtocolHub("000000016:GetLaserStatus:", response), -10006);
    EXPECT_EQ(response, "unchanged");
}

TEST(CQuorvantixTest, DisconnectSwallowsOnlyItsOwnClose) {
    ApiSession s;
    int lost = 0;
    s.q.OnConnectionLost = [&lost] { ++lost; };
    s.Open();
    EXPECT_EQ(s.q.Disconnect(), 1);
    // The close event could still arrive after Disconnect has returned, so events are pumped for a
    // while before the counter is read.
    test::PumpFor(200ms);
    EXPECT_EQ(lost, 0);
}

TEST(CQuorvantixTest, ServerCloseIsReportedOnce) {
    ApiSession s;
    int lost = 0;
    s.q.OnConnectionLost = [&lost] { ++lost; };
    s.server.Send("").Pause(100ms).Close();
    s.Open();
    EXPECT_TRUE(test::PumpUntil([&lost] { return lost > 0; }));
    // Gives a second report of the same close the time to show up.
    test::PumpFor(200ms);
    EXPECT_EQ(lost, 1);
}

// A Disconnect without a connection must not swallow the loss of the next one.
TEST(CQuorvantixTest, DisconnectWhileClosedDoesNotHideLaterLoss) {
    ApiSession s;
    int lost = 0;
    s.q.OnConnectionLost = [&lost] { ++lost; };
    // Nothing is open yet, but the call still reports success.
    EXPECT_EQ(s.q.Disconnect(), 1);
    s.server.Send("").Pause(100ms).Close();
    s.Open();
    EXPECT_TRUE(test::PumpUntil([&lost] { return lost > 0; }));
    EXPECT_EQ(lost, 1);
}

TEST(CQuorvantixTest, XmlArrivalAndEventPump) {
    ApiSession s;
    std::vector<std::string> seen;
    s.q.OnXMLArrival = [&s, &seen] { seen.push_back(s.q.m_XmlData); };
    // The XML telegram comes without a request; the pause before the acknowledgement keeps the
    // later VERSION call waiting long enough for the pump to run repeatedly.
    s.server.Send(FakeRemoteServer::Frame(":XML:<a/>:")).ExpectBody(":Version:3:").Pause(1000ms).Reply(":ACK:");
    s.Open();
    EXPECT_TRUE(test::PumpUntil([&seen] { return !seen.empty(); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], ":XML:<a/>:");

    int pumped = 0;
    CQuorvantix::setEventPump([&pumped] { ++pumped; });
    EXPECT_EQ(s.q.VERSION(3), 1);
    // The pump is set on the class, not on one object, and this one refers to a local counter. It
    // must be removed before the test ends, or a later command would call into a dead variable.
    CQuorvantix::setEventPump(nullptr);
    EXPECT_GT(pumped, 10);
    s.ExpectScriptDone();
}

TEST(CQuorvantixTest, ClosingEndsLaterCommandsAtOnce) {
    ApiSession s;
    s.server.AnswerAll([](const std::string&) { return std::string(); });
    s.Open();
    s.q.Closing();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.q.VERSION(3), -15001);
    // The limit shows that the command returns at once instead of waiting for a reply time-out.
    EXPECT_LT(test::SecondsSince(start), 1.0);
}

TEST(CQuorvantixTest, TimeoutPropertiesAndLog) {
    ApiSession s;
    s.q.put_m_bDoLog(true);
    CEngine& engine = s.Engine();
    struct Row {
        void (CQuorvantix::*put)(int32_t);
        int32_t (CQuorvantix::*get)();
        int32_t (*engineValue)(CEngine&);
    };
    // Each row pairs a property with the engine value it must reach, so a put wired to the wrong
    // time-out is noticed.
    const Row rows[] = {
        {&CQuorvantix::put_m_iCommandTimeout, &CQuorvantix::get_m_iCommandTimeout,
         [](CEngine& e) { return e.ResponseTimeout(); }},
        {&CQuorvantix::put_m_iLaserConnectTimeout, &CQuorvantix::get_m_iLaserConnectTimeout,
         [](CEngine& e) { return e.OnlineConnectTimeout(); }},
        {&CQuorvantix::put_m_iConnectTimeout, &CQuorvantix::get_m_iConnectTimeout,
         [](CEngine& e) { return e.GetSocketTimeout(); }},
    };
    // Joins all files of the log folder, so the test does not depend on their names.
    const auto logText = [&s] {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(s.state.LogFolder()))
            all += qx::test::ReadAll(entry.path().string());
        return all;
    };
    // The values 20, 21 and 22 differ from row to row, so one property cannot pass with the value
    // of another.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const Row& row = rows[i];
        (s.q.*row.put)(20 + static_cast<int32_t>(i));
        EXPECT_EQ((s.q.*row.get)(), 20 + static_cast<int32_t>(i));
        EXPECT_EQ(row.engineValue(engine), 20 + static_cast<int32_t>(i));
        // The nine digits give the length of what follows: for the second row the line is
        // i00000000521=21, and 21=21 has five characters.
        const std::string expected = "i000000005" + std::to_string(20 + i) + "=" + std::to_string(20 + i) + "\r\n";
        EXPECT_NE(logText().find(expected), std::string::npos) << logText();
        // Zero and negative values are ignored altogether: property, engine value and log must all
        // stay as they are after the accepted put.
        const std::string before = logText();
        (s.q.*row.put)(0);
        (s.q.*row.put)(-5);
        EXPECT_EQ((s.q.*row.get)(), 20 + static_cast<int32_t>(i));
        EXPECT_EQ(row.engineValue(engine), 20 + static_cast<int32_t>(i));
        EXPECT_EQ(logText(), before);
    }
}

TEST(CQuorvantixTest, NameInLogAndSelectionPutsThatSendNothing) {
    ApiSession s;
    s.server.ExpectBody(":Version:3:").Reply(":ACK:");
    s.Open();
    s.q.put_m_bDoLog(true);
    s.q.put_m_sName("Line1");
    s.q.put_m_iOnOfflineDB(2);
    s.q.put_m_iOnOfflineDB(-1);
    EXPECT_EQ(s.q.get_m_iOnOfflineDB(), -1);
    EXPECT_EQ(s.q.VERSION(3), 1);
    s.ExpectScriptDone();
    // Only VERSION reached the server, so neither selection put sent a request.
    EXPECT_EQ(s.server.Requests().size(), 1u);
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(s.state.LogFolder()))
        all += qx::test::ReadAll(entry.path().string());
    // The object's name leads the log line, followed by the direction mark and the frame exactly
    // as it was sent.
    EXPECT_NE(all.find("Line1 s 000000011:Version:3:"), std::string::npos) << all;
}

}  // namespace
}  // namespace qx::client
