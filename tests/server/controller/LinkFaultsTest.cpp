// The TCP/IP endpoint against a controller that stops in the middle of a block, and a close
// from another thread while a command waits for its reply.
#include "server/controller/CTCPIPInterface.h"
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/server/SimulatorProtocol.h"
#include "tests/server/controller/RecordingConnection.h"
#include "tests/support/SanitizerScale.h"

#include <chrono>
#include <thread>

namespace qx::test {
namespace {

using Clock = std::chrono::steady_clock;
using Dir = sim::SimRecord::Dir;

class LinkFaultsTest : public SimFixture {
protected:
    void Open()
    {
        StartSim();
        endpoint =
            std::make_unique<CTCPIPInterface>(&connection, "Tester", sim->Address(), sim->Port(), SimulatorProtocol());
        endpoint->SetKeySwitchCheck(false);
        ASSERT_TRUE(endpoint->Open());
        ASSERT_TRUE(WaitForText("evt", Dir::Note, "client Tester"));
        // The counters a named client hears first.
        ASSERT_TRUE(connection.WaitForCalls(1));
        connection.TakeCalls();
    }
    void TearDown() override
    {
        endpoint.reset();
        SimFixture::TearDown();
    }
    RecordingConnection connection;
    std::unique_ptr<CTCPIPInterface> endpoint;
};

TEST_F(LinkFaultsTest, ABlockThatStopsHalfWayFailsTheTransferAfterOneTimeOut)
{
    Open();
    sim::ScriptedReply bulk{std::string(10000, 'x')};
    bulk.bulk = true;
    // Blocks of 8000 bytes; the second half of the first one would come a minute later.
    sim->Script("TExport:", bulk);
    sim->SetSplit(4000, 60s);
    std::string reply = "old";
    std::size_t length = 99;
    const auto start = Clock::now();
    EXPECT_FALSE(endpoint->SendAndWait("TExport:", 3000, reply, length));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 2900ms);
    EXPECT_LT(took, 3000ms + kSanitizerScale * 1500ms) << "one time-out after the last byte, not two";
    EXPECT_EQ(reply, "");
    EXPECT_EQ(length, 0u);
    // No block was taken: no progress was reported and no "1" went out after the header's.
    for (const std::string& call : connection.Calls())
        EXPECT_EQ(call.rfind("NotifyProgress", 0), std::string::npos) << call;
    EXPECT_EQ(sim->Recorder().Texts("cmd", Dir::In), (std::vector<std::string>{"9:TExport:", "1"}));
}

TEST_F(LinkFaultsTest, ALastBlockCutInTwoIsReadWholeWhenTheTotalTellsItsLength)
{
    Open();
    std::string data(10000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>('a' + i % 26);
    sim::ScriptedReply bulk{data};
    bulk.bulk = true;
    sim->Script("TExport:", bulk);
    sim->SetSplit(1000, 300ms);  // both blocks come in two pieces
    std::string reply;
    std::size_t length = 0;
    ASSERT_TRUE(endpoint->SendAndWait("TExport:", 3000, reply, length));
    EXPECT_EQ(reply, data);
    EXPECT_EQ(length, data.size());
}

TEST_F(LinkFaultsTest, CloseFromAnotherThreadEndsAWaitingCommandAtOnce)
{
    Open();
    sim->Script("GetState:", {"", true});
    std::atomic<bool> result{true};
    Clock::time_point returned;
    std::thread waiting([&] {
        std::string reply;
        std::size_t length = 0;
        result = endpoint->SendAndWait("GetState:", 20000, reply, length);
        returned = Clock::now();
    });
    ASSERT_TRUE(WaitForText("cmd", Dir::In, "GetState:"));
    std::this_thread::sleep_for(100ms);  // the command waits for its reply
    const auto closed = Clock::now();
    endpoint->Close();
    waiting.join();
    EXPECT_FALSE(result);
    // Not the command's own 20 s: the close ended it (a bound far above the close's time).
    EXPECT_LT(returned - closed, 10s);
    EXPECT_FALSE(endpoint->IsOpen());
    EXPECT_EQ(connection.Calls(), std::vector<std::string>{"OnLinkLost"});
}

}  // namespace
}  // namespace qx::test
