// The automation seam over the client library, against a scripted remote-control server.
#include "jobrix/QuorvantixAutomation.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/FakeRemoteServer.h"
#include "tests/support/TestSupport.h"

namespace qx::jobrix::test {
namespace {

using namespace std::chrono_literals;
using qx::test::FakeRemoteServer;

// A frame is nine digits with the length of the body, then the body: in "000000011:Version:3:" the
// body ":Version:3:" has 11 characters. Database name and object list get real answers, and
// everything else is simply acknowledged.
std::string Answer(const std::string& frame) {
    const std::string body = frame.size() > 9 ? frame.substr(9) : frame;
    if (body == ":GetDBName:") return FakeRemoteServer::Frame(":SendDBName:offline:A.ydb:");
    if (body.rfind(":GetObjectNames:", 0) == 0) return FakeRemoteServer::Frame(":SendObjectNames:0::");
    return FakeRemoteServer::Frame(":ACK:");
}

TEST(QuorvantixAutomationTest, ConnectsWithTheHandshakeAndPumpsWhileItWaits) {
    qx::test::TempDir state;
    // The state folder points into a temporary directory, so that nothing the client keeps there
    // lands in the user's own.
    qx::test::ScopedEnv env("XDG_STATE_HOME", state.path().string());
    FakeRemoteServer server;
    // The handshake must match exactly, and its reply is held back for 300 ms to give the pump
    // time to run. From then on Answer serves every request.
    server.Expect("000000011:Version:3:").Pause(300ms).Reply(":ACK:").AnswerAll(Answer);
    server.Start();
    int pumps = 0;
    {
        QuorvantixAutomation automation([&pumps] { ++pumps; });
        automation.put_m_iConnectTimeout(300);
        automation.put_m_iLaserConnectTimeout(300);
        automation.put_m_iCommandTimeout(300);
        EXPECT_EQ(automation.Connect("TCP", "127.0.0.1", server.PortText()), 1);
        EXPECT_GT(pumps, 5);  // the host's events ran while the handshake's reply was held back
        EXPECT_EQ(automation.get_m_iOnOfflineDB(), 1);
        EXPECT_EQ(automation.get_m_strDBName(), "A.ydb");
        EXPECT_EQ(automation.get_m_ObjectNumber(1, kTemplateObjects), 0);
        // An unknown template gives a negative code, unlike the empty template list above, which
        // is a valid count of 0.
        EXPECT_EQ(automation.get_m_LayerNumber(1, "none"), -20007);
        std::string version;
        EXPECT_EQ(automation.GetVersion(0, version), 1);
        EXPECT_EQ(version, "2.12.7");
        EXPECT_EQ(automation.Disconnect(), 1);
    }
    EXPECT_TRUE(server.WaitDone(5000ms));
    for (const std::string& failure : server.Failures()) ADD_FAILURE() << failure;
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_EQ(server.Requests().front(), "000000011:Version:3:");
}

TEST(QuorvantixAutomationTest, NoServerGivesATransportCode) {
    qx::test::TempDir state;
    qx::test::ScopedEnv env("XDG_STATE_HOME", state.path().string());
    QuorvantixAutomation automation([] {});
    automation.put_m_iConnectTimeout(1);
    // A port nothing listens on.
    const int32_t result = automation.Connect("TCP", "127.0.0.1", "1");
    EXPECT_LT(result, 0);
    // The lower bound separates transport failures from codes such as the -20007 of the other
    // test.
    EXPECT_GT(result, -20000);
}

}  // namespace
}  // namespace qx::jobrix::test
