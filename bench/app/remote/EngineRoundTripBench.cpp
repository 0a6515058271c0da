// GetVersion through the client's engine to the remote-control server on 127.0.0.1,
// beside a bare TCP echo of the request's bytes. The two take turns request by
// request, so a loaded machine slows both alike; counters are the p50 and p99 of
// each in microseconds and their ratios. The protocol log is off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/app/remote/EngineRoundTrip.h"

namespace {

double Quantile(std::vector<double>& v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

void BM_GetVersionBesideEcho(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qx_bench_engine_roundtrip";
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    const int port = qx::bench::FreePort();
    qx::bench::RemoteServer server(port);
    qx::bench::EchoServer echo;
    qx::bench::EchoClient echoClient(echo.Port());
    std::vector<double> engineMicros, echoMicros;
    {
        qx::client::CEngine engine;
        engine.get_m_cl().put_m_bDoLog(false);
        if (!echoClient.ok() || !qx::bench::ConnectEngine(engine, port)) {
            state.SkipWithError("no connection");
            return;
        }
        // The bytes the engine sends for GetVersion.
        const std::string request = "000000012:GetVersion:";
        using Clock = std::chrono::steady_clock;
        const auto micros = [](Clock::time_point from) {
            return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
        };
        for (auto _ : state) {
            for (int i = 0; i < 10000; ++i) {
                auto start = Clock::now();
                if (engine.ExecuteCommand(true, 0, "GetVersion") != qx::client::protOK) {
                    state.SkipWithError("bad reply");
                    return;
                }
                engineMicros.push_back(micros(start));
                start = Clock::now();
                if (!echoClient.Exchange(request)) {
                    state.SkipWithError("no echo");
                    return;
                }
                echoMicros.push_back(micros(start));
            }
        }
        engine.Disconnect();
    }
    const double e50 = Quantile(engineMicros, 0.5), e99 = Quantile(engineMicros, 0.99);
    const double b50 = Quantile(echoMicros, 0.5), b99 = Quantile(echoMicros, 0.99);
    state.counters["engine_p50_us"] = e50;
    state.counters["engine_p99_us"] = e99;
    state.counters["echo_p50_us"] = b50;
    state.counters["echo_p99_us"] = b99;
    state.counters["p50_ratio"] = b50 > 0 ? e50 / b50 : 0;
    state.counters["p99_ratio"] = b99 > 0 ? e99 / b99 : 0;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_GetVersionBesideEcho)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
