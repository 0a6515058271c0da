// Private copies of a prepared job (remote previews draw them): the job of the
// drawing benchmark, 2,000 text glyphs and 5 barcodes, copied and drawn.
#include "bench/orders/OrderBenchJob.h"
#include "core/devices/CInfoDC.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using qx::bench::Job;

void BM_CreateCopy(benchmark::State& state)
{
    Job job;
    if (job.order->Assign(false, false, 0, true) != 1) {
        state.SkipWithError("the job does not prepare");
        return;
    }
    CInfoDC info(true);
    for (auto _ : state) {
        int result = 0;
        std::unique_ptr<COrder> copy = job.order->CreateCopy(&job.db, result, nullptr, &info, false);
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_CreateCopy)->Unit(benchmark::kMillisecond);

void BM_CopyDraw(benchmark::State& state)
{
    Job job;
    int result = 0;
    std::unique_ptr<COrder> copy = job.order->CreateCopy(&job.db, result, nullptr, nullptr, false);
    if (result != 1) {
        state.SkipWithError("the job does not prepare");
        return;
    }
    CInfoDC info(true);
    for (auto _ : state) {
        info.Begin();
        copy->Draw(&info);
    }
    state.counters["marks"] = info.GetMarkCount();
}
BENCHMARK(BM_CopyDraw)->Unit(benchmark::kMillisecond);

}  // namespace
