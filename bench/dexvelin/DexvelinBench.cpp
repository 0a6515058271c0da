// Speed of the converter's hot paths: every drawing point goes through Transform2xy, every
// number of the SVG file through NumberText, every DXF value line through ReadNumber.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/cTvMath.h"

namespace {
// Defined ahead of the operators that use it, which must themselves stand outside any namespace to
// replace the global ones.
std::atomic<uint64_t> g_allocations{0};
}

// Counts every heap allocation of the program, so a benchmark can report its own.
__attribute__((noinline)) void* operator new(std::size_t size) {
    // Relaxed order is enough, since only the number matters and no other data is published
    // through it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a lack of memory, so a size of 0 asks for
    // one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Memory from the operator above comes from malloc and has to go back through free. Both the plain
// and the sized form are replaced, because the compiler may call either.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using qx::dexvelin::FloatMatrix;

// The converter's usual matrix: block rotation, scaling and insertion point composed.
FloatMatrix BlockMatrix(cTvMath& math) {
    // Starts from the identity and takes in three steps in a fixed order: rotation by 30, scaling
    // by 2, then the move by 100 and 50. The variable step is reused, and each product is put back
    // into m before the next begins; another order would give a different matrix.
    FloatMatrix m(3, 3), step(3, 3);
    int16_t done = 0;
    cTvMath::MATidn(m);
    cTvMath::Rot2dMat(30, 0, 0, done, step);
    math.MATmul(m, step, done);
    math.MATputRes(m, done);
    cTvMath::Scale2dMat(2, 2, 0, 0, done, step);
    math.MATmul(m, step, done);
    math.MATputRes(m, done);
    cTvMath::Move2dMat(100, 50, done, step);
    math.MATmul(m, step, done);
    math.MATputRes(m, done);
    return m;
}

void BM_Transform2xy(benchmark::State& state) {
    cTvMath math;
    const FloatMatrix m = BlockMatrix(math);
    const int64_t points = state.range(0);
    uint64_t allocations = 0;
    for (auto _ : state) {
        // The counter is compared around the inner loop only, so allocations of the setup and the
        // framework are left out.
        const uint64_t before = g_allocations.load(std::memory_order_relaxed);
        float sum = 0;
        for (int64_t i = 0; i < points; ++i) {
            // The points form a grid 1000 wide: i = 1234 gives x = 234 * 0.5 = 117 and y = 1 *
            // 0.25 = 0.25. Both are set anew for every point, since they are passed to the
            // transformation and read back after it.
            float x = static_cast<float>(i % 1000) * 0.5f;
            float y = static_cast<float>(i / 1000) * 0.25f;
            math.Transform2xy(x, y, m);
            sum += x + y;
        }
        benchmark::DoNotOptimize(sum);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    state.SetItemsProcessed(state.iterations() * points);
    // kAvgIterations divides the total by the iterations, so the counter shows the allocations of
    // one pass over all points.
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Transform2xy)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

void BM_NumberText(benchmark::State& state) {
    std::vector<float> values;
    // Gives values from -50 to about 122.8 in steps of 0.173. The two added below are far larger
    // and far smaller, for 1002 values per pass.
    for (int i = 0; i < 1000; ++i) values.push_back(static_cast<float>(i) * 0.173f - 50.0f);
    values.push_back(12345678.0f);
    values.push_back(1e-8f);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (float v : values) {
            const std::string text = qx::dexvelin::NumberText(v);
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_NumberText);

void BM_ReadNumber(benchmark::State& state) {
    // Mixes padded integers, decimals, negative numbers and an exponent with "LINE", which is no
    // number, so the time is an average over all these forms.
    const std::vector<std::string> lines = {"  0", "10", "123.456789", "-0.5", "1.5E+03",
                                            "LINE", "  62", "7", "-1234.000001", "0.0"};
    double sum = 0;
    for (auto _ : state) {
        for (const std::string& line : lines) sum += qx::dexvelin::ReadNumber(line);
    }
    // The sum is kept alive so that the calls cannot be removed as unused.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_ReadNumber);

}  // namespace
