// Hatch fill of a text-like block: 200 ring-shaped glyphs over 100 x 100 mm,
// lines 0.02 mm apart (5,000 scan lines over the block).
#include "core/devices/PDC.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/persist/CDrawOptions.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

// Keeps only totals: moves are reported as jumps and lines as marks.
class CountingDC : public PDC {
public:
    void MoveTo(int32_t, int32_t, int32_t) override { ++moves; }
    void LineTo(int32_t, int32_t) override { ++lines; }
    void Begin() override {}
    void End() override {}
    void AddPoints(int32_t) override {}
    std::int64_t moves = 0;
    std::int64_t lines = 0;
};

// Returns a new polygon that the caller has to take over; MakeBlock passes it straight to a shape.
// It consists of n straight vectors.
CGraphPolygon* Ellipse(double cx, double cy, double rx, double ry, int n, bool ccw)
{
    auto* p = new CGraphPolygon();
    for (int k = 0; k < n; ++k) {
        // Clockwise runs the same indices backwards: with n = 40 the first vector goes from 40 to
        // 39, the last from 1 to 0. Neighbours compute their shared corner from the same index, so
        // the ends match exactly. Index n differs from 0 only by a sine of about -2.4e-16, which
        // is lost in the conversion to float.
        const int a = ccw ? k : n - k, b = ccw ? k + 1 : n - k - 1;
        const double t0 = 2 * M_PI * a / n, t1 = 2 * M_PI * b / n;
        p->AddPrimitive(new CGraphVector(static_cast<float>(cx + rx * std::cos(t0)),
                                         static_cast<float>(cy + ry * std::sin(t0)),
                                         static_cast<float>(cx + rx * std::cos(t1)),
                                         static_cast<float>(cy + ry * std::sin(t1))));
    }
    // Comes after the last vector, when the contour is complete.
    p->UpdateClosed();
    return p;
}

// 20 columns x 10 rows of "O"s, 5 x 10 mm cells.
void MakeBlock(CGraphObject& object)
{
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 20; ++col) {
            // Coordinates are in 1/10000 mm, so a cell of 50000 x 100000 is 5 x 10 mm and the
            // block spans 1,000,000 each way.
            const double cx = 25000 + 50000 * col, cy = 50000 + 100000 * row;
            auto* shape = new CGraphShape();
            // The outer contour runs counter-clockwise and the inner one clockwise, which leaves a
            // ring 8000 wide at the sides and 10000 at top and bottom.
            shape->AddPolygon(Ellipse(cx, cy, 20000, 40000, 48, true));
            shape->AddPolygon(Ellipse(cx, cy, 12000, 30000, 40, false));
            object.AddShape(shape);
        }
}

void Hatch(benchmark::State& state, bool follow)
{
    CGraphObject object;
    MakeBlock(object);
    CDrawOptions options;
    // 0.02 mm; 1,000,000 / 200 gives the 5,000 scan lines.
    options.m_fLineSpace = 200.0f;
    options.m_fEdgeDist = 0.0f;
    options.m_iFillCycles = static_cast<int>(state.range(0));
    options.m_bFillMeander = follow ? 1 : 0;
    CountingDC dc;
    dc.SetDrawOptions(&options);
    // The shapes are calculated once, ahead of the loop, so only the filling is timed.
    object.CalcShapes(nullptr, 1000.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        for (int i = 0; i < object.GetShapeCount(); ++i)
            object.FillShape(i, &dc, 0.0f, 0.0f, 0.0f);
    }
    // The device is not reset between passes, so the totals are divided to give the figures for
    // one fill of the block.
    state.counters["jumps"] = static_cast<double>(dc.moves) / static_cast<double>(state.iterations());
    state.counters["marks"] = static_cast<double>(dc.lines) / static_cast<double>(state.iterations());
}

void BM_HatchBlock(benchmark::State& state) { Hatch(state, false); }
void BM_HatchBlockContourFollowing(benchmark::State& state) { Hatch(state, true); }

}  // namespace

BENCHMARK(BM_HatchBlock)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchBlockContourFollowing)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
