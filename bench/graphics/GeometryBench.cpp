#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/geometry/CTransMatrix.h"
#include "core/graphics/shapes/PointList.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// 100k splines at step 1000; reports time per walked segment.
void BM_FlattenSplines(benchmark::State& state)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> c(-200000, 200000);
    std::vector<std::unique_ptr<CGraphSpline>> splines;
    splines.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        splines.push_back(std::make_unique<CGraphSpline>(CPointF(c(rng), c(rng)), CPointF(c(rng), c(rng)), CPointF(c(rng), c(rng)),
                             CPointF(c(rng), c(rng))));
    const CTransMatrix m;
    std::int64_t segments = 0;
    for (auto _ : state) {
        for (auto& s : splines) {
            CPointF p;
            for (bool more = s->First(p, m, 1000); more; more = s->Next(p, m))
                ++segments;
            benchmark::DoNotOptimize(p);
        }
    }
    state.counters["ns/segment"] = benchmark::Counter(
        static_cast<double>(segments), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FlattenSplines)->Unit(benchmark::kMillisecond);

STLpIntVector MakeGear(int points)
{
    STLpIntVector l(2 * points + 2);
    for (int i = 0; i < points; ++i) {
        const double a = -2 * M_PI * i / points;
        const double r = (i / 25) % 2 ? 100000 : 90000;  // 100 teeth
        qx::AddPoint(l, static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    }
    qx::AddPoint(l, qx::PointAt(l, 0).x, qx::PointAt(l, 0).y);
    return l;
}

STLpIntVector MakeTraced(int points)
{
    // A wobbly outline as a tracer leaves it: small noisy steps around a blob.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> noise(-300, 300);
    STLpIntVector l(2 * points + 2);
    for (int i = 0; i < points; ++i) {
        const double a = -2 * M_PI * i / points;
        const double r = 60000 + 15000 * std::sin(5 * a) + noise(rng);
        qx::AddPoint(l, static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    }
    qx::AddPoint(l, qx::PointAt(l, 0).x, qx::PointAt(l, 0).y);
    return l;
}

void RunOffset(benchmark::State& state, const STLpIntVector& list)
{
    const float d = static_cast<float>(state.range(0));
    CGraphPolygon poly;
    for (auto _ : state) {
        bool polygons = false;
        STLpIntVector* r = poly.OffsetPointList(&list, d, polygons);
        benchmark::DoNotOptimize(r);
        if (r && polygons)
            r->DeleteAll<CGraphPolygon>();
        delete r;
    }
}

void BM_OffsetGear(benchmark::State& state) { RunOffset(state, MakeGear(5000)); }
BENCHMARK(BM_OffsetGear)->Arg(1000)->Arg(-1000)->Unit(benchmark::kMillisecond);

void BM_OffsetTraced(benchmark::State& state) { RunOffset(state, MakeTraced(2000)); }
BENCHMARK(BM_OffsetTraced)->Arg(1000)->Arg(-1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
