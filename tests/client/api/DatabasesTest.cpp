/*
 * Drives the database and laser calls of CQuorvantix against a scripted peer and checks return
 * codes and cached state. A test queues the expected requests with their replies, opens the
 * session, makes the calls in the same order and ends by checking that the script was used up; the
 * wait test answers from a handler instead. Cache slot 0 is the online database and slot 1 the
 * offline one. A peer reply of Error n comes back as -20000 - n, so Error 21 gives -20021.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "client/api/CQuorvantix.h"
#include "client/engine/CEngine.h"
#include "tests/client/RawPeer.h"
#include "tests/client/api/ApiSession.h"

namespace qx::client {
namespace {

using namespace std::chrono_literals;
using test::ApiSession;

TEST(DatabasesTest, ConnectOnlineDBAndActualDatabase) {
    ApiSession s;
    // The nine digits count the body with its outer colons: ":ConnectOnlineDB:Laser1:" is 1 + 15 +
    // 1 + 6 + 1 = 24 characters. ExpectBody, used further down, takes the body without this count.
    s.server.Expect("000000024:ConnectOnlineDB:Laser1:").Reply(":ACK:");
    s.ExpectNames("online");
    s.server.Expect("000000017:ConnectOnlineDB:").Reply(":Error:21:");
    // The server's name differs in case from the cached one: one more reload.
    s.server.Expect("000000011:GetDBName:").Reply(":SendDBName:online:Standard.ydb:");
    s.ExpectNames("online");
    s.server.Expect("000000011:GetDBName:").Reply(":SendDBName:online:Standard.ydb:");
    s.server.Expect("000000011:GetDBName:").Reply(":SendDBName:elsewhere:x:");
    s.Open();
    EXPECT_EQ(s.q.ConnectOnlineDB("Laser1"), 1);
    EXPECT_EQ(s.q.get_m_iOnOfflineDB(), 0);
    EXPECT_EQ(s.q.get_m_strDBName(), "standard.ydb");
    EXPECT_EQ(s.Databases()[0].strHost, "Laser1");
    EXPECT_EQ(s.q.ConnectOnlineDB(), -20021);
    // The host is overwritten although the peer refused the call, while the selection stays on
    // slot 0.
    EXPECT_EQ(s.Databases()[0].strHost, "");
    EXPECT_EQ(s.q.get_m_iOnOfflineDB(), 0);
    std::string name;
    EXPECT_EQ(s.q.GetActualDatabase(name), 1);
    EXPECT_EQ(name, "Standard.ydb");
    name.clear();
    // The reload of the first call stored the peer's spelling, so this time the names match and
    // GetDBName is the only request.
    EXPECT_EQ(s.q.GetActualDatabase(name), 1);
    EXPECT_EQ(name, "Standard.ydb");
    name = "kept";
    // A place word the client does not know gives -20008 and leaves the caller's text, the
    // selection and the cached name alone.
    EXPECT_EQ(s.q.GetActualDatabase(name), -20008);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(s.q.get_m_iOnOfflineDB(), 0);
    EXPECT_EQ(s.q.get_m_strDBName(), "Standard.ydb");
    s.ExpectScriptDone();
}

TEST(DatabasesTest, ConnectLightReadsNamesOnly) {
    ApiSession s;
    s.server.ExpectBody(":Version:3:").Reply(":ACK:");
    s.server.ExpectBody(":GetDBName:").Reply(":SendDBName:offline:C\xC3\xA4.ydb:");
    s.ExpectNames("offline", {":SendObjectNames:1:T1:"});
    s.server.Start();
    EXPECT_EQ(s.q.ConnectLight("TCP", "127.0.0.1", s.server.PortText()), 1);
    s.ExpectScriptDone();
    // Two requests are scripted above, so loading the names accounts for the other five.
    EXPECT_EQ(s.server.Requests().size(), 7u);
    EXPECT_EQ(s.q.get_m_iOnOfflineDB(), 1);
    EXPECT_EQ(s.q.get_m_strDBName(), "C\xC3\xA4.ydb");
    EXPECT_EQ(s.Databases()[1].strHost, "127.0.0.1");
    EXPECT_EQ(s.q.get_m_ObjectNumber(1, 1), 1);
}

TEST(DatabasesTest, ConnectOfflineDB) {
    ApiSession s;
    s.server.ExpectBody(":ConnectOfflineDB:y.ydb:").Reply(":Error:8:");
    s.server.ExpectBody(":ConnectOfflineDB:x.ydb:").Reply(":ACK:");
    s.ExpectNames("offline");
    s.Open();
    EXPECT_EQ(s.q.ConnectOfflineDB("y.ydb"), -20008);
    // A refused offline connect leaves the selection at -1 and the file name empty; the name is
    // stored after an ACK.
    EXPECT_EQ(s.q.get_m_iOnOfflineDB(), -1);
    EXPECT_EQ(s.Databases()[1].strDBName, "");
    EXPECT_EQ(s.q.ConnectOfflineDB("x.ydb"), 1);
    EXPECT_EQ(s.Databases()[1].strDBName, "x.ydb");
    EXPECT_EQ(s.q.get_m_iOnOfflineDB(), 1);
    s.ExpectScriptDone();
}

TEST(DatabasesTest, SelectSaveAndCreate) {
    ApiSession s;
    s.server.ExpectBody(":ConnectOfflineDB:x.ydb:").Reply(":ACK:");
    s.ExpectNames("offline");
    s.server.Expect("000000023:SelectDatabase:actual:").Reply(":Error:2:");
    s.server.ExpectBody(":SelectDatabase:online:").Reply(":ACK:");
    s.ExpectNames("online");
    s.server.Expect("000000021:SaveDatabase:online:").Reply(":ACK:");
    // Empty texts travel as a single space, and so does a text of blanks in the next request,
    // where " L " keeps its own blanks. The path goes last, its colon unescaped.
    s.server.Expect("000000038:CreateDatabase:1: : : :C:\\db\\new.ydb:").Reply(":ACK:");
    s.server.ExpectBody(":CreateDatabase:0: L :H: :d.ydb:").Reply(":Error:46:");
    s.Open();
    ASSERT_EQ(s.q.ConnectOfflineDB("x.ydb"), 1);
    EXPECT_EQ(s.q.SelectDatabase(1), 1);  // already there: nothing sent
    EXPECT_EQ(s.q.SelectDatabase(2), -20002);
    EXPECT_EQ(s.q.get_m_iOnOfflineDB(), 1);
    // Slots out of range are refused by the client: the script holds no request for 5, nor for the
    // 3 and -1 given to SaveDatabase below.
    EXPECT_EQ(s.q.SelectDatabase(5), -20008);
    EXPECT_EQ(s.q.SelectDatabaseLight(0), 1);
    EXPECT_EQ(s.q.get_m_iOnOfflineDB(), 0);
    EXPECT_EQ(s.q.SaveDatabase(0), 1);
    EXPECT_EQ(s.q.SaveDatabase(3), -20008);
    EXPECT_EQ(s.q.SaveDatabase(-1), -20008);
    EXPECT_EQ(s.q.CreateDatabase("C:\\db\\new.ydb", true, "", "", ""), 1);
    EXPECT_EQ(s.q.CreateDatabase("d.ydb", false, " L ", "H", "   "), -20046);
    s.ExpectScriptDone();
}

// The put of m_iOnOfflineDB selects with a full reload; a put of the selected value sends nothing.
TEST(DatabasesTest, SelectionByProperty) {
    ApiSession s;
    s.server.ExpectBody(":SelectDatabase:offline:").Reply(":ACK:");
    s.ExpectNames("offline");
    s.Open();
    s.q.put_m_iOnOfflineDB(1);
    s.q.put_m_iOnOfflineDB(1);
    EXPECT_EQ(s.q.get_m_iOnOfflineDB(), 1);
    s.ExpectScriptDone();
}

TEST(DatabasesTest, LaserCommands) {
    ApiSession s;
    s.server.ExpectBody(":StartLaser:").Reply(":ACK:");
    s.server.ExpectBody(":StopLaser:").Reply(":Error:55:");
    s.server.ExpectBody(":DirectMarking:").Reply(":ACK:");
    s.server.ExpectBody(":GetLaserStatus:").Reply(":LaserStatus:10:");
    s.server.ExpectBody(":GetLaserStatus:").Reply(":Error:3:");
    s.Open();
    EXPECT_EQ(s.q.StartLaser(), 1);
    EXPECT_EQ(s.q.StopLaser(), -20055);
    EXPECT_EQ(s.q.DirectMark(), 1);
    EXPECT_EQ(s.q.GetLaserStatus(), -13006);
    // Two scripted status requests serve four reads, because the property hands back the result of
    // the last call without asking the peer.
    EXPECT_EQ(s.q.get_m_iLaserStatus(), -13006);
    EXPECT_EQ(s.q.GetLaserStatus(), -20003);
    EXPECT_EQ(s.q.get_m_iLaserStatus(), -20003);
    s.ExpectScriptDone();
    CQuorvantix idle;
    EXPECT_EQ(idle.GetLaserStatus(), -10006);
    EXPECT_EQ(idle.get_m_iLaserStatus(), -10006);
}

TEST(DatabasesTest, WaitForLaserReady) {
    struct Row {
        std::string state;
        bool ready;
        double minSeconds, maxSeconds;
    };
    // State 7 keeps the wait polling until the timeout of 2 set below ends it with false. States
    // 10 and 3 both end it with true at the first answer.
    const Row rows[] = {{"7", false, 0.9, 2.6}, {"10", true, 0.0, 0.5}, {"3", true, 0.0, 0.5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        ApiSession s;
        std::vector<std::chrono::steady_clock::time_point> times;
        std::mutex mutex;
        s.server.AnswerAll([&](const std::string&) {
            // The handler appends while the wait is running, so it and the checks below share this
            // mutex.
            std::lock_guard lock(mutex);
            times.push_back(std::chrono::steady_clock::now());
            return qx::test::FakeRemoteServer::Frame(":LaserStatus:" + row.state + ":");
        });
        s.Open();
        s.q.put_m_iCommandTimeout(2);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(s.q.WaitForLaserReady(), row.ready);
        const double took = test::SecondsSince(start);
        EXPECT_GE(took, row.minSeconds);
        EXPECT_LE(took, row.maxSeconds);
        std::lock_guard lock(mutex);
        if (row.ready) {
            // A single entry also shows that Open sends no request of its own.
            EXPECT_EQ(times.size(), 1u);
        }
        // Polls must lie at least 45 ms apart; with one entry the loop has nothing to compare.
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_GE(times[i] - times[i - 1], 45ms);
    }
}

}  // namespace
}  // namespace qx::client
