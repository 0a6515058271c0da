// Whole-database operations of the database control on a database of about 50 MB (10000
// templates and 10000 orders, 200 fonts, 200 logos): export in the three forms and the save of
// a local file (bytes of the database stream per second), import into a local file and into
// the simulator (objects per second). Each pass takes seconds: the minimum time decides how
// many (--benchmark_min_time), one at the shortest.
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CCountDevice.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/Database.h"
#include "core/templatetext/CTemplate.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "ctrlsim/CtrlSim.h"
#include "server/connection/CActiveConnection.h"
#include "server/connection/PConnectionOwner.h"
#include "server/databasecontrol/CDatabaseControl.h"
#include "tests/support/TestFonts.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

// The templates make up most of the size: 10,000 texts of at least 4400 characters are 44 MB. Each
// also brings an order, so this number counts twice in the objects.
constexpr int kTemplates = 10000;
constexpr int kFonts = 200;
constexpr int kLogos = 200;
constexpr int kLogoPoints = 1000;

// CActiveConnection is constructed with an owner to notify; the benchmarks have no use for the
// events, so both handlers do nothing.
class QuietOwner : public PConnectionOwner {
public:
    void Fire_Connected() override {}
    void Fire_Disconnected() override {}
};

std::string TemplateText(int i, std::mt19937& random)
{
    std::string text;
    int line = 0;
    // Whole lines are added until the limit is reached, so a text ends a little above 4400
    // characters. The random coordinates keep it from compressing as well as plain repetition
    // would.
    while (text.size() < 4400)
        text += "ABS(" + std::to_string(random() % 100000) + "," + std::to_string(random() % 100000) +
                ") Prompt(5,\"Job " + std::to_string(i) + " line " + std::to_string(line++) + "\")\r\n";
    return text;
}

// A vector logo of one contour of many points.
std::string LogoRecord(std::mt19937& random)
{
    // The body is binary: the number of contours, the number of points, then one random 32-bit
    // value per point. It may contain zero bytes, so the record must be handled as a std::string
    // with its length and not as a C string.
    std::string body;
    qx::test::PutBigEndian(body, 1);
    qx::test::PutBigEndian(body, kLogoPoints);
    for (int p = 0; p < kLogoPoints; ++p)
        qx::test::PutBigEndian(body, static_cast<std::uint32_t>(random()));
    return "L:V3.2:a0123abcd-0000-4000-8000-00000000beef:4000:4000:" + body + "V1.1:124:5:12:10:5:7:";
}

void FillBig(CPerDatabase& db)
{
    // The fixed seed repeats the same sequence in every run. Logos and templates draw from this
    // one generator in turn, so changing the number of logos also changes the text of every
    // template.
    std::mt19937 random(11);
    // Font 0 takes the name STAND-1L and the others are F1 to F199. The temporary string behind
    // c_str() lives until the whole condition has been evaluated.
    for (int f = 0; f < kFonts; ++f)
        if (!qx::test::AddStrokeFont(db, qx::test::kTickMetrics, qx::test::TickGlyph,
                                     f == 0 ? "STAND-1L" : ("F" + std::to_string(f)).c_str()))
            throw std::runtime_error("font");
    for (int l = 0; l < kLogos; ++l) {
        // The pointer owns the logo until the insertion has succeeded; only then does release()
        // leave it to the database. If reading or inserting fails, the logo is deleted here.
        auto logo = std::make_unique<CLogo>(&db);
        const std::string record = LogoRecord(random);
        CIStream in(record);
        logo->ReadBody(in);
        if (!db.InsertEntry(logo.get(), "Logo", ("L" + std::to_string(l)).c_str()))
            throw std::runtime_error("logo");
        logo.release();
    }
    for (int t = 0; t < kTemplates; ++t) {
        const std::string name = "T" + std::to_string(t);
        const std::string text = TemplateText(t, random);
        if (!db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template",
                            name.c_str()))
            throw std::runtime_error("template");
        // Order J5 refers to template T5 by name, and that template has been inserted just before
        // it.
        auto* order = new COrder(&db);
        order->SetTemplateName(name.c_str());
        if (!db.InsertEntry(order, "Order", ("J" + std::to_string(t)).c_str()))
            throw std::runtime_error("order");
    }
}

// Stores the database into a device that is only asked for its count, which gives the length of
// the stream without writing a file.
std::int64_t StreamBytes(CPerDatabase& db)
{
    CCountDevice counter;
    COStream os(counter);
    db.Store(os, true);
    // The count is read only after the flush, so bytes still held by the stream are included.
    os.Flush();
    return static_cast<std::int64_t>(counter.GetCount());
}

