// The server's controller transport against the simulator on a loopback address: a 64 MiB
// export, a 100 MB transfer to the controller, 10000 "GetState:" round trips (p50/p99) and
// 100000 counter messages with their acknowledgements.
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "ctrlsim/CtrlSim.h"
#include "server/controller/CTCPIPInterface.h"
#include "server/controller/PConnectionEvents.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Four benchmarks time the controller transport, each against a Bench of its own: a temporary
// folder, a running simulator and an endpoint opened on it. Requests and bulk data go out through
// the endpoint, and replies come back from SendAndWait. Messages the simulator sends on its own
// arrive as callbacks on the connection, where only the counter notification does anything: it
// raises an atomic count that the benchmark polls. The simulator's recorder is the second source,
// used to see that the client name was read and to count acknowledgements.
class CountingConnection : public PConnectionEvents {
public:
    void NotifyState(const std::string&) override {}
    void NotifyLaserProperty(const std::string&, const std::string&) override {}
    void NotifyJob(const std::string&) override {}
    void NotifyVariables(const std::string&) override {}
    void NotifyCounters(long, long, long, long, long) override { ++counters; }
    void NotifyMessage(const std::string&) override {}
    void NotifyDbModified() override {}
    void UpdateChangesId(long) override {}
    void NotifyProgress(int, int) override {}
    void SetLastError(const std::string&) override {}
    std::string GetLastError() const override { return {}; }
    void OnLinkLost() override {}
    std::atomic<long> counters{0};
};

// A simulator with a 64 MiB database and an open endpoint.
struct Bench {
    Bench()
    {
        // A writable array, because mkdtemp replaces the six X in place; afterwards it holds the
        // name of the folder it made.
        char pattern[] = "/tmp/qx-serverbench-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        root = pattern;
        qx::sim::SimSettings settings;
        settings.root = root;
        settings.address = "auto";
        settings.maxBlock = std::size_t{2} << 20;
        sim = std::make_unique<qx::sim::CtrlSim>(settings);
        std::string error;
        if (!sim->Start(error))
            throw std::runtime_error(error);
        // The address setting is "auto", so address and port are asked of the simulator, and only
        // after Start has succeeded.
        endpoint = std::make_unique<CTCPIPInterface>(&connection, "Bench", sim->Address(), sim->Port());
        endpoint->SetKeySwitchCheck(false);
        if (!endpoint->Open())
            throw std::runtime_error("open");
        // Open returns once the name is sent; the simulator sends messages to a client only
        // after it has read the name, so on a busy machine the first ones would go nowhere.
        if (!sim->Recorder().WaitForText("evt", qx::sim::SimRecord::Dir::Note, "client Bench", std::chrono::seconds(10)))
            throw std::runtime_error("the simulator did not read the client name");
    }
    ~Bench()
    {
        // The client goes first, then the simulator, and the folder last because it is the
        // simulator's root.
        endpoint.reset();
        sim->Stop();
        std::filesystem::remove_all(root);
    }
    std::string root;
    CountingConnection connection;
    std::unique_ptr<qx::sim::CtrlSim> sim;
    std::unique_ptr<CTCPIPInterface> endpoint;
};

void BM_ServerExport(benchmark::State& state)
{
    Bench b;
    b.sim->WithController([](qx::sim::SimController& c) {
        for (int i = 0; i < 64; ++i) {
            auto* text = new CTextString(&c.Database());
            // 64 texts of 1 MiB make 67108864 bytes. The letter repeats after 26 entries: entry 25
            // is all 'z', entry 26 all 'a' again.
            text->SetText(std::string(std::size_t{1} << 20, static_cast<char>('a' + i % 26)));
            c.Database().InsertEntry(text, "Config", ("Big" + std::to_string(i)).c_str());
        }
    });
    std::size_t total = 0;
    for (auto _ : state) {
        std::string data;
        std::size_t length = 0;
        if (!b.endpoint->SendAndWait("TExport:", 600000, data, length))
            state.SkipWithError("export failed");
        total = length;
    }
    // The size of the last export stands for each of them. The product is in units of 1e6 bytes,
    // and kIsRate divides it by the elapsed time.
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(total) * static_cast<double>(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}
// Real time, because this thread mostly waits for the other side; its CPU time alone would make
// the rate look far too high.
BENCHMARK(BM_ServerExport)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_TransferBlock(benchmark::State& state)
{
    Bench b;
    b.sim->SetReadyAnswer(":1:");
    const std::string data(100000000, 'x');
    for (auto _ : state) {
        // Set before every transfer, so that no iteration depends on what the one before left in
        // the simulator.
        b.sim->SetReadyAnswer(":1:");
        if (!b.endpoint->TransferBlock(data.data(), data.size(), true, 60000, true))
            state.SkipWithError("transfer failed");
    }
    // 100000000 bytes are 1e2 MB per iteration.
    state.counters["MB/s"] = benchmark::Counter(1e2 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TransferBlock)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_GetState(benchmark::State& state)
{
    Bench b;
    std::vector<double> micros;
    for (auto _ : state) {
        // The percentiles describe one iteration's 10000 round trips, not a mix of several.
        micros.clear();
        for (int i = 0; i < 10000; ++i) {
            std::string reply;
            std::size_t length = 0;
            const auto t0 = std::chrono::steady_clock::now();
            b.endpoint->SendAndWait("GetState:", 2000, reply, length);
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    // Multiplying before dividing keeps the integer index exact: 10000 * 99 / 100 is 9900, and the
    // median above is at index 5000.
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}
// The reported time covers all 10000 round trips; the cost of one is in the two counters.
BENCHMARK(BM_GetState)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_CounterEvents(benchmark::State& state)
{
    Bench b;
    constexpr long kEvents = 100000;
    for (auto _ : state) {
        b.connection.counters = 0;
        for (long i = 0; i < kEvents; ++i)
            b.sim->Inject("Counter:Print:" + std::to_string(i) + ":");
        // Notifications arrive while this thread sleeps, so it polls every 5 ms. After 120 s it
        // gives up without an error, and "received" then shows how many came.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (b.connection.counters < kEvents && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    state.counters["received"] = static_cast<double>(b.connection.counters.load());
    // The acknowledgement of a message follows its notification: wait for the last ones.
    std::size_t acks = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The comma expression in the condition sleeps 50 ms and yields true, so the pause comes only
    // while acknowledgements are short and the 10 s are not over. All this lies outside the timed
    // loop.
    do {
        acks = 0;
        // One read can hold several acknowledgements, so each text is searched to its end:
        // "MB_Ack:0:MB_Ack:0:" counts as 2. Each pass goes over the recorded texts anew, which is
        // why the count restarts at zero.
        for (const auto& read : b.sim->Recorder().Texts("evt", qx::sim::SimRecord::Dir::In))
            for (std::size_t at = read.find("MB_Ack:0:"); at != std::string::npos; at = read.find("MB_Ack:0:", at + 1))
                ++acks;
    } while (acks < static_cast<std::size_t>(kEvents) && std::chrono::steady_clock::now() < end &&
             (std::this_thread::sleep_for(std::chrono::milliseconds(50)), true));
    state.counters["acks"] = static_cast<double>(acks);
}
BENCHMARK(BM_CounterEvents)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
