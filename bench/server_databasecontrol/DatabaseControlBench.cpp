// The database control over 10000 templates: "DatabaseSize" of a database file's database,
// and the change list, from a database file and from the simulator on a loopback address
// (100 entries changed there: fetched, the rest compared for the erase pass).
#include "core/model/MessageCatalogue.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "ctrlsim/CtrlSim.h"
#include "server/connection/CActiveConnection.h"
#include "server/databasecontrol/CDatabaseControl.h"
#include "server/lists/CPropertyMapList.h"
#include "tests/support/TestFonts.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// Times the database control over two kinds of connection holding the same templates. FileBench
// writes them to a database file and connects to that; OnlineBench puts them into a running
// simulator and reaches it through a connection file it writes itself. Both then bind the
// connection to the control, and the benchmarks ask the control alone. This count is the number of
// templates inserted, the least number a change list must hold and the base of the entry rates.
constexpr int kEntries = 10000;

// Inserts T0 to T9999 for the prefix "T", each with a text of its own: entry 7 gets
// Prompt(8,"10000007"). Starting at 10000000 keeps every number at eight digits, so all the texts
// are 20 characters long. A refused insertion throws, as a smaller database would distort the
// figures.
void AddTemplates(CPerDatabase& db, const char* prefix)
{
    for (int i = 0; i < kEntries; ++i) {
        const std::string text = "Prompt(8,\"" + std::to_string(10000000 + i) + "\")";
        auto* t = new CTemplate(&db, text.c_str(), static_cast<int>(text.size()));
        if (!db.InsertEntry(t, "Template", (prefix + std::to_string(i)).c_str()))
            throw std::runtime_error("insert");
    }
}

std::string TempFolder()
{
    char pattern[] = "/tmp/qx-dbcontrolbench-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp");
    // The return value is a std::string built from the array, so it outlives it.
    return pattern;
}

// A database file of 10000 templates, connected and bound.
struct FileBench {
    FileBench()
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        qx::InstallMessageCatalogue();
        folder = TempFolder();
        {
            // This database lives only in the inner block: it is gone before Connect, and what is
            // measured comes from the file.
            CPerDatabase db;
            qx::test::AddTickFont(db);
            AddTemplates(db, "T");
            std::string error;
            if (!CDBFile::WriteDatabase(db, folder + "/db.ydb", true, &error))
                throw std::runtime_error(error);
        }
        bool filling = false, matrix = false;
        // The control is bound only if Connect succeeded.
        if (!connection.Connect("Database", folder + "/db.ydb", filling, matrix) || !control.SetConnection(&connection))
            throw std::runtime_error("connect");
    }
    ~FileBench() { std::filesystem::remove_all(folder); }
    std::string folder;
    // Declared before the control, so it is destroyed after the control that was given its
    // address.
    CActiveConnection connection{nullptr};
    CDatabaseControl control;
};

void BM_DatabaseSize(benchmark::State& state)
{
    FileBench b;
    std::string value;
    for (auto _ : state)
        if (!b.control.GetProperty("DatabaseSize", value))
            state.SkipWithError("no size");
    // The size comes as text. The last answer serves for all iterations, since nothing changes the
    // database between them.
    const double bytes = std::stod(value);
    state.counters["MB"] = bytes / 1e6;
    state.counters["MB/s"] =
        benchmark::Counter(bytes * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DatabaseSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetChangesOfAFile(benchmark::State& state)
{
    FileBench b;
    CPropertyMapList list;
    for (auto _ : state) {
        // Put back to 0 so that every iteration starts from the same id, not from one an earlier
        // call may have left.
        b.connection.SetChangesId(0);
        // A lower bound and not an exact count, because the database also holds what AddTickFont
        // put there.
        if (!b.control.GetChanges(list) || list.GetCount() < kEntries)
            state.SkipWithError("no list");
    }
    state.counters["entries/s"] =
        benchmark::Counter(static_cast<double>(kEntries) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetChangesOfAFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// A simulator holding 10000 templates and a connection that copied them.
struct OnlineBench {
    OnlineBench()
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        qx::InstallMessageCatalogue();
        root = TempFolder();
        qx::sim::SimSettings settings;
        settings.root = root;
        settings.address = "auto";
        settings.manualClock = true;
        sim = std::make_unique<qx::sim::CtrlSim>(settings);
        std::string error;
        if (!sim->Start(error))
            throw std::runtime_error(error);
        // The database is filled before the connection is made, so that connecting already finds
        // all the templates.
        sim->WithController([](qx::sim::SimController& c) {
            qx::test::AddTickFont(c.Database());
            AddTemplates(c.Database(), "T");
            c.DatabaseChanged();
        });
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before Connect needs it. "Sim" and "Ethernet" are the names passed to Connect below.
        std::ofstream(root + "/Connections.txt") << "1\nSim:Ethernet:" << sim->Address() << ":" << sim->Port() << ":\n";
        connection.SetProperty("ConfigFile", root + "/Connections.txt");
        bool filling = false, matrix = false;
        if (!connection.Connect("Ethernet", "Sim", filling, matrix) || !control.SetConnection(&connection))
            throw std::runtime_error("connect");
    }
    ~OnlineBench()
    {
        // Taken down from the user to the provider: control, connection, simulator, then the
        // folder.
        control.ClearConnection();
        connection.Disconnect();
        sim->Stop();
        std::filesystem::remove_all(root);
    }
    std::string root;
    std::unique_ptr<qx::sim::CtrlSim> sim;
    CActiveConnection connection{nullptr};
    CDatabaseControl control;
};

void BM_GetChangesOnline(benchmark::State& state)
{
    OnlineBench b;
    CPropertyMapList list;
    int round = 0;
    for (auto _ : state) {
        // Changing the templates is preparation and stays out of the measured time.
        state.PauseTiming();
        ++round;
        b.sim->WithController([&](qx::sim::SimController& c) {
            for (int i = 0; i < 100; ++i) {
                // Steps of 97 spread the changes over the database: T0, T97 and so on to T9603,
                // all different and all below 10000.
                auto* t = dynamic_cast<CTemplate*>(c.Database().GetEntry("Template", ("T" + std::to_string(i * 97)).c_str()));
                // Each round writes new texts: round 1 gives 20001000 to 20001099, round 2 starts
                // at 20002000. None equals an earlier text or one from AddTemplates, so every
                // assignment is a real change.
                const std::string text = "Prompt(8,\"" + std::to_string(20000000 + round * 1000 + i) + "\")";
                t->SetTemplateString(text.c_str(), static_cast<int>(text.size()));
            }
        });
        state.ResumeTiming();
        // The changes id is not reset here, unlike for the file. The list must still hold all the
        // entries, not just the 100 changed ones.
        if (!b.control.GetChanges(list) || list.GetCount() < kEntries)
            state.SkipWithError("no list");
    }
    // The rate counts the whole list, although only 100 entries changed.
    state.counters["entries/s"] =
        benchmark::Counter(static_cast<double>(kEntries) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetChangesOnline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
