// A 1,000-glyph template drawn twice: the first drawing renders every path
// record into its recording, the second replays the recordings. The glyph is
// a stroke glyph of 16-bit contours (a ring, a bar and an arc, 76 points).
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/paths/PPath.h"
#include "core/devices/PDC.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// XORs the two coordinates of each call into sum, so every drawn point leaves a trace that
// DoNotOptimize can hold on to while the device itself costs almost nothing.
class ReplayCountingDC : public PDC {
public:
    void MoveTo(int32_t x, int32_t y, int32_t) override { sum += x ^ y; }
    void LineTo(int32_t x, int32_t y) override { sum += x ^ y; }
    void Begin() override {}
    void End() override {}
    void AddPoints(int32_t) override {}
    int64_t sum = 0;
};

std::unique_ptr<CPolygroup> MakeGlyph()
{
    auto glyph = std::make_unique<CPolygroup>(nullptr, 4);
    const double r = 300.0;
    // The ring is the start point plus 48 steps of 7.5 degrees, 49 points in all, the last step
    // coming back round to the start angle. The casts truncate towards zero.
    glyph->BeginContour(800, 500, 50);
    for (int i = 1; i <= 48; ++i) {
        const double a = 2 * std::numbers::pi * i / 48;
        glyph->AddPoint(static_cast<int>(500 + r * std::cos(a)), static_cast<int>(500 + r * std::sin(a)));
    }
    glyph->BeginContour(100, 0);
    glyph->AddPoint(100, 1000);
    // The contour starts at the arc's centre, so its first segment is a spoke to (1098, 26) at 7.5
    // degrees; the 24th point, at 180 degrees, ends it near (700, 0).
    glyph->BeginContour(900, 0, 26);
    for (int i = 1; i < 25; ++i) {
        const double a = std::numbers::pi * i / 24;
        glyph->AddPoint(static_cast<int>(900 + 200 * std::cos(a)), static_cast<int>(200 * std::sin(a)));
    }
    glyph->SetWidth(1000);
    glyph->SetHeight(1000);
    return glyph;
}

// One glyph is shared by all 1,000 records through a raw pointer. It is declared before records,
// so it exists when the constructor hands it out and is destroyed after them; keep that order.
struct Template {
    std::unique_ptr<CPolygroup> glyph = MakeGlyph();
    std::vector<std::unique_ptr<PPath>> records;
    CTransMatrix outer{0.5f, 0, 0, 0.5f, 0, 0};

    Template()
    {
        for (int i = 0; i < 1000; ++i) {
            auto record = std::make_unique<PPath>();
            // 40 glyphs a line, 2 mm high, 10 in 0.0001 mm units per glyph unit.
            const CTransMatrix place(20, 0, 0, 20, static_cast<float>((i % 40) * 22000),
                                     static_cast<float>((i / 40) * 25000));
            // The column is i % 40 and the line i / 40 in integer division: record 41 lands at
            // (22000, 25000), and the last, 999, at (858000, 600000).
            record->Init(place, glyph.get(), ParamRef::Index(1), 1, 0, 0, false, false, nullptr, 0, ParamRef());
            records.push_back(std::move(record));
        }
    }
    void Draw(PDC& dc)
    {
        for (auto& record : records)
            record->Draw(&dc, &outer, false, true);
    }
    // Drops the records back to the state in which the next Draw has to render; without it a
    // second Draw replays.
    void MarkChanged()
    {
        for (auto& record : records)
            record->SetChanged(true);
    }
};

void BM_TemplateRender(benchmark::State& state)
{
    Template t;
    ReplayCountingDC dc;
    for (auto _ : state) {
        // Needed in each pass, otherwise only the first would render. Its walk over the records is
        // part of the measured time.
        t.MarkChanged();
        t.Draw(dc);
    }
    benchmark::DoNotOptimize(dc.sum);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TemplateRender)->Unit(benchmark::kMicrosecond);

void BM_TemplateReplay(benchmark::State& state)
{
    Template t;
    ReplayCountingDC dc;
    // Renders all recordings before timing starts, so that the loop sees replays alone.
    t.Draw(dc);
    for (auto _ : state)
        t.Draw(dc);
    benchmark::DoNotOptimize(dc.sum);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TemplateReplay)->Unit(benchmark::kMicrosecond);

// Both drawings of a fresh template in one run; "ratio" is first / second.
void BM_TemplateDrawnTwice(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    double first = 0.0;
    double second = 0.0;
    for (auto _ : state) {
        // Building the 1,000 records stays outside the timing, and each pass needs a new template
        // because a drawn one would replay at once.
        state.PauseTiming();
        Template t;
        ReplayCountingDC dc;
        state.ResumeTiming();
        const auto t0 = Clock::now();
        t.Draw(dc);
        const auto t1 = Clock::now();
        t.Draw(dc);
        const auto t2 = Clock::now();
        // The sums use their own clock readings, so the destruction of the template at the end of
        // a pass does not enter the ratio.
        first += std::chrono::duration<double>(t1 - t0).count();
        second += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(dc.sum);
    }
    state.counters["ratio"] = second > 0.0 ? first / second : 0.0;
}
BENCHMARK(BM_TemplateDrawnTwice)->Unit(benchmark::kMicrosecond);

}  // namespace
