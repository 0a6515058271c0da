#include "core/persist/CPerDatabase.h"
#include "tests/server/connection/ConnectionFixture.h"

#include <atomic>
#include <memory>
#include <thread>

namespace qx::test {
namespace {

using Dir = sim::SimRecord::Dir;

TEST_F(ConnectionFixture, EthernetConnectHandshakeInOrder)
{
    Start();
    owner.SetOnEvent([this](const std::string& e) {
        if (e == "Connected") {
            EXPECT_TRUE(connection->IsConnected());
        }
    });
    ASSERT_TRUE(ConnectSim());
    EXPECT_TRUE(connection->IsConnected());
    EXPECT_FALSE(connection->IsDatabaseConnection());
    EXPECT_EQ(owner.Events(), std::vector<std::string>{"Connected"});
    std::vector<std::string> cmd = Sent("cmd");
    std::erase(cmd, "1");  // the acknowledgements of the export's blocks
    EXPECT_EQ(cmd, (std::vector<std::string>{"22:G:Config:AlivePeriod:", "6:Init:",
                                             "16:GetMorphMatrix:", "9:TExport:", "14:UseActVarLen:",
                                             "13:GetVRestore:", "14:GetChangesID:"}));
    std::vector<std::string> evt = Sent("evt");
    // The counters the controller tells a named client are acknowledged whenever they come.
    std::erase(evt, "9:MB_Ack:0:");
    EXPECT_EQ(evt, (std::vector<std::string>{"11:Tag_KEM:33:", "Sim:", "13:UseActVarLen:"}));
    std::string name, type, address;
    int port = 0;
    ASSERT_TRUE(connection->GetConnectionInfo(name, type, address, port));
    EXPECT_EQ(name, "Sim");
    EXPECT_EQ(type, "Ethernet");
    EXPECT_EQ(address, sim->Address());
    EXPECT_EQ(port, sim->Port());
    EXPECT_NE(connection->GetDatabase()->GetEntry("Order", "J1"), nullptr);
    EXPECT_EQ(connection->GetKeepAlivePeriod(), 10000);
}

TEST_F(ConnectionFixture, AlivePeriodFromTheReply)
{
    struct Case {
        const char* reply;
        int period;
    } cases[] = {{"CTextString:1:300", 200},  {"CTextString:1:15000", 10000}, {"xyz", 6666},
                 {"CTextString:1:0", 6666},   {"CTextString:1:1", 6666},      {"CTextString:1:-5", 6666},
                 {"CTextString:1:99999999", 6666}, {"CTextString:1", 6666}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(CActiveConnection::AlivePeriodFromReply(c.reply), c.period);
    }
}

TEST_F(ConnectionFixture, ShortAlivePeriodSendsAliveRepeatedly)
{
    Start();
    sim->Script("G:Config:AlivePeriod:", {"CTextString:1:300"});
    const auto connected = std::chrono::steady_clock::now();
    ASSERT_TRUE(ConnectSim());
    EXPECT_EQ(connection->GetKeepAlivePeriod(), 200);
    // Three of them come (waited for far longer than their 600 ms), the third not before two
    // periods passed (the first may go at once).
    auto alives = [&] {
        const auto texts = sim->Recorder().Texts("cmd", Dir::In);
        return std::count(texts.begin(), texts.end(), "7:Alive:");
    };
    const auto until = connected + std::chrono::seconds(30);
    while (alives() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto third = std::chrono::steady_clock::now();
    ASSERT_GE(alives(), 3);
    EXPECT_GE(third - connected, std::chrono::milliseconds(2 * 200 - 50));
    const auto start = std::chrono::steady_clock::now();
    connection->Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(connection->IsKeepAliveRunning());
}

TEST_F(ConnectionFixture, NoAlivePeriodReplyFailsWithoutConnected)
{
    Start();
    // No reply: the link closes instead of waiting out the long reply time-out.
    sim->Script("G:Config:AlivePeriod:", {"", false, true});
    EXPECT_FALSE(ConnectSim());
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_EQ(owner.Count("Connected"), 0);
}

TEST_F(ConnectionFixture, RestrictedConnectNeedsTheKeySwitchOpen)
{
    Start();
    connection->SetProperty("CommandLine", "restricted");
    EXPECT_FALSE(ConnectSim());
    std::string error;
    ASSERT_TRUE(connection->GetProperty("LastError", error));
    EXPECT_EQ(error, "Key-switch not open");
    ASSERT_TRUE(connection->GetProperty("LastError", error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(owner.Count("Connected"), 0);

    sim->SetState("Key-switch open");
    ASSERT_TRUE(ConnectSim());
    EXPECT_EQ(owner.Count("Connected"), 1);

    // The key-switch closed later: the controller's state event ends the link.
    const int before = owner.Count("Disconnected");
    sim->SetState("Stand-by");
    // The notice is the loss's last step (the link says it is down before it tells).
    for (int i = 0; i < 150 && owner.Count("Disconnected") == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_EQ(owner.Count("Disconnected"), before + 1);
}

TEST_F(ConnectionFixture, ConnectFailures)
{
    Start();
    EXPECT_FALSE(ConnectSim("Nobody"));
    EXPECT_TRUE(Sent("cmd").empty());
    EXPECT_FALSE(connection->Send("GetState:"));

    sim->Script("TExport:", {"", false, true});
    EXPECT_FALSE(ConnectSim());
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_EQ(connection->GetDatabase()->GetEntry("Order", "J1"), nullptr);
    EXPECT_EQ(owner.Count("Connected"), 0);
}

TEST_F(ConnectionFixture, RefusalTextBecomesTheLastError)
{
    Start([](sim::SimSettings& s) { s.refusal = "CF:1:2"; });
    connection->SetProtocolSettings(RefusingSimulatorProtocol());
    EXPECT_FALSE(ConnectSim());
    std::string error;
    connection->GetProperty("LastError", error);
    EXPECT_EQ(error, "CF:1:2");
}

TEST_F(ConnectionFixture, ConnectWhileConnectedDisconnectsFirstAndLinkLossIsReported)
{
    Start();
    ASSERT_TRUE(ConnectSim());
    ASSERT_TRUE(ConnectSim());
    EXPECT_EQ(owner.Events(), (std::vector<std::string>{"Connected", "Disconnected", "Connected"}));
    sim->CloseAllClients();
    for (int i = 0; i < 100 && owner.Count("Disconnected") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_EQ(owner.Count("Disconnected"), 2);
    EXPECT_FALSE(connection->IsKeepAliveRunning());
}

// A host may take the notice on its own thread and ask the connection then (the window
// does, and drops a notice of a link that still says it is up, as a late one from a link
// already replaced): the connection must say it is down by the time it tells.
TEST_F(ConnectionFixture, ALostLinkIsDownWhenItsLossIsTold)
{
    Start();
    ASSERT_TRUE(ConnectSim());
    // Shared: the fixture's end may still tell a loss after the test's locals are gone.
    auto connectedWhenTold = std::make_shared<std::atomic<int>>(-1);
    owner.SetOnEvent([this, connectedWhenTold](const std::string& e) {
        if (e == "Disconnected" && *connectedWhenTold < 0)
            *connectedWhenTold = connection && connection->IsConnected() ? 1 : 0;
    });
    sim->CloseAllClients();
    for (int i = 0; i < 100 && *connectedWhenTold < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(*connectedWhenTold, 0) << "-1: the loss was not told within 2 s; 1: told while still connected";
}

TEST_F(ConnectionFixture, PropertiesAndCommandsWhileConnected)
{
    Start();
    std::string value;
    EXPECT_FALSE(connection->GetProperty("CommandLine", value));
    EXPECT_FALSE(connection->GetProperty("ClassicFilling", value));
    EXPECT_FALSE(connection->GetProperty("Unknown", value));
    EXPECT_FALSE(connection->SetProperty("LastError", "x"));
    const std::pair<const char*, const char*> fixed[] = {
        {"CompiledWithOS", "4.5"}, {"MinOS", "4.1T0"}, {"ACVersion", "1.2.20"}, {"Tag_KEM", "33"}};
    for (const auto& [name, expected] : fixed) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(connection->GetProperty(name, value));
        EXPECT_EQ(value, expected);
    }
    ASSERT_TRUE(connection->GetProperty("EthernetStartAllowed", value));
    EXPECT_EQ(value, "false");  // not connected
    ASSERT_TRUE(ConnectSim());
    const std::pair<const char*, const char*> eth[] = {{"1", "true"}, {"1:", "false"}};
    for (const auto& [reply, expected] : eth) {
        SCOPED_TRACE(reply);
        sim->Script("EthStart:", {reply});
        ASSERT_TRUE(connection->GetProperty("EthernetStartAllowed", value));
        EXPECT_EQ(value, expected);
    }
    std::string state;
    EXPECT_TRUE(connection->GetState(state));
    EXPECT_EQ(state, "Stand-by");
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

// The serial ports a profile names reach the serial link: a connection takes them with the
// protocol's settings, the defaults the program sets for every connection made after.
TEST_F(ConnectionFixture, SerialPortsComeWithTheProtocolSettings)
{
    Start([](sim::SimSettings& s) { s.serial = true; });
    ASSERT_FALSE(sim->SerialPath().empty());
    ProtocolSettings settings = SimulatorProtocol();
    settings.serialPorts = {{"COM1", sim->SerialPath()}};
    const ProtocolSettings before = CActiveConnection::DefaultProtocolSettings();
    CActiveConnection::SetDefaultProtocolSettings(settings);
    auto made = std::make_unique<CActiveConnection>(&owner);
    CActiveConnection::SetDefaultProtocolSettings(before);
    made->SetProperty("ConfigFile", configFile);
    EXPECT_EQ(made->GetProtocolSettings().serialPorts, settings.serialPorts);
    connection.reset();
    connection = std::move(made);
    // A short table in two bulk blocks: the whole one takes hundreds of blocks on the line.
    sim->Script("GetMorphMatrix:", {std::string(5000, '\x01'), false, false, false, true});
    bool filling = false, matrix = false;
    EXPECT_TRUE(connection->Connect("COM", "COM1", filling, matrix)) << "COM1 as the settings name it";
    EXPECT_TRUE(connection->IsConnected());
}

TEST_F(ConnectionFixture, SerialConnectNeedsNoAliveNorInit)
{
    Start([](sim::SimSettings& s) { s.serial = true; });
    ASSERT_FALSE(sim->SerialPath().empty());
    connection->SetSerialPorts({{"COM1", sim->SerialPath()}});
    // A short table in two bulk blocks: the whole one takes hundreds of blocks on the line.
    sim->Script("GetMorphMatrix:", {std::string(5000, '\x01'), false, false, false, true});
    owner.SetOnEvent([this](const std::string& e) {
        if (e == "Connected") {
            EXPECT_TRUE(connection->IsConnected());
        }
    });
    bool filling = false, matrix = false;
    ASSERT_TRUE(connection->Connect("COM", "COM1", filling, matrix));
    EXPECT_TRUE(connection->IsConnected());
    EXPECT_EQ(owner.Events(), std::vector<std::string>{"Connected"});
    EXPECT_FALSE(connection->IsKeepAliveRunning());
    std::string notes;
    for (const std::string& t : sim->Recorder().Texts("serial", sim::SimRecord::Dir::Note))
        notes += t + "\n";
    EXPECT_EQ(notes.find("Init:"), std::string::npos);
    EXPECT_EQ(notes.find("Alive:"), std::string::npos);
    EXPECT_EQ(notes.find("AlivePeriod"), std::string::npos);
    EXPECT_NE(notes.find("GetChangesID:"), std::string::npos) << notes;
    EXPECT_NE(connection->GetDatabase()->GetEntry("Order", "J1"), nullptr);
    std::string name, type, address = "kept";
    int port = 0;
    ASSERT_TRUE(connection->GetConnectionInfo(name, type, address, port));
    EXPECT_EQ(name, "COM1");
    EXPECT_EQ(type, "COM");
    EXPECT_EQ(address, "kept");
    EXPECT_EQ(port, 1);
    connection->Disconnect();
    EXPECT_FALSE(connection->IsConnected());
}

}  // namespace
}  // namespace qx::test

#include "core/devices/CLensCompensation.h"

#include <filesystem>

namespace qx::test {
namespace {

TEST_F(ConnectionFixture, LensTableLoadsOnlyFromAWholeTableAndResetsOnLinkLoss)
{
    struct Case {
        std::size_t bytes;
        bool loads;
    } cases[] = {{2097152, true}, {2097152 - 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        TearDown();
        Start();
        std::filesystem::create_directories(root + "/Vornalis");
        std::string table(c.bytes, '\0');
        const char head[] = {0x00, 0x08, 0x00, 0x01};
        table.replace(0, 4, head, 4);
        std::ofstream(root + "/Vornalis/lens.tab", std::ios::binary) << table;
        if (!c.loads)  // the simulator only serves whole tables: script the short one
            sim->Script("GetMorphMatrix:", {table, false, false, false, true});
        ASSERT_TRUE(ConnectSim());
        bool identity = false;
        auto loaded = CLensCompensation::Instance().GetTable(identity);
        EXPECT_EQ(identity, !c.loads);
        EXPECT_EQ((*loaded)[0], c.loads ? 0x80001 : 0x80000);
        const int before = owner.Count("Disconnected");
        sim->CloseAllClients();
        for (int i = 0; i < 100 && owner.Count("Disconnected") == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(owner.Count("Disconnected"), before + 1);
        CLensCompensation::Instance().GetTable(identity);
        EXPECT_TRUE(identity);
    }
}

}  // namespace
}  // namespace qx::test
