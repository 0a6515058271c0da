// GetLaserStatus through the client's engine, the server thread and the hand-over to a Qt
// user-interface thread whose event loop runs the operation and sends to a fake operator
// panel: p50 and p99 of 10,000 round trips in microseconds.
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/datatree/CXmlQxConnectionList.h"
#include "app/remoteexec/CQuorvantixUICommands.h"
#include "app/shell/AppServices.h"
#include "app/shell/ControlHost.h"
#include "bench/app/remote/EngineRoundTrip.h"
#include "core/persist/CPerDatabase.h"
#include "uikit/MessageHub.h"

namespace {

// Times a command that has to cross threads. The benchmark's own thread acts as the user-interface
// thread and runs a QEventLoop, while a second thread asks through the engine and the server
// thread passes each request to the executor. The fake link reports a connected laser, so no
// controller is needed, and the fake panel's answer travels back as the reply's argument. The hub
// is attached and the panel registered before the server starts, and the server stops before the
// panel goes.
class ConnectedLink : public qx::shell::CActiveConnectionControl {
public:
    bool IsConnectedToLaser() override { return true; }
};

// The executor with a database and a connected controller link, and nothing else.
class BenchExecutor : public CQuorvantixUICommands {
public:
    explicit BenchExecutor(const qx::shell::AppServices& services) : CQuorvantixUICommands(services) {}

protected:
    // Points into the executor itself, so the result is never null and lives as long as the
    // executor.
    CPerDatabase* GetDatabase() override { return &m_database; }
    qx::shell::CActiveConnectionControl* GetConnectionControl() override { return &m_link; }

private:
    CPerDatabase m_database;
    ConnectedLink m_link;
};

// Sorts the caller's vector in place and truncates the rank: of 10,000 samples, q = 0.99 gives
// 9899.01 and so index 9899. q must lie in 0..1; an empty vector gives 0.
double Quantile(std::vector<double>& v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

void BM_GetLaserStatusThroughTheUiThread(benchmark::State& state)
{
    // Set before the server and asking threads start, since setenv must not run beside threads
    // that read the environment.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qx_bench_ui_handover";
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    RegisterWindowLaserCommands();
    qx::ui::MessageHub& hub = qx::ui::MessageHub::Instance();
    hub.Attach();  // workers' sends wake this thread's event loop
    qx::shell::AppServiceSet services;
    BenchExecutor executor(services.Get());
    // The 3 is what the asking thread expects as response argument 1.
    executor.m_pOperationPanel = hub.Register([](unsigned, std::uintptr_t, std::intptr_t) { return std::intptr_t{3}; });
    const int port = qx::bench::FreePort();
    qx::platform::SyncEvent start(qx::platform::SyncEvent::Mode::ManualReset, true);
    RemoteServerOptions options;
    options.settings.basePort = port;
    options.executor = &executor;
    CXmlQxConnectionList clients;
    options.clients = &clients;
    options.startEvent = &start;
    RemoteControlServerThread server;
    server.Start(options);

    std::vector<double> micros;
    // A plain bool is enough: while the asking thread runs, no other thread touches it, and join()
    // orders its writes before the read below.
    bool failed = false;
    for (auto _ : state) {
        QEventLoop loop;
        std::thread user([&] {
            qx::client::CEngine engine;
            engine.get_m_cl().put_m_bDoLog(false);
            if (!qx::bench::ConnectEngine(engine, port)) {
                failed = true;
            } else {
                using Clock = std::chrono::steady_clock;
                for (int i = 0; i < 10000 && !failed; ++i) {
                    const auto from = Clock::now();
                    // The argument is read only after the command succeeded. The first failure
                    // ends the loop, and the samples are then not reported.
                    failed = engine.ExecuteCommand(true, 0, "GetLaserStatus") != qx::client::protOK ||
                             engine.GetResponseArg(1) != "3";
                    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - from).count());
                }
                engine.Disconnect();
            }
            // Queued on both paths, since without it exec() would not return. A direct quit()
            // could come before exec(), where it has no effect.
            qx::ui::MessageHub::Instance().Queue([&loop] { loop.quit(); });
        });
        loop.exec();
        user.join();
    }
    server.Stop();
    hub.Unregister(executor.m_pOperationPanel);
    if (failed) {
        state.SkipWithError("no connection or a bad reply");
        return;
    }
    state.counters["p50_us"] = Quantile(micros, 0.5);
    state.counters["p99_us"] = Quantile(micros, 0.99);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_GetLaserStatusThroughTheUiThread)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
