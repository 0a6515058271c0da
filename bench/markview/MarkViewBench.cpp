// Replaying and painting a large recording of the mark view.
#include "controls/markview/QtMarkViewPainter.h"
#include "server/markview/CAtlDC.h"
#include "server/markview/CMarkView.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kPrimitives = 1000000;

// Polylines of ten points starting anywhere on the field: one MoveTo and nine
// LineTo each, every vector up to `span` units long in each direction (0.5 mm, as
// in text, or the whole field).
void Fill(PDC& recording, int32_t span)
{
    uint32_t seed = 12345;
    auto next = [&](int32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return int32_t(seed % uint32_t(2 * range)) - range;
    };
    for (int i = 0; i < kPrimitives / 10; ++i) {
        if (i % 1000 == 0)
            recording.SetParameter(ParamRef::Index(1 + i / 1000 % 12));
        int32_t x = next(2000000), y = next(2000000);
        recording.MoveTo(x, y, 10);
        for (int j = 0; j < 9; ++j) {
            x = std::clamp(x + next(span), -2500000, 2500000);
            y = std::clamp(y + next(span), -2500000, 2500000);
            recording.LineTo(x, y);
        }
    }
}

class NullPainter : public IMarkViewPainter {
public:
    void SetOrigin(int, int) override {}
    void FillRect(int, int, int, int, CViewColor) override {}
    void SetPen(CViewColor, int) override {}
    void SetBrush(CViewColor) override {}
    void MoveTo(int, int) override {}
    void LineTo(int x, int) override { benchmark::DoNotOptimize(x); }
    void SetPixel(int, int, CViewColor) override {}
    void FrameRect(int, int, int, int) override {}
    void Ellipse(int, int, int, int) override {}
    void DrawCenteredText(int, int, int, int, std::string_view) override {}
};

void BM_ReplayIntoAtlDC(benchmark::State& state)
{
    CMarkView view;
    Fill(view.GetRecording(), 5000);
    NullPainter painter;
    for (auto _ : state) {
        CAtlDC dc(&painter);
        dc.SetScale(1.0, 1.0);
        view.GetRecording().Replay(&dc);
    }
    state.SetItemsProcessed(state.iterations() * kPrimitives);
}
BENCHMARK(BM_ReplayIntoAtlDC)->Unit(benchmark::kMillisecond);

void BM_PaintOffscreen(benchmark::State& state)
{
    CMarkView view;
    Fill(view.GetRecording(), int32_t(state.range(0)));
    QImage image(500, 500, QImage::Format_RGB32);
    for (auto _ : state) {
        qx::ui::DeviceContext dc(image);
        QtMarkViewPainter painter(dc);
        view.Paint(painter, true);
    }
    state.SetItemsProcessed(state.iterations() * kPrimitives);
}
// Argument: the largest step of a vector in units.
BENCHMARK(BM_PaintOffscreen)->Arg(5000)->Arg(2500000)->Unit(benchmark::kMillisecond);

}  // namespace
