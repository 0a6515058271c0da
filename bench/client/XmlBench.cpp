// The database view of a warm cache: 1000 templates (5 layers, 5 variables each), 100 parameter
// sets of 8 levels and 50 configurations, the server answering at once. Each object view is
// written, parsed and copied into the database document. Reports time, text size and peak memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "bench/client/FullDatabase.h"
#include "client/api/CQuorvantix.h"

namespace {

void BM_XmlDatabase(benchmark::State& state) {
    qx::bench::ResetPeakMemory();
    const int templates = static_cast<int>(state.range(0));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qx_bench_xml";
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    std::atomic<int> requests{0};
    qx::test::FakeRemoteServer server;
    qx::bench::AnswerFullDatabase(server, templates, requests);
    server.Start();
    qx::client::CQuorvantix q;
    if (q.ConnectXML("TCP", "127.0.0.1", server.PortText()) != 1 || q.SelectDatabase(0) != 1) {
        state.SkipWithError("no database");
        return;
    }
    double viewMs = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string xml;
        if (q.XML_GetDatabase(0, xml) != 1) state.SkipWithError("view failed");
        viewMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        bytes = xml.size();
    }
    state.counters["view_ms"] = viewMs;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["peak_MiB"] = qx::bench::PeakMiB();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_XmlDatabase)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
