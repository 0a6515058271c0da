// The deliverables together on one stack: the main program driven through the client library
// as an automation host drives it, beside the controller simulator. The scenarios run one
// after another in this order on one stack; each disconnects before the next client connects
// (the remote server serves one client at a time).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/api/CQuorvantix.h"
#include "tests/e2e/E2eStack.h"
#include "tests/e2e/E2eSuite.h"

namespace qx::test {
namespace {

using client::CQuorvantix;
using sim::SimRecord;

class E2eScenario : public E2eSuite {};

TEST_F(E2eScenario, ConnectsReachesTheControllerAndAnswersUnknownCommands)
{
    CQuorvantix q;
    q.put_m_iCommandTimeout(10);
    ASSERT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    std::string version;
    EXPECT_EQ(q.GetVersion(0, version), 1);
    EXPECT_EQ(version, "2.12.7");

    EXPECT_EQ(q.ConnectOnlineDB("Nowhere"), -20021);
    EXPECT_EQ(q.ConnectOnlineDB("LoopBack"), 1);
    EXPECT_TRUE(Stack().Sim().Recorder().WaitForText("evt", SimRecord::Dir::In, "11:Tag_KEM:33:", 10s))
        << "the main program never connected to the controller";
    EXPECT_EQ(q.get_m_iOnOfflineDB(), 0);
    EXPECT_EQ(q.get_m_strDBName(), "standard.ydb");
    std::string database;
    EXPECT_EQ(q.GetActualDatabase(database), 1);
    EXPECT_EQ(database, "Standard.ydb");
    EXPECT_EQ(q.ShowMarkingDlg(), 1);

    // Commands the server does not have: the error, and the session goes on.
    EXPECT_EQ(q.ImportSVG("L1", Stack().Work() + "/none.svg"), -20011);
    std::string oldName = "T0", newName = "T9";
    EXPECT_EQ(q.RenameObject(0, 1, oldName, newName), -20011);
    EXPECT_EQ(q.CopyObject(0, 1, oldName, true), -20011);
    EXPECT_EQ(q.GetVersion(0, version), 1);

    // One client at a time: a second one hears nothing until the first has gone (the server
    // listens again once the session has ended).
    CQuorvantix second;
    second.put_m_iCommandTimeout(2);
    second.put_m_iConnectTimeout(2);
    EXPECT_NE(second.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    second.Disconnect();
    EXPECT_EQ(q.Disconnect(), 1);
    EXPECT_TRUE(Stack().WaitListening(5s));
    EXPECT_EQ(second.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    EXPECT_EQ(second.GetVersion(0, version), 1);
    second.Disconnect();
}

}  // namespace
}  // namespace qx::test
