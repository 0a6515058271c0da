// 10,000 GetLaserStatus round trips against the scripted server answering at once on
// 127.0.0.1, with the protocol log off and on; reports p50, p99 and the longest, in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "client/engine/CEngine.h"
#include "tests/support/FakeRemoteServer.h"

namespace {

void BM_RoundTrip(benchmark::State& state) {
    const bool logging = state.range(0) != 0;
    // Logs go to a folder of their own, removed afterwards.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qx_bench_roundtrip";
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    qx::test::FakeRemoteServer server;
    // The same status goes out whatever is asked, so the server's share of a round trip stays
    // small and constant.
    server.AnswerAll([](const std::string&) { return qx::test::FakeRemoteServer::Frame(":LaserStatus:3:"); });
    server.Start();
    // Declared outside the inner block because the samples are evaluated after the engine is gone.
    std::vector<double> micros;
    {
        // The inner block ends the engine's life before the folder is removed, so nothing the
        // engine does on destruction finds its log folder missing.
        qx::client::CEngine engine;
        engine.get_m_cl().put_m_bDoLog(logging);
        if (engine.Connect("TCP", "127.0.0.1", server.PortText()) != qx::client::protOK) {
            state.SkipWithError("no connection");
            return;
        }
        for (auto _ : state) {
            // Each pass starts afresh, so the figures describe the last pass; reserving keeps the
            // vector from growing between round trips.
            micros.clear();
            micros.reserve(10000);
            for (int i = 0; i < 10000; ++i) {
                const auto start = std::chrono::steady_clock::now();
                // A failed command ends the benchmark at once, so the code after the loop works
                // with a full set of 10,000 samples.
                if (engine.ExecuteCommand(true, 0, "GetLaserStatus") != qx::client::protOK) {
                    state.SkipWithError("bad reply");
                    return;
                }
                micros.push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            }
        }
    }
    // The percentiles are read by position in the sorted samples: index 5000 for p50, index 9900
    // for p99 and the last one for the longest.
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RoundTrip)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
