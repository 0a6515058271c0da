// A new GUID id beside its anchor, a system call for the 16 random bytes of each id (how
// ids were made before they came from a buffer read ahead).
#include "core/persist/Guid.h"

#include <benchmark/benchmark.h>
#include <sys/random.h>

namespace {

void BM_NewGuidId(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NewGuidId());
}
BENCHMARK(BM_NewGuidId);

void BM_GetrandomPerGuidAnchor(benchmark::State& state)
{
    for (auto _ : state) {
        unsigned char bytes[16];
        if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes) {
            state.SkipWithError("getrandom failed");
            break;
        }
        benchmark::DoNotOptimize(GuidIdText(bytes));
    }
}
BENCHMARK(BM_GetrandomPerGuidAnchor);

}  // namespace
