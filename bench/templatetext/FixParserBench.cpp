// The rewriting reader on texts of 1k, 2k and 5k LINE statements without uid:
// every statement gets one insertion, and the time must grow linearly.
#include "core/templatetext/CFixParser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_RewriteLines(benchmark::State& state)
{
    std::string text = "#!KEVORA\n";
    for (int i = 0; i < state.range(0); ++i)
        text += "ABS(1," + std::to_string(i % 100) + ") LINE(0,0:10,10,1)\n";
    for (auto _ : state) {
        CFixParser reader(nullptr, text.c_str(), static_cast<int>(text.size()));
        reader.Parse();
        benchmark::DoNotOptimize(reader.TakeResult());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RewriteLines)->Arg(1000)->Arg(2000)->Arg(5000)->Complexity()->Unit(benchmark::kMillisecond);

// The same statements with their uids already there: only look-ups.
void BM_RewriteLinesWithUids(benchmark::State& state)
{
    std::string text = "#!KEVORA\n";
    for (int i = 0; i < state.range(0); ++i)
        text += "ABS(1," + std::to_string(i % 100) + ") LINE(uid=\"u" + std::to_string(i) + "\",0,0:10,10,1)\n";
    for (auto _ : state) {
        CFixParser reader(nullptr, text.c_str(), static_cast<int>(text.size()));
        reader.Parse();
        benchmark::DoNotOptimize(reader.TakeResult());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RewriteLinesWithUids)->Arg(1000)->Arg(2000)->Arg(5000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
