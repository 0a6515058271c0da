// Drawing many vectors through the devices: marking words, estimate, cache, export.
#include "core/devices/CCacheDC.h"
#include "core/devices/CInfoDC.h"
#include "core/devices/CMCLOutDC.h"
#include "core/devices/CSVGOutDC.h"
#include "core/devices/PMarkDC.h"
#include "core/model/CParameterSet.h"
#include "core/model/CSimpleParameter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

// Allocations made so far by this program (AllocationCounter.cpp).
long AllocationsSoFar();

namespace {

// A multiple of kPolyline, so the drawing consists of exactly 1,000 full polylines.
constexpr int kPoints = 1000000;
constexpr int kPolyline = 1000;  // points per polyline

// Points of a zigzag hatch, all within about 50 mm.
inline int32_t PointX(int i) { return (i % kPolyline) * 500; }
// Odd points are raised by 300, which makes the zigzag: point 1001 is the second of the second
// polyline, at (500, 800).
inline int32_t PointY(int i) { return (i / kPolyline) * 500 + ((i & 1) ? 300 : 0); }

// The common load of these benchmarks: each polyline is one MoveTo, told the total of 1,000
// points, and 999 LineTo calls.
void DrawPoints(PDC& dc)
{
    for (int i = 0; i < kPoints; ++i) {
        if (i % kPolyline == 0)
            dc.MoveTo(PointX(i), PointY(i), kPolyline);
        else
            dc.LineTo(PointX(i), PointY(i));
    }
}

// Stores its one parameter at index 1, the index that the benchmarks select with
// ParamRef::Index(1).
std::unique_ptr<CParameterSet> MakeSet()
{
    auto set = std::make_unique<CParameterSet>();
    set->SetParameterClass(CSimpleParameter::kClassName);
    auto parameter = std::make_unique<CSimpleParameter>();
    parameter->SetAttribute("MinVector", "5");
    parameter->SetAttribute("MaxVector", "1000");
    parameter->SetAttribute("LineWidth", "100");
    set->SetParameter(std::move(parameter), 1);
    return set;
}

// A controller queue that only counts.
class CNullMarkDC : public PMarkDC {
public:
    void Flush() override {}
    void PushWord(uint32_t) override { ++m_words; }
    // Counts a command as three words and folds its coordinates into m_sum, so the computed
    // positions count as used.
    void PushCommand(uint32_t, int32_t x, int32_t y) override { m_words += 3; m_sum += x ^ y; }
    long m_words = 0;
    long m_sum = 0;
};

void BM_MarkDC_LineTo(benchmark::State& state)
{
    auto set = MakeSet();
    CNullMarkDC dc;
    // Argument 1 installs a table explicitly, while 0 leaves the device with the one it starts
    // with, so the two runs compare the two ways through the correction.
    if (state.range(0) == 1)
        dc.SetLensTable(std::make_shared<const CLensCompensation::Table>(CLensCompensation::kEntryCount, 32768),
                        false);
    // The device gets a plain pointer. The set is declared first and so outlives it, and it is
    // assigned before an index is selected from it.
    dc.SetParameterSet(set.get());
    long allocations = 0;
    for (auto _ : state) {
        // The difference covers whatever the program allocates between Begin and End. It is summed
        // over all passes and reported as a total: 2 allocations a pass over 10 passes show as 20.
        const long before = AllocationsSoFar();
        dc.Begin();
        dc.SetParameter(ParamRef::Index(1));
        DrawPoints(dc);
        dc.End();
        allocations += AllocationsSoFar() - before;
        benchmark::DoNotOptimize(dc.m_sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["allocs"] = static_cast<double>(allocations);
    state.SetLabel(state.range(0) == 1 ? "bilinear table" : "identity table");
}
BENCHMARK(BM_MarkDC_LineTo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InfoDC_LineTo(benchmark::State& state)
{
    auto set = MakeSet();
    for (auto _ : state) {
        // A new device for each pass, so the marking time read below belongs to one drawing.
        CInfoDC dc(true);
        dc.SetParameterSet(set.get());
        dc.SetParameter(ParamRef::Index(1));
        DrawPoints(dc);
        benchmark::DoNotOptimize(dc.GetMarkingTime());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_InfoDC_LineTo)->Unit(benchmark::kMillisecond);

void BM_CacheDC_Record(benchmark::State& state)
{
    CCacheDC cache;
    for (auto _ : state) {
        // Empties the recording before the points are drawn again; the same cache object serves
        // all passes, and the reset is timed with the recording.
        cache.Reset();
        DrawPoints(cache);
        benchmark::DoNotOptimize(cache.GetOperationCount());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CacheDC_Record)->Unit(benchmark::kMillisecond);

void BM_CacheDC_Replay(benchmark::State& state)
{
    CCacheDC cache;
    // Recorded once ahead of the loop, which then measures playback alone.
    DrawPoints(cache);
    for (auto _ : state) {
        // Gets no parameter set, since only the extent is asked for. Reading it gives the replay a
        // result that is used.
        CInfoDC target;
        cache.Replay(&target);
        int32_t x0, y0, x1, y1;
        target.GetExtent(x0, y0, x1, y1);
        benchmark::DoNotOptimize(x1);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CacheDC_Replay)->Unit(benchmark::kMillisecond);

void BM_CacheDC_Translate(benchmark::State& state)
{
    CCacheDC cache;
    DrawPoints(cache);
    float d = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.Translate(d, -d, 0.0f));
        // The sign flips after each pass, so a shift by (1, -1) is followed by one by (-1, 1) and
        // the recording does not drift however many passes run.
        d = -d;
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CacheDC_Translate)->Unit(benchmark::kMillisecond);

void BM_SVGExport(benchmark::State& state)
{
    auto set = MakeSet();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Declared before the device that writes to it, so it is destroyed after it, and new for
        // each pass, so no text piles up.
        std::ostringstream out;
        CSVGOutDC dc(out);
        dc.SetParameterSet(set.get());
        dc.SetParameter(ParamRef::Index(1));
        dc.Begin();
        DrawPoints(dc);
        dc.End();
        // Read after End, so that the size includes whatever is written at the close. str() copies
        // the text, and that copy is timed.
        bytes += out.str().size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SVGExport)->Unit(benchmark::kMillisecond);

void BM_MCLExport(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        CMCLOutDC dc(&out);
        dc.Begin();
        DrawPoints(dc);
        dc.End();
        bytes += out.str().size();
    }
    // Already the sum over all passes, so it is not multiplied by the iterations as the items are.
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_MCLExport)->Unit(benchmark::kMillisecond);

}  // namespace
