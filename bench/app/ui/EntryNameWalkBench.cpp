// The database client's name walk over 2000 jobs: GetEntryName refreshes the whole list on
// every call, so a caller walking the names costs one list transfer per name. Measured on
// a database file and on the simulator over a loopback address, beside one refresh read
// from the cache.
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/PathHelpers.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "platform/automation/DispatchDriver.h"
#include "ctrlsim/CtrlSim.h"
#include "server/connection/IActiveConnectionControl.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/zentrivo/CZentrivoApp.h"
#include "tests/support/TestFonts.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kJobs = 2000;

// The tick font goes in before any job. The names run from Job10000 to Job11999, all of one length
// and none twice; a refused insert throws, because every benchmark here counts on exactly kJobs
// entries.
void AddJobs(CPerDatabase& db)
{
    qx::test::AddTickFont(db);
    for (int i = 0; i < kJobs; ++i)
        if (!db.InsertEntry(new COrder(&db), "Order", ("Job" + std::to_string(10000 + i)).c_str()))
            throw std::runtime_error("insert");
}

std::string TempFolder()
{
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/qx-namewalk-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp");
    return pattern;
}

// The client bound to a connection control (a file or the simulator) and its database control.
struct Bound {
    // Builds the whole chain in order: class and control registration, a data source holding the
    // jobs, a connection to it, a database control on that connection, and last the client on that
    // control. Each link is handed the one before it, so the steps can't be swapped. Any failure
    // throws, so a benchmark never times a half-bound client.
    explicit Bound(bool online)
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        qx::InstallMessageCatalogue();
        RegisterDbObjectControls();
        RegisterDatabaseControl();
        RegisterConnectionControl();
        folder = TempFolder();
        qx::SetDataRoot(folder + "/data");
        connection.CreateDispatch("Zentrivo.ActiveConnectionControl.1");
        std::u16string type, name;
        if (online) {
            qx::sim::SimSettings settings;
            settings.root = folder;
            // The address and port in use are read back from the started simulator below and
            // written into Connections.txt, so nothing here depends on a fixed port.
            settings.address = "auto";
            settings.manualClock = true;
            sim = std::make_unique<qx::sim::CtrlSim>(settings);
            std::string error;
            if (!sim->Start(error))
                throw std::runtime_error(error);
            // The jobs go straight into the simulator's own database, and DatabaseChanged follows
            // only once all of them are in.
            sim->WithController([](qx::sim::SimController& c) {
                AddJobs(c.Database());
                c.DatabaseChanged();
            });
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the connection control is given the file's path.
            std::ofstream(folder + "/Connections.txt") << "1\nSim:Ethernet:" << sim->Address() << ":" << sim->Port()
                                                      << ":\n";
            // Passed by reference through Variant::Ref, so it has to be a named variable that
            // outlives the call.
            std::u16string file = Utf8ToCStringW(folder + "/Connections.txt");
            connection.CallBool(IActiveConnectionControl::SetPropertyW,
                                {std::u16string(u"ConfigFile"), qx::Variant::Ref(&file)});
            type = u"Ethernet";
            name = u"Sim";
        } else {
            // This database only serves to write the file and is gone at the end of the branch;
            // the connection gets nothing but the path.
            CPerDatabase db;
            AddJobs(db);
            std::string error;
            if (!CDBFile::WriteDatabase(db, folder + "/db.ydb", true, &error))
                throw std::runtime_error(error);
            type = u"Database";
            name = Utf8ToCStringW(folder + "/db.ydb");
        }
        if (!connection.CallBool(IActiveConnectionControl::ConnectW, {type, qx::Variant::Ref(&name)}))
            throw std::runtime_error("connect");
        control.CreateDispatch("Zentrivo.ActiveDatabaseControl.1");
        if (!control.CallBool(IActiveDatabaseControl::SetConnection, {qx::Variant(connection.GetDispatch())}))
            throw std::runtime_error("bind");
        client->SetDatabaseControl(control.GetDispatch());
    }
    // Takes the chain down from the client end: client, database control, connection, and only
    // then the simulator they talked to. The folder goes last, after the library has ended and the
    // data root no longer points into it.
    ~Bound()
    {
        client.reset();  // its objects go before the library ends
        control.ReleaseDispatch();
        connection.ReleaseDispatch();
        if (sim)
            sim->Stop();
        CZentrivoApp::Instance().EndLibrary();
        qx::SetDataRoot("");
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    std::unique_ptr<qx::sim::CtrlSim> sim;
    qx::DispatchDriver connection, control;
    // The benchmark's own client, over hooks of its own.
    qx::UiHooks hooks;
    // Created before the constructor's body runs, and unbound until SetDatabaseControl at its end.
    // It is built over hooks, so hooks must stay declared above it.
    std::unique_ptr<CDatabaseClient> client = std::make_unique<CDatabaseClient>(hooks);
};

// Every name by GetEntryName, as callers walk the lists.
void WalkByEntryName(benchmark::State& state, bool online)
{
    // Made outside the timed loop, so filling, connecting and taking down are not measured.
    Bound bound(online);
    CDatabaseClient& client = *bound.client;
    for (auto _ : state)
        for (int i = 0; i < kJobs; ++i)
            if (client.GetEntryName("Job", i).empty())
                state.SkipWithError("no name");
    // One iteration is a full walk, so three iterations count 6000 names, divided by the elapsed
    // time.
    state.counters["names/s"] = benchmark::Counter(static_cast<double>(kJobs) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_EntryNameWalkOfAFile(benchmark::State& state) { WalkByEntryName(state, false); }
BENCHMARK(BM_EntryNameWalkOfAFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EntryNameWalkOnTheSimulator(benchmark::State& state) { WalkByEntryName(state, true); }
// Fixed at a single iteration, since one walk already makes 2000 list transfers over the socket.
// Real time is used because waiting for a reply costs the caller no CPU time.
BENCHMARK(BM_EntryNameWalkOnTheSimulator)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One refresh, then the names from the cache.
void BM_OneRefreshOfAFile(benchmark::State& state)
{
    Bound bound(false);
    CDatabaseClient& client = *bound.client;
    // The refresh stands first in the condition, so the cache is read after it has been filled.
    for (auto _ : state)
        if (client.RefreshEntryNames("Job") != kJobs || client.GetCachedNames("Job").size() != kJobs)
            state.SkipWithError("no names");
}
BENCHMARK(BM_OneRefreshOfAFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
