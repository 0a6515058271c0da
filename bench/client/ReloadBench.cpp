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
#include "tests/support/FakeRemoteServer.h"

namespace {

using qx::test::FakeRemoteServer;

std::string TemplateName(int i) { return "Template " + std::to_string(i); }

void BM_Reload(benchmark::State& state) {
    const int templates = static_cast<int>(state.range(0));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qx_bench_reload";
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    std::string names;
    for (int i = 1; i <= templates; ++i) names += (i > 1 ? ":" : "") + TemplateName(i);
    const std::string templateReply = FakeRemoteServer::Frame(":SendObjectNames:" + std::to_string(templates) + ":" + names + ":");
    const std::string varReply = FakeRemoteServer::Frame(
        ":SendVarList:5:Serial:SN:1000:DateOffset:Best:30:days:Prompt:Who:2:ab:TimeOffset:T:2:hours:Serial:Lot:7:");
    std::atomic<int> requests{0};
    FakeRemoteServer server;
    server.AnswerAll([&](const std::string& frame) {
        ++requests;
        if (frame.find(":GetObjectNames:online:template:") != std::string::npos) return templateReply;
        if (frame.find(":GetObjectNames:") != std::string::npos) return FakeRemoteServer::Frame(":SendObjectNames:0::");
        return varReply;
    });
    server.Start();
    qx::client::CQuorvantix q;
    if (q.ConnectXML("TCP", "127.0.0.1", server.PortText()) != 1) {
        state.SkipWithError("no connection");
        return;
    }
    double reloadMs = 0, varListMs = 0, lookupMs = 0;
    int reloadRequests = 0, varListRequests = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int before = requests;
        if (q.ReadDatabaseObjectsShallow(0) != 1) state.SkipWithError("reload failed");
        reloadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        reloadRequests = requests - before;

        start = std::chrono::steady_clock::now();
        before = requests;
        for (int i = 1; i <= templates; ++i) {
            std::string name = TemplateName(i);
            if (q.ReadVarList(0, name) != 5) state.SkipWithError("variable list failed");
        }
        varListMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        varListRequests = requests - before;

        start = std::chrono::steady_clock::now();
        int64_t sum = 0;
        for (int i = 1; i <= templates; ++i) {
            std::string name = TemplateName(i);
            const int32_t count = q.get_m_VarNumber(0, name);
            for (int16_t v = 1; v <= count; ++v) {
                sum += q.get_m_VarType(0, name, v) + q.get_m_VarUnit(0, name, v);
                sum += static_cast<int64_t>(q.get_m_VarName(0, name, v).size() + q.get_m_VarValue(0, name, v).size());
            }
        }
        benchmark::DoNotOptimize(sum);
        lookupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["reload_ms"] = reloadMs;
    state.counters["reload_requests"] = reloadRequests;
    state.counters["varlists_ms"] = varListMs;
    state.counters["varlist_requests"] = varListRequests;
    state.counters["lookups_ms"] = lookupMs;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Reload)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The process's peak resident memory in MiB (VmHWM).
double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

std::string Joined(const std::string& prefix, int count) {
    std::string names;
    for (int i = 1; i <= count; ++i) names += (i > 1 ? ":" : "") + prefix + std::to_string(i);
    return ":SendObjectNames:" + std::to_string(count) + ":" + names + ":";
}

void BM_FullReload(benchmark::State& state) {
    const int templates = static_cast<int>(state.range(0));
    const int sets = templates / 10, configurations = templates / 20;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qx_bench_full_reload";
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    std::string layers = ":SendLayers:5";
    for (int i = 1; i <= 5; ++i)
        layers += ":Name:Layer " + std::to_string(i) +
                  ":Repeat:1:Delay:0:StartScript:3:a:b:EndScript:0::VSeq:1:MSeq:1:Visible:1:Print:1:Transparency:100:"
                  "Active:1:Locked:0:DefaultIndex:1:Color:255:0:0";
    const char* properties[] = {"vMark", "vJump", "JumpDelay", "MarkDelay", "StrokeDelay", "LaserOnDelay",
                                "LaserOffDelay", "LaserFrequency", "MarkingIntensity", "LineWidth", "LineOverlap",
                                "Queueswitch", "OperatingMode", "FPSCorrection", "MinVector", "MaxVector", "GreyScale"};
    std::string levels = ":SendParameterSet:";
    for (int level = 1; level <= 8; ++level) {
        levels += (level > 1 ? ":" : "") + std::string("IndexLevel:") + std::to_string(level);
        for (int p = 0; p < 17; ++p) levels += std::string(":") + properties[p] + (p == 12 ? ":q" : ":12.5");
    }
    const std::string replies[] = {
        FakeRemoteServer::Frame(Joined("Template ", templates)), FakeRemoteServer::Frame(Joined("Set ", sets)),
        FakeRemoteServer::Frame(Joined("Configuration ", configurations)), FakeRemoteServer::Frame(layers + ":"),
        FakeRemoteServer::Frame(levels + ":"),
        FakeRemoteServer::Frame(
            ":SendVarList:5:Serial:SN:1000:DateOffset:Best:30:days:Prompt:Who:2:ab:TimeOffset:T:2:hours:Serial:Lot:7:"),
        FakeRemoteServer::Frame(":ParameterSet:Set 1:"), FakeRemoteServer::Frame(":ProductConfiguration:Configuration 1:"),
        FakeRemoteServer::Frame(":ProductConfigurationValue:45.5:"), FakeRemoteServer::Frame(":SendObjectNames:0::"),
        FakeRemoteServer::Frame(":ACK:")};
    std::atomic<int> requests{0};
    FakeRemoteServer server;
    server.AnswerAll([&](const std::string& frame) -> const std::string& {
        ++requests;
        const auto has = [&frame](const char* text) { return frame.find(text) != std::string::npos; };
        if (has(":GetObjectNames:online:template:")) return replies[0];
        if (has(":GetObjectNames:online:parameter:")) return replies[1];
        if (has(":GetObjectNames:online:configuration:")) return replies[2];
        if (has(":GetObjectNames:")) return replies[9];
        if (has(":GetLayers:")) return replies[3];
        if (has(":GetParameterSetValues:")) return replies[4];
        if (has(":GetVarList:")) return replies[5];
        if (has(":GetParameterSet:")) return replies[6];
        if (has(":GetProductConfiguration:")) return replies[7];
        if (has(":GetProductConfigurationValue:")) return replies[8];
        return replies[10];
    });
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
        const int before = requests;
        if (q.ReadDatabaseObjects(0) != 1) state.SkipWithError("reload failed");
        reloadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        reloadRequests = requests - before;
    }
    state.counters["reload_ms"] = reloadMs;
    state.counters["requests"] = reloadRequests;
    state.counters["expected_requests"] = 5 + sets + 15 * configurations + 4 * templates;
    state.counters["peak_MiB"] = PeakMiB();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FullReload)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
