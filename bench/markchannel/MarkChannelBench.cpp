// One million marking words through CMarkDC and CWinSocketDevice to the simulator's port 2230
// on a loopback address: point commands (three words each), as a job sends them.
#include "ctrlsim/CtrlSim.h"
#include "platform/net/CBlockedSocket.h"
#include "server/controller/CWinSocketDevice.h"
#include "server/markchannel/CMarkDC.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kWords = 1000000;
constexpr std::size_t kBytes = std::size_t{4} * kWords;

struct Bench {
    Bench()
    {
        char pattern[] = "/tmp/qx-markbench-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        root = pattern;
        qx::sim::SimSettings settings;
        settings.root = root;
        settings.address = "auto";
        settings.can = false;
        sim = std::make_unique<qx::sim::CtrlSim>(settings);
        // The simulator notes every marking command beside the bytes read: a million words
        // take some 40 MB of records, past the default window, which would drop the reads
        // this benchmark counts.
        sim->Recorder().SetWindow(std::size_t{256} << 20);
        std::string error;
        if (!sim->Start(error))
            throw std::runtime_error(error);
    }
    ~Bench()
    {
        sim->Stop();
        std::filesystem::remove_all(root);
    }
    // Bytes the simulator has read from port 2230 so far.
    std::size_t Received()
    {
        std::size_t n = 0;
        for (const auto& t : sim->Recorder().Texts("2230", qx::sim::SimRecord::Dir::In))
            n += t.size();
        return n;
    }

    std::string root;
    std::unique_ptr<qx::sim::CtrlSim> sim;
};

void BM_MarkWordsToPort2230(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.sim->Recorder().Clear();
        CBlockedSocket socket;
        if (!socket.Connect(bench.sim->Address(), 2230))
            throw std::runtime_error("connect 2230");
        CWinSocketDevice output(1024, 1024, true);
        output.Attach(&socket);
        CMarkDC dc(&output);
        state.ResumeTiming();
        for (int i = 0; i + 3 <= kWords; i += 3)
            dc.PushCommand(PMarkDC::kMark, i & 0xFFFF, (i >> 4) & 0xFFFF);
        dc.PushWord(PMarkDC::kEnd);
        dc.Flush();
        // Until the simulator has read every byte; a minute at most, so that a loss is
        // reported instead of waited for.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        std::size_t received = 0;
        while ((received = bench.Received()) < kBytes && !output.IsBroken() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.PauseTiming();
        if (output.IsBroken())
            state.SkipWithError("port 2230 closed");
        else if (received < kBytes)
            state.SkipWithError("the simulator did not read every byte within a minute");
        socket.Close();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
    state.counters["words"] = kWords;
}
BENCHMARK(BM_MarkWordsToPort2230)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
