/*
 * Gives a test a running simulator and a CActiveConnection that knows its address. Start must come
 * first: it launches the simulator, writes the connection file and creates the connection, which
 * is null until then. ConnectSim then connects by the name in that file, and Sent reads back from
 * the simulator's recorder what the host transmitted.
 */
#pragma once
// A connection to a fresh simulator, through a connection file naming it "Sim".
#include "core/model/MessageCatalogue.h"
#include "core/orders/OrderClasses.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "server/connection/CActiveConnection.h"
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/server/SimulatorProtocol.h"
#include "tests/server/connection/RecordingControl.h"

#include <algorithm>
#include <fstream>
#include <memory>

namespace qx::test {

class ConnectionFixture : public SimFixture {
protected:
    void SetUp() override
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        ASSERT_TRUE(qx::InstallMessageCatalogue());
    }
    void TearDown() override
    {
        // Goes before the base teardown, so the connection is not left running against a fixture
        // that is being taken down.
        connection.reset();
        SimFixture::TearDown();
    }
    // Starts the simulator and writes the connection file.
    void Start(const std::function<void(sim::SimSettings&)>& adjust = {})
    {
        StartSim(adjust);
        configFile = root + "/Connections.txt";
        // The leading 2 matches the two entries that follow. The temporary stream closes at the
        // end of the statement, so the text is written before the connection gets the path.
        std::ofstream(configFile) << "2\nOther:COM:3:\nSim:Ethernet:" << sim->Address() << ":" << sim->Port()
                                  << ":\n";
        connection = std::make_unique<CActiveConnection>(&owner);
        connection->SetProperty("ConfigFile", configFile);
        connection->SetProtocolSettings(SimulatorProtocol());
    }
    bool ConnectSim(const std::string& name = "Sim")
    {
        bool filling = false, matrix = false;
        return connection->Connect("Ethernet", name, filling, matrix);
    }
    // What the host sent on a channel, without the keep-alive.
    std::vector<std::string> Sent(const std::string& channel)
    {
        auto texts = sim->Recorder().Texts(channel, sim::SimRecord::Dir::In);
        // Searches the whole text, because commands are recorded with a prefix, as in
        // "9:G:Order:".
        texts.erase(std::remove_if(texts.begin(), texts.end(),
                                   [](const std::string& t) { return t.find("Alive:") != std::string::npos; }),
                    texts.end());
        return texts;
    }

    // Declared before connection, which holds its address, and so destroyed after it.
    RecordingOwner owner;
    std::unique_ptr<CActiveConnection> connection;
    std::string configFile;
};

}  // namespace qx::test
