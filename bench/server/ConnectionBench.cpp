// The connection against the simulator on a loopback address: the time from Connect to
// Connected when the controller holds a 64 MiB database, and GetObject of a template that
// needs 50 logos the local database lacks.
#include "core/graphics/logos/CLogo.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CIStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/templatetext/CTemplate.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "ctrlsim/CtrlSim.h"
#include "server/connection/CActiveConnection.h"
#include "server/connection/PConnectionOwner.h"
#include "tests/support/TestFonts.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Measures a real client connection talking to a controller simulator in the same process.
// ConnectionSetup starts the simulator, lets the caller fill its database, writes a connections
// file with the simulator's address and creates the connection; the owner type counts the
// Connected callbacks. One benchmark connects and disconnects repeatedly, the other connects once
// and then fetches the same template again and again. Both pause the clock while they put things
// back for the next pass.
class CountingOwner : public PConnectionOwner {
public:
    void Fire_Connected() override { ++connected; }
    void Fire_Disconnected() override {}
    // Atomic, so the count stays correct even if the callback arrives on another thread than the
    // one that reads it.
    std::atomic<int> connected{0};
};

// A simulator whose database the caller fills, and a connection named "Bench" to it.
struct ConnectionSetup {
    explicit ConnectionSetup(const std::function<void(CPerDatabase&)>& fill)
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        if (!qx::InstallMessageCatalogue())
            throw std::runtime_error("message catalogue");
        char pattern[] = "/tmp/qx-connbench-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        root = pattern;
        qx::sim::SimSettings settings;
        settings.root = root;
        settings.address = "auto";
        sim = std::make_unique<qx::sim::CtrlSim>(settings);
        std::string error;
        if (!sim->Start(error))
            throw std::runtime_error(error);
        // The database is filled through the controller, and DatabaseChanged() must follow the
        // filling so that the controller takes note of the new contents.
        sim->WithController([&](qx::sim::SimController& c) {
            fill(c.Database());
            c.DatabaseChanged();
        });
        const std::string file = root + "/Connections.txt";
        // Address and port are read back from the running simulator, so it has to be started
        // first. The temporary stream closes at the end of this statement, so the file is complete
        // before the connection is told of it.
        std::ofstream(file) << "1\nBench:Ethernet:" << sim->Address() << ":" << sim->Port() << ":\n";
        connection = std::make_unique<CActiveConnection>(&owner);
        connection->SetProperty("ConfigFile", file);
    }
    ~ConnectionSetup()
    {
        // The connection goes first, while the simulator is still running and the owner it points
        // to still exists; the folder goes last.
        connection.reset();
        sim->Stop();
        std::filesystem::remove_all(root);
    }
    bool Connect()
    {
        bool filling = false, matrix = false;
        // Both names must match the entry written to the connections file.
        return connection->Connect("Ethernet", "Bench", filling, matrix);
    }
    std::string root;
    CountingOwner owner;
    std::unique_ptr<qx::sim::CtrlSim> sim;
    std::unique_ptr<CActiveConnection> connection;
};

void BM_ConnectWith64MiBDatabase(benchmark::State& state)
{
    ConnectionSetup b([](CPerDatabase& db) {
        for (int i = 0; i < 64; ++i) {
            auto* text = new CTextString(&db);
            // Each record is 1 MiB of one repeated letter, from a to z and then from a again at
            // record 26.
            text->SetText(std::string(std::size_t{1} << 20, static_cast<char>('a' + i % 26)));
            db.InsertEntry(text, "Config", ("Big" + std::to_string(i)).c_str());
        }
    });
    for (auto _ : state) {
        // A pass counts only if Connect succeeds and the callback has also arrived.
        if (!b.Connect() || b.owner.connected == 0)
            state.SkipWithError("connect failed");
        state.PauseTiming();
        // Without this reset, the callback of an earlier pass would satisfy the check in the next
        // one.
        b.owner.connected = 0;
        b.connection->Disconnect();
        b.sim->Recorder().Clear();
        state.ResumeTiming();
    }
    // 64 MiB is about 67.1 million bytes, so the rate is in decimal megabytes.
    state.counters["MB/s"] =
        benchmark::Counter(64.0 * 1.048576 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time is used because waiting for the other side would not show up in this thread's
// CPU time.
BENCHMARK(BM_ConnectWith64MiBDatabase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_GetObjectNeeding50Logos(benchmark::State& state)
{
    constexpr int kLogos = 50;
    auto logoName = [](int i) { return "L" + std::to_string(100 + i); };
    ConnectionSetup b([&](CPerDatabase& db) {
        const std::string record = qx::test::VectorLogoRecord(2000, 1000);
        for (int i = 0; i < kLogos; ++i) {
            auto logo = std::make_unique<CLogo>(&db);
            CIStream in(record);
            logo->ReadBody(in);
            // The database takes over the logo only when the insert succeeds; otherwise the
            // unique_ptr still deletes it.
            if (db.InsertEntry(logo.get(), "Logo", logoName(i).c_str()))
                (void)logo.release();
        }
        // The text names no logo, so the need for the 50 logos comes only from the scripted
        // answer.
        const std::string text = "ABS(1,2)";
        db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", "T");
    });
    if (!b.Connect()) {
        state.SkipWithError("connect failed");
        return;
    }
    // Gives "CTemplate:Template:T:50:" followed by one entry for each logo, from
    // "CLogo:Logo:L100:0:" to "CLogo:Logo:L149:0:".
    std::string needed = "CTemplate:Template:T:" + std::to_string(kLogos) + ":";
    for (int i = 0; i < kLogos; ++i)
        needed += "CLogo:Logo:" + logoName(i) + ":0:";
    CPerDatabase& local = *b.connection->GetDatabase();
    for (auto _ : state) {
        state.PauseTiming();
        // The template and logos fetched by the previous pass are erased, or GetObject could find
        // them locally and the transfer would not be measured.
        local.EraseEntry("Template", "T");
        for (int i = 0; i < kLogos; ++i)
            local.EraseEntry("Logo", logoName(i).c_str());
        b.sim->Script("GetNeeded:Template:T:", {needed});
        b.sim->Recorder().Clear();
        state.ResumeTiming();
        if (b.connection->GetObject("Template", "T") == nullptr)
            state.SkipWithError("GetObject failed");
    }
}
BENCHMARK(BM_GetObjectNeeding50Logos)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
