// A prepared job of 2,000 text glyphs and 5 barcodes drawn into the estimator
// and into a marking device with a queue that only counts; a forced rebuild.
#include "bench/orders/OrderBenchJob.h"
#include "core/devices/CInfoDC.h"
#include "core/devices/PMarkDC.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class CCountingMarkDC : public PMarkDC {
public:
    void Flush() override {}
    void PushWord(uint32_t) override { ++m_words; }
    void PushCommand(uint32_t, int32_t, int32_t) override { m_words += 3; }
    long m_words = 0;
};

using qx::bench::Job;

void BM_OrderDraw(benchmark::State& state)
{
    Job job;
    if (job.order->Assign(false, false, 0, true) != 1) {
        state.SkipWithError("the job does not prepare");
        return;
    }
    CInfoDC info(true);
    CCountingMarkDC mark;
    for (auto _ : state) {
        info.Begin();
        job.order->Draw(&info);
        mark.Begin();
        job.order->Draw(&mark);
        mark.End();
        benchmark::DoNotOptimize(mark.m_words);
    }
    state.counters["marks"] = info.GetMarkCount();
}
BENCHMARK(BM_OrderDraw)->Unit(benchmark::kMillisecond);

void BM_OrderAssign(benchmark::State& state)
{
    Job job;
    for (auto _ : state) {
        const int result = job.order->Assign(true, false, 0, true);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_OrderAssign)->Unit(benchmark::kMillisecond);

}  // namespace
