// The server driven by the automation client's own engine over 127.0.0.1.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "RemoteTestSupport.h"
#include "app/datatree/CXmlQxConnectionList.h"
#include "app/remote/CommandV1.h"
#include "app/remote/InterfaceProtocolV1.h"
#include "client/engine/CEngine.h"
#include "tests/client/StateHome.h"

namespace {

using namespace std::chrono_literals;
using qx::client::CEngine;
using qx::client::protOK;

// Connects the client's engine to the server over loopback and follows requests, an error and a
// notification through both. The handler for GetLaserStatus is registered before Start and always
// answers 3, so that value can be recognised in the engine's reply arguments. The notification
// goes the other way: it is sent through the server's client list and counted by the engine's
// callback.
class EngineEndToEnd : public qx::test::RemoteServer {};

TEST_F(EngineEndToEnd, RequestsRepliesAndNotifications)
{
    ASSERT_TRUE(CommandV1::RegisterHandler("GetLaserStatus", [](CommandV1&, InterfaceProtocolV1& connection) {
        connection.SendLaserStatus(3);
        return true;
    }));
    Start();
    qx::client::test::StateHome state;
    CEngine engine;
    int arrivals = 0;
    engine.OnXMLArrival = [&] { ++arrivals; };
    // The server may still be starting.
    std::int16_t connected = 0;
    // At most 100 attempts with 20 ms between them, so a server that never comes up fails the test
    // after about two seconds of waiting.
    for (int attempt = 0; attempt < 100 && connected != protOK; ++attempt) {
        connected = engine.Connect("TCP", "127.0.0.1", std::to_string(basePort));
        if (connected != protOK)
            std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(connected, protOK);

    EXPECT_EQ(engine.ExecuteCommand(true, 1, "Version", "3"), protOK);
    EXPECT_EQ(engine.GetResponseArg(0), "ACK");
    // protOK says only that a reply came. The refusal of version 5 is in the reply's arguments, as
    // "Error" and "12".
    EXPECT_EQ(engine.ExecuteCommand(true, 1, "Version", "5"), protOK);
    EXPECT_EQ(engine.GetResponseArg(0), "Error");
    EXPECT_EQ(engine.GetResponseArg(1), "12");
    EXPECT_EQ(engine.ExecuteCommand(true, 0, "GetVersion"), protOK);  // still open
    EXPECT_EQ(engine.GetResponseArg(0), "SendVersion");
    EXPECT_EQ(engine.ExecuteCommand(true, 0, "GetLaserStatus"), protOK);
    EXPECT_EQ(engine.GetResponseArg(0), "LaserStatus");
    EXPECT_EQ(engine.GetResponseArg(1), "3");

    EXPECT_EQ(clients.Send("<a/>"), 0);
    // The notification arrives while the engine waits for a reply; the connection's writer
    // thread sends it, so it may come after some replies.
    EXPECT_EQ(engine.ExecuteCommand(true, 0, "GetVersion"), protOK);
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (arrivals == 0 && std::chrono::steady_clock::now() < end)
        engine.ExecuteCommand(true, 0, "GetVersion");
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(engine.m_XmlData, ":XML:<a/>:");
    engine.Disconnect();
    // The handler belongs to the class and not to this server, so without the reset it would
    // remain for later tests in the process.
    CommandV1::RegisterHandler("GetLaserStatus", nullptr);
}

}  // namespace
