// 100 000 marked vectors through the editor's screen device into an offscreen image,
// with a parameter change every 1000 vectors (one pen per change, never per point).
#include <benchmark/benchmark.h>

#include <QImage>

#include "app/screen/CWindowsDC.h"
#include "app/screen/ScreenPreview.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/CParameterSet.h"
#include "uikit/DeviceContext.h"

namespace {

void BM_WindowsDC100kVectors(benchmark::State& state)
{
    CParameterSet set;
    for (int i = 1; i <= 2; ++i) {
        // The two parameters differ only in their number, which is enough for the runs below to
        // switch between them.
        auto parameter = std::make_unique<CNdYAGParameter>();
        parameter->SetAttribute("LineWidth", "0");
        set.SetParameter(std::move(parameter), i);
    }
    QImage image(1200, 1200, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        qx::ui::DeviceContext dc(image);
        CWindowsDC device(dc, qx::ui::Rect{0, 0, 1200, 1200}, false, false, false);
        device.SetParameterSet(&set);
        for (int run = 0; run < 100; ++run) {
            // The number alternates (run 0 takes 1, run 1 takes 2), so no run asks for the
            // parameter that the run before it set.
            device.SetParameter(ParamRef::Index(1 + run % 2));
            device.MoveTo(10, 10 + run * 11, 1001);
            // The remainders keep x and y from 10 to 1189, below the image's 1200. In run 0 the
            // first line goes to (47, 23), and at i = 32 x wraps round to 14.
            for (int i = 1; i <= 1000; ++i)
                device.LineTo(10 + (i * 37) % 1180, 10 + (run * 11 + i * 13) % 1180);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_WindowsDC100kVectors)->Unit(benchmark::kMillisecond);

}  // namespace
