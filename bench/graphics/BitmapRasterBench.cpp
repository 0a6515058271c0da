// Marking large bitmaps: DOT on 1000 x 1000 pixels (first preparation, the
// drawing from kept shapes, and the memory of the shapes) and GRID on
// 4000 x 4000 pixels.
#include "core/devices/PDC.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/model/CSimpleParameter.h"
#include "core/persist/CDrawOptions.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

// Counts the marking calls and keeps nothing.
class RasterCountingDC : public PDC {
public:
    // The xor of the coordinates gives each call a result that depends on its arguments;
    // BM_Grid4000 hands the sum to DoNotOptimize at its end.
    void MoveTo(int32_t x, int32_t y, int32_t) override { ++moves; sum += x ^ y; }
    void LineTo(int32_t x, int32_t y) override { ++lines; sum += x ^ y; }
    void JumpTo(int32_t, int32_t) override { ++moves; }
    void Begin() override {}
    void End() override {}
    void AddPoints(int32_t) override {}

    std::int64_t moves = 0;
    std::int64_t lines = 0;
    std::int64_t sum = 0;
};

// One bench case with all that a draw needs. The device is given the addresses of parameter and
// options, so it is declared after them and destroyed before them.
struct Setup {
    explicit Setup(int size, int representation)
    {
        parameter.SetAttribute("LineWidth", "10");
        options.m_iStyle = representation;
        options.m_bScalable = 1;
        dc.SetDrawOptions(&options);
        dc.SetParameter(ParamRef::Object(&parameter));
        bitmap.Resize(size, size);
        // The fixed seed gives the same pixels in each run, so call counts and shape memory can be
        // compared between runs.
        std::mt19937 random(5);
        // The row length is asked of the bitmap, so Resize has to come first.
        const int bytes = bitmap.GetBytesPerRow() * size;
        for (int i = 0; i < bytes; ++i)
            bitmap.GetPixels()[i] = static_cast<std::uint8_t>(random());
        // A pixel of two line widths: dots of two rings, rows twice per pixel.
        transform.Scale(200.0f, 200.0f);
    }
    CSimpleParameter parameter;
    CDrawOptions options;
    RasterCountingDC dc;
    CScaleBitmap bitmap;
    CTransMatrix transform;
};

void BM_DotPrepareAndDraw(benchmark::State& state)
{
    Setup s(1000, CScaleBitmap::kDot);
    for (auto _ : state) {
        // Dropping the raster in each pass makes each draw prepare its shapes again; without it
        // only the first pass would pay for the preparation.
        s.bitmap.ResetRaster();
        s.bitmap.DrawWith(&s.dc, s.transform, 0.0f);
    }
    state.counters["shape MB"] = static_cast<double>(s.bitmap.GetShapeCellBytes()) / (1 << 20);
    // The device adds up over all passes, hence the division to get the calls of one drawing.
    state.counters["calls"] = static_cast<double>(s.dc.moves + s.dc.lines) / state.iterations();
}
BENCHMARK(BM_DotPrepareAndDraw)->Unit(benchmark::kMillisecond);

void BM_DotDrawKept(benchmark::State& state)
{
    Setup s(1000, CScaleBitmap::kDot);
    // This draw outside the timing prepares the shapes, so the loop measures drawing from kept
    // ones only.
    s.bitmap.DrawWith(&s.dc, s.transform, 0.0f);
    for (auto _ : state)
        s.bitmap.DrawWith(&s.dc, s.transform, 0.0f);
    // The count includes the untimed draw. It should not grow with the number of iterations; if it
    // does, the loop was preparing shapes as well.
    state.counters["preparations"] = s.bitmap.GetDotPreparationCount();
    state.counters["shape MB"] = static_cast<double>(s.bitmap.GetShapeCellBytes()) / (1 << 20);
}
BENCHMARK(BM_DotDrawKept)->Unit(benchmark::kMillisecond);

void BM_Grid4000(benchmark::State& state)
{
    // 16 million pixels, sixteen times the DOT bitmap. Nothing is reset between passes here.
    Setup s(4000, CScaleBitmap::kGrid);
    for (auto _ : state)
        s.bitmap.DrawWith(&s.dc, s.transform, 0.0f);
    state.counters["calls"] = static_cast<double>(s.dc.moves + s.dc.lines) / state.iterations();
    benchmark::DoNotOptimize(s.dc.sum);
}
BENCHMARK(BM_Grid4000)->Unit(benchmark::kMillisecond);

}  // namespace