// The big database as a file, and a local-file connection to it with a control bound.
struct LocalBench {
    // The classes and the message catalogue are registered before any object is created or any
    // file is read. Each step throws on failure, so a benchmark does not run on a half-built
    // database.
    LocalBench()
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        if (!qx::InstallMessageCatalogue())
            throw std::runtime_error("catalogue");
        char pattern[] = "/tmp/qx-wholedb-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        folder = pattern;
        // Needed only for writing the source file; the connection below works on a database of its
        // own, read from the copy.
        Database content;
        FillBig(content);
        // 200 + 200 + 2 * 10000 = 20400, the number of items credited to each import.
        objects = kFonts + kLogos + 2 * kTemplates;
        source = folder + "/source.gz";
        if (!CDBFile::WriteDatabase(content, source, true))
            throw std::runtime_error("source");
        // The connection opens a copy, so the source file stays as it was written and every import
        // reads the same content.
        open = folder + "/open.gz";
        std::filesystem::copy_file(source, open);
        connection = std::make_unique<CActiveConnection>(&owner);
        bool filling = false, matrix = false;
        if (!connection->Connect("Database", open, filling, matrix))
            throw std::runtime_error("connect: " + connection->GetLastError());
        control.SetConnection(connection.get());
        // Measured on the opened database, once, and used as the size of a pass for both the
        // exports and the save.
        bytes = StreamBytes(*connection->GetDatabase());
    }
    ~LocalBench()
    {
        // Members are destroyed only after this body has run, so the connection is closed
        // explicitly while its file still exists.
        connection.reset();
        std::filesystem::remove_all(folder);
    }
    std::string folder, source, open;
    // Declared before the connection, which is given its address, and therefore destroyed after
    // it.
    QuietOwner owner;
    std::unique_ptr<CActiveConnection> connection;
    CDatabaseControl control;
    // Length of the stored stream, not of any file on disk.
    std::int64_t bytes = 0;
    int objects = 0;
};

LocalBench& Local()
{
    // Built on the first call and shared by all benchmarks of the program, so the slow filling
    // happens once. The callers fetch it before their loops, which keeps it out of the measured
    // time.
    static LocalBench bench;
    return bench;
}

void BM_Export(benchmark::State& state, const char* name)
{
    // Every pass writes the same path again. The rate refers to the database stream and not to the
    // file produced, so the three forms can be compared although their files may differ in size.
    LocalBench& b = Local();
    for (auto _ : state)
        if (!b.control.WriteDatabaseFile(b.folder + "/" + name))
            state.SkipWithError("export failed");
    state.SetBytesProcessed(state.iterations() * b.bytes);
}
// The three runs differ only in the file name passed on, so its ending is what tells the forms
// apart.
BENCHMARK_CAPTURE(BM_Export, gz, "export.gz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, tpl, "export.tpl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, gz_apart, "export.gz~")->Unit(benchmark::kMillisecond);

void BM_LocalSave(benchmark::State& state)
{
    LocalBench& b = Local();
    for (auto _ : state)
        if (!b.control.Save())
            state.SkipWithError("save failed");
    state.SetBytesProcessed(state.iterations() * b.bytes);
}
BENCHMARK(BM_LocalSave)->Unit(benchmark::kMillisecond);

void BM_ImportLocal(benchmark::State& state)
{
    LocalBench& b = Local();
    for (auto _ : state) {
        // Set anew in each pass, so every import starts with both allowed. The open database began
        // as a copy of the source, so the imported names are already present in it.
        bool filling = true, matrix = true;
        if (!b.control.Import(b.source, filling, matrix))
            state.SkipWithError("import failed");
    }
    state.SetItemsProcessed(state.iterations() * b.objects);
}
BENCHMARK(BM_ImportLocal)->Unit(benchmark::kMillisecond);

// The simulator on a loopback address with its seeded database, a connection to it.
void BM_ImportOnline(benchmark::State& state)
{
    // Needed for the source file and the object count, but it builds the whole local setup even
    // when this benchmark is run alone.
    LocalBench& local = Local();
    char pattern[] = "/tmp/qx-wholedb-sim-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp");
    const std::string root = pattern;
    qx::sim::SimSettings settings;
    settings.root = root;
    settings.address = "auto";
    qx::sim::CtrlSim sim(settings);
    std::string error;
    if (!sim.Start(error))
        throw std::runtime_error(error);
    // Written after the start, when the simulator's address and port are known. The temporary
    // stream closes at the end of the statement, so the file is complete before the connection is
    // told to use it.
    std::ofstream(root + "/Connections.txt") << "1\nSim:Ethernet:" << sim.Address() << ":" << sim.Port() << ":\n";
    QuietOwner owner;
    {
        // The block ends the control first and then the connection, both before the simulator
        // stops.
        CActiveConnection connection(&owner);
        connection.SetProperty("ConfigFile", root + "/Connections.txt");
        bool filling = false, matrix = false;
        // "Sim" is the name given to the entry in the file written above.
        if (!connection.Connect("Ethernet", "Sim", filling, matrix))
            throw std::runtime_error("connect: " + connection.GetLastError());
        CDatabaseControl control;
        control.SetConnection(&connection);
        for (auto _ : state) {
            bool allowFilling = true, allowMatrix = true;
            if (!control.Import(local.source, allowFilling, allowMatrix))
                state.SkipWithError("import failed");
        }
        state.SetItemsProcessed(state.iterations() * local.objects);
    }
    sim.Stop();
    std::filesystem::remove_all(root);
}
// Wall time counts here because the pass also waits for the simulator, which the processor time of
// the benchmark's own thread would not show.
BENCHMARK(BM_ImportOnline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
