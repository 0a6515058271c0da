// The cached model against a scripted server on 127.0.0.1 holding 100, 1000 and 5000 templates
// with 5 variables each: a shallow reload, the variable lists read template by template, and the
// m_Var* properties over every variable of every template. Reports time and request count.
// The full variant reads every object as well: 5 layers and 5 variables per template, a
// parameter set of 8 levels per 10 templates and a configuration per 20; it reports time,
// requests and the process's peak memory.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/api/CQuorvantix.h"
#include "bench/client/FullDatabase.h"
#include "tests/support/FakeRemoteServer.h"

namespace {

using qx::test::FakeRemoteServer;

// Counts from 1 and must give the same names as the list sent by the server, since the lookups
// below ask for templates by these names.
std::string TemplateName(int i) { return "Template " + std::to_string(i); }

void BM_Reload(benchmark::State& state) {
    const int templates = static_cast<int>(state.range(0));
    // The variable applies to the whole process and is set before the client is constructed, so
    // that state looked up through it lands in a folder the benchmark can delete.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qx_bench_reload";
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    std::string names;
    for (int i = 1; i <= templates; ++i) names += (i > 1 ? ":" : "") + TemplateName(i);
    const std::string templateReply = FakeRemoteServer::Frame(":SendObjectNames:" + std::to_string(templates) + ":" + names + ":");
    // Every template gets these same five variables; the check on ReadVarList below expects
    // exactly 5.
    const std::string varReply = FakeRemoteServer::Frame(
        ":SendVarList:5:Serial:SN:1000:DateOffset:Best:30:days:Prompt:Who:2:ab:TimeOffset:T:2:hours:Serial:Lot:7:");
    // The handler refers to this counter and to the two replies. They are declared before the
    // server, so they are destroyed after it.
    std::atomic<int> requests{0};
    FakeRemoteServer server;
    server.AnswerAll([&](const std::string& frame) {
        ++requests;
        if (frame.find(":GetObjectNames:online:template:") != std::string::npos) return templateReply;
        // Other kinds of object are reported as empty, which leaves templates as the only objects
        // of this database. Any request that is not for object names falls through to the variable
        // list.
        if (frame.find(":GetObjectNames:") != std::string::npos) return FakeRemoteServer::Frame(":SendObjectNames:0::");
        return varReply;
    });
    server.Start();
    qx::client::CQuorvantix q;
    if (q.ConnectXML("TCP", "127.0.0.1", server.PortText()) != 1) {
        state.SkipWithError("no connection");
        return;
    }
    // Overwritten in each pass, so the counters at the end describe the last one; with a single
    // iteration that is the only one.
    double reloadMs = 0, varListMs = 0, lookupMs = 0;
    int reloadRequests = 0, varListRequests = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // The difference to this snapshot leaves out the requests made while connecting.
        int before = requests;
        if (q.ReadDatabaseObjectsShallow(0) != 1) state.SkipWithError("reload failed");
        reloadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        reloadRequests = requests - before;

        start = std::chrono::steady_clock::now();
        before = requests;
        // One call per template, so the time and the request count of this phase can be set
        // against the number of templates.
        for (int i = 1; i <= templates; ++i) {
            std::string name = TemplateName(i);
            if (q.ReadVarList(0, name) != 5) state.SkipWithError("variable list failed");
        }
        varListMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        varListRequests = requests - before;

        start = std::chrono::steady_clock::now();
        // The sum uses every value read, and DoNotOptimize below keeps the compiler from dropping
        // the lookups as unused.
        int64_t sum = 0;
        for (int i = 1; i <= templates; ++i) {
            std::string name = TemplateName(i);
            const int32_t count = q.get_m_VarNumber(0, name);
            // Variables are numbered from 1 to the count inclusive, like the templates.
            for (int16_t v = 1; v <= count; ++v) {
                sum += q.get_m_VarType(0, name, v) + q.get_m_VarUnit(0, name, v);
                sum += static_cast<int64_t>(q.get_m_VarName(0, name, v).size() + q.get_m_VarValue(0, name, v).size());
            }
        }
        benchmark::DoNotOptimize(sum);
        lookupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // The benchmark's own time covers all three phases together; these counters tell them apart.
    state.counters["reload_ms"] = reloadMs;
    state.counters["reload_requests"] = reloadRequests;
    state.counters["varlists_ms"] = varListMs;
    state.counters["varlist_requests"] = varListRequests;
    state.counters["lookups_ms"] = lookupMs;
    std::filesystem::remove_all(folder);
}
// One iteration, so the reload is measured on a newly connected client and not on one already
// filled by an earlier pass.
BENCHMARK(BM_Reload)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FullReload(benchmark::State& state) {
    // Comes before the replies and the client are built, so the peak reported at the end includes
    // both: the scripted server runs in this same process.
    qx::bench::ResetPeakMemory();
    const int templates = static_cast<int>(state.range(0));
    // Repeats the divisions in AnswerFullDatabase and must stay in step with them, or the expected
    // request count below no longer fits the database served.
    const int sets = templates / 10, configurations = templates / 20;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qx_bench_full_reload";
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    // Declared before the server because the installed handler keeps a reference to it.
    std::atomic<int> requests{0};
    FakeRemoteServer server;
    qx::bench::AnswerFullDatabase(server, templates, requests);
    server.Start();
    qx::client::CQuorvantix q;
    if (q.ConnectXML("TCP", "127.0.0.1", server.PortText()) != 1) {
        state.SkipWithError("no connection");
        return;
    }
    double reloadMs = 0;
    int reloadRequests = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Taken after connecting, so only the requests of the reload itself are counted.
        const int before = requests;
        if (q.ReadDatabaseObjects(0) != 1) state.SkipWithError("reload failed");
        reloadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        reloadRequests = requests - before;
    }
    state.counters["reload_ms"] = reloadMs;
    state.counters["requests"] = reloadRequests;
    // Grows with the object counts: 100 templates give 5 + 10 + 15 * 5 + 4 * 100 = 490, and 1000
    // give 5 + 100 + 750 + 4000 = 4855. It is shown beside the measured number and not compared
    // here, so a difference has to be noticed by the reader.
    state.counters["expected_requests"] = 5 + sets + 15 * configurations + 4 * templates;
    // Read while the client still holds its model, though a peak would not fall if it were
    // released first.
    state.counters["peak_MiB"] = qx::bench::PeakMiB();
    std::filesystem::remove_all(folder);
}
// A single pass per size, because a second one would reload over a model that is already filled.
BENCHMARK(BM_FullReload)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
