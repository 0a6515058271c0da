// The controller's reports reach the reader thread while another thread ends the link: what
// a lost link takes down (the variable list) must not be in use on the reader's side.
#include "tests/server/SimulatorProtocol.h"
#include "tests/server/connection/ConnectionFixture.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace qx::test {
namespace {

using namespace std::chrono_literals;

TEST_F(ConnectionFixture, VariableReportsWhileTheLinkEndsFindTheListOrNone)
{
    Start();
    // Ended both ways: a disconnect (the lost link's path) and the connection's own end.
    for (const bool destroy : {false, true}) {
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(round);
            if (!connection) {
                connection = std::make_unique<CActiveConnection>(&owner);
                connection->SetProperty("ConfigFile", configFile);
                connection->SetProtocolSettings(SimulatorProtocol());
            }
            ASSERT_TRUE(ConnectSim());
            std::atomic<bool> flooding{true};
            std::thread reports([&] {
                while (flooding.load())
                    sim->Inject("VLStr:P:v:2:hi\n");
            });
            std::this_thread::sleep_for(20ms);
            if (destroy)
                connection.reset();
            else
                connection->Disconnect();
            flooding.store(false);
            reports.join();
        }
    }
}

// A host that ends the connection from the lost link's notice: the notice comes on the
// reader thread, inside the endpoint that the disconnect lets go of.
TEST_F(ConnectionFixture, AHostThatDisconnectsOnTheLostLinksNoticeCanConnectAgain)
{
    Start();
    std::atomic<int> disconnects{0};
    owner.SetOnEvent([&](const std::string& event) {
        if (event != "Disconnected" || !connection)
            return;
        connection->Disconnect();
        ++disconnects;
    });
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(ConnectSim());
        const int before = disconnects.load();
        // A frame longer than any limit: the reader closes the link.
        sim->InjectRaw("99999999999999999999:x");
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (disconnects.load() == before && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        ASSERT_GT(disconnects.load(), before) << "the link was not lost";
        EXPECT_FALSE(connection->IsConnected());
    }
    // The connection works as before: a report of its last link reaches it.
    ASSERT_TRUE(ConnectSim());
    owner.SetOnEvent({});
    std::string state;
    sim->Inject("State:Marking:x:1:");
    const auto until = std::chrono::steady_clock::now() + 30s;
    while ((!connection->GetState(state) || state != "Marking") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(state, "Marking");
}

}  // namespace
}  // namespace qx::test
