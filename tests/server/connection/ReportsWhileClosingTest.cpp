// The controller's reports reach the reader thread while another thread ends the link: what
// a lost link takes down (the variable list) must not be in use on the reader's side.
#include "tests/server/SimulatorProtocol.h"
#include "tests/server/connection/ConnectionFixture.h"

#include <atomic>
#include <chrono>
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

}  // namespace
}  // namespace qx::test
