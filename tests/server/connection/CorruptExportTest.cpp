// The connection against a controller whose export is damaged, and against one that leaves
// an "Alive:" unanswered: a connect fails cleanly and the host lives on; a disconnect does not
// wait out the keep-alive's time-out.
#include "core/persist/CDbMap.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "tests/server/connection/ConnectionFixture.h"
#include "tests/support/SanitizerScale.h"

#include <chrono>
#include <thread>

namespace qx::test {
namespace {

using Clock = std::chrono::steady_clock;
using Dir = sim::SimRecord::Dir;

// The controller's whole database as "TExport:" gives it.
std::string ExportText(sim::CtrlSim& controller)
{
    std::string text;
    controller.WithController([&](sim::SimController& c) {
        COStream os;
        c.Database().Store(os);
        text = os.GetString();
    });
    return text;
}

// No category of the database holds an entry.
bool IsEmpty(const CPerDatabase& database)
{
    if (!database.GetRoot())
        return true;
    for (const std::string& category : database.GetRoot()->GetKeys())
        if (const CDbMap* map = database.GetCategory(category); map && !map->IsEmpty())
            return false;
    return true;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(ConnectionFixture, ADamagedExportFailsTheConnectAndTheNextOneSucceeds)
{
    Start();
    const std::string plain = ExportText(*sim);
    // The first glyph's contour count (the fourth byte of its four-byte count).
    std::string flipped = plain;
    const std::size_t glyph = plain.find(":CP:", plain.find("CFont:"));
    ASSERT_NE(glyph, std::string::npos);
    flipped[glyph + 4 + 3] ^= 1;
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"a font record cut after its name", "V33:\nDatabase:0::0:0:0:\n1:\nCDbMap:Font:1:\nCFont:A:\n"},
        {"a flipped glyph byte", flipped},
        {"a record count past the records", Replaced(plain, "CDbMap:Order:2:", "CDbMap:Order:3:")},
        // Seven categories of the known jobs and the "Laser" of a fresh simulator root.
        {"a category count past the categories", Replaced(plain, "\n8:\n", "\n9:\n")},
        {"a hole in the text", plain.substr(0, 1500) + plain.substr(2500)},
        {"no text at all", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim::ScriptedReply reply{row.text};
        reply.bulk = true;
        sim->Script("TExport:", reply);
        const int connectedBefore = owner.Count("Connected");
        const auto start = Clock::now();
        EXPECT_FALSE(ConnectSim());
        EXPECT_LT(Clock::now() - start, kSanitizerScale * 10s);
        EXPECT_FALSE(connection->IsConnected());
        EXPECT_EQ(owner.Count("Connected"), connectedBefore);
        EXPECT_TRUE(IsEmpty(*connection->GetDatabase()));
        EXPECT_FALSE(connection->IsKeepAliveRunning());
        // The same connection reaches a sound controller at once.
        ASSERT_TRUE(ConnectSim());
        EXPECT_NE(connection->GetDatabase()->GetEntry("Order", "J1"), nullptr);
        EXPECT_EQ(owner.Count("Connected"), connectedBefore + 1);
    }
}

TEST_F(ConnectionFixture, AnExportBlockInTwoHalvesIsReadWhole)
{
    Start();
    const std::string plain = ExportText(*sim);
    ASSERT_GT(plain.size(), 3000u);
    // Every write of the controller longer than 2000 bytes comes in two pieces 300 ms apart.
    sim->SetSplit(2000, 300ms);
    ASSERT_TRUE(ConnectSim());
    EXPECT_NE(connection->GetDatabase()->GetEntry("Order", "J1"), nullptr);
    EXPECT_NE(connection->GetDatabase()->GetEntry("Font", "STAND-1L"), nullptr);
}

class UnansweredAlive : public ConnectionFixture {
protected:
    // The keep-alive may have sent its first "Alive:" while the connect ran (a slow build
    // takes longer than the period): the one left unanswered is the first one after the
    // script, known by the simulator's note, never an earlier one that was answered.
    void LeaveTheNextAliveUnanswered()
    {
        sim->Recorder().Clear();
        sim->Script("Alive:", {"", true});
        ASSERT_TRUE(WaitForText("cmd", Dir::Note, "scripted reply", kSanitizerScale * 3s));
        std::this_thread::sleep_for(50ms);  // the keep-alive thread waits for the answer
    }
};

TEST_F(UnansweredAlive, ItCannotHoldUpAConnect)
{
    Start();
    // A database the host takes a while to read (the pause after the export), and a
    // keep-alive period of 100 ms: an "Alive:" would take the command lock in a pause between
    // the connect's commands, and the command after it would wait for the lock.
    sim->WithController([](sim::SimController& c) {
        CPerDatabase& database = c.Database();
        const PPersistent* font = database.GetEntry("Font", "STAND-1L");
        for (int i = 0; font && i < 400; ++i) {
            std::unique_ptr<PPersistent> copy = database.CloneEntry(font);
            if (database.InsertEntry(copy.get(), "Font", ("COPY-" + std::to_string(i)).c_str()))
                copy.release();
        }
    });
    sim->Script("G:Config:AlivePeriod:", {"CTextString:1:150"});
    sim->Script("Alive:", {"", true});
    const auto start = Clock::now();
    ASSERT_TRUE(ConnectSim());
    EXPECT_LT(Clock::now() - start, kSanitizerScale * 5s);
    EXPECT_EQ(owner.Count("Connected"), 1);
    // The keep-alive runs once the connect is done.
    EXPECT_TRUE(connection->IsKeepAliveRunning());
    EXPECT_TRUE(WaitForText("cmd", Dir::In, "Alive:", kSanitizerScale * 3s));
}

TEST_F(UnansweredAlive, DisconnectDoesNotWaitForIt)
{
    Start();
    sim->Script("G:Config:AlivePeriod:", {"CTextString:1:300"});
    ASSERT_TRUE(ConnectSim());
    ASSERT_NO_FATAL_FAILURE(LeaveTheNextAliveUnanswered());
    const auto start = Clock::now();
    connection->Disconnect();
    EXPECT_LT(Clock::now() - start, kSanitizerScale * 1s);
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_FALSE(connection->IsKeepAliveRunning());
    EXPECT_EQ(owner.Count("Disconnected"), 1);

    // The same when the connection goes away with the "Alive:" outstanding.
    sim->Script("G:Config:AlivePeriod:", {"CTextString:1:300"});
    ASSERT_TRUE(ConnectSim());
    ASSERT_NO_FATAL_FAILURE(LeaveTheNextAliveUnanswered());
    const auto gone = Clock::now();
    connection.reset();
    EXPECT_LT(Clock::now() - gone, kSanitizerScale * 1s);
}

}  // namespace
}  // namespace qx::test
